#pragma once
// The live score: the station's score handed to a scoreboard's poster at the start, every two
// minutes and at the quit, and the last result in a cell of the screen. The poster does the
// network I/O on its own thread; this part only hands over documents and copies results, so
// a scoreboard that is slow, refuses or never answers never holds up a key.

#include <cstdint>
#include <string>

#include "console/console_services.h"
#include "console/score_post.h"
#include "contest/cabrillo_category.h"
#include "contest/log_model.h"
#include "contest/score_document.h"
#include "contest/station_tally.h"

namespace logvane {

// What the live score needs besides the log: the poster main built from [score_post], the
// contest's mode and the class choices and club of [station].
struct ScorePostOptions {
    ScorePoster* poster = nullptr;  // nullptr: no live score
    std::string mode = "CW";        // "CW" or "SSB"
    CategoryChoices category;
    std::string club;
};

// The longest a post may take; the quit waits no longer for its own.
inline constexpr std::int64_t kScorePostTimeoutMs = 10'000;

class ScorePosterPart {
  public:
    // `utcOffsetHundreds` turns the local clock into UTC (hours times 100, as the clock has it).
    ScorePosterPart(ConsoleServices& console, const ScorePostOptions& options, const QsoLog& log,
                    const ContestState& state, int utcOffsetHundreds, std::string version);

    // A node of a station posts the station's score, counted over every node's contacts, and
    // the class the station's Cabrillo header has. Before start().
    void useStation(const StationTally& tally) { station_ = &tally; }
    // The main screen is up: the cell is drawn from now on at `row`, `column`, `width` cells
    // wide (16, or 12 for the short texts), and the first score goes out. A class that does
    // not fit the own precedence is said once, and nothing is posted.
    void start(int row, int column, int width);
    // At each minute of the clock: a post when two minutes have passed since the last one.
    void minute();
    // The quit: the last score goes out and is waited for, at most kScorePostTimeoutMs; the
    // cell and the message row are not drawn any more.
    void quit();

    // The document as it would be posted now.
    ScoreDocument document();
    // The cell's text for a result, at the UTC time `hhmm` for a good one, `width` cells wide.
    static std::string cellText(const ScorePostResult& result, const std::string& hhmm, int width);

  private:
    void post();
    void takeResult();
    void showCell(const std::string& text, int colour);
    void say(const std::string& text);
    // UTC now: "yyyy-mm-dd hh:mm:ss".
    std::string utcNow();

    ConsoleServices& console_;
    ScorePostOptions options_;
    const QsoLog& log_;
    const ContestState& state_;
    const StationTally* station_ = nullptr;
    int utcOffsetHundreds_;
    std::string version_;
    CabrilloCategory category_;
    bool live_ = false;
    int row_ = 1, column_ = 12, width_ = 16;
    std::int64_t lastPostMs_ = 0;
    std::uint64_t seen_ = 0;    // posts whose result has been taken
    bool failureSaid_ = false;  // since the last good post
    std::string pendingSay_;    // a failure to say once the message row is free
    std::string said_;          // the failure on the message row, to take it away
    int saidColumn_ = 0;
};

}  // namespace logvane
