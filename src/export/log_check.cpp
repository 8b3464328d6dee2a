/*
 * Tests each contact of a log against the contest rules and reports what it finds as lines of
 * text, marked as findings or notes. Operating time is worked out first for the whole log, because
 * short off periods and the 24-hour limit depend on more than one contact. The lines go to a
 * callback as they are found, in contact order; the other checkLog merely collects them in a
 * vector.
 */
#include "export/log_check.h"

#include <unordered_map>

#include "contest/exchange_parser.h"
#include "contest/operating_time.h"
#include "contest/radio_bands.h"
#include "contest/section_lists.h"
#include "export/summary.h"

namespace logvane {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "A, B or Q": the rules' letters as the operator reads them.
std::string letterList(std::string_view letters) {
    // The last separator is " or " and the earlier ones are commas: "QAB" gives "Q, A or B", and a
    // single letter stands alone.
    std::string list;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) list += i + 1 == letters.size() ? " or " : ", ";
        list += letters[i];
    }
    return list;
}

// The moment `sinceStart` minutes after the contest start, as "YYYY-MM-DD HHMM UTC".
std::string moment(Date firstDay, long long sinceStart) {
    // Counting from midnight of the first day lets the division carry into the next date. With the
    // 21:00 start, 200 minutes in is 1260 + 200 = 1460, which is one day and 20 minutes: 0020 on
    // the following day.
    const long long minutes = kContestStartMinuteOfDay + sinceStart;
    PlacedTime time;
    time.date = firstDay + std::chrono::days(minutes / (24 * 60));
    time.hour = static_cast<std::int8_t>(minutes % (24 * 60) / 60);
    time.minute = static_cast<std::int8_t>(minutes % 60);
    return isoDate(time.date) + " " + hhmm(time) + " UTC";
}

}  // namespace

std::vector<CheckLine> checkLog(const ExportLog& log, const ContestRules& rules, Date firstDay,
                                const std::string& stateDifference) {
    std::vector<CheckLine> lines;
    checkLog(log, rules, firstDay, stateDifference,
             [&lines](const CheckLine& line) { lines.push_back(line); });
    return lines;
}

void checkLog(const ExportLog& log, const ContestRules& rules, Date firstDay,
              const std::string& stateDifference,
              const std::function<void(const CheckLine&)>& each) {
    const OperatingTime operating = operatingTime(log);
    // The first contact of each run that follows an off period too short to count as one.
    std::vector<long long> shortOffBefore(log.contacts.size(), -1);
    // off.before is the index of the run ahead of the gap, so before + 1 is the run that follows
    // it. The entry is stored under that run's first contact; -1 marks no gap, since a gap of 0
    // minutes is possible.
    for (const OffPeriod& off : operating.offPeriods)
        if (off.tooShort) shortOffBefore[operating.runs[off.before + 1].first] = off.minutes;
    const std::string listName(rules.sections->called);
    // A station's serials are one sequence: the contact that first had each, by serial.
    std::unordered_map<std::int32_t, std::size_t> firstWithSerial;

    for (std::size_t i = 0; i < log.contacts.size(); ++i) {
        const ExportContact& contact = log.contacts[i];
        const QsoRecord& r = contact.record;
        const std::string line = contactPlace(log, contact) + ": ";
        auto find = [&](const std::string& what) { each({false, line + what}); };
        auto note = [&](const std::string& what) { each({true, line + what}); };

        const std::string call = trim(r.callsign());
        // trim leaves blanks inside the call alone, so they need a test of their own.
        if (!callsignAcceptable(call) || call.find(' ') != std::string::npos)
            find("call " + quoted(call) +
                 " fails the call test (a first letter of A, C, K, N, V or W, and a digit)");
        const std::string precedence = trim(r.precedence());
        if (!isPrecedenceOf(rules, precedence))
            find("precedence " + quoted(precedence) + " is not one of " +
                 letterList(rules.precedences) + " (rules " + std::string(rules.name) + ")");
        const std::string check = trim(r.check());
        if (!isCheckToken(check)) find("check " + quoted(check) + " is not two digits");
        if (!contact.sectionKnown) {
            const std::string section = trim(r.section());
            std::string what =
                "section " + quoted(section) + " is not in " + listName + " section list";
            if (rules.sections->retiredHints) {
                const std::string_view hint = retiredSectionHint(section);
                // The hint's last character is dropped so that the text fits inside the
                // parentheses.
                if (!hint.empty())
                    what += " (" + std::string(hint.substr(0, hint.size() - 1)) + ")";
            }
            find(what);
        }
        const bool noTime = !stampMinute(r.utcTime());
        // A missing time and a time outside the contest share one line, so a contact never gets
        // two findings about its time.
        if (noTime || contact.when.sinceStart >= kContestMinutes) find(timeNote(log, contact));
        if (contact.offBandHz > 0)
            find("the radio was on " + kilohertzText(contact.offBandHz) +
                 " kHz, off the contact's band of " + kBandTable[contact.band].mhz +
                 " MHz: the band or the frequency is wrong");
        if (!log.nodes.empty()) {
            // emplace does not overwrite, so a third contact with the same serial is also reported
            // against the first. Only a log with nodes is tested.
            const auto [first, isFirst] = firstWithSerial.emplace(sentSerial(contact), i);
            if (!isFirst) {
                const ExportContact& earlier = log.contacts[first->second];
                find("serial " + std::to_string(sentSerial(contact)) + " was sent twice: also at " +
                     contactPlace(log, earlier) + " (" + trim(earlier.record.callsign()) + ")");
            }
        }
        if (shortOffBefore[i] >= 0)
            note("the off period before this contact lasts " + std::to_string(shortOffBefore[i]) +
                 " minutes, less than 30, so it counts as operating time");
        // A negative limitReachedAt turns the test off. A contact in the very minute the limit is
        // reached still counts; only later ones are reported.
        if (operating.limitReachedAt >= 0 && contact.when.sinceStart > operating.limitReachedAt)
            find("made after the first 24 hours of operating time (they ran out at " +
                 moment(firstDay, operating.limitReachedAt) + "); it does not count");
    }
    // A checker sees the submitted log, never the state file: its counts are only a note.
    if (!stateDifference.empty()) each({true, stateDifference});
}

// Shared by the whole-text and line-by-line callers, so both print the same format.
void appendCheckLine(std::string& text, const CheckLine& line) {
    if (line.note) text += "note: ";
    text += line.text;
    text += '\n';
}

std::string formatCheckLines(const std::vector<CheckLine>& lines) {
    std::string text;
    for (const CheckLine& line : lines) appendCheckLine(text, line);
    return text;
}

// False for an empty list and for one that holds notes only, so a difference from the state file
// alone does not count as a finding.
bool hasFindings(const std::vector<CheckLine>& lines) {
    for (const CheckLine& line : lines)
        if (!line.note) return true;
    return false;
}

}  // namespace logvane
