/*
 * Builds the exporters' view of a log and refines it in steps. buildFrom reads the lines once, in
 * order, giving each contact its band, time and duplicate flag while the score is recounted.
 * applySentSerials and applyFrequencies then add side-file data, matched by line number, and
 * mergeStation weaves in the contacts of other nodes and counts everything again. Frequencies must
 * be applied before the merge, because they are matched by serial alone and other nodes reuse the
 * same numbers. Each step reports oddities in log.notes and carries on.
 */
#include "export/export_log.h"

#include <algorithm>
#include <map>
#include <utility>

#include "contest/radio_bands.h"
#include "contest/recount.h"
#include "contest/section_lists.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

constexpr int kDefaultBand = 1;  // 3.5 MHz, where a log without any band mark is put

// The text must match the table entry exactly. The result -1 means no such band, as 0 is a valid
// index.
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
    // Keeps a reference, and the slots hold indexes rather than pointers, so the vector may grow
    // and reallocate between calls. Contacts already entered must keep their position and call.
    explicit CallSeen(const std::vector<ExportContact>& contacts) : contacts_(contacts) {}

    // True when contact `index` is the first with its trimmed call.
    bool first(std::size_t index) {
        // Growing before the probe leaves a free slot at all times, which is what ends the loop
        // below. The empty table grows on the first call to 1024 slots; these take 768 calls, and
        // the next lookup after that doubles them.
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        const std::string_view call = callOf(index);
        // The mask stands in for a remainder and needs a power of two, which starting at 1024 and
        // doubling preserves.
        std::size_t at = std::hash<std::string_view>{}(call) & (slots_.size() - 1);
        while (slots_[at] != 0) {
            // Different calls can land on the same slot, so the calls themselves are compared
            // before a contact is taken for a duplicate.
            if (callOf(slots_[at] - 1) == call) return false;
            at = (at + 1) & (slots_.size() - 1);
        }
        // Stored one higher because 0 marks a free slot: contact 0 is kept as 1.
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
        // After the swap `old` holds the entries and slots_ the larger empty table. Each entry is
        // hashed again, as its place depends on the table size; no comparison is needed since the
        // stored calls are all different.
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
    // Returning here leaves every frequencyHz as it was, normally 0, so contactKhz falls back to
    // the band edge.
    if (read.error) {
        log.notes.push_back(read.error->message() + "; band edges are used");
        return;
    }
    // Damage does not reject the file: the entries that could be read are still applied below. An
    // unfinished last line adds one, so 2 damaged lines, 1 beyond the log and an unfinished one
    // are reported as 4.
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
            // The odd value goes into its own field and frequencyHz stays unset, so the exported
            // frequency never contradicts the contact's band.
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

// Shared by both buildExportLog overloads, which differ in where the lines come from. `expected`
// is just a reservation and need not be exact.
ExportLog buildFrom(const std::string& logName, const LineSource& next, std::size_t expected,
                    const StateFileItems& state, const SectionTable& sections, Date firstDay) {
    ExportLog log;
    log.ownCall = state.ownCall;
    log.ownPrecedence = state.ownPrecedence;
    log.ownCheck = state.ownCheck;
    log.ownSection = state.ownSection;
    log.contacts.reserve(expected);
    std::vector<LineNote> notes, timeNotes;

    // Stays -1 until the first usable mark and never returns to it, so the contacts counted in
    // `unbanded` are exactly the first ones of the log.
    int band = -1;
    std::size_t unbanded = 0;
    // The placer, the recount and the seen calls carry state from line to line, so each gets every
    // line once and in log order.
    TimePlacer placer(firstDay);
    LogRecount recount(sections);
    CallSeen seen(log.contacts);
    for (std::string_view line; next(line);) {
        const ParsedLogLine parsed = parseLogLine(line);
        ExportContact& contact = log.contacts.emplace_back();
        // The contact is already in the vector, so its size gives numbers that start at 1.
        contact.serial = static_cast<std::int32_t>(log.contacts.size());
        contact.record = parsed.record;
        if (parsed.band) {
            const int named = bandByMhz(*parsed.band);
            // An unknown mark leaves `band` alone. If no good mark came earlier it is still -1,
            // and the line is counted as unbanded too.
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
            // The note is copied here before the next statement moves it away. The contact's node
            // is still 0, so its key equals its line number.
            timeNotes.push_back({contact.serial, lineName(contact.serial), time.note});
            log.timeNotes.emplace(contactKey(contact), std::move(time.note));
        }
        // The record must be in log.contacts by now, because first() reads the call from there by
        // index.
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
    // Time notes go in after the band notes, and the stable sort below keeps that order for notes
    // with the same line number.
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
    // Hands out views into the caller's strings without copying them; `at` remembers the position
    // between calls.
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
    // The quotient only sizes the reservation. A poor estimate costs memory or a reallocation,
    // while the number of contacts comes from the reader.
    return buildFrom(logName, next, bytes.size() / 53 + 1, state, sections, firstDay);
}

std::string contactPlace(const ExportLog& log, const ExportContact& contact) {
    const std::string line = "line " + std::to_string(contact.serial);
    // The log's own contacts are given by line alone, even when their node has a name. An index
    // outside the node list falls back to the same form.
    if (contact.node == 0 || contact.node >= log.nodes.size()) return line;
    return "node " + log.nodes[contact.node] + " " + line;
}

namespace {

// The operatorIndex of `call` in the log, added when first met; 0 for none.
std::uint8_t operatorIndex(ExportLog& log, const std::string& call) {
    // Indexes start at 1 so that 0 can mean no operator, which makes 255 the highest that fits the
    // byte.
    if (call.empty()) return 0;
    const auto found = std::find(log.operators.begin(), log.operators.end(), call);
    if (found != log.operators.end())
        return static_cast<std::uint8_t>(found - log.operators.begin() + 1);
    // Once the list is full, a new call gets 0 and countByOperator counts its contacts under their
    // node; calls already listed still get their index.
    if (log.operators.size() >= kMaxOperators) return 0;
    log.operators.push_back(call);
    if (log.operators.size() == kMaxOperators)
        log.notes.push_back("more than " + std::to_string(kMaxOperators) +
                            " operators: the contacts of those after " + call +
                            " are counted under their node");
    return static_cast<std::uint8_t>(log.operators.size());
}

}  // namespace

void applySentSerials(ExportLog& log, const std::string& path, const SentSerialsRead& read) {
    if (read.error) {
        log.notes.push_back(read.error->message() + "; each contact's line number is its serial");
        return;
    }
    if (read.damagedLines > 0 || read.unfinishedLine)
        log.notes.push_back(
            path + ": " + std::to_string(read.damagedLines + (read.unfinishedLine ? 1 : 0)) +
            " damaged line(s) skipped; those contacts' line number is their serial");
    for (ExportContact& contact : log.contacts) {
        // The file numbers this node's own lines, and another node's contact may have the same
        // number, so those are passed over.
        if (contact.node != 0) continue;
        const auto found = read.serials.find(contact.serial);
        if (found == read.serials.end()) continue;
        // An equal serial leaves `sent` at 0, which sentSerial reads as the line number. The
        // operator is taken either way.
        if (found->second.serial != contact.serial)
            contact.sent = static_cast<std::int32_t>(found->second.serial);
        contact.operatorIndex = operatorIndex(log, found->second.operatorCall);
    }
}

std::vector<OperatorCount> countByOperator(const ExportLog& log) {
    // Full size from the start, so the row pointers taken in the loop stay valid; rows for nodes
    // are appended after it.
    std::vector<OperatorCount> rows(log.operators.size());
    for (std::size_t k = 0; k < rows.size(); ++k) rows[k].label = log.operators[k];
    // A log alone has an empty node list but its contacts are on node 0, so there is at least one
    // row for them.
    std::vector<OperatorCount> unnamed(std::max<std::size_t>(log.nodes.size(), 1));
    for (const ExportContact& contact : log.contacts) {
        OperatorCount* row = nullptr;
        // An operator takes precedence over the node, so each contact is counted in one row at
        // most: operatorIndex 2 goes to rows[1], and index 0 goes to the node's row.
        if (contact.operatorIndex != 0 && contact.operatorIndex <= rows.size())
            row = &rows[contact.operatorIndex - 1];
        else if (contact.node < unnamed.size())
            row = &unnamed[contact.node];
        if (!row) continue;
        ++row->count.contacts;
        if (!contact.duplicate) ++row->count.valid;
        // First and last follow the order of log.contacts. They point into that vector, so the
        // rows must not be used after it changes or is gone.
        if (!row->first) row->first = &contact;
        row->last = &contact;
    }
    for (std::size_t k = 0; k < unnamed.size(); ++k) {
        if (unnamed[k].count.contacts == 0) continue;
        unnamed[k].label = nodeLabel(log, k);
        unnamed[k].node = true;
        rows.push_back(unnamed[k]);
    }
    return rows;
}

std::string nodeLabel(const ExportLog& log, std::size_t node) {
    if (node < log.nodes.size() && !log.nodes[node].empty()) return log.nodes[node];
    return "this log";
}

std::vector<NodeCount> countByNode(const ExportLog& log) {
    std::vector<NodeCount> counts(log.nodes.size());
    for (const ExportContact& contact : log.contacts) {
        // A log that was never merged has no nodes, so all its contacts are passed over here and
        // the result is empty.
        if (contact.node >= counts.size()) continue;
        ++counts[contact.node].contacts;
        if (!contact.duplicate) ++counts[contact.node].valid;
    }
    return counts;
}

// Works in four passes: read each node's records as a log of its own, merge these by time, drop
// time marks that mean nothing for the whole station, and recount. The last two depend on the
// merged order.
void mergeStation(ExportLog& log, const std::string& ownNode,
                  const std::vector<NetworkRecord>& others, const std::string& sideFile,
                  const SectionTable& sections, Date firstDay) {
    // Each other node's records in its own order, the nodes by name.
    std::map<std::string, std::vector<const NetworkRecord*>> byNode;
    for (const NetworkRecord& record : others)
        if (record.node != ownNode) byNode[record.node].push_back(&record);
    // The own node takes index 0 in both lists, and each later node is added to both, so lanes[k]
    // holds the contacts of nodes[k].
    log.nodes.assign(1, ownNode);
    std::vector<std::vector<ExportContact>> lanes;
    lanes.push_back(std::move(log.contacts));
    for (auto& [node, records] : byNode) {
        // The list includes the own node, so the loop goes on until it has 256 names, the last
        // with index 255, the most a contact's node byte can hold.
        if (log.nodes.size() > kMaxNodes) {
            log.notes.push_back(sideFile + ": more than " + std::to_string(kMaxNodes) +
                                " nodes; node " + node + " and those after it are left out");
            break;
        }
        // Sorting by number comes before the lines are built, so that line i, records[i] and
        // nodeLog.contacts[i] are all the same contact.
        std::sort(
            records.begin(), records.end(),
            [](const NetworkRecord* a, const NetworkRecord* b) { return a->number < b->number; });
        // Read as the node's own lines are read: its band marks and its times in its order.
        std::vector<std::string> lines;
        lines.reserve(records.size());
        for (const NetworkRecord* record : records) lines.push_back(formatLogLine(record->record));
        ExportLog nodeLog =
            buildExportLog(sideFile + " node " + node, lines, StateFileItems{}, sections, firstDay);
        const auto index = static_cast<std::uint8_t>(log.nodes.size());
        log.nodes.push_back(node);
        for (std::size_t i = 0; i < nodeLog.contacts.size(); ++i) {
            ExportContact& contact = nodeLog.contacts[i];
            const auto note = nodeLog.timeNotes.find(contactKey(contact));
            contact.serial = static_cast<std::int32_t>(records[i]->number);
            if (records[i]->serial != records[i]->number)
                contact.sent = static_cast<std::int32_t>(records[i]->serial);
            contact.node = index;
            // Indexed in the station's log, not nodeLog, so an operator who worked at several
            // nodes has one index throughout.
            contact.operatorIndex = operatorIndex(log, records[i]->operatorCall);
            if (note != nodeLog.timeNotes.end())
                log.timeNotes.emplace(contactKey(contact), std::move(note->second));
        }
        log.notes.insert(log.notes.end(), nodeLog.notes.begin(), nodeLog.notes.end());
        lanes.push_back(std::move(nodeLog.contacts));
    }

    // In time order; each node's own order is kept, and at the same minute this log goes
    // first, then the nodes by name.
    std::size_t total = 0;
    for (const std::vector<ExportContact>& lane : lanes) total += lane.size();
    std::vector<ExportContact> merged;
    merged.reserve(total);
    std::vector<std::size_t> next(lanes.size(), 0);
    while (merged.size() < total) {
        std::size_t best = lanes.size();
        for (std::size_t k = 0; k < lanes.size(); ++k) {
            if (next[k] == lanes[k].size()) continue;
            // Only the next contact of each lane is compared, which keeps a node's own order even
            // where its times run backwards. The strict comparison leaves a tie with the earlier
            // lane: times 10, 12 in lane 0 and 10, 11 in lane 1 merge as lane 0, 1, 1, 0.
            if (best == lanes.size() ||
                lanes[k][next[k]].when.sinceStart < lanes[best][next[best]].when.sinceStart)
                best = k;
        }
        merged.push_back(lanes[best][next[best]++]);
    }
    lanes.clear();
    log.contacts = std::move(merged);

    // The station is on while any node is: a node's "+" while another runs starts no run of
    // the station, and its "-" ends none.
    std::vector<bool> on(log.nodes.size(), false);
    std::size_t nodesOn = 0;
    for (ExportContact& contact : log.contacts) {
        const char mark = contact.record.timeMark()[0];
        // Worked out before this contact changes any state. A node that is on is included in
        // nodesOn, so taking it off cannot go below zero.
        const bool othersOn = nodesOn - (on[contact.node] ? 1 : 0) > 0;
        // Any contact shows its node to be on, with or without a mark. One marked "-" is therefore
        // switched on first and then off, which keeps the count right even if its node was off
        // before.
        if (!on[contact.node]) ++nodesOn;
        on[contact.node] = true;
        if (mark == '-') {
            on[contact.node] = false;
            --nodesOn;
        }
        // If A is on when B logs "+" and later "-", both of B's marks are cleared because A is
        // still on. A's own "-" after that finds no other node on and stays.
        if ((mark == '+' || mark == '-') && othersOn) contact.record.setTimeMark("");
    }

    // The station's duplicates and multipliers: a call counts once whichever node logged it.
    LogRecount recount(sections);
    // Made anew on the merged contacts. The flags each node got when read alone are overwritten,
    // so of several contacts with one call the first in station order counts.
    CallSeen seen(log.contacts);
    for (std::size_t i = 0; i < log.contacts.size(); ++i) {
        ExportContact& contact = log.contacts[i];
        const CountedContact counted = recount.add(contact.record, !seen.first(i));
        contact.duplicate = counted.duplicate;
        contact.sectionKnown = counted.sectionRow != 0;
    }
    log.duplicates = recount.duplicates();
    log.validQsoCount = recount.validQsoCount();
    log.multiplierCount = recount.multiplierCount();
    log.score = recount.score();
}

const std::string& timeNote(const ExportLog& log, const ExportContact& contact) {
    // A lasting empty string, so that a reference can be returned when there is no note.
    static const std::string kNone;
    const auto found = log.timeNotes.find(contactKey(contact));
    return found == log.timeNotes.end() ? kNone : found->second;
}

std::string claimedDifference(const std::string& stateName, const StateFileItems& state,
                              const ExportLog& log) {
    // The state file's counts are doubles, so the recounted integers are converted and compared
    // exactly; any difference at all is reported.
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
    // After 120 contacts the next serial would be 121, so a state file that still says 120 was
    // written one line earlier. The empty log is excluded because a next serial of 0 would match
    // its size.
    if (!log.contacts.empty() && state.nextSerial == static_cast<double>(log.contacts.size()))
        text += " (the state file was written before the last line of the log)";
    return text;
}

}  // namespace logvane
