/*
 * Keeps the contact log with its call index, the section lookup and the band labels, and turns a
 * received exchange into a record. buildRecord fills a record from the running state; appending it
 * to a QsoLog stores it and enters its trimmed call in an open-addressing table that names the
 * first record with that call. Sections are found through a similar table keyed by packed text,
 * which the load functions must fill first. Record and section numbers start at 1, leaving 0 to
 * mean none.
 */
#include "contest/log_model.h"

#include <algorithm>
#include <optional>

#include "contest/section_lists.h"

namespace logvane {

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string upperCased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string fixedWidth(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string formatSerial(long long number) {
    std::string digits = std::to_string(number < 0 ? -number : number);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

namespace {

// Cut to 32 bits to keep a slot small; two calls with equal hashes are still told apart by
// findSlot's text comparison.
std::uint32_t hashCall(std::string_view call) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(call));
}

}  // namespace

// Linear probing that ends at the call's slot or at the free slot where it belongs. The table must
// be non-empty, a power of two in size and never full, or the mask fails or the loop does not end.
std::size_t QsoLog::findSlot(std::string_view trimmedCall, std::uint32_t hash) const {
    const std::size_t mask = callSlots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const CallSlot& entry = callSlots_[slot];
        if (entry.record == 0) return slot;
        if (entry.hash == hash && trimView(records_[entry.record - 1].callsign()) == trimmedCall)
            return slot;
    }
}

// From 16 slots, 12 calls fit (48 < 48 is false) and 13 double it to 32 (48 < 52). Doubling keeps
// the size a power of two, which the masks rely on.
std::size_t QsoLog::slotsFor(std::size_t wanted, std::size_t from) {
    std::size_t capacity = from;
    // At most three quarters full: short probes, and a table small enough to stay in cache.
    while (capacity * 3 < wanted * 4) capacity *= 2;
    return capacity;
}

void QsoLog::growIndex(std::size_t wanted) {
    const std::size_t capacity = slotsFor(wanted, callSlots_.empty() ? 16 : callSlots_.size());
    if (capacity != callSlots_.size()) moveIndexTo(capacity);
}

// Counts one call more than is held, as indexRecord does before each insertion, so the next append
// need not grow the table again: 12 calls give 32 slots.
void QsoLog::fitCallIndex() {
    if (callSlots_.empty()) return;
    const std::size_t capacity = slotsFor(distinctCalls_ + 1, 16);
    if (capacity < callSlots_.size()) moveIndexTo(capacity);
}

// After the swap `old` holds the former slots and callSlots_ the empty new ones. The entries are
// distinct calls with stored hashes, so they move without reading a record or comparing texts.
void QsoLog::moveIndexTo(std::size_t capacity) {
    std::vector<CallSlot> old(capacity);
    old.swap(callSlots_);
    const std::size_t mask = capacity - 1;
    for (const CallSlot& entry : old) {
        if (entry.record == 0) continue;
        std::size_t slot = entry.hash & mask;
        while (callSlots_[slot].record != 0) slot = (slot + 1) & mask;
        callSlots_[slot] = entry;
    }
}

bool QsoLog::append(const QsoRecord& record) {
    records_.push_back(record);
    return indexRecord(records_.size());
}

// The batch must not be a view of this log's own records, since push_back may move them.
void QsoLog::appendAll(std::span<const QsoRecord> batch, std::vector<bool>& firsts) {
    constexpr std::size_t kAhead = 32;
    std::uint32_t hashes[kAhead];
    for (std::size_t from = 0; from < batch.size(); from += kAhead) {
        const std::size_t count = std::min(kAhead, batch.size() - from);
        // A growth inside the batch only wastes the fetches made into the table before it.
        const std::size_t mask = callSlots_.empty() ? 0 : callSlots_.size() - 1;
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = hashCall(trimView(batch[from + i].callsign()));
            if (mask != 0) __builtin_prefetch(&callSlots_[hashes[i] & mask]);
        }
        // Growing and inserting wait for this second pass, in log order, so a call repeated within
        // the batch counts as first only once.
        for (std::size_t i = 0; i < count; ++i) {
            records_.push_back(batch[from + i]);
            firsts.push_back(indexRecord(records_.size(), hashes[i]));
        }
    }
}

bool QsoLog::indexRecord(std::size_t position) {
    return indexRecord(position, hashCall(trimView(records_[position - 1].callsign())));
}

bool QsoLog::indexRecord(std::size_t position, std::uint32_t hash) {
    // Grown before the slot is looked up: growth would invalidate the `entry` reference, and
    // findSlot cannot probe an empty table.
    growIndex(distinctCalls_ + 1);
    const std::string_view call = trimView(records_[position - 1].callsign());
    CallSlot& entry = callSlots_[findSlot(call, hash)];
    if (entry.record != 0) return false;
    entry = {static_cast<std::uint32_t>(position), hash};
    ++distinctCalls_;
    return true;
}

// Only the records: the index grows with the distinct calls, which a long log repeats.
void QsoLog::reserve(std::size_t count) { records_.reserve(count); }

std::size_t QsoLog::firstWithCall(std::string_view callsign) const {
    // Without slots findSlot's mask would wrap around. For an unknown call it returns a free slot,
    // whose record is 0, the answer for none.
    if (callSlots_.empty()) return 0;
    const std::string_view call = trimView(callsign);
    return callSlots_[findSlot(call, hashCall(call))].record;
}

void QsoLog::replace(std::size_t index, QsoRecord record) {
    QsoRecord& stored = records_.at(index - 1);
    // Compared before the old record is overwritten. A changed call can shift firsts elsewhere: if
    // records 1 and 3 share a call and 1 is corrected, 3 becomes the first.
    const bool sameCall = trimView(stored.callsign()) == trimView(record.callsign());
    stored = record;
    // A check or a section corrected leaves every call where it was.
    if (!sameCall) rebuildCallIndex();
}

void QsoLog::removeLast() {
    if (records_.empty()) return;
    records_.pop_back();
    rebuildCallIndex();
}

void QsoLog::rebuildCallIndex() {
    // Each record indexed again in log order, so every call names its first record.
    std::fill(callSlots_.begin(), callSlots_.end(), CallSlot{});
    distinctCalls_ = 0;
    for (std::size_t position = 1; position <= records_.size(); ++position) indexRecord(position);
}

std::vector<bool> QsoLog::firstsOfTheirCalls() const {
    std::vector<bool> firsts(records_.size(), false);
    for (const CallSlot& entry : callSlots_)
        if (entry.record != 0) firsts[entry.record - 1] = true;
    return firsts;
}

void QsoLog::applyOffMark() {
    if (records_.empty()) return;
    QsoRecord& last = records_.back();
    // utcTime() views the same record being changed, so the text is copied first; "1830" becomes
    // "-1830", exactly the mark's five characters.
    last.setTimeMark("-" + std::string(last.utcTime()));
}

void SectionTable::load() { loadFrom(builtInSections()); }

namespace {

// Texts of up to 7 bytes, each its own number (the length in the top byte); nullopt beyond.
std::optional<std::uint64_t> packedKey(std::string_view text) {
    // The eighth byte is taken by the length. "CT" packs to 0x0200000000005443, first letter
    // lowest, and an empty text gives 0.
    if (text.size() > 7) return std::nullopt;
    std::uint64_t key = static_cast<std::uint64_t>(text.size()) << 56;
    for (std::size_t i = 0; i < text.size(); ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return key;
}

}  // namespace

// The key must not be 0, which marks free slots. Shifting by 64 minus the table's bits leaves an
// index within the table.
std::size_t SectionTable::keySlot(std::uint64_t key) const {
    // Fibonacci hashing: the top bits of the product spread packed texts well.
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> keyShift_);;
         slot = (slot + 1) & mask)
        if (keys_[slot].first == key || keys_[slot].first == 0) return slot;
}

// Trimmed keys go in first, padded ones second. With up to two keys a row and at least eight slots
// a row, the table stays at most a quarter full: 80 rows get 1024 slots.
void SectionTable::loadFrom(const SectionGroups& groups) {
    rows_.clear();
    blankRow_ = 0;
    for (const auto& [area, abbrevs] : groups)
        for (const std::string& abbrev : abbrevs)
            rows_.push_back(SectionEntry{fixedWidth(area, 2), fixedWidth(abbrev, 6), 0});
    // Each row's trimmed abbreviation and its field as a record holds it, blank-padded.
    std::size_t bits = 4;
    while ((std::size_t{1} << bits) < rows_.size() * 8) ++bits;
    keyShift_ = 64 - bits;
    keys_.assign(std::size_t{1} << bits, {0, 0});
    for (std::size_t row = 1; row <= rows_.size(); ++row) {
        const std::uint64_t key = *packedKey(trimView(rows_[row - 1].abbrev));
        // Of two equal abbreviations the first row is the one found.
        if (key == 0) {
            if (blankRow_ == 0) blankRow_ = row;
            continue;
        }
        auto& slot = keys_[keySlot(key)];
        if (slot.first == 0) slot = {key, row};
    }
    // A padded field finds, without trimming, the row its trimmed text finds.
    for (const SectionEntry& entry : rows_) {
        const std::uint64_t key = *packedKey(entry.abbrev);
        auto& slot = keys_[keySlot(key)];
        // A six-character abbreviation is its own padded form, so its slot is already taken and
        // keeps the first row.
        if (slot.first == 0) slot = {key, findTrimmed(entry.abbrev)};
    }
}

std::size_t SectionTable::findTrimmed(std::string_view text) const {
    const std::optional<std::uint64_t> wanted = packedKey(trimView(text));
    if (!wanted || keys_.empty()) return 0;
    // Key 0 would match a free slot, so a blank text is answered from blankRow_ instead.
    if (*wanted == 0) return blankRow_;
    return keys_[keySlot(*wanted)].second;
}

std::size_t SectionTable::findSection(std::string_view text) const {
    // A record's field, as every contact of a long log is scored by, is looked up as it is.
    if (text.size() == QsoRecord::kSectionWidth && !keys_.empty()) {
        std::uint64_t key = std::uint64_t{QsoRecord::kSectionWidth} << 56;
        for (std::size_t i = 0; i < QsoRecord::kSectionWidth; ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        const auto& slot = keys_[keySlot(key)];
        // A free slot means only that the text is not stored in this form: " CT   " with its
        // leading blank falls through to the trimmed lookup.
        if (slot.first == key) return slot.second;
    }
    return findTrimmed(text);
}

bool SectionTable::markWorked(std::size_t index) {
    if (index < 1 || index > rows_.size()) return false;
    SectionEntry& row = rows_[index - 1];
    if (row.worked != 0) return false;
    row.worked = -1;
    return true;
}

void SectionTable::markAllNeeded() {
    for (SectionEntry& row : rows_) row.worked = 0;
}

const Band kBandTable[6] = {{"160M", "1.8"}, {"80M", "3.5"}, {"40M", "7"},
                            {"20M", "14"},   {"15M", "21"},  {"10M", "28"}};

int findBand(std::string_view name) {
    for (int i = 0; i < 6; ++i)
        if (name == kBandTable[i].name) return i;
    return -1;
}

int findBandOfMhz(std::string_view mhz) {
    for (int i = 0; i < 6; ++i)
        if (mhz == kBandTable[i].mhz) return i;
    return -1;
}

// The mark may carry the record's padding: "*7  " loses its blanks and then the star, and "7"
// gives index 2. A blank mark gives -1.
int bandOfMark(std::string_view bandMark) {
    bandMark = trimView(bandMark);
    if (!bandMark.starts_with('*')) return -1;
    return findBandOfMhz(trimView(bandMark.substr(1)));
}

std::string_view bandNameOfMhz(std::string_view mhz) {
    const int band = findBandOfMhz(mhz);
    return band < 0 ? std::string_view() : std::string_view(kBandTable[band].name);
}

std::string receivedLineOf(const QsoRecord& record) {
    std::string line;
    for (std::string_view field :
         {std::string_view(record.rcvdNumber()), std::string_view(record.precedence()),
          std::string_view(record.callsign()), std::string_view(record.check()),
          std::string_view(record.section())}) {
        const std::string_view text = trimView(field);
        // Blank fields leave no gap, so a field's place in the line is not fixed when an earlier
        // one is missing.
        if (text.empty()) continue;
        if (!line.empty()) line += ' ';
        line += text;
    }
    return line;
}

void ContestState::rebuildOwnExchange() {
    ownExchange = ownPrecedence + " " + ownCall + " " + ownCheck + " " + ownSection;
}

// Changes the state as well as building the record, so call it once for each contact: a second
// call would give neither the band mark nor the "+" mark again.
QsoRecord buildRecord(const ReceivedExchange& exchange, ContestState& state,
                      std::string_view utcStamp) {
    QsoRecord record;
    // Compared before lastLoggedBand is updated. It starts empty, so the first contact on "3.5" is
    // marked "*3.5", filling the four-character field.
    if (state.activeBand != state.lastLoggedBand) record.setBandMark("*" + state.activeBand);
    state.lastLoggedBand = state.activeBand;
    if (state.onMarkPending) {
        record.setTimeMark("+" + std::string(utcStamp));
        state.onMarkPending = false;
    }
    record.setUtcTime(utcStamp);
    record.setRcvdNumber(exchange.number);
    record.setPrecedence(exchange.precedence);
    // Trimmed because the field is cut at ten characters, and leading blanks would use up places
    // of the call.
    record.setCallsign(trim(exchange.callsign));
    record.setCheck(exchange.check);
    record.setSection(exchange.section);
    return record;
}

}  // namespace logvane
