/*
 * Feeds small [station] tables through the config reader and the own-exchange check, and compares
 * the described problem word for word with the expected text. One helper joins the steps: read,
 * check against the named rules and section list, add the file name, describe; an empty string
 * means the answers passed. Rules and sections are named separately, so a case can mix the 1990
 * rules with today's sections.
 */
#include "config/own_exchange.h"

#include <gtest/gtest.h>

#include <string>

namespace logvane::config {
namespace {

// The problem of a [station] table under the rules and section list given; empty: none.
std::string problemOf(const std::string& stationLines, const char* rules = "1990",
                      const char* sections = "1990") {
    ConfigResult read = readConfigText("[station]\n" + stationLines, "logvane.toml");
    // The message after << is evaluated only when the expectation fails, so the problem is
    // dereferenced only when there is one. ASSERT_FALSE would not compile here, since the function
    // returns a value.
    EXPECT_FALSE(read.problem) << describe(*read.problem);
    std::optional<ConfigProblem> problem =
        checkOwnExchange(read.values.station, contestRules(rules, sections));
    if (!problem) return "";
    // The check is handed no file name, so the name is filled in here for describe to print.
    problem->file = "logvane.toml";
    return describe(*problem);
}

TEST(OwnExchange, GoodAnswersPassInEitherCase) {
    EXPECT_EQ(problemOf("call = \"k9op\"\nprecedence = \"b\"\ncheck = \"75\"\nsection = \"il\"\n"),
              "");
    EXPECT_EQ(problemOf("call = \"VE3/K9OP\"\n"), "");
    EXPECT_EQ(problemOf("power = \"LOW\"\n"), "");  // none of the four set
    // Both answers depend on the chosen rules: U and NB pass here, and the table below has them
    // refused under 1990.
    EXPECT_EQ(problemOf("precedence = \"u\"\nsection = \"NB\"\n", "current", "current"), "");
    // The section list follows --sections where it differs from the rules.
    EXPECT_EQ(problemOf("precedence = \"A\"\nsection = \"NB\"\n", "1990", "current"), "");
}

TEST(OwnExchange, ABadAnswerNamesItsLineKeyAndWhatTheRulesTake) {
    // Shared end of the call messages. The six calls fail in turn on a blank, no digit, a leading
    // digit, 11 characters, a quotation mark and no text at all.
    const std::string call =
        "is no call sign: up to 10 letters, digits and \"/\", starting with A, C, K, N, V or W "
        "and holding a digit";
    struct Case {
        std::string lines;
        const char* rules;
        const char* sections;
        std::string problem;
    } cases[] = {
        {"call = \"K9 OP\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"K9 OP\" " + call},
        {"call = \"KOP\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"KOP\" " + call},
        {"call = \"9K9OP\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"9K9OP\" " + call},
        {"call = \"K9OPQRSTUVW\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"K9OPQRSTUVW\" " + call},
        {"call = \"K9\\\"OP\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"K9\"OP\" " + call},
        {"call = \"\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.call\": \"\" " + call},
        {"call = \"K9OP\"\n\nprecedence = \"U\"\n", "1990", "1990",
         "logvane.toml line 4, key \"station.precedence\": \"U\" is no precedence of the 1990 "
         "rules: they take A, B or Q"},
        {"precedence = \"AB\"\n", "current", "current",
         "logvane.toml line 2, key \"station.precedence\": \"AB\" is no precedence of today's "
         "rules: they take Q, A, B, U, M or S"},
        {"check = \"7\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.check\": \"7\" is no check: it takes two digits"},
        {"check = \"7a\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.check\": \"7a\" is no check: it takes two digits"},
        {"section = \"NB\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.section\": \"NB\" is no section of the 1990 list"},
        {"section = \"MAR\"\n", "current", "current",
         "logvane.toml line 2, key \"station.section\": \"MAR\" is no section of today's list"},
        {"section = \" IL\"\n", "1990", "1990",
         "logvane.toml line 2, key \"station.section\": \" IL\" is no section of the 1990 list"},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and the streamed lines tell which row
    // it was.
    for (const Case& c : cases)
        EXPECT_EQ(problemOf(c.lines, c.rules, c.sections), c.problem) << c.lines;
}

}  // namespace
}  // namespace logvane::config
