// Corrections travelling between nodes of a station through a real nats-server with JetStream
// on the loopback: the stream keeps each change once, and every node, one that was away too,
// ends with the same contacts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "console/backends/nats_network.h"
#include "session/station_network.h"
#include "support/nats_server.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::NatsServer;
using testing::ScriptedConsole;
using testing::TempDir;

QsoRecord contact(const std::string& call) {
    QsoRecord r;
    r.setUtcTime("2105");
    r.setRcvdNumber("1");
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("55");
    r.setSection("IL");
    return r;
}

// One node: its own log, its side file in a folder of its own, its link to the server.
struct Node {
    Node(const NatsServer& server, const std::string& name) {
        std::filesystem::create_directories(name);
        NetworkSettings s;
        s.enabled = true;
        s.servers = {server.url()};
        s.node = name;
        s.stationLog = "TEST";
        link = std::make_unique<NatsNetwork>(s);
        network = std::make_unique<StationNetwork>(s_.console, realFileSystem(), *link,
                                                   name + "/TEST", "TEST", name);
        network->start(own, 1, 12);
    }
    // Reads the stream until `done` holds or the (generous: the machine is shared) time passes.
    bool until(const std::function<bool()>& done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s_.console.stepBoundary();
        }
        return true;
    }
    // The other nodes' contacts as "NODE-N CALL".
    std::vector<std::string> station() const {
        std::vector<std::string> out;
        for (const NetworkRecord& r : network->others())
            out.push_back(r.node + "-" + std::to_string(r.number) + " " +
                          trim(r.record.callsign()));
        return out;
    }

    ScriptedConsole s_;
    QsoLog own;
    std::unique_ptr<NatsNetwork> link;
    std::unique_ptr<StationNetwork> network;
};

TEST(StationCorrections, EditsAndDeletionsReachEveryNodeInStreamOrderAndANodeThatWasAway) {
    if (!networkSupportBuilt() || !NatsServer::available())
        GTEST_SKIP() << "no NATS client library in this build, or no nats-server installed";
    TempDir dir;
    NatsServer server((dir.path() / "store").string());
    const std::vector<std::string> wanted = {"RUN-1 K1ABD", "RUN-2 N0AX"};
    {
        Node run(server, "RUN");
        Node mult(server, "MULT");
        run.own.append(contact("K1ABC"));
        run.own.append(contact("W1AW"));
        run.network->committed(run.own);
        ASSERT_TRUE(mult.until([&] { return mult.station().size() == 2; }))
            << mult.network->refused();
        run.own.replace(1, contact("K1ABD"));
        run.network->committed(run.own);
        run.own.removeLast();
        run.network->committed(run.own);
        // In the deleted one's place, while the other node is away.
        mult.network.reset();
        mult.link.reset();
        run.own.append(contact("N0AX"));
        run.network->committed(run.own);
        ASSERT_TRUE(run.until([&] { return run.network->connected(); }));

        // The node that was away starts from its side file and reads what it missed.
        Node back(server, "MULT");
        EXPECT_EQ(back.station(), (std::vector<std::string>{"RUN-1 K1ABC", "RUN-2 W1AW"}));
        ASSERT_TRUE(back.until([&] { return back.station() == wanted; }))
            << ::testing::PrintToString(back.station());
        EXPECT_FALSE(back.network->workedElsewhere("W1AW"));
        EXPECT_TRUE(back.network->workedElsewhere("N0AX"));
        EXPECT_EQ(back.network->refused(), 0u);
        // Its own contacts came back and were no stranger's.
        run.until([] { return false; }, 1);
        EXPECT_EQ(run.network->refused(), 0u);
    }
    // The publishing node started again publishes its log again: nothing doubles, nothing
    // comes back to life, and a new node reading the whole stream sees the same station.
    Node again(server, "RUN");
    again.own.append(contact("K1ABD"));
    again.own.append(contact("N0AX"));
    again.network->committed(again.own);
    Node fresh(server, "S3");
    ASSERT_TRUE(fresh.until([&] { return fresh.station() == wanted; }))
        << ::testing::PrintToString(fresh.station());
    fresh.until([] { return false; }, 1);
    EXPECT_EQ(fresh.station(), wanted);
    EXPECT_EQ(fresh.network->refused(), 0u);
    // Its earlier run read its own records back: it does not take them for a stranger's now.
    again.until([] { return false; }, 1);
    EXPECT_EQ(again.network->refused(), 0u);
}

}  // namespace
}  // namespace logvane
