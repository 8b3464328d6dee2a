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

// Which calls were logged before, as contact numbers in an open-addressing table at most
// three quarters full: 4 bytes a slot against a node and a string per call in a set.
class CallSeen {
  public:
    explicit CallSeen(const std::vector<ExportContact>& contacts) : contacts_(contacts) {}

    // True when contact `index` is the first with its trimmed call.
    bool first(std::size_t index) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        const std::string_view call = callOf(index);
        std::size_t at = std::hash<std::string_view>{}(call) & (slots_.size() - 1);
        while (slots_[at] != 0) {
            if (callOf(slots_[at] - 1) == call) return false;
            at = (at + 1) & (slots_.size() - 1);
        }
        slots_[at] = static_cast<std::uint32_t>(index + 1);
        ++used_;
        return true;
    }

  private:
    std::string_view callOf(std::size_t index) const {
        return trimView(contacts_[index].record.callsign());
    }
    void grow() {
        std::vector<std::uint32_t> old(std::max<std::size_t>(slots_.size() * 2, 1024), 0);
        old.swap(slots_);
        for (const std::uint32_t entry : old) {
            if (entry == 0) continue;
            std::size_t at = std::hash<std::string_view>{}(callOf(entry - 1)) & (slots_.size() - 1);
            while (slots_[at] != 0) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = entry;
        }
    }

    const std::vector<ExportContact>& contacts_;
    std::vector<std::uint32_t> slots_;
    std::size_t used_ = 0;
};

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

namespace {

// Gives the next line, false after the last.
using LineSource = std::function<bool(std::string_view&)>;

ExportLog buildFrom(const std::string& logName, const LineSource& next, std::size_t expected,
                    const StateFileItems& state, const SectionTable& sections, Date firstDay) {
    ExportLog log;
    log.ownCall = state.ownCall;
    log.ownPrecedence = state.ownPrecedence;
    log.ownCheck = state.ownCheck;
    log.ownSection = state.ownSection;
    log.contacts.reserve(expected);
    std::vector<LineNote> notes, timeNotes;

    int band = -1;
    std::size_t unbanded = 0;
    TimePlacer placer(firstDay);
    LogRecount recount(sections);
    CallSeen seen(log.contacts);
    for (std::string_view line; next(line);) {
        const ParsedLogLine parsed = parseLogLine(line);
        ExportContact& contact = log.contacts.emplace_back();
        contact.serial = static_cast<std::int32_t>(log.contacts.size());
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
        contact.band = static_cast<std::int8_t>(band);
        PlacedTime time = placer.place(parsed.record.utcTime());
        contact.when = time;
        if (!time.note.empty()) {
            timeNotes.push_back({contact.serial, lineName(contact.serial), time.note});
            log.timeNotes.emplace(contact.serial, std::move(time.note));
        }
        const CountedContact counted =
            recount.add(contact.record, !seen.first(log.contacts.size() - 1));
        contact.duplicate = counted.duplicate;
        contact.sectionKnown = counted.sectionRow != 0;
    }
    if (unbanded > 0) {
        const bool markFound = band >= 0;
        const int first = markFound ? log.contacts[unbanded].band : kDefaultBand;
        for (std::size_t i = 0; i < unbanded; ++i)
            log.contacts[i].band = static_cast<std::int8_t>(first);
        const bool one = unbanded == 1;
        notes.push_back(
            {1, one ? lineName(1) : "lines 1 to " + std::to_string(unbanded),
             std::string(one ? "has no band mark before it" : "have no band mark before them") +
                 "; put on " + kBandTable[first].mhz + " MHz, " +
                 (markFound ? "the band of the first mark below" : "as the log has no band mark")});
    }
    notes.insert(notes.end(), timeNotes.begin(), timeNotes.end());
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

}  // namespace

ExportLog buildExportLog(const std::string& logName, const std::vector<std::string>& lines,
                         const StateFileItems& state, const SectionTable& sections, Date firstDay) {
    std::size_t at = 0;
    const LineSource next = [&lines, &at](std::string_view& line) {
        if (at == lines.size()) return false;
        line = lines[at++];
        return true;
    };
    return buildFrom(logName, next, lines.size(), state, sections, firstDay);
}

ExportLog buildExportLog(const std::string& logName, std::string_view bytes,
                         const StateFileItems& state, const SectionTable& sections, Date firstDay) {
    LogLineReader reader(bytes);
    const LineSource next = [&reader](std::string_view& line) { return reader.next(line); };
    return buildFrom(logName, next, bytes.size() / 53 + 1, state, sections, firstDay);
}

const std::string& timeNote(const ExportLog& log, const ExportContact& contact) {
    static const std::string kNone;
    const auto found = log.timeNotes.find(contact.serial);
    return found == log.timeNotes.end() ? kNone : found->second;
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
