/*
 * Types scripted keys into editField and checks what the caller gets back: the text, the cells on
 * screen, the tones and the way the edit ended. Keys pass from the script through the console's
 * events to the editor, which stores letters as capitals and hands keys it has no use for to an
 * optional caller function. A script that stops before the edit ends throws ScriptExhausted, which
 * lets a test look at a field in the middle of editing.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

struct EditCase {
    const char* name;
    const char* keys;
    int maxLength;
    std::string before;
    std::string after;   // the caller's variable afterwards
    std::string screen;  // row 10 from column 5
    std::vector<std::string> tones;
};

// GoogleTest finds this by its name and uses it to print a parameter, so a failure shows the case
// name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, ResultScreenAndTones) {
    const EditCase& c = GetParam();
    ScriptedConsole s(c.keys);
    s.console.locate(10, 5);
    // Starting from the old text shows whether the edit replaced the variable or left it alone, as
    // Esc and an empty Enter must.
    std::string result = c.before;
    editField(s.console, result, c.maxLength);
    EXPECT_EQ(result, c.after);
    // The expected text includes trailing blanks, so a mark left behind after the edit would be
    // noticed.
    EXPECT_EQ(s.text(10, 5, static_cast<int>(c.screen.size())), c.screen);
    EXPECT_EQ(s.speaker.tones, c.tones);
}

// In the first case A and B fill the field of 2, c is refused with one tone, and Enter returns AB.
// Refusals differ: a full field, a backspace with nothing to delete and a key that is never
// accepted each have their own tone, while braces, bar and tilde are dropped silently. The
// lambda's names may hold only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditorKeys,
    ::testing::Values(
        EditCase{"capitals_and_full_field", "abc<ret>", 2, "", "AB", "AB  ", {"L64FA"}},
        EditCase{"empty_enter_keeps_old", "<ret>", 5, "OLD", "OLD", "    ", {}},
        EditCase{"empty_ctrl_a_keeps_mark", "<ctrl-a>", 5, "OLD", "OLD", "_ ", {"L64FD"}},
        EditCase{"esc_keeps_old_text_shown", "w1aw<esc>", 10, "OLD", "OLD", "W1AW  ", {}},
        EditCase{"ctrl_a_returns_text", "w1aw<ctrl-a>", 10, "", "W1AW", "W1AW ", {}},
        EditCase{"backspace_first_refused", "<bs>x<ret>", 4, "", "X", "X ", {"L64FD"}},
        EditCase{"backspace_after_two", "ab<bs><ret>", 4, "", "A", "A  ", {}},
        EditCase{"braces_ignored_silently", "{|}~z<ret>", 4, "", "Z", "Z ", {}},
        EditCase{"never_accepted_keys",
                 "<del><tab><up><f1><code 200>q<ret>",
                 4,
                 "",
                 "Q",
                 "Q ",
                 {"L64EA", "L64EA", "L64EA", "L64EA", "L64EA"}},
        EditCase{"brackets_underscore_blank", "[_ ]<ret>", 4, "", "[_ ]", "[_ ] ", {}}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return p.param.name; });

TEST(LineEditor, MarkFollowsTheTextAndCursorSitsOnIt) {
    ScriptedConsole s("ab<bs>");
    s.console.locate(10, 5);
    std::string result;
    // No key ends the edit, so the script runs out and the screen keeps its state: A in column 5,
    // the mark in column 6 and the cursor on the mark.
    EXPECT_THROW(editField(s.console, result, 4), testing::ScriptExhausted);
    EXPECT_EQ(s.text(10, 5, 3), "A_ ");
    EXPECT_EQ(s.console.cursorColumn(), 6);
}

TEST(LineEditor, CheckRequestRunsOnTextAtNextPollAndWaitsForFirstCharacter) {
    // The two F1 presses come before any text and lead to a single check, on W. The third comes
    // after the remaining letters and checks W1AW.
    ScriptedConsole s("<f1><f1>w<wait 10>1aw<f1><ret>");
    bool requested = true;  // a request from before the field started is dropped
    std::vector<std::string> checked;
    CheckRequest check{
        &requested, [&](const std::string& text) { checked.push_back(text); }, {}, {}};
    // The handler only sets the flag. The editor looks at it between keys and calls the check
    // itself, so the check sees the text as typed so far.
    s.console.onKey(Event::F1, [&] { requested = true; });
    s.console.enableKey(Event::F1);
    s.console.locate(14, 40);
    std::string result;
    editField(s.console, result, 30, &check);
    EXPECT_EQ(checked, (std::vector<std::string>{"W", "W1AW"}));
    EXPECT_EQ(result, "W1AW");
}

// F1 on the empty field, then one character and nothing more: the check answers that character
// before the editor waits for another key.
TEST(LineEditor, CheckRequestedOnAnEmptyFieldAnswersTheFirstCharacterAtOnce) {
    ScriptedConsole s("<f1>k");
    bool requested = false;
    std::vector<std::string> checked;
    CheckRequest check{
        &requested, [&](const std::string& text) { checked.push_back(text); }, {}, {}};
    s.console.onKey(Event::F1, [&] { requested = true; });
    s.console.enableKey(Event::F1);
    s.console.locate(14, 40);
    std::string result;
    // The exception comes when the editor asks for a key after k, so the check on K must already
    // have run by then.
    EXPECT_THROW(editField(s.console, result, 30, &check), testing::ScriptExhausted);
    EXPECT_EQ(checked, (std::vector<std::string>{"K"}));
}

TEST(LineEditor, NestedEditInAHandlerLeavesTheOuterEditIntact) {
    // The outer field holds W1 when F10 asks its question, then grows to W1AW. Four backspaces
    // empty it and k leaves K.
    ScriptedConsole s("w1<f10>n<ret>aw<bs><bs><bs><bs>k<ret>");
    std::string answer;
    s.console.onKey(Event::F10, [&] {
        // The question moves the cursor to row 13; the guard puts it back so that the outer edit
        // goes on in its own field.
        CursorGuard guard(s.console);
        s.console.locate(13, 45);
        editField(s.console, answer, 1);
    });
    s.console.enableKey(Event::F10);
    s.console.locate(14, 40);
    std::string result;
    editField(s.console, result, 30);
    EXPECT_EQ(answer, "N");
    EXPECT_EQ(result, "K");
    EXPECT_EQ(s.text(14, 40, 3), "K  ");
    // Silence proves that all four backspaces found a character to delete, so the W1 typed before
    // the question was still there.
    EXPECT_TRUE(s.speaker.tones.empty());
}

TEST(LineEditor, FieldNeverRunsPastColumnEighty) {
    ScriptedConsole s("abcd<ret>");
    // Only columns 78 to 80 are left and the last one is kept for the mark, so the field takes two
    // characters despite its limit of 10. The c and d are refused with a tone each.
    s.console.locate(5, 78);
    std::string result;
    editField(s.console, result, 10);
    EXPECT_EQ(result, "AB");
    EXPECT_EQ(s.text(5, 78, 3), "AB ");
    EXPECT_EQ(s.speaker.tones, (std::vector<std::string>{"L64FA", "L64FA"}));
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

TEST(LineEditor, PrefilledTextIsEditedAsIfTyped) {
    struct Case {
        const char* keys;
        const char* initial;
        int maxLength;
        const char* result;  // "" when the target keeps what it held
        const char* shown;
    } cases[] = {
        {"<bs><bs>ME<ret>", "123 A K1ABC 72 CT", 30, "123 A K1ABC 72 ME", "123 A K1ABC 72 ME "},
        {"<esc>", "123 A K1ABC 72 CT", 30, "", "123 A K1ABC 72 CT "},
        // Longer than the field: cut to it, and full as typing would have left it.
        {"X<ret>", "ABCDEFG", 4, "ABCD", "ABCD "},
    };
    for (const Case& c : cases) {
        testing::ScriptedConsole s(c.keys);
        s.console.locate(14, 40);
        // The target starts empty and the prefilled text is passed separately, so after Esc an
        // empty result means the edit did not write to it.
        std::string result;
        editField(s.console, result, c.maxLength, nullptr, {}, c.initial);
        EXPECT_EQ(result, c.result) << c.keys;
        // The length counts the trailing blank, so the cell after the text is checked as well.
        EXPECT_EQ(s.text(14, 40, static_cast<int>(std::string_view(c.shown).size())), c.shown);
    }
}

// Rows are asked in the order they were added; the first that does not refuse has the key.
TEST(LineKeys, TheFirstRowThatTakesAKeyHasIt) {
    std::vector<std::string> asked;
    LineKeys keys;
    keys.add([&](Key key, const std::string&) {
        asked.push_back("speed");
        return key == Key::extended(scan::PageUp) ? KeyAnswer::Taken : KeyAnswer::Refuse;
    });
    keys.add([&](Key key, const std::string& typed) {
        asked.push_back("browse");
        return key == Key::extended(scan::Up) && typed.empty() ? KeyAnswer::OpenBrowse
                                                               : KeyAnswer::Refuse;
    });
    // The first row takes PageUp, so the second is not asked at all.
    EXPECT_EQ(keys.offer(Key::extended(scan::PageUp), ""), KeyAnswer::Taken);
    EXPECT_EQ(asked, std::vector<std::string>{"speed"});
    EXPECT_EQ(keys.offer(Key::extended(scan::Up), ""), KeyAnswer::OpenBrowse);
    EXPECT_EQ(keys.offer(Key::extended(scan::Up), "K"), KeyAnswer::Refuse);
    // One question for PageUp and two for each Up, which the first row refuses both times: 1 + 2 +
    // 2 = 5.
    EXPECT_EQ(asked.size(), 5u);
    // With no rows added, a key is refused.
    EXPECT_EQ(LineKeys{}.offer(Key::extended(scan::Up), ""), KeyAnswer::Refuse);
}

TEST(LineEditor, EnterEscAndCtrlASayHowTheEditEnded) {
    // Enter counts as entered even on an empty field, whereas Ctrl-A does so only when there is
    // text and otherwise abandons the edit.
    const struct {
        const char* keys;
        EditEnd end;
    } cases[] = {{"k1<ret>", EditEnd::Entered},
                 {"<ret>", EditEnd::Entered},
                 {"k1<esc>", EditEnd::Abandoned},
                 {"k1<ctrl-a>", EditEnd::Entered},
                 {"<ctrl-a>", EditEnd::Abandoned}};
    for (const auto& c : cases) {
        testing::ScriptedConsole s(c.keys);
        s.console.locate(14, 40);
        std::string result;
        EXPECT_EQ(editField(s.console, result, 30), c.end) << c.keys;
    }
}

TEST(LineEditor, OtherKeysGoToTheCallerWhoMayEndTheEdit) {
    // PageUp is taken while the field is empty. Up and Down are refused while it holds K, and the
    // last Up finds K1 and ends the edit.
    testing::ScriptedConsole s("<pgup>k<up><down>1<up>");
    std::vector<std::string> offered;
    CheckRequest check;
    // The function gets the key together with the text typed so far, already in capitals, so its
    // answer can depend on both.
    check.otherKey = [&](Key key, const std::string& text) {
        offered.push_back(keyNotation(key) + text);
        if (key == Key::extended(scan::PageUp)) return KeyAnswer::Taken;
        return text == "K1" ? KeyAnswer::OpenBrowse : KeyAnswer::Refuse;
    };
    s.console.locate(14, 40);
    std::string result = "kept";
    EXPECT_EQ(editField(s.console, result, 30, &check), EditEnd::OpenBrowse);
    EXPECT_EQ(offered, (std::vector<std::string>{"<pgup>", "<up>K", "<down>K", "<up>K1"}));
    // Only the two refused keys sounded; the ended edit leaves its target as Esc does.
    EXPECT_EQ(s.speaker.tones,
              (std::vector<std::string>{tones::kNeverAccepted, tones::kNeverAccepted}));
    EXPECT_EQ(result, "kept");
    EXPECT_EQ(s.text(14, 40, 3), "K1 ");
}

}  // namespace
}  // namespace logvane
