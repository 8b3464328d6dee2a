// The real network back end against a nats-server with JetStream on the loopback.
#include "console/backends/nats_network.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/nats_server.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::NatsServer;
using testing::TempDir;

// Collects a link's news until `done` holds or `seconds` pass (the machine is shared: waits
// are generous, and only a fault makes a test wait them out).
struct Reader {
    explicit Reader(NatsNetwork& l) : link(l) {}
    NatsNetwork& link;
    std::vector<IncomingRecord> received;
    std::vector<std::string> published;
    std::string problem;  // the last one said
    bool connected = false;

    bool until(double seconds, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            NetworkNews news = link.take();
            connected = news.connected;
            if (!news.problem.empty()) problem = news.problem;
            for (IncomingRecord& r : news.received) received.push_back(std::move(r));
            for (std::string& id : news.published) published.push_back(std::move(id));
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            pollfd wake{link.wakeDescriptor(), POLLIN, 0};
            ::poll(&wake, 1, 50);
        }
    }
    std::vector<std::string> payloads() const {
        std::vector<std::string> out;
        for (const IncomingRecord& r : received) out.push_back(r.payload);
        return out;
    }
};

NetworkSettings settings(const NatsServer& server, const std::string& node) {
    NetworkSettings s;
    s.enabled = true;
    s.servers = {server.url()};
    s.node = node;
    s.stationLog = "k9xx";
    return s;
}

TEST(NatsNetwork, RecordsReachEveryNodeOnceInStreamOrderAcrossAServerRestart) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    NatsServer server((dir.path() / "store").string());
    NatsNetwork run(settings(server, "RUN"));
    NatsNetwork mult(settings(server, "MULT"));
    run.start(0);
    mult.start(0);
    Reader runs(run), mults(mult);

    run.publish({"RUN-1", "first", {}});
    run.publish({"RUN-2", "second", "N2BB"});  // its operator beside it
    run.publish({"RUN-1", "first", {}});       // repeated after a reconnect: stored once
    ASSERT_TRUE(runs.until(30, [&] { return runs.published.size() == 3; }));
    ASSERT_TRUE(mults.until(30, [&] { return mults.received.size() >= 2; }));
    EXPECT_TRUE(mults.connected);
    EXPECT_EQ(mults.payloads(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(mults.received[0].id, "RUN-1");
    EXPECT_EQ(mults.received[0].sequence, 1u);
    EXPECT_EQ(mults.received[1].sequence, 2u);
    EXPECT_EQ(mults.received[1].subject, "logvane.LOGVANE_K9XX.records");
    EXPECT_EQ(mults.received[0].operatorCall, "");
    EXPECT_EQ(mults.received[1].operatorCall, "N2BB");

    // The server goes away: both links say so, and a record queued meanwhile waits for it.
    server.stop();
    ASSERT_TRUE(mults.until(30, [&] { return !mults.connected; }));
    run.publish({"RUN-3", "third", {}});
    server.start();
    ASSERT_TRUE(mults.until(60, [&] { return mults.received.size() >= 3; }));
    EXPECT_EQ(mults.payloads(), (std::vector<std::string>{"first", "second", "third"}));

    // A node that was away reads only what came after the sequence it had reached.
    NatsNetwork late(settings(server, "LATE"));
    late.start(2);
    Reader lates(late);
    ASSERT_TRUE(lates.until(30, [&] { return !lates.received.empty(); }));
    EXPECT_EQ(lates.payloads(), (std::vector<std::string>{"third"}));
    EXPECT_EQ(lates.received[0].sequence, 3u);
}

TEST(NatsNetwork, AHungServerIsSaidAndWhatWasPublishedMeanwhileArrivesOnceWhenItIsBack) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    NatsServer server((dir.path() / "store").string());
    NatsNetwork run(settings(server, "RUN"));
    NatsNetwork mult(settings(server, "MULT"));
    run.start(0);
    mult.start(0);
    Reader runs(run), mults(mult);
    run.publish({"RUN-1", "first", {}});
    ASSERT_TRUE(mults.until(30, [&] { return mults.received.size() == 1; }));

    server.pause();  // SIGSTOP: the port still takes connections, nothing answers
    run.publish({"RUN-2", "second", {}});
    run.publish({"RUN-3", "third", {}});
    EXPECT_TRUE(runs.until(60, [&] { return !runs.connected; }));
    EXPECT_TRUE(mults.until(60, [&] { return !mults.connected; }));
    server.resume();
    ASSERT_TRUE(mults.until(60, [&] { return mults.received.size() >= 3; }));
    // A publish that timed out while the server was stopped may have been stored; sent again it
    // is stored once all the same.
    mults.until(2, [] { return false; });
    EXPECT_EQ(mults.payloads(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(NatsNetwork, AStreamKeptOnThreeServersLosesNothingWhenItsLeaderIsKilled) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    testing::NatsCluster cluster((dir.path() / "cluster").string());
    auto clustered = [&](const std::string& node) {
        NetworkSettings s = settings(cluster.server(0), node);
        s.servers = cluster.urls();  // three servers: the stream is kept on all of them
        return s;
    };
    NatsNetwork run(clustered("RUN"));
    NatsNetwork mult(clustered("MULT"));
    run.start(0);
    mult.start(0);
    Reader runs(run), mults(mult);
    std::vector<std::string> expected;
    auto publish = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            expected.push_back("record " + std::to_string(i));
            run.publish({"RUN-" + std::to_string(i), expected.back(), {}});
        }
    };
    publish(1, 5);
    ASSERT_TRUE(mults.until(60, [&] { return mults.received.size() == 5; }))
        << mults.received.size() << " of 5 arrived; " << mults.problem;

    // The server that leads the stream dies: the other two elect another and the records
    // published meanwhile arrive, each once, in order.
    const int leader = cluster.streamLeader("LOGVANE_K9XX");
    ASSERT_GE(leader, 0) << "no server names the stream's leader";
    cluster.server(static_cast<std::size_t>(leader)).kill();
    publish(6, 10);
    ASSERT_TRUE(mults.until(60, [&] { return mults.received.size() >= 10; }))
        << mults.received.size() << " of 10 arrived; " << mults.problem;
    ASSERT_TRUE(runs.until(60, [&] { return runs.published.size() == 10; }));
    mults.until(1, [] { return false; });
    EXPECT_EQ(mults.payloads(), expected);

    // The two left hold the whole stream: a node that starts now reads every record from them.
    NatsNetwork late(clustered("LATE"));
    late.start(0);
    Reader lates(late);
    ASSERT_TRUE(lates.until(60, [&] { return lates.received.size() >= 10; }))
        << lates.received.size() << " of 10 arrived; " << lates.problem;
    lates.until(1, [] { return false; });
    EXPECT_EQ(lates.payloads(), expected);
}

TEST(NatsNetwork, AServerThatIsNotThereIsSaidAndNeverHoldsUpTheCaller) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    NetworkSettings s;
    {
        NatsServer server((dir.path() / "store").string());
        s = settings(server, "RUN");
    }  // stopped: its port answers no more
    NatsNetwork run(s);
    run.start(0);
    run.publish({"RUN-1", "first", {}});
    Reader runs(run);
    ASSERT_TRUE(runs.until(30, [&] { return !runs.problem.empty(); }));
    EXPECT_FALSE(runs.connected);
    EXPECT_TRUE(runs.problem.starts_with("no server")) << runs.problem;
    EXPECT_TRUE(runs.published.empty());
}

}  // namespace
}  // namespace logvane
