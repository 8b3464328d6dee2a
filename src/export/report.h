#pragma once
// The report command: the contest at a glance as one self-contained HTML page (inline SVG and
// CSS, no script, nothing fetched), its figures read through the same time model as summary.

#include <array>
#include <string>
#include <vector>

#include "contest/operating_time.h"
#include "export/export_log.h"

namespace logvane {

// The contacts in a window of minutes, as the live rate reads it: those of the minutes
// (end - length, end].
struct BestWindow {
    long long contacts = 0;
    long long endMinute = -1;  // minutes after the start of its last minute; -1 for an empty log
};

// The first contact that counted a section, for the section grid.
struct SectionFirst {
    std::string abbrev;  // trimmed
    std::string callArea;
    bool worked = false;
    int band = 0;
    std::size_t contact = 0;  // index in ExportLog::contacts
};

struct ReportFigures {
    OperatingTime time;
    BestWindow best60, best10;
    // Contacts per contest hour (hour 0 starts at 21:00 UTC on the first day) and band; one
    // row for every hour of the contest, more when a contact was placed after it.
    std::vector<std::array<long long, 6>> hourBands;
    // The score after each contact.
    std::vector<long long> runningScore;
    std::vector<SectionFirst> sections;  // in the table's order
};

// The most contacts in any `length` minutes ending at a contact's minute, by the contacts'
// minutes after the start (in log order, never decreasing).
BestWindow bestWindow(const std::vector<TimedContact>& contacts, long long length);

ReportFigures reportFigures(const ExportLog& log, const SectionTable& sections);

// The page. Everything taken from the log is escaped for HTML.
std::string formatReport(const std::string& logName, const ExportLog& log,
                         const SectionTable& sections, Date firstDay);

// Text with & < > " ' written as character references.
std::string escapeHtml(std::string_view text);

}  // namespace logvane
