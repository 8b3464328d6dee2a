#include "session/serial_claim.h"

#include <algorithm>
#include <map>
#include <utility>

#include "console/messages.h"

namespace logvane {
namespace {

constexpr std::int64_t kClockToleranceMs = 10'000;
constexpr std::size_t kMessageWidth = 76;

}  // namespace

SerialClaim::SerialClaim(ConsoleServices& console, FileSystem& files, NetworkLink& link,
                         std::string logName, std::string node, std::function<bool()> sendLineFree,
                         std::function<void()> redrawSendLine)
    : console_(console),
      files_(files),
      link_(link),
      logName_(std::move(logName)),
      node_(std::move(node)),
      sendLineFree_(std::move(sendLineFree)),
      redrawSendLine_(std::move(redrawSendLine)) {}

void SerialClaim::start(const QsoLog& own, const StationNetwork& network) {
    own_ = &own;
    network_ = &network;
    const std::string path = sentSerialFileName(logName_);
    SentSerialsRead read = readSentSerials(files_, path);
    sent_ = std::move(read.serials);
    countHighest();
    // A damaged line or a stopped write is left out, so that the next line appended is whole.
    std::optional<IoError> error = read.error;
    if (!error && !read.clean()) error = rewriteSentSerials(files_, path, sent_);
    choose();
    if (error) say(("Serials: " + error->message()).substr(0, kMessageWidth));
    sayTwice();
}

std::uint64_t SerialClaim::serialOf(std::size_t number) const {
    const auto found = sent_.find(static_cast<long long>(number));
    return found == sent_.end() ? number : static_cast<std::uint64_t>(found->second.serial);
}

std::string SerialClaim::operatorOf(std::size_t number) const {
    const auto found = sent_.find(static_cast<long long>(number));
    return found == sent_.end() ? std::string() : found->second.operatorCall;
}

void SerialClaim::countHighest() {
    // Never lowered: a serial sent stays sent, even when its contact is deleted afterwards.
    if (own_)
        for (std::size_t n = 1; n <= own_->size(); ++n) highest_ = std::max(highest_, serialOf(n));
    if (network_)
        for (const NetworkRecord& r : network_->others()) highest_ = std::max(highest_, r.serial);
}

void SerialClaim::choose() {
    // A claim at or below a serial already sent (offline, by any node) would repeat it.
    const std::uint64_t highest = highestKnown();
    while (!ready_.empty() && ready_.front() <= highest) ready_.pop_front();
    if (!ready_.empty()) {
        current_ = {static_cast<long long>(ready_.front()), true, {}};
        ready_.pop_front();
    } else {
        current_ = {static_cast<long long>(highest + 1), false, {}};
    }
    given_ = false;
    askAhead();
}

void SerialClaim::askAhead() {
    // Two claims ready beyond the current serial, so a server slow by a contact or so is never
    // seen; and one for the current serial while it is only a guess.
    const std::size_t wanted = current_.confirmed ? 2 : 3;
    const std::uint64_t above = highestKnown();
    for (; ready_.size() + asked_ < wanted; ++asked_) link_.claimSerial(above);
}

std::optional<IoError> SerialClaim::committed(std::size_t number) {
    SentSerial sent = current_;
    sent.operatorCall = operatorCall_;
    if (std::optional<IoError> error = appendSentSerial(files_, sentSerialFileName(logName_),
                                                        static_cast<long long>(number), sent))
        return error;
    sent_[static_cast<long long>(number)] = std::move(sent);
    highest_ = std::max(highest_, static_cast<std::uint64_t>(current_.serial));
    choose();
    return std::nullopt;
}

void SerialClaim::news(const NetworkNews& news) {
    // Looked at each step: only records, which come seldom, cost a count of the log.
    if (!news.received.empty()) countHighest();
    asked_ -= std::min(asked_, news.claimed.size());
    bool markChanged = false;
    for (std::uint64_t claimed : news.claimed) {
        if (!current_.confirmed && claimed == static_cast<std::uint64_t>(current_.serial)) {
            current_.confirmed = true;  // the guess was the server's next number
            markChanged = true;
        } else if (claimed > highestKnown()) {
            ready_.push_back(claimed);
        }
    }
    if (!news.received.empty()) {
        const std::uint64_t highest = highestKnown();
        while (!ready_.empty() && ready_.front() <= highest) ready_.pop_front();
    }
    // A guess nobody has heard yet gives way to the claim; one that went out stays.
    if (!current_.confirmed && !given_ && !ready_.empty() && drawing_ && sendLineFree_()) {
        current_ = {static_cast<long long>(ready_.front()), true, {}};
        ready_.pop_front();
        redrawSendLine_();
    } else if (markChanged) {
        showMark();
    }
    if (!news.received.empty()) sayTwice();
    if (news.clockOffsetMs && !clockSaid_ &&
        (*news.clockOffsetMs > kClockToleranceMs || *news.clockOffsetMs < -kClockToleranceMs)) {
        clockSaid_ = true;
        const std::int64_t seconds = (std::abs(*news.clockOffsetMs) + 500) / 1000;
        say("This computer's clock is " + std::to_string(seconds) + " s " +
            (*news.clockOffsetMs > 0 ? "behind" : "ahead of") + " the server's");
    }
    askAhead();
}

void SerialClaim::sayTwice() {
    std::map<std::uint64_t, std::set<std::string>> senders;
    if (own_)
        for (std::size_t n = 1; n <= own_->size(); ++n) senders[serialOf(n)].insert(node_);
    if (network_)
        for (const NetworkRecord& r : network_->others()) senders[r.serial].insert(r.node);
    std::vector<std::pair<std::uint64_t, const std::set<std::string>*>> fresh;
    for (const auto& [serial, nodes] : senders)
        if (nodes.size() > 1 && saidTwice_.insert(serial).second)
            fresh.emplace_back(serial, &nodes);
    if (fresh.empty()) return;
    std::string text;
    if (fresh.size() == 1) {
        text = "Serial " + formatSerial(static_cast<long long>(fresh[0].first)) + " sent by";
        const char* joint = " ";
        for (const std::string& node : *fresh[0].second) {
            text += joint + node;
            joint = " and ";
        }
    } else {
        text = "Serials sent twice:";
        for (const auto& [serial, nodes] : fresh) {
            const std::string one = " " + formatSerial(static_cast<long long>(serial));
            if (text.size() + one.size() > kMessageWidth - 4) {
                text += " ...";
                break;
            }
            text += one;
        }
    }
    say(text.substr(0, kMessageWidth));
}

void SerialClaim::say(const std::string& text) {
    if (!drawing_) return;
    // Left on the message row: news from the network never waits for a key.
    CursorGuard guard(console_);
    writeBlanks(console_, 13, 1, 80);
    console_.setColor(12, 0);
    console_.locate(13, flashColumn(static_cast<int>(text.size())));
    console_.write(text);
    console_.setColor(7, 0);
    console_.playTones("L64DB");
}

void SerialClaim::showMark() {
    if (!drawing_) return;
    CursorGuard guard(console_);
    console_.locate(14, 1);
    console_.setColor(12, 0);
    console_.write(current_.confirmed ? " " : "?");
    console_.setColor(7, 0);
}

}  // namespace logvane
