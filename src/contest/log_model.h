#pragma once
// The data the whole program works on: contact records, the in-memory log with its index of
// call signs, the section table and the one running state.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contest/section_lists.h"

namespace logvane {

// Removes leading and trailing blanks.
std::string trim(std::string_view text);
// The same, as a view into `text`. Inline: every field of every contact of a long log is
// trimmed this way as it is loaded.
inline std::string_view trimView(std::string_view text) {
    std::size_t first = 0, end = text.size();
    while (first < end && text[first] == ' ') ++first;
    if (first == end) return {};
    while (text[end - 1] == ' ') --end;
    return text.substr(first, end - first);
}
// The letters a to z as capitals; every other byte unchanged.
std::string upperCased(std::string_view text);
// Left-justifies text in `width` characters: padded with blanks, cut when longer.
std::string fixedWidth(std::string_view text, std::size_t width);
// Decimal digits left-padded with "0" to at least four characters (7 -> "0007").
std::string formatSerial(long long number);

// One logged contact: eight fixed-width texts, 36 characters in all, held in place so that a
// long log costs its fields and little more. The setters keep each field at exactly its width;
// the getters are views into the record, valid while it lives and is not changed.
class QsoRecord {
  public:
    static constexpr std::size_t kBandMarkWidth = 4, kTimeMarkWidth = 5, kUtcTimeWidth = 4,
                                 kNumberWidth = 4, kPrecedenceWidth = 1, kCallsignWidth = 10,
                                 kCheckWidth = 2, kSectionWidth = 6;

    QsoRecord() { fields_.fill(' '); }

    std::string_view bandMark() const { return field(kBandMarkAt, kBandMarkWidth); }
    std::string_view timeMark() const { return field(kTimeMarkAt, kTimeMarkWidth); }
    std::string_view utcTime() const { return field(kUtcTimeAt, kUtcTimeWidth); }
    std::string_view rcvdNumber() const { return field(kNumberAt, kNumberWidth); }
    std::string_view precedence() const { return field(kPrecedenceAt, kPrecedenceWidth); }
    std::string_view callsign() const { return field(kCallsignAt, kCallsignWidth); }
    std::string_view check() const { return field(kCheckAt, kCheckWidth); }
    std::string_view section() const { return field(kSectionAt, kSectionWidth); }

    void setBandMark(std::string_view v) { setField(kBandMarkAt, kBandMarkWidth, v); }
    void setTimeMark(std::string_view v) { setField(kTimeMarkAt, kTimeMarkWidth, v); }
    void setUtcTime(std::string_view v) { setField(kUtcTimeAt, kUtcTimeWidth, v); }
    void setRcvdNumber(std::string_view v) { setField(kNumberAt, kNumberWidth, v); }
    void setPrecedence(std::string_view v) { setField(kPrecedenceAt, kPrecedenceWidth, v); }
    void setCallsign(std::string_view v) { setField(kCallsignAt, kCallsignWidth, v); }
    void setCheck(std::string_view v) { setField(kCheckAt, kCheckWidth, v); }
    void setSection(std::string_view v) { setField(kSectionAt, kSectionWidth, v); }

    friend bool operator==(const QsoRecord&, const QsoRecord&) = default;

  private:
    static constexpr std::size_t kBandMarkAt = 0, kTimeMarkAt = kBandMarkAt + kBandMarkWidth,
                                 kUtcTimeAt = kTimeMarkAt + kTimeMarkWidth,
                                 kNumberAt = kUtcTimeAt + kUtcTimeWidth,
                                 kPrecedenceAt = kNumberAt + kNumberWidth,
                                 kCallsignAt = kPrecedenceAt + kPrecedenceWidth,
                                 kCheckAt = kCallsignAt + kCallsignWidth,
                                 kSectionAt = kCheckAt + kCheckWidth,
                                 kRecordWidth = kSectionAt + kSectionWidth;

    std::string_view field(std::size_t at, std::size_t width) const {
        return {fields_.data() + at, width};
    }
    void setField(std::size_t at, std::size_t width, std::string_view value) {
        // A whole field, as every column of a full log line is: one copy of a known width.
        if (value.size() >= width) {
            std::memcpy(fields_.data() + at, value.data(), width);
            return;
        }
        const std::size_t n = value.size() < width ? value.size() : width;
        value.copy(fields_.data() + at, n);
        std::fill(fields_.begin() + static_cast<std::ptrdiff_t>(at + n),
                  fields_.begin() + static_cast<std::ptrdiff_t>(at + width), ' ');
    }

    std::array<char, kRecordWidth> fields_;
};
static_assert(sizeof(QsoRecord) == 36, "a record is its fields and nothing else");

// The five stored fields of a record as one received line, blanks between: for editing and
// for the worked-before row.
std::string receivedLineOf(const QsoRecord& record);

// All contacts in commit sequence, indexed from 1 (record n was sent serial number n). Keeps
// an index of the trimmed call signs, held as record numbers into the log itself, so that the
// duplicate answer costs the same for any size without a second copy of every call.
class QsoLog {
  public:
    // Number of records.
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Record at index 1..size().
    const QsoRecord& at(std::size_t index) const { return records_.at(index - 1); }
    // Adds the record; true when its call sign was not in the log before.
    bool append(const QsoRecord& record);
    // Adds the records in turn, as append() would one by one, and gives each one's answer to
    // `firsts`. For a long log: the index slots of a batch are fetched ahead all together, as a
    // call's slot is most often a cache miss.
    void appendAll(std::span<const QsoRecord> batch, std::vector<bool>& firsts);
    // Makes room for `count` records in all, so a long log loads without regrowing.
    void reserve(std::size_t count);
    // Sizes the call index for `count` distinct calls, so a load of that many never regrows it;
    // fitCallIndex() afterwards takes it down to what the calls it holds would have grown it to.
    void reserveCalls(std::size_t count) { growIndex(count); }
    void fitCallIndex();
    // The call index's slots, for what it holds in memory.
    std::size_t callSlotCount() const { return callSlots_.size(); }
    // True when some record's trimmed call sign equals the trimmed `callsign`.
    bool containsCall(std::string_view callsign) const { return firstWithCall(callsign) != 0; }
    // Index of the first record with the trimmed `callsign`, 0 when none has it.
    std::size_t firstWithCall(std::string_view callsign) const;
    // The off mark at quit.
    void applyOffMark();
    // The operator's corrections: record `index` (1..size()) replaced, or the last one removed.
    void replace(std::size_t index, QsoRecord record);
    void removeLast();
    const std::vector<QsoRecord>& records() const { return records_; }
    // For each record in turn, whether it is the first with its call: what a recount needs of
    // every record, read off the index in one pass instead of one lookup a record.
    std::vector<bool> firstsOfTheirCalls() const;

  private:
    // Open addressing, at most three quarters full. A slot holds the position + 1 of the first
    // record with a call (0: empty) and that call's hash, so a probe reads a record only on a
    // match.
    struct CallSlot {
        std::uint32_t record = 0;
        std::uint32_t hash = 0;
    };
    std::size_t findSlot(std::string_view trimmedCall, std::uint32_t hash) const;
    // The slots for `wanted` calls: doubled from 16 until at most three quarters full.
    static std::size_t slotsFor(std::size_t wanted, std::size_t from);
    void growIndex(std::size_t wanted);
    void moveIndexTo(std::size_t capacity);
    // Indexes record `position` (1..size()) under its call unless an earlier one has it;
    // true when it was the first.
    bool indexRecord(std::size_t position);
    bool indexRecord(std::size_t position, std::uint32_t hash);
    void rebuildCallIndex();

    std::vector<QsoRecord> records_;
    std::vector<CallSlot> callSlots_;
    std::size_t distinctCalls_ = 0;
};

// Sets the last record's time mark to "-" and its own UTC time; nothing on an empty log.
inline void applyOffMark(QsoLog& log) { log.applyOffMark(); }

struct SectionEntry {
    std::string callArea;     // 2 characters: "1 " .. "0 ", "VE"
    std::string abbrev;       // 6 characters, blank-padded
    std::int16_t worked = 0;  // 0 needed, -1 worked
};

// The multiplier sections, indexed from 1, in their fixed sequence.
class SectionTable {
  public:
    // Fills the table from the built-in list; every section needed.
    void load();
    // Fills it from (call area, abbreviations) groups, for other section lists.
    void loadFrom(const SectionGroups& groups);
    std::size_t size() const { return rows_.size(); }
    const SectionEntry& at(std::size_t index) const { return rows_.at(index - 1); }
    // Index of the first row whose trimmed abbreviation equals the trimmed text; 0 for none.
    std::size_t findSection(std::string_view text) const;
    // Marks a row worked; true when it was still needed (a new multiplier).
    bool markWorked(std::size_t index);
    // Every section needed again, as before any contact.
    void markAllNeeded();

  private:
    std::vector<SectionEntry> rows_;
    // Each trimmed abbreviation packed into a number, with its first row, in an open-addressing
    // table at most a quarter full: a lookup for every contact of a long log is then a
    // multiplication and a comparison or two of numbers. A key of 0 (no text) marks a free slot.
    // The rows' padded fields are keys too, each with the row its trimmed text finds.
    std::vector<std::pair<std::uint64_t, std::size_t>> keys_;
    std::size_t keyShift_ = 64;
    std::size_t blankRow_ = 0;  // the first row whose abbreviation is blank, if any
    std::size_t keySlot(std::uint64_t key) const;
    std::size_t findTrimmed(std::string_view text) const;
};

// The six bands in their fixed sequence: screen name and MHz label.
struct Band {
    const char* name;
    const char* mhz;
};
extern const Band kBandTable[6];
// Index in kBandTable of a band name (exact), or -1.
int findBand(std::string_view name);
// Index in kBandTable of a band's MHz label (exact), or -1.
int findBandOfMhz(std::string_view mhz);
// Index in kBandTable of the band a band mark ("*3.5") names, or -1 for none.
int bandOfMark(std::string_view bandMark);
// The screen name of the band with that MHz label ("3.5" -> "80M"); empty for none.
std::string_view bandNameOfMhz(std::string_view mhz);

struct ContestState {
    long long nextSerial = 1;
    long long validQsoCount = 0;
    long long multiplierCount = 0;
    double score = 0;
    bool onMarkPending = true;
    std::string lastLoggedBand;
    std::string activeBand;  // its MHz label, "3.5"
    std::string ownCall, ownPrecedence, ownCheck, ownSection, ownExchange;
    bool lastSectionNew = false;
    std::size_t lastSectionIndex = 0;

    // ownPrecedence, ownCall, ownCheck and ownSection joined by single blanks.
    void rebuildOwnExchange();
};

// The five texts of one received exchange.
struct ReceivedExchange {
    std::string number, precedence, callsign, check, section;
};

// The record of a commit stamped `utcStamp` (HHMM): band mark when the band differs from the
// last band mark, "+" time mark on the first commit of the run. Updates lastLoggedBand and
// onMarkPending; the caller appends the record.
QsoRecord buildRecord(const ReceivedExchange& exchange, ContestState& state,
                      std::string_view utcStamp);

}  // namespace logvane
