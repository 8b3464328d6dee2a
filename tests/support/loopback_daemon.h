#pragma once
// What every test daemon (rigctld, nats-server) needs: a free port on 127.0.0.1, a wait until
// it takes connections, and a stop by its pid.

#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace logvane::testing {

// A port on 127.0.0.1 that nothing listens on now.
int freeLoopbackPort();
// True when something on 127.0.0.1 takes a connection at the port.
bool acceptsOnLoopback(int port);
// Waits up to tries x 20 ms for the daemon to take connections; throws, naming it, when it ends
// first (pid set to -1) or never answers (stopped first).
void awaitLoopbackDaemon(pid_t& pid, int port, int tries, const std::string& name);
// SIGTERM, up to tries x 20 ms for it to end, then SIGKILL; reaps it and sets pid to -1.
void stopDaemon(pid_t& pid, int tries);

// The environment a daemon is started with: the test's own without its fake clock. A daemon has
// no use for it, and the clock library's lock files are named by pid: one left locked by a
// killed process stops a later daemon that gets the same pid.
inline std::vector<char*> daemonEnvironment() {
    std::vector<char*> kept;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "FAKETIME", 8) != 0)
            kept.push_back(*e);
    kept.push_back(nullptr);
    return kept;
}

}  // namespace logvane::testing
