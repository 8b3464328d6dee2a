/*
 * Turns an export log into the plain text of the summary. timedContacts reduces the log to what
 * the time model needs, operatingTime works out runs and off periods from that, and formatSummary
 * appends the sections in order to one string. Runs point to contacts by index, so the text is
 * right only while both lists keep the same order.
 */
#include "export/summary.h"

namespace logvane {
namespace {

// The date is printed with each time because the contest period crosses midnight, where the hour
// alone would be ambiguous.
std::string placed(const PlacedMoment& time) { return isoDate(time.date) + " " + hhmm(time); }

// The size test comes first because the subtraction is unsigned and would wrap for longer text.
// Such text is returned whole and pushes the rest of its row to the right.
std::string padLeft(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

}  // namespace

std::vector<TimedContact> timedContacts(const ExportLog& log) {
    std::vector<TimedContact> timed;
    timed.reserve(log.contacts.size());
    // One entry per contact, with none skipped: entry k must stand for contact k, since
    // formatSummary looks up run.first and run.last in log.contacts.
    for (const ExportContact& contact : log.contacts)
        timed.push_back({contact.when.sinceStart, contact.record.timeMark()[0]});
    return timed;
}

OperatingTime operatingTime(const ExportLog& log) { return operatingTime(timedContacts(log)); }

std::string formatSummary(const std::string& logName, const ExportLog& log, Date firstDay) {
    const OperatingTime time = operatingTime(log);
    const std::vector<ExportContact>& contacts = log.contacts;
    // The period is 30 hours long, from 2100 on the first day to 0300 two days later, so it
    // exceeds the operating time allowed.
    std::string out = "Log " + logName + ": ARRL Sweepstakes from " + isoDate(firstDay) +
                      " 2100 to " + isoDate(firstDay + std::chrono::days(2)) + " 0300 UTC\n\n";
    auto count = [&out](const std::string& label, long long value) {
        // Label and number together fill 20 columns: "Contacts" takes 8 and leaves 12 for the
        // figure. A label must not exceed 20 characters, as the width is unsigned.
        out += label + padLeft(std::to_string(value), 20 - label.size()) + "\n";
    };
    count("Contacts", static_cast<long long>(contacts.size()));
    count("Duplicates", log.duplicates);
    count("Valid contacts", log.validQsoCount);
    count("Multipliers", log.multiplierCount);
    count("Score", log.score);
    if (!log.nodes.empty()) {
        // A station's log: whose contacts they are.
        out += "\nNodes\n";
        // Row k of the counts is labelled by nodeLabel(log, k), so the rows must not be sorted or
        // filtered here.
        const std::vector<NodeCount> nodes = countByNode(log);
        for (std::size_t k = 0; k < nodes.size(); ++k)
            out += "  " + fixedWidth(nodeLabel(log, k), 10) +
                   padLeft(std::to_string(nodes[k].contacts), 6) + " contacts" +
                   padLeft(std::to_string(nodes[k].valid), 7) + " valid\n";
    }
    if (!log.operators.empty()) {
        // Whose contacts by operator; a node's logged with none named count under the node.
        out += "\nOperators\n";
        for (const OperatorCount& row : countByOperator(log))
            out += "  " + fixedWidth(row.label, 10) +
                   padLeft(std::to_string(row.count.contacts), 6) + " contacts" +
                   padLeft(std::to_string(row.count.valid), 7) + " valid" +
                   (row.node ? ", no operator named" : "") + "\n";
    }

    out += "\nRuns\n";
    if (time.runs.empty()) out += "  none\n";
    for (std::size_t k = 0; k < time.runs.size(); ++k) {
        const Run& run = time.runs[k];
        // Both ends are inclusive, hence the added one: a run from contact 5 to contact 5 holds
        // one and gets the singular word.
        const std::size_t n = run.last - run.first + 1;
        out += padLeft(std::to_string(k + 1), 4) + "  " + placed(contacts[run.first].when) +
               " to " + placed(contacts[run.last].when) + padLeft(hoursMinutes(run.minutes), 7) +
               padLeft(std::to_string(n), 7) + (n == 1 ? " contact" : " contacts");
        // A missing mark is only noted; the run keeps its row and length.
        if (!run.startMarked) out += ", no \"+\" mark at its start";
        if (!run.endMarked) out += ", no \"-\" mark at its end";
        out += "\n";
    }

    out += "\nOff periods\n";
    if (time.offPeriods.empty()) out += "  none\n";
    for (const OffPeriod& off : time.offPeriods) {
        // An off period lies between two runs: with before at 0 it goes from the last contact of
        // the first run to the first contact of the second. The run at before + 1 must therefore
        // exist.
        out += "      " + placed(contacts[time.runs[off.before].last].when) + " to " +
               placed(contacts[time.runs[off.before + 1].first].when) +
               padLeft(hoursMinutes(off.minutes), 7);
        if (off.tooShort) out += "  SHORTER THAN 30 MINUTES: counted as operating time";
        out += "\n";
    }

    out += "\nOperating time " + hoursMinutes(time.minutes) + " of the " +
           hoursMinutes(kOperatingLimitMinutes) + " allowed";
    // Reaching the limit exactly is allowed and reports zero left. With 1440 minutes allowed, 1500
    // gives 60 over.
    if (time.minutes > kOperatingLimitMinutes)
        out += ": " + hoursMinutes(time.minutes - kOperatingLimitMinutes) + " OVER THE LIMIT\n";
    else
        out += " (" + hoursMinutes(kOperatingLimitMinutes - time.minutes) + " left)\n";
    return out;
}

}  // namespace logvane
