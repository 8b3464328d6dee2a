// The figures view alone on the scripted console: what it draws where, and which keys it takes.
#include "session/figures_view.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

std::string trimmed(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The title in the bottom line of the last-five box, without the line.
std::string boxTitle(const ScriptedConsole& s) {
    std::string title = s.text(12, 2, 52);
    std::erase(title, '\xC4');
    return title;
}

struct Fixture {
    explicit Fixture(int rows) {
        s.terminal.height = rows;
        s.console.stepBoundary();  // the screen model follows the terminal's rows
        state.activeBand = "3.5";
        state.ownCall = "K9OP";
        view.emplace(s.console, log, state, [] { return std::string("2130"); });
    }
    // A contact logged; `live` when the view is up and is told of it, as a commit does.
    void commit(const char* call, bool live = true) {
        const QsoRecord record = buildRecord({"0001", "A", call, "72", "CT"}, state, "2130");
        log.append(record);
        state.nextSerial = static_cast<long long>(log.size()) + 1;
        if (live) view->add(record);
    }
    ScriptedConsole s;
    QsoLog log;
    ContestState state;
    std::optional<FiguresView> view;
};

TEST(FiguresView, TabSwitchesTheWindowOnlyAtAnEmptyLineAndAnyOtherKeySwitchesItBack) {
    Fixture f(25);
    f.view->start();
    f.commit("K1ABC");
    f.view->redrawLastFive();
    EXPECT_EQ(boxTitle(f.s), " Last 5 Contacts ");

    EXPECT_FALSE(f.view->takeKey(Key::character(keycode::Tab), "K"));  // text typed: not taken
    EXPECT_EQ(boxTitle(f.s), " Last 5 Contacts ");

    f.s.console.locate(14, 40);
    EXPECT_TRUE(f.view->takeKey(Key::character(keycode::Tab), ""));
    EXPECT_EQ(boxTitle(f.s), " Rate and Time ");
    EXPECT_EQ(trimmed(f.s.text(9, 2, 52)), " Bands 160:0 80:1 40:0 20:0 15:0 10:0");
    EXPECT_EQ(f.s.console.cursorRow(), 14);  // the drawing gives the cursor back
    EXPECT_EQ(f.s.console.cursorColumn(), 40);

    EXPECT_FALSE(f.view->takeKey(Key::character('w'), ""));
    EXPECT_EQ(boxTitle(f.s), " Last 5 Contacts ");
    EXPECT_TRUE(f.view->takeKey(Key::character(keycode::Tab), ""));
    EXPECT_TRUE(f.view->takeKey(Key::character(keycode::Tab), ""));
    EXPECT_EQ(boxTitle(f.s), " Last 5 Contacts ");
}

TEST(FiguresView, BelowTheMainScreenFollowsCommitsCorrectionsAndTheTerminalsRows) {
    Fixture f(25);
    f.commit("K1ABC", false);
    f.view->start();  // counts what the log holds at the start
    EXPECT_EQ(f.s.screen().rows(), 25);

    // Rows gained: the next step boundary draws the figures there, and Tab is no longer taken.
    f.s.terminal.height = 29;
    f.s.console.stepBoundary();
    EXPECT_EQ(trimmed(f.s.text(28, 1, 80)), " Bands  160: 0  80: 1  40: 0  20: 0  15: 0  10: 0");
    EXPECT_FALSE(f.view->takeKey(Key::character(keycode::Tab), ""));

    f.commit("W1AW");
    f.view->show();
    EXPECT_EQ(trimmed(f.s.text(28, 1, 80)), " Bands  160: 0  80: 2  40: 0  20: 0  15: 0  10: 0");

    // A correction counts the log again: what was added but is no longer logged is gone.
    f.view->add(buildRecord({"0003", "A", "W2XX", "72", "CT"}, f.state, "2130"));
    f.view->recount();
    EXPECT_EQ(trimmed(f.s.text(28, 1, 80)), " Bands  160: 0  80: 2  40: 0  20: 0  15: 0  10: 0");

    // Off the main screen nothing is drawn.
    f.view->stop();
    f.s.console.clearScreen();
    f.view->show();
    EXPECT_EQ(trimmed(f.s.text(28, 1, 80)), "");
}

}  // namespace
}  // namespace logvane
