// Serials claimed from a real nats-server with JetStream on the loopback.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "console/backends/nats_network.h"
#include "support/nats_server.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::NatsServer;
using testing::TempDir;

NetworkSettings settings(const NatsServer& server, const std::string& node) {
    NetworkSettings s;
    s.enabled = true;
    s.servers = {server.url()};
    s.node = node;
    s.stationLog = "k9xx";
    return s;
}

// The serials a link was given, and the clocks' difference it measured last.
struct Claims {
    std::vector<std::uint64_t> serials;
    std::optional<std::int64_t> clockOffsetMs;
    void take(NatsNetwork& link) {
        NetworkNews news = link.take();
        serials.insert(serials.end(), news.claimed.begin(), news.claimed.end());
        if (news.clockOffsetMs) clockOffsetMs = news.clockOffsetMs;
    }
};

TEST(NatsSerials, NodesClaimingAtOnceNeverGetTheSameNumberAndTheClaimsGoOnAfterARestart) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    NatsServer server((dir.path() / "store").string());
    constexpr std::size_t kEach = 150;
    NatsNetwork run(settings(server, "RUN")), mult(settings(server, "MULT")),
        third(settings(server, "THIRD"));
    NatsNetwork* links[] = {&run, &mult, &third};
    Claims claims[3];
    for (NatsNetwork* link : links) link->start(0);
    for (std::size_t i = 0; i < kEach; ++i)
        for (NatsNetwork* link : links) link->claimSerial(0);
    auto all = [&] {
        std::size_t n = 0;
        for (const Claims& c : claims) n += c.serials.size();
        return n;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (all() < 3 * kEach && std::chrono::steady_clock::now() < end) {
        pollfd wakes[3];
        for (int i = 0; i < 3; ++i) wakes[i] = {links[i]->wakeDescriptor(), POLLIN, 0};
        ::poll(wakes, 3, 50);
        for (int i = 0; i < 3; ++i) claims[i].take(*links[i]);
    }
    ASSERT_EQ(all(), 3 * kEach);
    std::set<std::uint64_t> given;
    for (const Claims& c : claims) {
        // Each link's own claims rise, and none is another's.
        EXPECT_TRUE(std::is_sorted(c.serials.begin(), c.serials.end()));
        given.insert(c.serials.begin(), c.serials.end());
        ASSERT_TRUE(c.clockOffsetMs.has_value());
        // One machine, one clock; but the server reads the kernel's clock itself, so a clock
        // faked for the tests is off from it by as much as the fake is.
        if (std::getenv("FAKETIME") == nullptr) {
            EXPECT_LT(std::abs(*c.clockOffsetMs), 2000);
        }
    }
    EXPECT_EQ(given.size(), 3 * kEach);
    EXPECT_EQ(*given.begin(), 1u);
    EXPECT_EQ(*given.rbegin(), 3 * kEach);

    // A claim asked for while the server is away is made once it is back, above both what the
    // bucket holds and the floor the node gave (serials it took offline).
    server.stop();
    run.claimSerial(600);
    run.claimSerial(0);
    server.start();
    Claims after;
    const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (after.serials.size() < 2 && std::chrono::steady_clock::now() < back) {
        pollfd wake{run.wakeDescriptor(), POLLIN, 0};
        ::poll(&wake, 1, 50);
        after.take(run);
    }
    EXPECT_EQ(after.serials, (std::vector<std::uint64_t>{601, 602}));
}

}  // namespace
}  // namespace logvane
