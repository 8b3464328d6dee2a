/*
 * Runs the steps that ask again for a bad exchange field against a scripted console, whose keys
 * come from a string and whose screen, colours, cursor and tones can be read back. The steps for
 * number, precedence, callsign and check share one table and one set of test bodies. The section
 * step also needs a SectionTable and a ContestState, so it has tests of its own. A script that
 * runs out while a step waits for a key throws ScriptExhausted, which lets a test stop a step in
 * mid-prompt and look at row 15.
 */
#include "contest/field_steps.h"

#include <gtest/gtest.h>

#include "contest/section_lists.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::ScriptExhausted;

// A std::string, so that it can be joined to literals and its length used to work out columns.
const std::string M(notFoundMarker);

// The step is a plain function pointer, which a captureless lambda converts to, so a step that
// also needs the rules fits the same table. The pointer to member tells the shared test bodies
// which field to read.
struct StepCase {
    const char* name;
    void (*step)(ConsoleServices&, ReceivedExchange&);
    std::string ReceivedExchange::*field;
    std::string prompt;
    std::string keys;      // typed at the prompts
    std::string accepted;  // the field afterwards
    // Compared as a whole sequence, so an extra tone fails as much as a missing one.
    std::vector<std::string> tones;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// A refused answer is silent here, while a character beyond the field's width sounds L64FA. For
// the number, "1 2" is refused, then 123456 stops at 1234 with two tones, one for the 5 and one
// for the 6. Under the 1990 rules x and u are both refused before bq gives B with one tone; under
// the current rules um gives U. The callsign row has no over-long answer, hence its empty list.
// Letters are typed in lower case and expected in upper case.
const StepCase kSteps[] = {
    {"number",
     repromptNumber,
     &ReceivedExchange::number,
     "Please enter the NR: ",
     "1 2<ret>123456<ret>",
     "1234",
     {"L64FA", "L64FA"}},
    {"precedence",
     [](ConsoleServices& c, ReceivedExchange& e) { repromptPrecedence(c, e, kRules1990); },
     &ReceivedExchange::precedence,
     "Please enter precedent (must be A, B, or Q): ",
     "x<ret>u<ret>bq<ret>",
     "B",
     {"L64FA"}},
    {"precedence_current_rules",
     [](ConsoleServices& c, ReceivedExchange& e) { repromptPrecedence(c, e, kRulesCurrent); },
     &ReceivedExchange::precedence,
     "Please enter precedence (Q, A, B, U, M or S): ",
     "x<ret>um<ret>",
     "U",
     {"L64FA"}},
    {"callsign",
     repromptCallsign,
     &ReceivedExchange::callsign,
     "Please enter callsign: ",
     "kabc<ret>k1abc/m<ret>",
     "K1ABC/M",
     {}},
    {"check",
     repromptCheck,
     &ReceivedExchange::check,
     "Please enter CK (2 digits only): ",
     "7<ret>775<ret>",
     "77",
     {"L64FA"}},
};

class FieldStep : public ::testing::TestWithParam<StepCase> {
  protected:
    // The order is number, precedence, callsign, check, section. The other fields are missing too,
    // yet the step under test must ask for its own alone.
    ReceivedExchange missing() const { return {M, M, M, M, M}; }
};

// A missing field shows the marker in colour 15 and the prompt in colour 7 from row 15,
// column 2, with the editor's mark right after the prompt.
TEST_P(FieldStep, MissingFieldShowsMarkerAndPrompt) {
    const StepCase& c = GetParam();
    ScriptedConsole s;
    s.console.locate(14, 40);
    ReceivedExchange exchange = missing();
    // With no keys scripted the first read throws, so the prompt is still on the screen for the
    // checks below.
    EXPECT_THROW(c.step(s.console, exchange), ScriptExhausted);
    // Columns count from 1 and the marker starts in column 2, so this is the first column after
    // it. The width read next covers the leading blank, marker, prompt and editor's mark.
    const int promptColumn = 2 + static_cast<int>(M.size());
    EXPECT_EQ(s.text(15, 1, promptColumn + static_cast<int>(c.prompt.size())),
              " " + M + c.prompt + "_");
    EXPECT_EQ(s.colour(15, 2), 15);
    // The marker's last column and the prompt's first are neighbours, which pins the colour change
    // to the exact column.
    EXPECT_EQ(s.colour(15, promptColumn - 1), 15);
    EXPECT_EQ(s.colour(15, promptColumn), 7);
    EXPECT_EQ(exchange.*c.field, M);
}

// Wrong answers are asked for again, over-long ones are cut by the editor, and once accepted
// row 15 is blank and the cursor is back where it was.
TEST_P(FieldStep, AsksUntilAcceptableThenCleansUp) {
    const StepCase& c = GetParam();
    ScriptedConsole s(c.keys);
    // A place away from row 15, so that a cursor left at the prompt would be noticed below.
    s.console.locate(14, 40);
    ReceivedExchange exchange = missing();
    c.step(s.console, exchange);
    EXPECT_EQ(exchange.*c.field, c.accepted);
    EXPECT_EQ(s.speaker.tones, c.tones);
    EXPECT_EQ(s.text(15, 1, 80), std::string(80, ' '));
    EXPECT_EQ(s.console.cursorRow(), 14);
    EXPECT_EQ(s.console.cursorColumn(), 40);
    EXPECT_EQ(s.console.foreground(), 7);
    // Keys left over would mean that the step had accepted an earlier answer than the one
    // intended.
    EXPECT_TRUE(s.terminal.exhausted());
}

// Esc and an empty Enter keep the failing text, which the next round shows again.
TEST_P(FieldStep, EscAndEmptyEnterKeepTheFailingText) {
    const StepCase& c = GetParam();
    // Covers a bare Esc, an Esc after typing and an empty Enter. If Esc kept what was typed, W1AW
    // would replace the failing text.
    ScriptedConsole s("<esc>w1aw<esc><ret>");
    ReceivedExchange exchange = missing();
    exchange.*c.field = "Z ";
    EXPECT_THROW(c.step(s.console, exchange), ScriptExhausted);
    EXPECT_EQ(exchange.*c.field, "Z ");
    EXPECT_EQ(s.text(15, 2, static_cast<int>(c.prompt.size()) + 3), "Z " + c.prompt + "_");
}

TEST_P(FieldStep, AcceptableFieldShowsNothing) {
    const StepCase& c = GetParam();
    // The script is empty, so a step that asked for anything would throw and fail the test.
    ScriptedConsole s;
    // The number already has four digits, so padding it cannot change it, and A is a precedence
    // under both rules.
    ReceivedExchange exchange{"0123", "A", "K1ABC", "88", "CT"};
    const std::string before = exchange.*c.field;
    c.step(s.console, exchange);
    EXPECT_EQ(exchange.*c.field, before);
    EXPECT_EQ(s.text(15, 1, 80), std::string(80, ' '));
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, FieldStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& p) { return p.param.name; });

TEST(RepromptNumber, AcceptedNumberIsLoggedAsFourDigits) {
    // The number is written anew from its value, not just filled up with zeros: 00123 has five
    // digits and still becomes 0123.
    const std::pair<const char*, const char*> cases[] = {
        {"7", "0007"}, {"123", "0123"}, {"9999", "9999"}, {"00123", "0123"}};
    for (const auto& [parsed, logged] : cases) {
        ScriptedConsole s;
        ReceivedExchange exchange{parsed, "A", "K1ABC", "88", "CT"};
        repromptNumber(s.console, exchange);
        EXPECT_EQ(exchange.number, logged) << parsed;
    }
}

TEST(RepromptNumber, PlainEditedAnswerIsPaddedToo) {
    ScriptedConsole s("42<ret>");
    ReceivedExchange exchange{M, "A", "K1ABC", "88", "CT"};
    repromptNumber(s.console, exchange);
    EXPECT_EQ(exchange.number, "0042");
}

class ResolveSection : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so rows marked as worked by one test are
    // unmarked again in the next.
    ResolveSection() { sections.load(); }
    SectionTable sections;
    ContestState state;
};

TEST_F(ResolveSection, KnownSectionMarksItsRowQuietly) {
    ScriptedConsole s;
    std::string section = "CT";
    resolveSection(s.console, section, sections, state);
    EXPECT_TRUE(state.lastSectionNew);
    EXPECT_EQ(state.lastSectionIndex, 1u);
    // A worked row holds -1; a freshly loaded one holds 0.
    EXPECT_EQ(sections.at(1).worked, -1);
    EXPECT_TRUE(s.speaker.tones.empty());

    section = "YU/NWT";
    resolveSection(s.console, section, sections, state);
    EXPECT_EQ(state.lastSectionIndex, 77u);

    // The index stood at 77, so finding 1 again shows that a section already worked still updates
    // it, while the flag for a new one goes false.
    section = "CT";
    resolveSection(s.console, section, sections, state);
    EXPECT_FALSE(state.lastSectionNew);
    EXPECT_EQ(state.lastSectionIndex, 1u);
}

TEST_F(ResolveSection, UnknownSectionSoundsAndPrompts) {
    ScriptedConsole s;
    std::string section = M;
    EXPECT_THROW(resolveSection(s.console, section, sections, state), ScriptExhausted);
    EXPECT_EQ(s.speaker.tones, std::vector<std::string>{"L64FBFB"});
    const std::string prompt = "Invalid Data! Please enter ARRL Section: ";
    // Unlike the other steps, this one does not show the failing text: the prompt itself starts in
    // column 2, in colour 7.
    EXPECT_EQ(s.text(15, 1, static_cast<int>(prompt.size()) + 2), " " + prompt + "_");
    EXPECT_EQ(s.colour(15, 2), 7);
    EXPECT_EQ(s.console.cursorColumn(), 2 + static_cast<int>(prompt.size()));
}

// The lookup trims, the record keeps the operator's text; each miss sounds again.
TEST_F(ResolveSection, RetypedSectionIsKeptAsTyped) {
    // Four lookups miss before the last answer: XX, MN, the Esc and the empty Enter, which gives
    // the four tones below. The blank before ct stays in the section, though row 1 is found
    // without it.
    ScriptedConsole s("mn<ret><esc><ret> ct<ret>");
    std::string section = "XX";
    resolveSection(s.console, section, sections, state);
    EXPECT_EQ(section, " CT");
    EXPECT_EQ(state.lastSectionIndex, 1u);
    EXPECT_TRUE(state.lastSectionNew);
    EXPECT_EQ(s.speaker.tones, std::vector<std::string>(4, "L64FBFB"));
    EXPECT_EQ(s.text(15, 1, 80), std::string(80, ' '));
}

TEST_F(ResolveSection, AnswerIsCutToSixCharacters) {
    ScriptedConsole s("yu/nwtx<ret>");
    std::string section = "YU";
    resolveSection(s.console, section, sections, state);
    EXPECT_EQ(section, "YU/NWT");
    EXPECT_EQ(state.lastSectionIndex, 77u);
    // The first tone is for YU, which is only part of an abbreviation; the second is the editor
    // refusing the seventh character, x.
    EXPECT_EQ(s.speaker.tones, (std::vector<std::string>{"L64FBFB", "L64FA"}));
}

// Today's list names what replaced a retired abbreviation on the prompt's row; the match is
// exact, so ONE never counts as NE nor ON as ONE.
TEST(ResolveSectionCurrent, RetiredAbbreviationsNameTheirSuccessors) {
    struct Case {
        const char* typed;
        const char* prompt;
    };
    const Case cases[] = {
        {"MAR", "MAR is now NB or NS. Please enter ARRL Section: "},
        {"PQ", "PQ is now QC. Please enter ARRL Section: "},
        {"ON", "ON is now ONE, ONN, ONS or GH. Please enter ARRL Section: "},
        {"GTA", "GTA is now GH. Please enter ARRL Section: "},
        {"NT", "NT is now TER. Please enter ARRL Section: "},
        {"NWT", "NWT is now TER. Please enter ARRL Section: "},
        {"YU/NWT", "YU/NWT is now TER. Please enter ARRL Section: "},
        {"ONT", "Invalid Data! Please enter ARRL Section: "},
        {"MINN", "Invalid Data! Please enter ARRL Section: "},
    };
    for (const Case& c : cases) {
        ScriptedConsole s;
        SectionTable sections;
        sections.loadFrom(currentSections());
        ContestState state;
        std::string section = c.typed;
        // The last argument turns on the hints about retired abbreviations.
        EXPECT_THROW(resolveSection(s.console, section, sections, state, true), ScriptExhausted);
        const std::string prompt = c.prompt;
        EXPECT_EQ(s.text(15, 2, static_cast<int>(prompt.size()) + 1), prompt + "_") << c.typed;
        // Leaves room for an answer of six characters. The longest prompt, for ON, has 58, which
        // makes 64.
        EXPECT_LE(prompt.size() + 6, 75u) << c.typed;
    }
    // Without the hints (the 1990 list) the prompt is the old one.
    ScriptedConsole s;
    SectionTable sections;
    sections.load();
    ContestState state;
    std::string section = "GTA";
    EXPECT_THROW(resolveSection(s.console, section, sections, state), ScriptExhausted);
    EXPECT_EQ(s.text(15, 2, 41), "Invalid Data! Please enter ARRL Section: ");
}

TEST(SectionLookup, IsExactUnderBothLists) {
    SectionTable current;
    current.loadFrom(currentSections());
    SectionTable old;
    old.load();
    for (const char* typed : {"ONE", "ONN", "ONS", "GH", "NB", "NNY", "MN", "QC", "TER", "PE"})
        EXPECT_NE(current.findSection(typed), 0u) << typed;
    // Beside retired names these are beginnings of listed ones (O, TE) and a listed one with a
    // letter added (ONEX), so a prefix match either way would fail.
    for (const char* typed : {"ON", "MAR", "PQ", "MIN", "NT", "O", "TE", "ONEX"})
        EXPECT_EQ(current.findSection(typed), 0u) << typed;
    EXPECT_NE(current.findSection("ONE"), current.findSection("NE"));
    for (const char* typed : {"ONE", "NNY", "MN", "QC", "GH", "TER"})
        EXPECT_EQ(old.findSection(typed), 0u) << typed;
}

}  // namespace
}  // namespace logvane
