#pragma once
// A score poster that records what it is handed and answers only when the test says so, like
// a scoreboard that answers at once, refuses, or hangs until told.

#include <cstdint>
#include <string>
#include <vector>

#include "console/score_post.h"

namespace logvane::testing {

class ScriptedScorePoster : public ScorePoster {
  public:
    void post(std::string document) override { documents.push_back(std::move(document)); }
    ScorePostResult latest() override { return result_; }
    void finish(std::int64_t milliseconds) override { finishWaits.push_back(milliseconds); }

    // The post in hand ends with `outcome` (and the HTTP `status` of a rejection).
    void answer(ScorePostOutcome outcome, long status = 0) {
        ++result_.posted;
        result_.outcome = outcome;
        result_.status = outcome == ScorePostOutcome::sent ? 200 : status;
    }

    std::vector<std::string> documents;     // every document handed over, in order
    std::vector<std::int64_t> finishWaits;  // what each finish() was allowed to wait

  private:
    ScorePostResult result_;
};

}  // namespace logvane::testing
