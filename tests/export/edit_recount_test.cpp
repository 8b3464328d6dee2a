// Property: after every edit and deletion of a long log, the state file's counts are those the
// exporter recounts from the log file the program wrote.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "contest/section_lists.h"
#include "export/export_log.h"
#include "session/run_fixture.h"
#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::logLine;

// Types 24 random changes into one run of the program over a generated log of 3000 contacts, then
// compares the state file after each change with figures rebuilt from the log as it stood at that
// moment. Generator supplies both the starting log and the replacement contacts, and choose()
// turns a contact's place into browse keys. The keystrokes and `planned` are built in step, so
// change i of the run is checked against entry i of the plan.
struct Contact {
    std::string number, precedence, call, check, section;
    std::string typed() const {
        return number + " " + precedence + " " + call + " " + check + " " + section;
    }
};

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {
        for (const auto& [area, abbrevs] : builtInSections())
            for (const std::string& abbrev : abbrevs) sections_.push_back(abbrev);
    }
    // Both bounds of the distribution are inclusive, so the result lies in 0 to n - 1 and n must
    // be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    Contact next() {
        // A small pool of calls, so that duplicates come and go with the edits.
        const int station = below(1500);
        const char* prefixes[] = {"K", "W", "N", "AA", "VE"};
        // Station 1499 gives VE9ZDR: prefix 4, digit 9, then letters 29 % 26 = 3 and 1499 % 26 =
        // 17. Stations 1300 apart share a call. A braced list is evaluated left to right, so the
        // random draws keep a fixed order.
        return {std::to_string(1 + below(999)), std::string(1, "ABQ"[below(3)]),
                prefixes[station % 5] + std::to_string(station % 10) + "Z" +
                    std::string(1, static_cast<char>('A' + station / 50 % 26)) +
                    std::string(1, static_cast<char>('A' + station % 26)),
                std::to_string(10 + below(90)),
                sections_[static_cast<std::size_t>(below(static_cast<int>(sections_.size())))]};
    }

  private:
    std::mt19937 random_;
    std::vector<std::string> sections_;
};

// The keys that choose contact `index` in the browse of a log of `count`, from the entry.
std::string choose(long long index) {
    std::string keys = "<up><home>";
    // Takes a page as five contacts and counts from 1: contact 13 needs two page downs and two
    // downs, 1 + 10 + 2.
    for (long long i = 0; i < (index - 1) / 5; ++i) keys += "<pgdn>";
    for (long long i = 0; i < (index - 1) % 5; ++i) keys += "<down>";
    return keys;
}

TEST(EditRecount, EveryChangeOfAGeneratedLogAgreesWithTheExportRecount) {
    constexpr int kContacts = 3000;
    Generator generate(20261221);
    std::string log;
    for (int i = 0; i < kContacts; ++i) {
        const Contact c = generate.next();
        log += logLine(i == 0 ? "*3.5" : "", i == 0 ? "+2100" : "", "2100", c.number, c.precedence,
                       c.call, c.check, c.section);
    }
    ContestRun r;
    r.dir.write("TEST", log);
    // The counts start at 0 although the log holds 3000 contacts, so merely adjusting them by each
    // change would not reach the recount.
    r.dir.write("TEST.DAT",
                std::to_string(kContacts + 1) + ",0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");

    std::string keys = "x80m<ret>";
    long long count = kContacts;
    struct Change {
        long long index;  // 0 for a deletion of the last contact
        std::string call;
    };
    std::vector<Change> planned;
    for (int i = 0; i < 24; ++i) {
        // Steps 5, 11, 17 and 23 delete the last contact. `count` must drop with them, or a later
        // index could point past the end of the log.
        if (i % 6 == 5) {
            keys += "<up><end><del>y";
            planned.push_back({0, ""});
            --count;
            continue;
        }
        const long long index = 1 + generate.below(static_cast<int>(count));
        const Contact c = generate.next();
        keys += choose(index) + "<ret>";
        // Enough to empty the entry: a generated contact as typed takes at most 16 characters plus
        // its section.
        for (int b = 0; b < 30; ++b) keys += "<bs>";
        keys += c.typed() + "<ret>y";
        planned.push_back({index, c.call});
    }
    r.run("test 6", keys);
    // A mismatch must stop the test, because the loop indexes `planned` by change number and
    // back() below needs at least one change.
    ASSERT_EQ(r.changes.size(), planned.size()) << r.dump();

    const SectionTable table = sectionTableFor(kSections1990);
    for (std::size_t i = 0; i < r.changes.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i + 1));
        const std::vector<std::string> lines = splitLogLines(r.changes[i].log);
        if (planned[i].index != 0) {
            // The edit landed on the contact chosen in the browse.
            EXPECT_EQ(trim(parseLogLine(lines[static_cast<std::size_t>(planned[i].index - 1)])
                               .record.callsign()),
                      planned[i].call);
        }
        const ExportLog exported =
            buildExportLog("TEST", lines, StateFileItems{}, table, *parseIsoDate("2026-11-07"));
        // The first field is the next serial, one more than the lines left: 2999 lines after the
        // first deletion give 3000. Multipliers come before valid contacts.
        const std::string expected = formatSingle(static_cast<double>(lines.size() + 1)) + "," +
                                     std::to_string(exported.multiplierCount) + "," +
                                     std::to_string(exported.validQsoCount) + "," +
                                     std::to_string(exported.score) +
                                     ",\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
        EXPECT_EQ(r.changes[i].state, expected);
    }
    EXPECT_EQ(splitLogLines(r.changes.back().log).size(), static_cast<std::size_t>(count));
}

}  // namespace
}  // namespace logvane
