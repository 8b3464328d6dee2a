/*
 * A background thread accepts loopback connections one at a time, reads a request from each,
 * stores it and then answers according to the chosen mode. Tests read the stored requests from
 * their own thread, so that list is guarded by mutex_. The thread's waits are short polls or
 * sleeps, which lets it notice stopping_ soon after the destructor sets it.
 */
#include "support/http_recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace logvane::testing {
namespace {

// Port 0 lets the kernel pick a free port, which getsockname then reads back. The caller owns the
// returned descriptor; on failure it is closed and port is left alone.
int boundListener(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        close(fd);
        throw std::runtime_error("bind 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// The stored names are already lower case, so a capital in lowerName never matches. The first of
// duplicate headers wins, and a missing header reads the same as an empty one.
std::string RecordedRequest::header(const std::string& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

HttpRecorder::HttpRecorder(Answer answer, int status, std::chrono::milliseconds delay)
    : answer_(answer), status_(status), delay_(delay) {
    // Binding comes before the thread starts, so port() and url() are valid once the constructor
    // returns, and a failed bind throws with no thread left to join.
    listener_ = boundListener(port_);
    thread_ = std::thread([this] { serve(); });
}

HttpRecorder::~HttpRecorder() {
    // The join must come before the closes: until then the thread may still use listener_ or add
    // to held_, which has no lock.
    stopping_ = true;
    thread_.join();
    close(listener_);
    for (int fd : held_) close(fd);
}

std::string HttpRecorder::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpRecorder::refusingPort() {
    int port = 0;
    close(boundListener(port));
    return port;
}

std::vector<RecordedRequest> HttpRecorder::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool HttpRecorder::waitFor(std::size_t count, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The deadline is tested before the count, so a limit of zero returns false even if enough
    // requests are there.
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            if (requests_.size() >= count) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void HttpRecorder::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Runs on this same thread, so a slow answer keeps later connections waiting in the listen
        // queue.
        if (client >= 0) handle(client);
    }
}

void HttpRecorder::handle(int client) {
    std::string data;
    RecordedRequest request;
    std::size_t headerEnd = std::string::npos, wanted = 0;
    char buffer[4096];
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!stopping_ && std::chrono::steady_clock::now() < giveUp) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 20) <= 0) continue;
        const ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
        // The headers are parsed once, when their closing blank line has arrived; later reads only
        // add body bytes.
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd == std::string::npos) continue;
            std::size_t at = data.find("\r\n");
            const std::string first = data.substr(0, at);
            request.method = first.substr(0, first.find(' '));
            // For "POST /post HTTP/1.1" the first space is at 4, so the path starts at 5 and runs
            // to the space at 10.
            const std::size_t pathAt = first.find(' ') + 1;
            request.path = first.substr(pathAt, first.find(' ', pathAt) - pathAt);
            // at stays on the line break before the header being read, hence the + 2. The last
            // header ends at headerEnd, which stops the loop.
            while (at < headerEnd) {
                const std::size_t next = data.find("\r\n", at + 2);
                const std::string line = data.substr(at + 2, next - at - 2);
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    request.headers.emplace_back(lower(line.substr(0, colon)), value);
                }
                at = next;
            }
            const std::string length = request.header("content-length");
            wanted = length.empty() ? 0 : std::stoul(length);
        }
        // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and a body of 20, reading stops
        // at 124 bytes.
        if (data.size() >= headerEnd + 4 + wanted) break;
    }
    if (headerEnd != std::string::npos) {
        request.body = data.substr(headerEnd + 4, wanted);
        std::lock_guard lock(mutex_);
        // Stored before the reply is sent, so a client that has its answer can already find its
        // request in requests().
        requests_.push_back(request);
    }
    if (answer_ == Answer::never) {
        // Kept open so that the client sees neither a reply nor a close until the destructor runs.
        held_.push_back(client);
        return;
    }
    if (answer_ == Answer::slowly) {
        const auto until = std::chrono::steady_clock::now() + delay_;
        // Sleeps in small steps so that a long delay does not hold up the destructor's join.
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Content-Length must match the two bytes of "OK" if the body is changed.
    const std::string reply = "HTTP/1.1 " + std::to_string(status_) +
                              " Answer\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
    [[maybe_unused]] const ssize_t written = write(client, reply.data(), reply.size());
    close(client);
}

}  // namespace logvane::testing
