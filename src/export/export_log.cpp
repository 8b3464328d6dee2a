#include "export/export_log.h"

#include <algorithm>
#include <utility>

#include "contest/radio_bands.h"
#include "contest/recount.h"
#include "contest/section_lists.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

constexpr int kDefaultBand = 1;  // 3.5 MHz, where a log without any band mark is put

int bandByMhz(const std::string& mhz) {
    for (int i = 0; i < 6; ++i)
        if (mhz == kBandTable[i].mhz) return i;
    return -1;
}

struct LineNote {
    long long line;     // for the order of the notes
    std::string where;  // "line 3", "lines 1 to 3"
    std::string text;
};

std::string lineName(long long line) { return "line " + std::to_string(line); }

}  // namespace

void applyFrequencies(ExportLog& log, const std::string& path, const FrequencyFileRead& read) {
    if (read.missing) return;
    if (read.error) {
        log.notes.push_back(read.error->message() + "; band edges are used");
        return;
    }
    if (read.damagedLines + read.beyondLog > 0 || read.unfinishedLine)
        log.notes.push_back(
            path + ": " +
            std::to_string(read.damagedLines + read.beyondLog + (read.unfinishedLine ? 1 : 0)) +
            " damaged line(s) skipped; those contacts get their band edge");
    for (ExportContact& contact : log.contacts) {
        const auto found = read.frequencies.find(contact.serial);
        if (found == read.frequencies.end()) continue;
        if (bandForFrequency(found->second.hz) == contact.band) {
            contact.frequencyHz = found->second.hz;
        } else {
            contact.offBandHz = found->second.hz;
            log.notes.push_back(path + ": contact " + std::to_string(contact.serial) + " at " +
                                kilohertzText(found->second.hz) + " kHz is not on its band " +
                                kBandTable[contact.band].mhz + " MHz; the band edge is used");
        }
    }
}

SectionTable sectionTableFor(const SectionList& list) {
    SectionTable table;
    table.loadFrom(list.groups());
    return table;
}

ExportLog buildExportLog(const std::string& logName, const std::vector<std::string>& lines,
                         const StateFileItems& state, const SectionTable& sections, Date firstDay) {
    ExportLog log;
    log.ownCall = state.ownCall;
    log.ownPrecedence = state.ownPrecedence;
    log.ownCheck = state.ownCheck;
    log.ownSection = state.ownSection;
    std::vector<LineNote> notes;

    int band = -1;
    std::size_t unbanded = 0;
    std::vector<std::string> stamps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ParsedLogLine parsed = parseLogLine(lines[i]);
        ExportContact contact;
        contact.serial = static_cast<long long>(i + 1);
        contact.record = parsed.record;
        if (parsed.band) {
            const int named = bandByMhz(*parsed.band);
            if (named < 0) {
                notes.push_back({contact.serial, lineName(contact.serial),
                                 "band mark \"" + trim(parsed.record.bandMark()) +
                                     "\" names no band; the band above it is kept"});
            } else {
                band = named;
            }
        }
        if (band < 0) ++unbanded;
        contact.band = band;
        stamps.emplace_back(parsed.record.utcTime());
        log.contacts.push_back(std::move(contact));
    }
    if (unbanded > 0) {
        const bool markFound = band >= 0;
        const int first = markFound ? log.contacts[unbanded].band : kDefaultBand;
        for (std::size_t i = 0; i < unbanded; ++i) log.contacts[i].band = first;
        const bool one = unbanded == 1;
        notes.push_back(
            {1, one ? lineName(1) : "lines 1 to " + std::to_string(unbanded),
             std::string(one ? "has no band mark before it" : "have no band mark before them") +
                 "; put on " + kBandTable[first].mhz + " MHz, " +
                 (markFound ? "the band of the first mark below" : "as the log has no band mark")});
    }

    const std::vector<PlacedTime> times = placeTimes(stamps, firstDay);
    for (std::size_t i = 0; i < times.size(); ++i) {
        log.contacts[i].when = times[i];
        if (!times[i].note.empty())
            notes.push_back(
                {log.contacts[i].serial, lineName(log.contacts[i].serial), times[i].note});
    }

    LogRecount recount(sections);
    for (ExportContact& contact : log.contacts) {
        const CountedContact counted = recount.add(contact.record);
        contact.duplicate = counted.duplicate;
        contact.sectionKnown = counted.sectionRow != 0;
    }
    log.duplicates = recount.duplicates();
    log.validQsoCount = recount.validQsoCount();
    log.multiplierCount = recount.multiplierCount();
    log.score = recount.score();

    std::stable_sort(notes.begin(), notes.end(),
                     [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
    for (const LineNote& note : notes)
        log.notes.push_back(logName + " " + note.where + ": " + note.text);
    return log;
}

std::string claimedDifference(const std::string& stateName, const StateFileItems& state,
                              const ExportLog& log) {
    if (state.validQsoCount == static_cast<double>(log.validQsoCount) &&
        state.multiplierCount == static_cast<double>(log.multiplierCount) &&
        state.score == static_cast<double>(log.score)) {
        return "";
    }
    auto counts = [](const std::string& valid, const std::string& multipliers,
                     const std::string& score) {
        return "valid contacts " + valid + ", multipliers " + multipliers + ", score " + score;
    };
    std::string text = stateName + " claims " +
                       counts(formatDouble(state.validQsoCount),
                              formatDouble(state.multiplierCount), formatDouble(state.score)) +
                       "; the log lines give " +
                       counts(std::to_string(log.validQsoCount),
                              std::to_string(log.multiplierCount), std::to_string(log.score)) +
                       ", and the export uses these";
    if (!log.contacts.empty() && state.nextSerial == static_cast<double>(log.contacts.size()))
        text += " (the state file was written before the last line of the log)";
    return text;
}

}  // namespace logvane
