// The running figures in a whole scripted contest: below the main screen of a tall terminal,
// and in the last-five window on Tab at 80 x 25.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

constexpr const char* kThreeContacts =
    "1 a k1abc 72 ct<ret>y"
    "2 a w2bb 12 eny<ret>y"
    "3 a w3cc 13 epa<ret>y";
constexpr const char* kTenMinutes = "<wait 600000>";

std::string trimmed(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
std::string row(const ContestRun& r, int number) { return trimmed(r.text(number, 1, 80)); }

// A watch that keeps each new text of a row below the main screen, once it is drawn.
std::function<void(const ScreenModel&)> rowChanges(int number, std::vector<std::string>& seen) {
    return [number, &seen](const ScreenModel& screen) {
        if (screen.rows() < number) return;
        const std::string text = trimmed(screen.text(number, 1, 80));
        if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
    };
}

// A log of two contacts to resume, on a terminal of 29 rows.
void resumeOnATallTerminal(ContestRun& r, const std::string& log) {
    r.dir.write("TEST", log);
    r.dir.write("TEST.DAT", "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 29; };
}

// The title in the bottom line of the last-five box, without the line; empty before the box.
std::string boxTitle(const ScreenModel& screen) {
    if (static_cast<unsigned char>(screen.text(12, 1, 1)[0]) != 192) return "";
    std::string title = screen.text(12, 2, 52);
    std::erase(title, '\xC4');
    return title;
}

TEST(Figures, BelowTheMainScreenAsContactsComeAndTimePasses) {
    ContestRun r;
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 30; };
    std::vector<std::string> rates;
    r.watch = rowChanges(26, rates);
    // UTC is local time: contacts at 2130, then ten minutes on, then the band goes to 40 m.
    r.run("TEST 0", std::string(kNewLogSetup) + kThreeContacts + kTenMinutes + "<f5><wait 600>");
    EXPECT_EQ(rates, (std::vector<std::string>{
                         " Rate  last 10 min: 0/h  last 60 min: 0/h",
                         " Rate  last 10 min: 6/h  last 60 min: 1/h",
                         " Rate  last 10 min: 12/h  last 60 min: 2/h",
                         " Rate  last 10 min: 18/h  last 60 min: 3/h",
                         " Rate  last 10 min: 0/h  last 60 min: 3/h",
                     }))
        << r.dump();
    EXPECT_EQ(row(r, 27), " On 0:10 of 24:00  left 23:50");
    EXPECT_EQ(row(r, 28), " Bands  160: 0  80: 3  40: 0  20: 0  15: 0  10: 0");
    EXPECT_EQ(r.colour(28, 17), 7);   // 80 m, no longer the active band
    EXPECT_EQ(r.colour(28, 24), 15);  // "40: 0", the active band
    EXPECT_EQ(row(r, 29), "");
    EXPECT_EQ(row(r, 30), "");
}

TEST(Figures, TheMainScreenStaysCellForCellOnATallTerminal) {
    const std::string keys = std::string(kNewLogSetup) + kThreeContacts + kTenMinutes;
    ScreenModel plain;
    {
        ContestRun r;  // each run in a folder of its own
        r.run("TEST 0", keys);
        plain = r.s->screen();
    }
    EXPECT_EQ(plain.rows(), 25);
    ContestRun tall;
    tall.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 29; };
    tall.run("TEST 0", keys);
    ASSERT_EQ(tall.s->screen().rows(), 29);
    for (int line = 1; line <= kScreenRows; ++line)
        for (int column = 1; column <= kScreenColumns; ++column)
            ASSERT_EQ(tall.s->screen().at(line, column), plain.at(line, column))
                << "row " << line << " column " << column << tall.dump();
}

TEST(Figures, AStartAfterAStopShowsTheOffPeriod) {
    ContestRun r;
    resumeOnATallTerminal(r, logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT") +
                                 logLine("", "-0106", "0106", "0002", "A", "W2BB", "12", "ENY"));
    std::vector<std::string> times;
    r.watch = rowChanges(27, times);
    r.run("TEST 0", "x80m<ret>" + std::string(kTenMinutes) + "1 a k1abc 72 ct<ret>y<wait 60000>",
          {2026, 11, 8, 1, 30, 0, 0});
    // A clock tick each minute: short of 30 minutes the break would still count as on time.
    std::vector<std::string> expected;
    for (int off = 24; off < 30; ++off)
        expected.push_back(" Off 0:" + std::to_string(off) + ", counts as on time until 0:30");
    for (int off = 30; off <= 34; ++off)
        expected.push_back(" Off 0:" + std::to_string(off) + "  on 4:06 of 24:00  left 19:54");
    // The contact after 34 minutes off opens a run; the break is off time.
    expected.push_back(" On 4:06 of 24:00  left 19:54");
    expected.push_back(" On 4:07 of 24:00  left 19:53");
    EXPECT_EQ(times, expected) << r.dump();
}

TEST(Figures, TheWarningOnceTheTwentyFourHoursAreUsed) {
    ContestRun r;
    // 23:55 of one run that the program never quit, then a start three minutes later.
    resumeOnATallTerminal(r, logLine("*20", "+2100", "2100", "0001", "A", "W1AA", "11", "CT") +
                                 logLine("", "", "2055", "0002", "A", "W2BB", "12", "ENY"));
    r.run("TEST 0", "x20m<ret>1 a k1abc 72 ct<ret>y<wait 60000><wait 60000>",
          {2026, 11, 8, 20, 58, 0, 0});
    EXPECT_EQ(row(r, 27), " On 24:00 of 24:00  left 0:00") << r.dump();
    EXPECT_EQ(row(r, 29), " 24 hours used: later contacts do not score");
    EXPECT_EQ(r.colour(29, 2), 12);
}

TEST(Figures, TabAtAnEmptyReceivedLineSwitchesTheLastFiveWindow) {
    ContestRun r;
    std::vector<std::string> titles;
    r.watch = [&](const ScreenModel& screen) {
        const std::string title = boxTitle(screen);
        if (!title.empty() && (titles.empty() || titles.back() != title)) titles.push_back(title);
    };
    r.run("TEST 0", std::string(kNewLogSetup) +
                        "1 a k1abc 72 ct<ret>y"
                        "<tab><tab><tab>w");
    EXPECT_EQ(titles,
              (std::vector<std::string>{" Last 5 Contacts ", " Rate and Time ", " Last 5 Contacts ",
                                        " Rate and Time ", " Last 5 Contacts "}))
        << r.dump();
    // Back to the contact, with the typed letter in the received line and no refusal tone.
    EXPECT_EQ(r.text(10, 9, 4), "2130");
    EXPECT_EQ(r.text(14, 40, 2), "W_");
    for (const std::string& tone : r.s->speaker.tones) EXPECT_NE(tone, "L64EA");
}

TEST(Figures, TheWindowShowsTheFourLinesAndTabIsRefusedWhenTheyAreBelow) {
    ContestRun r;
    r.run("TEST 0", std::string(kNewLogSetup) + "1 a k1abc 72 ct<ret>y<tab>");
    EXPECT_EQ(r.text(6, 2, 52), std::string(52, ' '));
    EXPECT_EQ(trimmed(r.text(7, 2, 52)), " Rate  last 10 min: 6/h  last 60 min: 1/h");
    EXPECT_EQ(trimmed(r.text(8, 2, 52)), " On 0:00 of 24:00  left 24:00");
    EXPECT_EQ(trimmed(r.text(9, 2, 52)), " Bands 160:0 80:1 40:0 20:0 15:0 10:0");
    EXPECT_EQ(r.colour(9, 15), 15);  // "80:1", the active band
    EXPECT_EQ(r.colour(9, 9), 7);
    EXPECT_EQ(r.text(14, 40, 1), "_");

    ContestRun tall;
    tall.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 29; };
    tall.run("TEST 0", std::string(kNewLogSetup) + "1 a k1abc 72 ct<ret>y<tab>");
    EXPECT_EQ(boxTitle(tall.s->screen()), " Last 5 Contacts ");
    EXPECT_EQ(tall.s->speaker.tones.back(), "L64EA");
}

TEST(Figures, ATerminalThatGrowsGetsTheFiguresAtOnce) {
    ContestRun r;
    bool grown = false;
    r.watch = [&](const ScreenModel& screen) {
        if (!grown && screen.text(10, 31, 5) == "K1ABC") {
            grown = true;
            r.s->terminal.height = 29;
        }
    };
    r.run("TEST 0", std::string(kNewLogSetup) +
                        "1 a k1abc 72 ct<ret>y"
                        "<wait 100>");
    ASSERT_TRUE(grown);
    EXPECT_EQ(row(r, 26), " Rate  last 10 min: 6/h  last 60 min: 1/h") << r.dump();
}

}  // namespace
}  // namespace logvane
