// A million random keys through the whole program, with the files and counters checked after
// every commit. LOGVANE_STORM_KEYS and LOGVANE_STORM_SEED choose a shorter run or another
// stream; a failure names the seed, so the same stream can be played again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "contest/log_model.h"
#include "session/run_fixture.h"
#include "session/run_logvane.h"
#include "storage/log_file.h"
#include "storage/state_file.h"
#include "storm/storm_terminal.h"

namespace logvane {
namespace {

using testing::kNewLogSetup;
using testing::ManualClock;
using testing::StormEnded;
using testing::StormTerminal;

// An unset or empty variable gives the fallback. Text that does not begin with a number makes
// std::stoll throw.
long long fromEnvironment(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::stoll(text) : fallback;
}

// A fresh working folder, in memory when /dev/shm exists so that the fsync of every commit
// costs little; removed at the end.
class StormDir {
  public:
    StormDir() {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "logvane-storm-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer, and pattern
        // holds the real folder name only after the call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        // The program is started with a bare log name, so its files land in whatever folder is
        // current. The old folder has to be saved before this line for the destructor to return to
        // it.
        std::filesystem::current_path(path_);
    }
    ~StormDir() {
        std::error_code ec;
        // Step out of the folder before removing it. The error_code overloads keep a failed
        // clean-up from throwing out of a destructor.
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    StormDir(const StormDir&) = delete;
    StormDir& operator=(const StormDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_, previous_;
};

// A file that cannot be opened reads as an empty string, which the comparisons below then report
// as a difference.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads the last count bytes only. A file shorter than that makes the seek fail and gives an empty
// string, which cannot equal a log line.
std::string readTail(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return in ? bytes : std::string();
}

// A broken invariant, thrown out of the program from the commit hook so the run stops there.
struct StormFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class NoSpeaker : public Speaker {
  public:
    void play(std::string_view, const std::vector<Note>&) override {}
    void beep() override {}
};

class CountingPrinter : public Printer {
  public:
    std::optional<IoError> printLine(std::string_view) override {
        ++lines;
        return std::nullopt;
    }
    long long lines = 0;
};

// What the commits must add up to, counted apart from the program from the records alone.
struct Tally {
    // Both sets hold trimmed text, so the padding of a record's fields does not make two equal
    // calls differ.
    std::unordered_set<std::string> calls, sections;
    long long valid = 0;
    long long commits = 0;  // records the log should hold
    long long changes = 0;  // edits and deletions
};

// Runs from the commit hook, when the new record must already be in the log and on disk. The first
// mismatch throws, which stops the run at the commit that caused it.
void checkCommit(const StormDir& dir, const ContestState& state, const QsoLog& log, Tally& t) {
    ++t.commits;
    auto fail = [&](const std::string& what) {
        throw StormFault("commit " + std::to_string(t.commits) + ": " + what);
    };
    const long long records = static_cast<long long>(log.size());
    if (records != t.commits) fail("the log holds " + std::to_string(records) + " records");
    if (state.nextSerial != records + 1)
        fail("nextSerial " + std::to_string(state.nextSerial) + " after " +
             std::to_string(records) + " records");
    if (state.score != static_cast<double>(state.multiplierCount * state.validQsoCount * 2))
        fail("score " + std::to_string(state.score) + " is not multipliers x valid x 2");

    // Record numbers start at 1, so at(size()) is the newest record.
    const QsoRecord& last = log.at(log.size());
    // Only the first contact with a call counts. A repeat adds neither to the valid count nor its
    // section to the multipliers, even when that section is new.
    if (t.calls.insert(trim(last.callsign())).second) {
        ++t.valid;
        t.sections.insert(trim(last.section()));
    }
    if (state.validQsoCount != t.valid)
        fail("valid count " + std::to_string(state.validQsoCount) + ", distinct calls " +
             std::to_string(t.valid));
    if (state.multiplierCount != static_cast<long long>(t.sections.size()))
        fail("multipliers " + std::to_string(state.multiplierCount) + ", sections worked " +
             std::to_string(t.sections.size()));

    const std::filesystem::path logFile = dir.path() / "STORM";
    // The two extra bytes are the CR LF after each line.
    const std::size_t lineBytes = kLogLineLength + 2;
    const auto size = std::filesystem::file_size(logFile);
    if (size != static_cast<std::uintmax_t>(records) * lineBytes)
        fail("the log file has " + std::to_string(size) + " bytes");
    if (readTail(logFile, lineBytes) != formatLogLine(last) + "\r\n")
        fail("the last line on disk is not the last record");
    if (readAll(dir.path() / "STORM.DAT") != formatStateLine(state) + "\r\n")
        fail("the state file does not hold the state");
    // Between these full comparisons only the file's length and last line are checked. Reading the
    // whole log at every commit would make the run's cost grow with the square of the number of
    // contacts.
    if (t.commits % 500 == 0) {
        std::string expected;
        for (const QsoRecord& r : log.records()) expected += formatLogLine(r) + "\r\n";
        if (readAll(logFile) != expected) fail("the log file differs from the records");
    }
}

// After an edit or a deletion: the counts are those of the records, recounted here by the rules,
// and both files hold the records and the state. The tally goes on from the recount.
void checkChange(const StormDir& dir, const ContestState& state, const QsoLog& log, Tally& t) {
    ++t.changes;
    auto fail = [&](const std::string& what) {
        throw StormFault("change " + std::to_string(t.changes) + ": " + what);
    };
    // The old tally cannot simply be adjusted. If a call was logged first in CT and again in ON,
    // deleting the first contact makes the second the one that counts, so the multiplier moves
    // from CT to ON.
    Tally recounted;
    recounted.changes = t.changes;
    for (const QsoRecord& r : log.records()) {
        // This becomes the number of records now in the log, so a deletion lowers it and the next
        // checkCommit expects one more than what is left.
        ++recounted.commits;
        if (recounted.calls.insert(trim(r.callsign())).second) {
            ++recounted.valid;
            recounted.sections.insert(trim(r.section()));
        }
    }
    if (state.nextSerial != recounted.commits + 1)
        fail("nextSerial " + std::to_string(state.nextSerial));
    if (state.validQsoCount != recounted.valid ||
        state.multiplierCount != static_cast<long long>(recounted.sections.size()))
        fail("counts " + std::to_string(state.validQsoCount) + "/" +
             std::to_string(state.multiplierCount) + ", the records give " +
             std::to_string(recounted.valid) + "/" + std::to_string(recounted.sections.size()));
    if (state.score != static_cast<double>(state.multiplierCount * state.validQsoCount * 2))
        fail("score " + std::to_string(state.score));
    std::string expected;
    for (const QsoRecord& r : log.records()) expected += formatLogLine(r) + "\r\n";
    if (readAll(dir.path() / "STORM") != expected) fail("the log file differs from the records");
    if (readAll(dir.path() / "STORM.DAT") != formatStateLine(state) + "\r\n")
        fail("the state file does not hold the state");
    // Reached only when every check passed, as fail throws.
    t = std::move(recounted);
}

// The sanitizer build runs ten times slower; it plays the first quarter of the same stream.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kDefaultStormKeys = 250000;
#else
constexpr long long kDefaultStormKeys = 1000000;
#endif

TEST(KeyStorm, MillionKeysKeepFilesAndCountersRight) {
    const auto seed = static_cast<std::uint64_t>(fromEnvironment("LOGVANE_STORM_SEED", 20261107));
    const long long keys = fromEnvironment("LOGVANE_STORM_KEYS", kDefaultStormKeys);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(keys) + " keys");

    StormDir dir;
    ManualClock clock;
    // The terminal advances this same clock for its waits and typing pace, so timed messages run
    // out without real time passing.
    StormTerminal terminal(clock, seed, keys);
    NoSpeaker speaker;
    CountingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    // The set-up answers are played before the random stream, and they count towards the total
    // number of keys.
    terminal.feed(kNewLogSetup);

    long long badCursor = 0;
    // Screen positions start at 1. Bad ones are counted rather than thrown, so the run goes on and
    // the total is checked at the end.
    terminal.onPresent = [&](const ScreenModel& screen) {
        if (screen.cursorRow < 1 || screen.cursorRow > kScreenRows || screen.cursorColumn < 1 ||
            screen.cursorColumn > kScreenColumns)
            ++badCursor;
    };
    Tally tally;
    RunOptions options;
    // A StormFault thrown in either hook has to travel out through runLogvane to the handlers
    // below.
    options.afterCommit = [&](const ContestState& state, const QsoLog& log) {
        checkCommit(dir, state, log, tally);
    };
    options.afterChange = [&](const ContestState& state, const QsoLog& log) {
        checkChange(dir, state, log, tally);
    };

    const auto started = std::chrono::steady_clock::now();
    bool streamEnded = false;
    try {
        runLogvane(console, "storm 6", options);
    } catch (const StormEnded&) {
        // This is the expected way out: the terminal throws once its keys are used up. If
        // runLogvane returns by itself, the flag stays false and the test fails.
        streamEnded = true;
    } catch (const StormFault& fault) {
        // StormFault is itself a std::exception, so its handler must come before the general one.
        // The failure is recorded without leaving the test, so the summary with the seed is still
        // printed.
        ADD_FAILURE() << fault.what() << " (after " << terminal.keysSent << " keys)";
    } catch (const std::exception& e) {
        ADD_FAILURE() << "escaped: " << e.what() << " (after " << terminal.keysSent << " keys)";
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "key storm: seed %llu, %lld keys, %lld contacts in the log, %lld edits and deletions, "
        "%lld quit questions, %.1f s\n",
        static_cast<unsigned long long>(seed), terminal.keysSent, tally.commits, tally.changes,
        terminal.quitQuestions, seconds);

    std::string screen;
    // The bar at the end of each row makes trailing blanks visible in the failure text.
    for (int row = 1; row <= kScreenRows; ++row) screen += console.screen().rowText(row) + "|\n";
    EXPECT_TRUE(streamEnded) << "the program ended before the key stream; its screen:\n" << screen;
    EXPECT_EQ(badCursor, 0) << "presents with the cursor off the screen";
    // The stream must reach the commits it is there to check.
    EXPECT_GE(tally.commits, keys / 1000);
}

}  // namespace
}  // namespace logvane
