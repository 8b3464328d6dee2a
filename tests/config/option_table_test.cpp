#include "config/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logvane::cli {
namespace {

struct Seen {
    bool flag = false;
    std::string path = {}, list = {}, mode = {}, text = "unset", file = "unset";
    int number = 0;
};

const Option<Seen> kTable[] = {
    {{.name = "--flag", .aliases = "-f -F", .help = "a flag"},
     [](Seen& s, const std::string&) { s.flag = true; }},
    {{.name = "--path",
      .value = Value::kRequired,
      .valueName = "PATH",
      .needs = "a path",
      .configKey = "path",
      .help = "a path"},
     [](Seen& s, const std::string& v) { s.path = v; }},
    {{.name = "--list",
      .value = Value::kRequired,
      .valueName = "1990|current",
      .check = Check::kChoice,
      .needs = "1990 or current",
      .help = "a list"},
     [](Seen& s, const std::string& v) { s.list = v; }},
    {{.name = "--mode",
      .value = Value::kText,
      .valueName = "CW|PH|RY",
      .check = Check::kChoiceUpper,
      .needs = "CW, PH or RY",
      .help = "a mode"},
     [](Seen& s, const std::string& v) { s.mode = v; }},
    {{.name = "--text", .value = Value::kText, .valueName = "TEXT", .help = "a text"},
     [](Seen& s, const std::string& v) { s.text = v; }},
    {{.name = "--number",
      .value = Value::kRequired,
      .valueName = "N",
      .check = Check::kPositiveNumber,
      .needs = "a number",
      .help = "a number"},
     [](Seen& s, const std::string& v) { s.number = std::stoi(v); }},
    {{.name = "--file",
      .value = Value::kAfterEquals,
      .valueName = "FILE",
      .needs = "a file name",
      .help = "a file"},
     [](Seen& s, const std::string& v) { s.file = v; }},
    {{.name = "--", .value = Value::kEndOfOptions, .help = "end of options"}},
};

struct Case {
    const char* name;
    bool wordsEndOptions;
    std::vector<std::string> args;
    std::vector<std::string> words = {};
    std::string error = {};
    Seen seen = {};
};

Parsed run(const Case& c, Seen& seen) {
    const Grammar grammar{.wordsEndOptions = c.wordsEndOptions, .valuesOnOneLine = true};
    return parseOptions<Seen>(c.args, grammar, kTable, seen);
}

TEST(OptionTable, ParsesTheGrammar) {
    const Case cases[] = {
        {"value after equals or as the next argument",
         true,
         {"--path=a=b", "--list", "current", "W1AW"},
         {"W1AW"},
         "",
         {.path = "a=b", .list = "current"}},
        {"the next argument is a value even when it looks like an option",
         true,
         {"--path", "--flag"},
         {},
         "",
         {.path = "--flag"}},
        {"aliases", true, {"-F"}, {}, "", {.flag = true}},
        {"a dash and a digit, and a lone dash, are words",
         false,
         {"-5", "-", "--flag"},
         {"-5", "-"},
         "",
         {.flag = true}},
        {"the first word ends the options", true, {"LOG", "--flag"}, {"LOG", "--flag"}},
        {"or options and words mix",
         false,
         {"LOG", "--flag", "6"},
         {"LOG", "6"},
         "",
         {.flag = true}},
        {"-- ends the options", false, {"--", "--flag"}, {"--flag"}},
        {"an empty text is a value", false, {"--text", ""}, {}, "", {.text = ""}},
        {"a choice in any case is stored in capitals",
         false,
         {"--mode=ry"},
         {},
         "",
         {.mode = "RY"}},
        {"a file only after equals", true, {"--file", "LOG"}, {"LOG"}, "", {.file = ""}},
        {"", true, {"--file=x.scp"}, {}, "", {.file = "x.scp"}},
        {"", false, {"--number", "000000001"}, {}, "", {.number = 1}},

        {"unknown option", false, {"--flog", "x"}, {}, "unknown option --flog"},
        {"unknown option at the end", false, {"--flog"}, {}, "unknown option --flog"},
        {"unknown short option", true, {"-x=1"}, {}, "unknown option -x"},
        {"the end row is never an option", false, {"--=x"}, {}, "unknown option --"},
        {"a flag takes no value", false, {"-f=1"}, {}, "-f takes no value"},
        {"missing value", false, {"--path"}, {}, "--path needs a path"},
        {"an empty value is a missing one", false, {"--path="}, {}, "--path needs a path"},
        {"", false, {"--path", ""}, {}, "--path needs a path"},
        {"missing text", false, {"--text"}, {}, "--text needs "},
        {"a choice is as typed",
         false,
         {"--list", "CURRENT"},
         {},
         "--list takes 1990 or current, not \"CURRENT\""},
        {"three choices", false, {"--mode", "am"}, {}, "--mode takes CW, PH or RY, not \"am\""},
        {"empty after equals", false, {"--file="}, {}, "--file= needs a file name"},
        {"zero", false, {"--number=0"}, {}, "--number takes a positive whole number, not \"0\""},
        {"ten digits",
         false,
         {"--number=1000000000"},
         {},
         "--number takes a positive whole number, not \"1000000000\""},
        {"a control character",
         false,
         {"--text", "a\nb"},
         {},
         "--text takes a value on one line, without control characters"},
        {"the first refusal stops the parse",
         false,
         {"--list=x", "--flog"},
         {},
         "--list takes 1990 or current, not \"x\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + (c.args.empty() ? "" : c.args[0]));
        Seen seen;
        const Parsed parsed = run(c, seen);
        EXPECT_EQ(parsed.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(parsed.words, c.words);
        EXPECT_EQ(seen.flag, c.seen.flag);
        EXPECT_EQ(seen.path, c.seen.path);
        EXPECT_EQ(seen.list, c.seen.list);
        EXPECT_EQ(seen.mode, c.seen.mode);
        EXPECT_EQ(seen.text, c.seen.text);
        EXPECT_EQ(seen.number, c.seen.number);
        EXPECT_EQ(seen.file, c.seen.file);
    }
}

TEST(OptionTable, TellsWhichOptionsWereGivenByTheirLongNames) {
    Seen seen;
    const Parsed parsed = parseOptions<Seen>({"-f", "--text=x", "--flag"}, Grammar{}, kTable, seen);
    EXPECT_EQ(parsed.given, (std::vector<std::string_view>{"--flag", "--text", "--flag"}));
}

TEST(OptionTable, HelpListLinesUpTheHelpAndJoinsRowsWithoutHelp) {
    const std::vector<OptionInfo> infos = {
        {.name = "--help", .aliases = "-h", .help = "show this\nand end"},
        {.name = "--name", .value = Value::kText, .valueName = "TEXT", .help = "the tags"},
        {.name = "--club", .value = Value::kText, .valueName = "TEXT"},
        {.name = "--scp", .value = Value::kAfterEquals, .valueName = "FILE", .help = "a list"},
        // Two blanks short of the column: the help starts on the next line.
        {.name = "--sections",
         .value = Value::kRequired,
         .valueName = "1990|curr",
         .help = "the list"},
        {.name = "--", .value = Value::kEndOfOptions, .help = "end"},
    };
    EXPECT_EQ(helpList(infos, 22),
              "  -h, --help          show this\n"
              "                      and end\n"
              "  --name TEXT, --club TEXT\n"
              "                      the tags\n"
              "  --scp[=FILE]        a list\n"
              "  --sections 1990|curr\n"
              "                      the list\n"
              "  --                  end\n");
}

TEST(OptionTable, ManualEntriesAreRoffWithTheConfigKeys) {
    const std::vector<OptionInfo> infos = {
        {.name = "--rig-port",
         .value = Value::kRequired,
         .valueName = "PORT",
         .configKey = "radio.port",
         .help = "its serial device,\nor HOST:PORT",
         .more = "A back\\slash."},
        {.name = "--rules",
         .value = Value::kRequired,
         .valueName = "1990|current",
         .help = "the rules",
         .manual = "the contest's rules."},
    };
    EXPECT_EQ(manEntries(infos),
              ".TP\n"
              "\\fB\\-\\-rig\\-port\\fR \\fIPORT\\fR\n"
              "Its serial device, or HOST:PORT. A back\\eslash. In logvane.toml: "
              "\\%\\fBradio.port\\fR.\n"
              ".TP\n"
              "\\fB\\-\\-rules\\fR 1990|current\n"
              "The contest's rules.\n");
    // A source line never begins with a request.
    const std::string words = "the list of " + std::string(96, 'x') + " .SCP files";
    const std::vector<OptionInfo> dotted = {
        {.name = "--scp", .value = Value::kAfterEquals, .valueName = "FILE", .help = words}};
    EXPECT_EQ(manEntries(dotted), ".TP\n\\fB\\-\\-scp\\fR[=\\fIFILE\\fR]\nThe list of\n" +
                                      std::string(96, 'x') + "\n\\&.SCP files.\n");
}

}  // namespace
}  // namespace logvane::cli
