#pragma once
// A station network for tests: what the program publishes is recorded, and the test decides
// what reaches it and when: records may be lost, held back, repeated or put out of order, and
// the server may be up or down.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/network.h"

namespace logvane::testing {

class ScriptedNetwork : public NetworkLink {
  public:
    void start(std::uint64_t sequence) override {
        started = true;
        startedAfter = sequence;
    }
    void publish(OutgoingRecord record) override { published.push_back(std::move(record)); }
    // Held until the next look while the server is up; answered from `lastClaimed` as the
    // station's bucket would.
    void claimSerial(std::uint64_t above) override { claimsAsked.push_back(above); }
    NetworkNews take() override;

    // A record the stream hands out at the next look; `sequence` 0 takes the next one.
    void deliver(std::string payload, std::string id, std::uint64_t sequence = 0,
                 std::string operatorCall = {});
    // The stream's copy of everything published so far that it took: each once by id, in
    // publishing order (what a reconnecting server would hand out).
    void echoPublished();

    bool connected = true;
    bool caughtUp = true;  // each look hands out the whole stream so far
    bool started = false;
    std::uint64_t startedAfter = 0;
    std::vector<OutgoingRecord> published;
    std::string subject = "logvane.LOGVANE_TEST.records";
    std::vector<std::uint64_t> claimsAsked;     // the floor of every claim asked for
    std::uint64_t lastClaimed = 0;              // the bucket's value: other nodes may move it on
    bool holdClaims = false;                    // a server slow to answer the claims
    std::optional<std::int64_t> clockOffsetMs;  // handed out with the next answered claim

  private:
    std::deque<IncomingRecord> pending_;
    std::uint64_t nextSequence_ = 1;
    std::vector<std::string> stored_;  // ids the stream holds
    std::size_t claimsAnswered_ = 0;
};

}  // namespace logvane::testing
