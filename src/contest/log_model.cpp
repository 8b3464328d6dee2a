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

QsoRecord::QsoRecord()
    : bandMark_(kBandMarkWidth, ' '),
      timeMark_(kTimeMarkWidth, ' '),
      utcTime_(kUtcTimeWidth, ' '),
      rcvdNumber_(kNumberWidth, ' '),
      precedence_(kPrecedenceWidth, ' '),
      callsign_(kCallsignWidth, ' '),
      check_(kCheckWidth, ' '),
      section_(kSectionWidth, ' ') {}

void QsoLog::append(QsoRecord record) {
    records_.push_back(std::move(record));
    calls_.try_emplace(std::string(trimView(records_.back().callsign())), records_.size());
}

void QsoLog::reserve(std::size_t count) {
    records_.reserve(count);
    calls_.reserve(count);
}

std::size_t QsoLog::firstWithCall(std::string_view callsign) const {
    const auto found = calls_.find(trimView(callsign));
    return found == calls_.end() ? 0 : found->second;
}

void QsoLog::replace(std::size_t index, QsoRecord record) {
    records_.at(index - 1) = std::move(record);
    rebuildCallIndex();
}

void QsoLog::removeLast() {
    if (records_.empty()) return;
    records_.pop_back();
    rebuildCallIndex();
}

void QsoLog::rebuildCallIndex() {
    calls_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i)
        calls_.try_emplace(std::string(trimView(records_[i].callsign())), i + 1);
}

void QsoLog::applyOffMark() {
    if (records_.empty()) return;
    QsoRecord& last = records_.back();
    last.setTimeMark("-" + last.utcTime());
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
