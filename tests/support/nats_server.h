#pragma once
// A nats-server with JetStream that a test starts on a free loopback port, with its store in a
// folder the test made, and stops by its pid; it can be stopped, killed, paused and started again
// on the same port and store, as a station's server going away would. NatsCluster joins three of
// them, for a stream kept on all three.

#include <sys/types.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace logvane::testing {

class NatsServer {
  public:
    // Its place in a cluster: its own name, the cluster's, its route port and its peers'.
    struct Routes {
        std::string serverName, clusterName;
        int port = 0;
        std::vector<int> peers;
    };

    // True when nats-server is installed (tests skip otherwise).
    static bool available();
    // Starts `nats-server -js` on 127.0.0.1 at a free port storing under `storeDir`; waits
    // until it takes connections.
    explicit NatsServer(std::string storeDir);
    // The same as one server of a cluster, with its monitoring port (127.0.0.1, free) as well.
    NatsServer(std::string storeDir, Routes routes);
    ~NatsServer();
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
    const std::string& name() const { return routes_.serverName; }
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void start();
    // SIGTERM, then SIGKILL; reaps it.
    void stop();
    // SIGKILL at once, as a machine dying would; reaps it.
    void kill();
    // SIGSTOP / SIGCONT: a hung server.
    void pause();
    void resume();
    // The body of an HTTP GET of `path` from its monitoring port ("/healthz"), empty when it
    // does not answer or has no monitoring port.
    std::string monitor(const std::string& path) const;

  private:
    std::string storeDir_;
    Routes routes_;
    int port_ = 0, monitorPort_ = 0;
    pid_t pid_ = -1;
};

// Three servers joined into one JetStream cluster on the loopback, each with a store of its own
// under `storeDir`; every port (clients, routes, monitoring) a free one.
class NatsCluster {
  public:
    // Starts all three and waits (up to `seconds`) until each says JetStream is ready, its meta
    // leader elected; throws std::runtime_error when they do not get there.
    explicit NatsCluster(const std::string& storeDir, double seconds = 60);
    NatsCluster(const NatsCluster&) = delete;
    NatsCluster& operator=(const NatsCluster&) = delete;

    NatsServer& server(std::size_t i) { return *servers_.at(i); }
    // Every server's client URL.
    std::vector<std::string> urls() const;
    // The index of the server that leads `stream` (the one whose loss costs an election), or
    // -1 when no running server names one.
    int streamLeader(const std::string& stream) const;

  private:
    std::array<std::unique_ptr<NatsServer>, 3> servers_;
};

}  // namespace logvane::testing
