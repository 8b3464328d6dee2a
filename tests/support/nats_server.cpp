/*
 * Runs one nats-server child process per object and tracks it by a pid that is above 0 from start
 * until it is reaped. Ports are picked once, in the constructor, so a start after a stop or kill
 * comes back at the same address and on the same store. The cluster picks its route ports first,
 * starts three servers that name one another as peers, then polls each one's monitoring port until
 * it reports healthy. Later the same port tells which server leads a stream.
 */
#include "support/nats_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/loopback_daemon.h"

namespace logvane::testing {

bool NatsServer::available() { return std::system("command -v nats-server >/dev/null 2>&1") == 0; }

NatsServer::NatsServer(std::string storeDir) : NatsServer(std::move(storeDir), Routes{}) {}

NatsServer::NatsServer(std::string storeDir, Routes routes)
    : storeDir_(std::move(storeDir)), routes_(std::move(routes)), port_(freeLoopbackPort()) {
    // Without a route port monitorPort_ stays 0, and monitor() then returns an empty string.
    if (routes_.port > 0) monitorPort_ = freeLoopbackPort();
    start();
}

NatsServer::~NatsServer() {
    // A process held by SIGSTOP does not act on SIGTERM until it is continued, so a paused server
    // would otherwise sit out the whole wait in stop() and end by SIGKILL.
    resume();
    stop();
}

void NatsServer::start() {
    if (pid_ > 0) return;
    // Built before the fork: the child only execs.
    std::vector<std::string> words = {"nats-server",         "-js", "-a",     "127.0.0.1", "-p",
                                      std::to_string(port_), "-sd", storeDir_};
    if (routes_.port > 0) {
        std::string peers;
        // The comma goes in only once peers is non-empty: ports 5001 and 5002 become two URLs with
        // one comma between them.
        for (int peer : routes_.peers)
            peers += (peers.empty() ? "" : ",") + std::string("nats://127.0.0.1:") +
                     std::to_string(peer);
        words.insert(words.end(),
                     {"-m", std::to_string(monitorPort_), "--server_name", routes_.serverName,
                      "--cluster_name", routes_.clusterName, "--cluster",
                      "nats://127.0.0.1:" + std::to_string(routes_.port), "--routes", peers});
    }
    // These pointers refer into the strings of words, which must not change from here until the
    // exec.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<char*> environment = daemonEnvironment();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // When the exec fails the child leaves by _exit, so it runs none of the test's exit handlers,
    // and the parent sees the daemon end before it answers.
    if (pid_ == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::close_range(3, ~0U, 0);  // nothing of the test's (a lock, a pty) lives on in the daemon
        ::execvpe(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }
    // Allows about 20 seconds (1000 x 20 ms). When this throws out of the constructor no
    // destructor runs, so it matters that the process has already ended by then.
    awaitLoopbackDaemon(pid_, port_, 1000, "nats-server");
}

void NatsServer::stop() { stopDaemon(pid_, 500); }

void NatsServer::kill() {
    // A pid of -1 passed to ::kill would signal every process the test is allowed to signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

void NatsServer::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void NatsServer::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string NatsServer::monitor(const std::string& path) const {
    if (monitorPort_ <= 0 || pid_ <= 0) return "";
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    // Limits each blocking step to 2 seconds: the kernel still completes connections to a paused
    // server, which then never replies.
    timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(monitorPort_));
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // With HTTP/1.0 the server closes the connection after its reply, so the loop below can
        // read until recv returns 0.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[8192];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? "" : reply.substr(body + 4);
}

NatsCluster::NatsCluster(const std::string& storeDir, double seconds) {
    // All route ports must be known before the first server starts, since each is told the other
    // two: index 1 becomes N2 with the ports of index 0 and 2 as peers.
    std::array<int, 3> routePorts{};
    for (int& port : routePorts) port = freeLoopbackPort();
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        NatsServer::Routes routes{"N" + std::to_string(i + 1), "STATION", routePorts[i], {}};
        for (std::size_t j = 0; j < routePorts.size(); ++j)
            if (j != i) routes.peers.push_back(routePorts[j]);
        servers_[i] = std::make_unique<NatsServer>(storeDir + "/" + routes.serverName, routes);
    }
    // One deadline covers all three servers together, not each in turn.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (const auto& server : servers_) {
        while (server->monitor("/healthz").find("\"ok\"") == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                throw std::runtime_error("the cluster's JetStream never became ready on " +
                                         server->name());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

std::vector<std::string> NatsCluster::urls() const {
    std::vector<std::string> urls;
    for (const auto& server : servers_) urls.push_back(server->url());
    return urls;
}

int NatsCluster::streamLeader(const std::string& stream) const {
    for (const auto& server : servers_) {
        const std::string report = server->monitor("/jsz?streams=true");
        // The stream's own entry names its group's leader after the stream's name.
        const std::size_t at = report.find("\"name\": \"" + stream + "\"");
        // A stopped server gives an empty report and is passed over here.
        if (at == std::string::npos) continue;
        const std::size_t leader = report.find("\"leader\": \"", at);
        if (leader == std::string::npos) continue;
        // 11 is the length of the searched text, up to and including the quote that opens the
        // name.
        const std::size_t from = leader + 11;
        const std::string name = report.substr(from, report.find('"', from) - from);
        // A report can still name a leader that has since been stopped or killed; running()
        // rejects it and the next server is asked.
        for (std::size_t i = 0; i < servers_.size(); ++i)
            if (servers_[i]->name() == name && servers_[i]->running()) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace logvane::testing
