#pragma once
// The data the whole program works on: contact records, the in-memory log with its index of
// call signs, the section table and the one running state.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/section_lists.h"

namespace logvane {

// Removes leading and trailing blanks.
std::string trim(std::string_view text);
// The same, as a view into `text`.
std::string_view trimView(std::string_view text);
// The letters a to z as capitals; every other byte unchanged.
std::string upperCased(std::string_view text);
// Left-justifies text in `width` characters: padded with blanks, cut when longer.
std::string fixedWidth(std::string_view text, std::size_t width);
// Decimal digits left-padded with "0" to at least four characters (7 -> "0007").
std::string formatSerial(long long number);

// One logged contact: eight fixed-width texts, 36 characters in all. The setters keep each
// field at exactly its width.
class QsoRecord {
public:
    static constexpr std::size_t kBandMarkWidth = 4, kTimeMarkWidth = 5, kUtcTimeWidth = 4,
                                 kNumberWidth = 4, kPrecedenceWidth = 1, kCallsignWidth = 10,
                                 kCheckWidth = 2, kSectionWidth = 6;

    QsoRecord();

    const std::string& bandMark() const { return bandMark_; }
    const std::string& timeMark() const { return timeMark_; }
    const std::string& utcTime() const { return utcTime_; }
    const std::string& rcvdNumber() const { return rcvdNumber_; }
    const std::string& precedence() const { return precedence_; }
    const std::string& callsign() const { return callsign_; }
    const std::string& check() const { return check_; }
    const std::string& section() const { return section_; }

    void setBandMark(std::string_view v) { bandMark_ = fixedWidth(v, kBandMarkWidth); }
    void setTimeMark(std::string_view v) { timeMark_ = fixedWidth(v, kTimeMarkWidth); }
    void setUtcTime(std::string_view v) { utcTime_ = fixedWidth(v, kUtcTimeWidth); }
    void setRcvdNumber(std::string_view v) { rcvdNumber_ = fixedWidth(v, kNumberWidth); }
    void setPrecedence(std::string_view v) { precedence_ = fixedWidth(v, kPrecedenceWidth); }
    void setCallsign(std::string_view v) { callsign_ = fixedWidth(v, kCallsignWidth); }
    void setCheck(std::string_view v) { check_ = fixedWidth(v, kCheckWidth); }
    void setSection(std::string_view v) { section_ = fixedWidth(v, kSectionWidth); }

    friend bool operator==(const QsoRecord&, const QsoRecord&) = default;

private:
    std::string bandMark_, timeMark_, utcTime_, rcvdNumber_, precedence_, callsign_, check_,
        section_;
};

// All contacts in commit sequence, indexed from 1 (record n was sent serial number n). Keeps
// an index of trimmed call signs so that the duplicate answer costs the same for any size.
class QsoLog {
public:
    // Number of records.
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Record at index 1..size().
    const QsoRecord& at(std::size_t index) const { return records_.at(index - 1); }
    void append(QsoRecord record);
    // Makes room for `count` records in all, so a long log loads without regrowing.
    void reserve(std::size_t count);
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

private:
    std::vector<QsoRecord> records_;
    // Transparent lookup, so a call is found without building a string for it.
    struct CallHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view call) const {
            return std::hash<std::string_view>{}(call);
        }
    };
    std::unordered_map<std::string, std::size_t, CallHash, std::equal_to<>> calls_;
    void rebuildCallIndex();
};

// Sets the last record's time mark to "-" and its own UTC time; nothing on an empty log.
inline void applyOffMark(QsoLog& log) { log.applyOffMark(); }

struct SectionEntry {
    std::string callArea;  // 2 characters: "1 " .. "0 ", "VE"
    std::string abbrev;    // 6 characters, blank-padded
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
    std::vector<std::string> trimmed_;  // each row's abbreviation without blanks
};

// The six bands in their fixed sequence: screen name and MHz label.
struct Band {
    const char* name;
    const char* mhz;
};
extern const Band kBandTable[6];
// Index in kBandTable of a band name (exact), or -1.
int findBand(std::string_view name);

struct ContestState {
    long long nextSerial = 1;
    long long validQsoCount = 0;
    long long multiplierCount = 0;
    double score = 0;
    bool onMarkPending = true;
    std::string lastLoggedBand;
    std::string activeBand;      // "3.5"
    std::string activeBandName;  // "80M"
    std::string ownCall, ownPrecedence, ownCheck, ownSection, ownExchange;
    std::string serialText;
    bool printerLogOn = false;
    bool dupeCheckRequested = false;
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
