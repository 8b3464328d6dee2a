#pragma once
// The live score: a document handed over to be posted, and the result of the latest post. A
// real poster does its network I/O on a thread of its own, so a scoreboard that is slow,
// refuses or never answers never holds up the keyboard; the program only copies the result.

#include <cstdint>
#include <string>

namespace logvane {

enum class ScorePostOutcome {
    none,      // nothing posted yet
    sent,      // the server took it (an HTTP 2xx answer)
    noAnswer,  // no answer within the time-out
    refused,   // the connection was refused or the name not found
    rejected,  // the server answered with another status (`status` holds it)
    failed,    // any other fault (`what` says which)
};

struct ScorePostResult {
    std::uint64_t posted = 0;  // how many posts have finished, successfully or not
    ScorePostOutcome outcome = ScorePostOutcome::none;
    long status = 0;   // the HTTP status of the answer; 0 without one
    std::string what;  // a short reason for `failed`, never holding the password or the URL

    friend bool operator==(const ScorePostResult&, const ScorePostResult&) = default;
};

class ScorePoster {
  public:
    virtual ~ScorePoster() = default;
    // Hands over the document to post; returns at once. A document not yet taken up by the
    // poster's thread is replaced by this one: only the latest score is worth sending.
    virtual void post(std::string document) = 0;
    // The result of the latest finished post, copied; never waits. Drains the wake descriptor.
    virtual ScorePostResult latest() = 0;
    // Waits at most `milliseconds` for the posts handed over to finish, for the quit.
    virtual void finish(std::int64_t milliseconds) = 0;
    // Readable when a post has finished (for Terminal::watchWakeDescriptor); -1 for none.
    virtual int wakeDescriptor() { return -1; }
};

}  // namespace logvane
