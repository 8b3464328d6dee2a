#pragma once
// A small HTTP server on 127.0.0.1 at a free port for the tests: it records every request it
// is sent and answers as told (at once, slowly, or never).

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace logvane::testing {

struct RecordedRequest {
    std::string method, path;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& lowerName) const;
};

class HttpRecorder {
  public:
    enum class Answer { at_once, slowly, never };
    explicit HttpRecorder(Answer answer = Answer::at_once, int status = 200,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~HttpRecorder();
    HttpRecorder(const HttpRecorder&) = delete;
    HttpRecorder& operator=(const HttpRecorder&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/post") const;
    std::vector<RecordedRequest> requests();
    // Waits at most `limit` for `count` requests to have been read whole.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit);

    // A loopback port nothing listens on (bound, then closed): connecting to it is refused.
    static int refusingPort();

  private:
    void serve();
    void handle(int client);

    Answer answer_;
    int status_;
    std::chrono::milliseconds delay_;
    int listener_ = -1, port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> held_;  // connections never answered, closed at the end
    std::thread thread_;
};

}  // namespace logvane::testing
