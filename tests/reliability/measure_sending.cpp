// Sending figures of the real program under a pseudo-terminal, printed for the README: the
// time from a message key to its first datagram leaving, and key-to-screen while a message is
// going out against the same figure idle. The keyer is pointed at a UDP listener here that
// never echoes a message, so a message stays "going out" for its Morse time plus the grace.
//
//   logvane_measure_sending LOGVANE [--runs N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "operator_steps.h"
#include "pty_program.h"

namespace logvane {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kF2 = "\x1bOQ";
const std::string kEsc = "\x1b";

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Key to screen: a character typed at the received line until it shows, then Backspace until
// it is gone; `pairs` of each.
std::vector<double> keyToScreen(PtyProgram& program, int pairs) {
    std::vector<double> times;
    for (int i = 0; i < pairs; ++i) {
        auto start = Clock::now();
        program.type("k");
        if (!program.waitFor(
                [&] { return program.screen().row(14).find("Rcvd: # K_") != std::string::npos; },
                kStepTimeout))
            break;
        times.push_back(millisSince(start));
        start = Clock::now();
        program.type(kBackspace);
        if (!program.waitFor(
                [&] { return program.screen().row(14).find("Rcvd: # _") != std::string::npos; },
                kStepTimeout))
            break;
        times.push_back(millisSince(start));
    }
    return times;
}

bool transmitting(const PtyProgram& program) {
    return program.screen().row(1).substr(55, 2) == "TX";
}

}  // namespace
}  // namespace logvane

int main(int argc, char** argv) {
    using namespace logvane;
    if (argc < 2) {
        std::cerr << "usage: logvane_measure_sending LOGVANE [--runs N]\n";
        return 2;
    }
    int runs = 20;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

    int listener = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::cerr << "no UDP listener: " << std::strerror(errno) << "\n";
        return 1;
    }
    const int port = ntohs(address.sin_port);

    TempFolder folder("logvane-measure-sending");
    std::ofstream(folder.path() + "/logvane.toml")
        << "[keyer]\nkind = \"cwdaemon\"\naddress = \"127.0.0.1:" << port << "\"\nwpm = 20\n";
    PtyProgram program({argv[1], "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (reachEntryLine(program, why) != 1) {
        std::cerr << "no entry line: " << why << "\n";
        return 1;
    }
    // Answers an abort as the daemon does ("break" for the stopped message's echo), so that
    // the next message key finds the keyer free; echoes are never answered.
    auto drain = [&] {
        char buffer[512];
        pollfd p{listener, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            ssize_t n = ::recvfrom(listener, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n == 2 && std::memcmp(buffer,
                                      "\x1b"
                                      "4",
                                      2) == 0)
                ::sendto(listener, "break\r\n", 7, 0, reinterpret_cast<sockaddr*>(&from), fromSize);
        }
    };
    drain();  // the speed

    const std::vector<double> idle = keyToScreen(program, runs);

    // Message key to first datagram; Esc aborts it again.
    std::vector<double> firstDatagram;
    for (int i = 0; i < runs; ++i) {
        char buffer[512];
        pollfd p{listener, POLLIN, 0};
        const auto start = Clock::now();
        program.type(kF2);
        if (::poll(&p, 1, 2000) <= 0) break;
        firstDatagram.push_back(millisSince(start));
        ::recv(listener, buffer, sizeof buffer, 0);
        program.type(kEsc);
        drain();
        program.waitFor([&] { return !transmitting(program); }, kStepTimeout);
    }

    // Key to screen with "CQ SS K9OP K9OP SS" going out at 20 wpm (about 9 s, then 2 s more).
    program.type(kF2);
    program.waitFor([&] { return transmitting(program); }, kStepTimeout);
    const auto sendingStart = Clock::now();
    const std::vector<double> sending = keyToScreen(program, runs);
    const bool stillSending = transmitting(program);
    const double sendingFor = millisSince(sendingStart);
    program.type(kEsc);

    std::printf(
        "message key to first datagram: median %.3f ms, worst %.3f ms (%zu keys); goal "
        "under 2 ms: %s\n",
        median(firstDatagram), worst(firstDatagram), firstDatagram.size(),
        worst(firstDatagram) < 2    ? "met"
        : median(firstDatagram) < 2 ? "median met"
                                    : "missed");
    std::printf("key to screen idle: median %.3f ms (%zu keys)\n", median(idle), idle.size());
    std::printf(
        "key to screen while sending: median %.3f ms (%zu keys in %.0f ms, TX on "
        "throughout: %s); %.2fx idle, goal within 1.1x: %s\n",
        median(sending), sending.size(), sendingFor, stillSending ? "yes" : "no",
        median(sending) / std::max(1e-9, median(idle)),
        median(sending) <= 1.1 * median(idle) ? "met" : "missed");
    ::close(listener);
    return firstDatagram.empty() || idle.empty() || sending.empty() ? 1 : 0;
}
