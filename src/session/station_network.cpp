#include "session/station_network.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "console/messages.h"
#include "contest/exchange_parser.h"

namespace logvane {
namespace {

constexpr std::int64_t kHeardWindowMs = 60'000;

// Eight hex digits no other run of this node is likely to draw.
std::string drawRunTag() {
    std::random_device device;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(device()));
    return text;
}

}  // namespace

StationNetwork::StationNetwork(ConsoleServices& console, FileSystem& files, NetworkLink& link,
                               std::string logName, std::string stationLog, std::string node)
    : console_(console),
      files_(files),
      link_(link),
      logName_(std::move(logName)),
      stationLog_(std::move(stationLog)),
      node_(std::move(node)),
      runTag_(drawRunTag()) {
    NetworkFileRead read = readNetworkFile(files_, logName_, stationLog_);
    // Damaged lines are counted with what the network brought that was refused.
    refused_ = read.damaged;
    reached_ = read.reached;
    held_ = std::move(read.own);
    others_ = std::move(read.others);
    for (const NetworkRecord& r : others_.records()) ++calls_[trim(r.record.callsign())];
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
    // Only the last contact can be deleted: what the log lacks now went from its end.
    while (sent_.size() > own.size()) {
        publishChange(sent_.size(), networkDeletePayload(stationLog_, node_, sent_.size()), true);
        sent_.pop_back();
    }
    for (std::size_t n = 1; n <= sent_.size(); ++n) {
        const std::uint64_t now = networkRecordHash(own.at(n));
        if (now == sent_[n - 1]) continue;
        sent_[n - 1] = now;
        publishChange(n, networkEditPayload(stationLog_, node_, n, own.at(n), serialOf(n)));
    }
    for (std::size_t n = sent_.size() + 1; n <= own.size(); ++n) {
        const std::uint64_t hash = networkRecordHash(own.at(n));
        sent_.push_back(hash);
        const std::string payload = networkPayload(stationLog_, node_, n, own.at(n), serialOf(n));
        if (n <= firstSent_.size() ||
            (!firstPass_ && held(n).state != HeldRecord::State::kUnknown)) {
            // Logged in the place of a deleted contact (in this run or an earlier one): the
            // plain id is the deleted one's.
            publishChange(n, payload);
        } else {
            firstSent_.push_back(hash);
            link_.publish({networkRecordId(node_, n), payload, operatorOf(n)});
        }
    }
    firstPass_ = false;
}

void StationNetwork::republish() {
    // Read to the stream's end as it was when the reader opened, so every own record of an
    // earlier run is known: whatever of the log the stream holds in another state (a correction
    // saved while the server was away, by a run that ended before it came back) goes out now,
    // unless this run has already sent a change of it. Deletions first, from the end, as the
    // log lost them.
    using State = HeldRecord::State;
    for (std::size_t n = held_.size(); n > sent_.size(); --n)
        if (held(n).state == State::kContact && !changedHere(n))
            publishChange(n, networkDeletePayload(stationLog_, node_, n), true);
    for (std::size_t n = 1; n <= std::min(sent_.size(), held_.size()); ++n) {
        const HeldRecord& stream = held(n);
        if (changedHere(n) || stream.state == State::kUnknown ||
            (stream.state == State::kContact && stream.hash == sent_[n - 1]))
            continue;
        const QsoRecord& record = own_->at(n);
        publishChange(n, stream.state == State::kDeleted
                             ? networkPayload(stationLog_, node_, n, record, serialOf(n))
                             : networkEditPayload(stationLog_, node_, n, record, serialOf(n)));
    }
}

const HeldRecord& StationNetwork::held(std::size_t number) const {
    static const HeldRecord unknown;
    return number <= held_.size() ? held_[number - 1] : unknown;
}

bool StationNetwork::changedHere(std::size_t number) const {
    return number <= changed_.size() && changed_[number - 1];
}

void StationNetwork::publishChange(std::size_t number, std::string payload, bool deletion) {
    if (changed_.size() < number) changed_.resize(number);
    changed_[number - 1] = true;
    link_.publish({networkChangeId(node_, number, runTag_ + "." + std::to_string(++changes_)),
                   std::move(payload), deletion ? std::string() : operatorOf(number)});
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
    if (news.caughtUp && !republished_) {
        republished_ = true;
        republish();
    }
    showCell();
    if (onNews_) onNews_(news);
}

void StationNetwork::take(const IncomingRecord& incoming) {
    if (incoming.sequence <= reached_) return;  // a repeat of what was read already
    reached_ = incoming.sequence;
    std::optional<NetworkRecord> record = readNetworkPayload(incoming.payload, stationLog_);
    if (!record || !networkIdFits(incoming.id, *record)) {
        refuse("a damaged record or another log's");
        return;
    }
    heard_[record->node] = console_.monotonicMs();
    // An operator that is no call sign is left out; the contact counts all the same.
    if (record->change != NetworkChange::kDelete && operatorCallAcceptable(incoming.operatorCall))
        record->operatorCall = incoming.operatorCall;
    if (record->node == node_) {
        // This node's own contact came back as this run first published it; one it never
        // wrote is another computer's. A change carries a run's own tag and is its own.
        if (record->change == NetworkChange::kContact &&
            incoming.id == networkRecordId(node_, record->number) &&
            (record->number > firstSent_.size() ||
             firstSent_[record->number - 1] != networkRecordHash(record->record))) {
            refuse("node " + node_ + " is in use by another computer");
            return;
        }
        // Read past for good, with the state the stream now holds of it: a restart must not
        // take an earlier run's record, since edited, for a stranger's, and must know which of
        // its corrections the stream lacks.
        if (std::optional<IoError> error =
                appendNetworkMark(files_, logName_, incoming.sequence, *record)) {
            note("Network: " + error->message());
            return;
        }
        if (held_.size() < record->number) held_.resize(record->number);
        HeldRecord& stream = held_[record->number - 1];
        stream.state = record->change == NetworkChange::kDelete ? HeldRecord::State::kDeleted
                                                                : HeldRecord::State::kContact;
        stream.hash = networkRecordHash(record->record);
        return;
    }
    // Kept on disk before it counts, so a node started without the server still knows it.
    if (std::optional<IoError> error = appendNetworkLine(files_, logName_, incoming.sequence,
                                                         incoming.payload, record->operatorCall)) {
        note("Network: " + error->message());
        return;
    }
    const StationRecords::Change change = others_.apply(*record);
    if (change.before) --calls_[trim(change.before->callsign())];
    if (change.added) ++calls_[trim(record->record.callsign())];
    if (listener_) listener_(*record);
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
