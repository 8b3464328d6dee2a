/*
 * Divides a log into runs of operating, adds up the operating time and prints the summary. Runs
 * are cut at the "+" and "-" marks on the contacts, and the gaps between them become off periods.
 * formatSummary takes its runs, gaps and total from operatingTime, while the score and counts come
 * ready from the log.
 */
#include "export/operating_time.h"

#include <cstdio>

namespace logvane {
namespace {

std::string placed(const PlacedTime& time) { return isoDate(time.date) + " " + hhmm(time); }

// Text already wider than the column is kept whole; the comparison also keeps the unsigned
// subtraction from wrapping.
std::string padLeft(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

}  // namespace

// 65 gives "1:05". Minutes must not be negative, or both parts would carry a sign.
std::string hoursMinutes(long long minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", minutes / 60, minutes % 60);
    return text;
}

OperatingTime operatingTime(const ExportLog& log) {
    OperatingTime time;
    const std::vector<ExportContact>& contacts = log.contacts;
    bool open = false;
    // Time runs from the first contact to the last, so a run of one contact lasts 0 minutes.
    auto close = [&](std::size_t last) {
        Run& run = time.runs.back();
        run.last = last;
        run.minutes = contacts[last].when.sinceStart - contacts[run.first].when.sinceStart;
        open = false;
    };
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const char mark = contacts[i].record.timeMark()[0];
        // A "+" while a run is open means the "-" was left out, so the run ends at the previous
        // contact with endMarked false. An open run implies an earlier contact, so i - 1 is valid.
        if (mark == '+' && open) close(i - 1);
        if (!open) {
            time.runs.push_back(Run{i, i, mark == '+', false, 0});
            open = true;
        }
        if (mark == '-') {
            time.runs.back().endMarked = true;
            close(i);
        }
    }
    // open can be true only if there was a contact, so an empty log never reaches size() - 1.
    if (open) close(contacts.size() - 1);

    for (std::size_t k = 0; k < time.runs.size(); ++k) {
        time.minutes += time.runs[k].minutes;
        if (k == 0) continue;
        OffPeriod off;
        off.before = k - 1;
        off.minutes = contacts[time.runs[k].first].when.sinceStart -
                      contacts[time.runs[k - 1].last].when.sinceStart;
        off.tooShort = off.minutes < kShortestOffMinutes;
        // A gap that is too short is added back. Runs of 120 and 60 minutes with 20 between them
        // make 200; with 40 between them they make 180. A gap of exactly the shortest length
        // counts as off.
        if (off.tooShort) time.minutes += off.minutes;
        time.offPeriods.push_back(off);
    }
    return time;
}

std::string formatSummary(const std::string& logName, const ExportLog& log, Date firstDay) {
    const OperatingTime time = operatingTime(log);
    const std::vector<ExportContact>& contacts = log.contacts;
    std::string out = "Log " + logName + ": ARRL Sweepstakes from " + isoDate(firstDay) +
                      " 2100 to " + isoDate(firstDay + std::chrono::days(2)) + " 0300 UTC\n\n";
    auto count = [&out](const std::string& label, long long value) {
        // Labels must stay within 20 characters, as the width is an unsigned subtraction.
        out += label + padLeft(std::to_string(value), 20 - label.size()) + "\n";
    };
    count("Contacts", static_cast<long long>(contacts.size()));
    count("Duplicates", log.duplicates);
    count("Valid contacts", log.validQsoCount);
    count("Multipliers", log.multiplierCount);
    count("Score", log.score);

    out += "\nRuns\n";
    if (time.runs.empty()) out += "  none\n";
    for (std::size_t k = 0; k < time.runs.size(); ++k) {
        const Run& run = time.runs[k];
        // Both ends are included, hence the + 1.
        const std::size_t n = run.last - run.first + 1;
        out += padLeft(std::to_string(k + 1), 4) + "  " + placed(contacts[run.first].when) +
               " to " + placed(contacts[run.last].when) + padLeft(hoursMinutes(run.minutes), 7) +
               padLeft(std::to_string(n), 7) + (n == 1 ? " contact" : " contacts");
        if (!run.startMarked) out += ", no \"+\" mark at its start";
        if (!run.endMarked) out += ", no \"-\" mark at its end";
        out += "\n";
    }

    out += "\nOff periods\n";
    if (time.offPeriods.empty()) out += "  none\n";
    for (const OffPeriod& off : time.offPeriods) {
        out += "      " + placed(contacts[time.runs[off.before].last].when) + " to " +
               placed(contacts[time.runs[off.before + 1].first].when) +
               padLeft(hoursMinutes(off.minutes), 7);
        if (off.tooShort) out += "  SHORTER THAN 30 MINUTES: counted as operating time";
        out += "\n";
    }

    out += "\nOperating time " + hoursMinutes(time.minutes) + " of the " +
           hoursMinutes(kOperatingLimitMinutes) + " allowed";
    // Exactly at the limit takes the second branch and prints "0:00 left"; either way the
    // difference is not negative.
    if (time.minutes > kOperatingLimitMinutes)
        out += ": " + hoursMinutes(time.minutes - kOperatingLimitMinutes) + " OVER THE LIMIT\n";
    else
        out += " (" + hoursMinutes(kOperatingLimitMinutes - time.minutes) + " left)\n";
    return out;
}

}  // namespace logvane
