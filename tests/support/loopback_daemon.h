#pragma once
// What every test daemon (rigctld, nats-server) needs: a free port on 127.0.0.1, a wait until
// it takes connections, and a stop by its pid.

#include <sys/types.h>

#include <string>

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

}  // namespace logvane::testing
