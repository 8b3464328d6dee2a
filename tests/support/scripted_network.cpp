/*
 * Plays the server's side of the link from state the test sets. Records and claims wait until
 * take() finds the link connected; while it is down both stay queued.
 */
#include "support/scripted_network.h"

#include <algorithm>

namespace logvane::testing {

NetworkNews ScriptedNetwork::take() {
    NetworkNews news;
    news.connected = connected;
    if (!connected) return news;
    news.received.assign(pending_.begin(), pending_.end());
    news.caughtUp = caughtUp;
    pending_.clear();
    for (; !holdClaims && claimsAnswered_ < claimsAsked.size(); ++claimsAnswered_) {
        // One above the larger of the last value and the floor: 4 with floor 10 gives 11, and a
        // further claim with floor 0 gives 12.
        lastClaimed = std::max(lastClaimed, claimsAsked[claimsAnswered_]) + 1;
        news.claimed.push_back(lastClaimed);
        news.clockOffsetMs = clockOffsetMs;
    }
    return news;
}

void ScriptedNetwork::deliver(std::string payload, std::string id, std::uint64_t sequence,
                              std::string operatorCall) {
    IncomingRecord record;
    record.sequence = sequence ? sequence : nextSequence_;
    // Never moves back: after a record 9 it is 10, and a late 3 leaves it there.
    nextSequence_ = std::max(nextSequence_, record.sequence + 1);
    record.subject = subject;
    record.id = std::move(id);
    record.payload = std::move(payload);
    record.operatorCall = std::move(operatorCall);
    pending_.push_back(std::move(record));
}

void ScriptedNetwork::echoPublished() {
    for (const OutgoingRecord& record : published) {
        if (std::find(stored_.begin(), stored_.end(), record.id) != stored_.end()) continue;
        stored_.push_back(record.id);
        deliver(record.payload, record.id, 0, record.operatorCall);
    }
}

}  // namespace logvane::testing
