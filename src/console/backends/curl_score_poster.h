#pragma once
// The live score posted over HTTP(S) with libcurl on a thread of its own.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/score_post.h"

namespace logvane {

struct ScorePostTarget {
    std::string url;
    std::string user;      // empty: no basic authentication unless .netrc has it
    std::string password;  // read from the password file; never shown or written
    bool netrc = true;     // the user's ~/.netrc is read for the host when no user is given
    long timeoutMs = 10000;
};

class CurlScorePoster final : public ScorePoster {
  public:
    explicit CurlScorePoster(ScorePostTarget target);
    ~CurlScorePoster() override;
    CurlScorePoster(const CurlScorePoster&) = delete;
    CurlScorePoster& operator=(const CurlScorePoster&) = delete;

    void post(std::string document) override;
    ScorePostResult latest() override;
    void finish(std::int64_t milliseconds) override;
    int wakeDescriptor() override { return wakeRead_; }

    // False when libcurl could not be set up; every post then fails with the reason.
    static bool available();

  private:
    void run();
    ScorePostResult send(const std::string& document);

    ScorePostTarget target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> pending_;
    bool busy_ = false, stopping_ = false;
    std::atomic<bool> abort_{false};  // read by a transfer in progress
    ScorePostResult result_;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::thread thread_;
};

}  // namespace logvane
