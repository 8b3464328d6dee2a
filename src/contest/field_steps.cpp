/*
 * Repairs single fields of a received exchange by dialogue on one screen row, looping until the
 * text passes its test. The reprompt functions hand a FieldStep (test, prompt, length limit,
 * optional clean-up) to askUntilAcceptable, which edits the caller's string in place. Sections
 * have their own loop, because the test there is a table lookup whose row number is the result.
 * resolveSection adds the bookkeeping to that lookup: it marks the row and notes it in the state.
 */
#include "contest/field_steps.h"

#include <functional>

#include "console/line_editor.h"
#include "contest/section_lists.h"

namespace logvane {
namespace {

constexpr int kPromptRow = 15;
constexpr int kPromptColumn = 2;

struct FieldStep {
    std::function<bool(std::string_view)> acceptable;
    std::string_view prompt;
    int maxLength;
    void (*afterEdit)(std::string&);
};

void toCapitals(std::string& text) { text = upperCased(text); }

// The test comes before any output, so a field that already passes leaves the screen untouched.
void askUntilAcceptable(ConsoleServices& console, std::string& field, const FieldStep& step) {
    while (!step.acceptable(field)) {
        CursorGuard guard(console);
        console.locate(kPromptRow, kPromptColumn);
        console.setColor(15, 0);
        console.write(field);
        console.setColor(7, 0);
        console.write(step.prompt);
        editField(console, field, step.maxLength);
        // Runs after each edit and before the next test, so a precedence typed as "b" is tested as
        // "B".
        if (step.afterEdit) step.afterEdit(field);
        // Blanked while the guard is still alive; 75 blanks from column 2 clear up to column 76.
        console.locate(kPromptRow, kPromptColumn);
        console.write(std::string(75, ' '));
    }
}

}  // namespace

void repromptNumber(ConsoleServices& console, ReceivedExchange& exchange) {
    askUntilAcceptable(console, exchange.number,
                       {numberAcceptable, "Please enter the NR: ", 4, nullptr});
    exchange.number = loggedNumber(trim(exchange.number));
}

void repromptPrecedence(ConsoleServices& console, ReceivedExchange& exchange,
                        const ContestRules& rules) {
    askUntilAcceptable(console, exchange.precedence,
                       {[&rules](std::string_view p) { return isPrecedenceOf(rules, p); },
                        rules.precedencePrompt, 1, toCapitals});
}

void repromptCallsign(ConsoleServices& console, ReceivedExchange& exchange) {
    askUntilAcceptable(console, exchange.callsign,
                       {callsignAcceptable, "Please enter callsign: ", 10, nullptr});
}

void repromptCheck(ConsoleServices& console, ReceivedExchange& exchange) {
    askUntilAcceptable(console, exchange.check,
                       {checkAcceptable, "Please enter CK (2 digits only): ", 2, nullptr});
}

void resolveSection(ConsoleServices& console, std::string& section, SectionTable& sections,
                    ContestState& state, bool retiredHints) {
    const std::size_t index = askForSection(console, section, sections, retiredHints);
    // True only while the row was still needed, so a section worked before sets lastSectionNew to
    // false.
    state.lastSectionNew = sections.markWorked(index);
    state.lastSectionIndex = index;
}

std::size_t askForSection(ConsoleServices& console, std::string& section,
                          const SectionTable& sections, bool retiredHints) {
    for (;;) {
        if (std::size_t index = sections.findSection(section); index != 0) return index;
        console.playTones(tones::kUnknownSection);
        console.locate(kPromptRow, kPromptColumn);
        console.setColor(7, 0);
        // Chosen from the text that just failed, before editField lets the operator change it.
        const std::string_view hint = retiredHints ? retiredSectionHint(section) : "";
        console.write(hint.empty() ? std::string_view("Invalid Data!") : hint);
        console.write(" Please enter ARRL Section: ");
        editField(console, section, 6);
        console.locate(kPromptRow, kPromptColumn);
        console.writeLine(std::string(70, ' '));
    }
}

}  // namespace logvane
