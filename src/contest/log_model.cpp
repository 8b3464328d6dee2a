#include "contest/log_model.h"

#include "contest/section_lists.h"


namespace logvane {

std::string_view trimView(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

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

std::size_t hashCall(std::string_view call) { return std::hash<std::string_view>{}(call); }

}  // namespace

std::size_t QsoLog::findSlot(std::string_view trimmedCall) const {
    const std::size_t mask = callSlots_.size() - 1;
    for (std::size_t slot = hashCall(trimmedCall) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = callSlots_[slot];
        if (entry == 0 || trimView(records_[entry - 1].callsign()) == trimmedCall) return slot;
    }
}

void QsoLog::growIndex(std::size_t wanted) {
    std::size_t capacity = callSlots_.empty() ? 16 : callSlots_.size();
    while (capacity < wanted * 2) capacity *= 2;
    if (capacity == callSlots_.size()) return;
    std::vector<std::uint32_t> old(capacity, 0);
    old.swap(callSlots_);
    for (std::uint32_t entry : old)
        if (entry != 0) callSlots_[findSlot(trimView(records_[entry - 1].callsign()))] = entry;
}

void QsoLog::append(QsoRecord record) {
    records_.push_back(record);
    indexLast();
}

void QsoLog::indexLast() {
    growIndex(distinctCalls_ + 1);
    const std::string_view call = trimView(records_.back().callsign());
    std::uint32_t& entry = callSlots_[findSlot(call)];
    if (entry != 0) return;
    entry = static_cast<std::uint32_t>(records_.size());
    ++distinctCalls_;
}

void QsoLog::reserve(std::size_t count) {
    records_.reserve(count);
    growIndex(count);
}

std::size_t QsoLog::firstWithCall(std::string_view callsign) const {
    if (callSlots_.empty()) return 0;
    return callSlots_[findSlot(trimView(callsign))];
}

void QsoLog::replace(std::size_t index, QsoRecord record) {
    records_.at(index - 1) = record;
    rebuildCallIndex();
}

void QsoLog::removeLast() {
    if (records_.empty()) return;
    records_.pop_back();
    rebuildCallIndex();
}

void QsoLog::rebuildCallIndex() {
    // Each record indexed again in log order, so every call names its first record.
    std::fill(callSlots_.begin(), callSlots_.end(), 0);
    distinctCalls_ = 0;
    std::vector<QsoRecord> records;
    records.swap(records_);
    records_.reserve(records.size());
    for (const QsoRecord& record : records) {
        records_.push_back(record);
        indexLast();
    }
}

void QsoLog::applyOffMark() {
    if (records_.empty()) return;
    QsoRecord& last = records_.back();
    last.setTimeMark("-" + std::string(last.utcTime()));
}


void SectionTable::load() { loadFrom(builtInSections()); }


void SectionTable::loadFrom(const SectionGroups& groups) {
    rows_.clear();
    trimmed_.clear();
    for (const auto& [area, abbrevs] : groups)
        for (const std::string& abbrev : abbrevs) {
            rows_.push_back(SectionEntry{fixedWidth(area, 2), fixedWidth(abbrev, 6), 0});
            trimmed_.push_back(trim(rows_.back().abbrev));
        }
}

std::size_t SectionTable::findSection(std::string_view text) const {
    const std::string_view wanted = trimView(text);
    for (std::size_t i = 0; i < trimmed_.size(); ++i)
        if (trimmed_[i] == wanted) return i + 1;
    return 0;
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

void ContestState::rebuildOwnExchange() {
    ownExchange = ownPrecedence + " " + ownCall + " " + ownCheck + " " + ownSection;
}

QsoRecord buildRecord(const ReceivedExchange& exchange, ContestState& state,
                      std::string_view utcStamp) {
    QsoRecord record;
    if (state.activeBand != state.lastLoggedBand) record.setBandMark("*" + state.activeBand);
    state.lastLoggedBand = state.activeBand;
    if (state.onMarkPending) {
        record.setTimeMark("+" + std::string(utcStamp));
        state.onMarkPending = false;
    }
    record.setUtcTime(utcStamp);
    record.setRcvdNumber(exchange.number);
    record.setPrecedence(exchange.precedence);
    record.setCallsign(trim(exchange.callsign));
    record.setCheck(exchange.check);
    record.setSection(exchange.section);
    return record;
}

}  // namespace logvane
