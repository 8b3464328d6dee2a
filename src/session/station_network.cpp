#include "session/station_network.h"

#include <cctype>
#include <charconv>

#include "console/messages.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

constexpr std::string_view kMagic = "LOGVANE1";
constexpr std::int64_t kHeardWindowMs = 60'000;

bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::optional<std::uint64_t> number(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// The next word and the blank after it, taken off the front of `text`.
std::string_view word(std::string_view& text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {};
    std::string_view w = text.substr(0, blank);
    text.remove_prefix(blank + 1);
    return w;
}

std::string recordId(const std::string& node, std::size_t number) {
    return node + "-" + std::to_string(number);
}

}  // namespace

std::string stationLogName(const std::string& logName) {
    const std::size_t slash = logName.rfind('/');
    std::string name;
    for (char c : logName.substr(slash == std::string::npos ? 0 : slash + 1))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "LOG" : name;
}

std::string networkFileName(const std::string& logName) { return logName + ".NET"; }

std::string networkPayload(const std::string& stationLog, const std::string& node,
                           std::size_t number, const QsoRecord& record, std::uint64_t serial) {
    return std::string(kMagic) + " " + stationLog + " " + node + " " + std::to_string(number) +
           " " + formatLogLine(record) + (serial ? " " + std::to_string(serial) : "");
}

std::optional<NetworkRecord> readNetworkPayload(std::string_view payload,
                                                const std::string& stationLog) {
    if (word(payload) != kMagic || word(payload) != stationLog) return std::nullopt;
    NetworkRecord result;
    result.node = std::string(word(payload));
    const std::optional<std::uint64_t> n = number(word(payload), 6);
    std::optional<std::uint64_t> serial = n;
    if (payload.size() > kLogLineLength && payload[kLogLineLength] == ' ') {
        serial = number(payload.substr(kLogLineLength + 1), 9);
        payload = payload.substr(0, kLogLineLength);
    }
    if (!plainName(result.node) || !n || !serial || payload.size() != kLogLineLength)
        return std::nullopt;
    // Only what a log line may hold reaches the screen: printable ASCII, nothing else.
    for (char c : payload)
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    result.number = static_cast<std::size_t>(*n);
    result.serial = *serial;
    result.record = parseLogLine(payload).record;
    if (trim(result.record.callsign()).empty()) return std::nullopt;
    return result;
}

StationNetwork::StationNetwork(ConsoleServices& console, FileSystem& files, NetworkLink& link,
                               std::string logName, std::string stationLog, std::string node)
    : console_(console),
      files_(files),
      link_(link),
      logName_(std::move(logName)),
      stationLog_(std::move(stationLog)),
      node_(std::move(node)) {
    const FileRead read = files_.readFile(networkFileName(logName_), true);
    if (!read) return;  // nothing received yet
    // Each line: the stream sequence, a blank, the payload as it came.
    for (std::string_view line : splitLogLineViews(read.bytes)) {
        std::string_view rest = line;
        const std::optional<std::uint64_t> sequence = number(word(rest), 19);
        std::optional<NetworkRecord> record =
            sequence ? readNetworkPayload(rest, stationLog_) : std::nullopt;
        if (!record || *sequence <= reached_) {
            ++refused_;
            continue;
        }
        reached_ = *sequence;
        const std::string id = recordId(record->node, record->number);
        if (auto known = byId_.find(id); known != byId_.end()) {
            others_[known->second] = std::move(*record);
        } else {
            byId_[id] = others_.size();
            others_.push_back(std::move(*record));
        }
    }
    for (const NetworkRecord& r : others_) ++calls_[trim(r.record.callsign())];
}

void StationNetwork::start(const QsoLog& own, int row, int column) {
    own_ = &own;
    row_ = row;
    column_ = column;
    live_ = true;
    console_.addStepSource([this] { takeNews(); });
    if (link_.wakeDescriptor() >= 0) console_.watchWakeDescriptor(link_.wakeDescriptor());
    committed(own);
    link_.start(reached_);
    showCell();
}

void StationNetwork::committed(const QsoLog& own) {
    for (; published_ < own.size(); ++published_) {
        const std::size_t n = published_ + 1;
        link_.publish({recordId(node_, n), networkPayload(stationLog_, node_, n, own.at(n),
                                                          serialOf_ ? serialOf_(n) : 0)});
    }
}

void StationNetwork::setSerials(std::function<std::uint64_t(std::size_t)> serialOf,
                                std::function<void(const NetworkNews&)> onNews) {
    serialOf_ = std::move(serialOf);
    onNews_ = std::move(onNews);
}

bool StationNetwork::workedElsewhere(std::string_view callsign) const {
    auto found = calls_.find(trim(callsign));
    return found != calls_.end() && found->second > 0;
}

void StationNetwork::takeNews() {
    if (!live_) return;
    NetworkNews news = link_.take();
    connected_ = news.connected;
    for (const IncomingRecord& incoming : news.received) take(incoming);
    showCell();
    if (onNews_) onNews_(news);
}

void StationNetwork::take(const IncomingRecord& incoming) {
    if (incoming.sequence <= reached_) return;  // a repeat of what was read already
    reached_ = incoming.sequence;
    std::optional<NetworkRecord> record = readNetworkPayload(incoming.payload, stationLog_);
    if (!record || incoming.id != recordId(record->node, record->number)) {
        refuse("a damaged record or another log's");
        return;
    }
    heard_[record->node] = console_.monotonicMs();
    if (record->node == node_) {
        // This node's own record came back; one it never wrote is another computer's.
        if (!own_ || record->number > own_->size() || !(own_->at(record->number) == record->record))
            refuse("node " + node_ + " is in use by another computer");
        return;
    }
    // Kept on disk before it counts, so a node started without the server still knows it.
    const std::string line = std::to_string(incoming.sequence) + " " + incoming.payload + "\r\n";
    if (std::optional<IoError> error = appendDurably(files_, networkFileName(logName_), line)) {
        note("Network: " + error->message());
        return;
    }
    const std::string id = recordId(record->node, record->number);
    if (auto known = byId_.find(id); known != byId_.end()) {
        --calls_[trim(others_[known->second].record.callsign())];
        others_[known->second] = *record;
    } else {
        byId_[id] = others_.size();
        others_.push_back(*record);
    }
    ++calls_[trim(record->record.callsign())];
}

void StationNetwork::refuse(const std::string& why) {
    ++refused_;
    note("Network: refused " + std::to_string(refused_) + " (" + why + ")");
}

void StationNetwork::note(const std::string& text) {
    // Said on the message row and left there: news from the network never waits for a key.
    const std::string shown = text.substr(0, 76);
    CursorGuard guard(console_);
    writeBlanks(console_, 13, 1, 80);
    console_.setColor(12, 0);
    console_.locate(13, flashColumn(static_cast<int>(shown.size())));
    console_.write(shown);
    console_.setColor(7, 0);
    console_.playTones("L64DB");
}

void StationNetwork::showCell() {
    if (!live_) return;
    std::string text = "NET off";
    if (connected_) {
        const std::int64_t now = console_.monotonicMs();
        std::size_t nodes = 1;  // this one
        for (const auto& [node, when] : heard_)
            if (node != node_ && now - when <= kHeardWindowMs) ++nodes;
        text = "NET " + std::to_string(nodes) + (nodes == 1 ? " node" : " nodes");
    }
    text = fixedWidth(text, 11);
    if (text == shown_) return;
    shown_ = text;
    CursorGuard guard(console_);
    console_.setColor(connected_ ? 10 : 12, 0);
    console_.locate(row_, column_);
    console_.write(text);
    console_.setColor(7, 0);
}

}  // namespace logvane
