#pragma once
// A station network for tests: what the program publishes is recorded, and the test decides
// what reaches it and when: records may be lost, held back, repeated or put out of order, and
// the server may be up or down.

#include <cstdint>
#include <deque>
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
    NetworkNews take() override;

    // A record the stream hands out at the next look; `sequence` 0 takes the next one.
    void deliver(std::string payload, std::string id, std::uint64_t sequence = 0);
    // The stream's copy of everything published so far that it took: each once by id, in
    // publishing order (what a reconnecting server would hand out).
    void echoPublished();

    bool connected = true;
    bool started = false;
    std::uint64_t startedAfter = 0;
    std::vector<OutgoingRecord> published;
    std::string subject = "logvane.LOGVANE_TEST.records";

  private:
    std::deque<IncomingRecord> pending_;
    std::uint64_t nextSequence_ = 1;
    std::vector<std::string> stored_;  // ids the stream holds
};

}  // namespace logvane::testing
