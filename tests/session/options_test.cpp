/*
 * Checks how an argument list is turned into a CommandLine, with no console and no files involved.
 * Three tables drive it: lists that are accepted, lists that are refused, and lists that choose
 * the radio. A row travels as a test parameter into one shared body, which parses its arguments
 * and compares the result with the row's other fields. The accepted and radio rows expect an empty
 * error, while the refused ones expect a message and no words. The closing test looks at the help
 * and version texts instead of at a parse.
 */
#include "session/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logvane {
namespace {

// The defaults are what a command line without options must give, so a row states just what
// differs from them. The body still compares the whole set, which catches an option that disturbs
// a field it has no business with. Designated initializers have to follow the declaration order,
// and a new field needs a default that suits the rows already there.
struct OptionCase {
    // Ends up in the test's name, so it must be unique in the table and keep to letters, digits
    // and underscores, or gtest rejects it.
    const char* name;
    std::vector<std::string> args = {};
    std::string words = {};
    bool help = false, version = false, mute = false;
    std::string printer = {};
    // The list in force when no --sections is given; the row "none" holds the parser to it.
    std::string sections = "1990";
    bool scp = false;
    std::string scpFile = {};
    bool utcOffsetFromSystem = false;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of OptionCase.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLine : public ::testing::TestWithParam<OptionCase> {};

// The checks are EXPECTs, so one run shows all the fields a row gets wrong. The rules pointer is
// followed unchecked: the parser has to set it even for an empty argument list.
TEST_P(ParseCommandLine, TakesOptionsOffTheFront) {
    const OptionCase& c = GetParam();
    CommandLine cl = parseCommandLine(c.args);
    EXPECT_EQ(cl.error, "");
    // The arguments left after the options, joined by one blank: {"TEST", "6"} gives "TEST 6".
    EXPECT_EQ(cl.words, c.words);
    EXPECT_EQ(cl.help, c.help);
    EXPECT_EQ(cl.version, c.version);
    EXPECT_EQ(cl.mute, c.mute);
    EXPECT_EQ(cl.printerPath, c.printer);
    EXPECT_EQ(cl.run.rules->sections->name, c.sections);
    EXPECT_EQ(cl.run.scp, c.scp);
    // Empty with scp true means that --scp came without a file. Its value is taken after "="
    // alone, so in {"--scp", "TEST"} the TEST stays a word, whereas --printer and --sections also
    // take the argument that follows them.
    EXPECT_EQ(cl.run.scpFile, c.scpFile);
    EXPECT_EQ(cl.run.utcOffsetFromSystem, c.utcOffsetFromSystem);
}

// The lambda at the end makes the row's name the suffix of the test, as in
// Cases/ParseCommandLine.TakesOptionsOffTheFront/mute. In "several_options", --mute takes no
// value, --printer takes "lp", --sections has its value after the "=", and W1AW ends the options,
// which leaves "W1AW 5".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLine,
    ::testing::Values(
        OptionCase{.name = "none", .args = {}},
        OptionCase{.name = "name_and_offset", .args = {"TEST", "6"}, .words = "TEST 6"},
        // The operator's words keep their case here; start-up upper-cases them.
        OptionCase{.name = "three_words_keep_case",
                   .args = {"test", "5", "extra"},
                   .words = "test 5 extra"},
        // A word holding blanks is joined as it is.
        OptionCase{.name = "word_with_blanks", .args = {"a b", "6"}, .words = "a b 6"},
        // A negative offset is a word, not an option.
        OptionCase{.name = "negative_offset", .args = {"TEST", "-5"}, .words = "TEST -5"},
        OptionCase{.name = "negative_offset_alone", .args = {"-5"}, .words = "-5"},
        OptionCase{
            .name = "mute", .args = {"--mute", "TEST", "6"}, .words = "TEST 6", .mute = true},
        OptionCase{.name = "help", .args = {"--help"}, .help = true},
        OptionCase{.name = "version", .args = {"--version"}, .version = true},
        // The short forms of help and version, in either case.
        OptionCase{.name = "short_help", .args = {"-h"}, .help = true},
        OptionCase{.name = "short_version", .args = {"-v"}, .version = true},
        OptionCase{.name = "short_version_capital", .args = {"-V"}, .version = true},
        OptionCase{
            .name = "short_help_after_mute", .args = {"--mute", "-h"}, .help = true, .mute = true},
        // A dash before a word that is not a letter: the log name or the offset.
        OptionCase{.name = "lone_dash_is_a_name", .args = {"-", "6"}, .words = "- 6"},
        OptionCase{.name = "fractional_negative_offset", .args = {"-5.5"}, .words = "-5.5"},
        // Options are never upper-cased: a path keeps its case.
        OptionCase{.name = "printer_path",
                   .args = {"--printer", "/dev/usb/lp0", "Log"},
                   .words = "Log",
                   .printer = "/dev/usb/lp0"},
        OptionCase{
            .name = "printer_equals", .args = {"--printer=Field.prn"}, .printer = "Field.prn"},
        OptionCase{
            .name = "printer_value_with_equals", .args = {"--printer=a=b"}, .printer = "a=b"},
        OptionCase{.name = "sections_current",
                   .args = {"--sections", "current", "X"},
                   .words = "X",
                   .sections = "current"},
        OptionCase{.name = "sections_equals", .args = {"--sections=1990"}, .sections = "1990"},
        OptionCase{.name = "scp_alone", .args = {"--scp", "TEST"}, .words = "TEST", .scp = true},
        OptionCase{
            .name = "scp_file", .args = {"--scp=MASTER.SCP"}, .scp = true, .scpFile = "MASTER.SCP"},
        OptionCase{.name = "utc_offset_system",
                   .args = {"--utc-offset", "system", "TEST"},
                   .words = "TEST",
                   .utcOffsetFromSystem = true},
        OptionCase{.name = "utc_offset_system_equals",
                   .args = {"--utc-offset=system"},
                   .utcOffsetFromSystem = true},
        OptionCase{.name = "several_options",
                   .args = {"--mute", "--printer", "lp", "--sections=current", "W1AW", "5"},
                   .words = "W1AW 5",
                   .mute = true,
                   .printer = "lp",
                   .sections = "current"},
        // Options end at "--" or at the first word; later ones belong to the words.
        OptionCase{
            .name = "double_dash_ends_options", .args = {"--", "--mute", "6"}, .words = "--mute 6"},
        OptionCase{.name = "options_end_at_first_word",
                   .args = {"TEST", "--mute"},
                   .words = "TEST --mute"},
        OptionCase{.name = "help_after_double_dash",
                   .args = {"--mute", "--", "--help"},
                   .words = "--help",
                   .mute = true},
        OptionCase{.name = "dash_letter_after_double_dash", .args = {"--", "-h"}, .words = "-h"},
        OptionCase{
            .name = "dash_letter_as_second_word", .args = {"TEST", "-x"}, .words = "TEST -x"}),
    [](const ::testing::TestParamInfo<OptionCase>& p) { return p.param.name; });

// Filled by position, unlike OptionCase, so the order of the fields matters to the whole table
// below.
struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    std::string mentions;  // what the message must name
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

// The message is searched for a fragment and not compared whole, so its wording can change as long
// as it still names the culprit. The words must be empty even where good ones followed the bad
// option, as in {"--bogus", "TEST", "6"}.
TEST_P(RefusedCommandLine, GivesOneLine) {
    CommandLine cl = parseCommandLine(GetParam().args);
    EXPECT_NE(cl.error.find(GetParam().mentions), std::string::npos) << cl.error;
    // Holds even when the argument itself brings a line break: "--x\ny" has to be shown with the
    // break written out as \x0A.
    EXPECT_EQ(cl.error.find('\n'), std::string::npos);
    EXPECT_EQ(cl.words, "");
}

// Where the value is at fault, the fragment is often the value: "2024", "dummy", "-9600". The 6 is
// looked for with its quotes, so that a 6 elsewhere in the message does not count. 99999999999
// lies beyond a 32-bit int, whose limit is 2147483647, and has to be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    ::testing::Values(RefusedCase{"unknown", {"--bogus", "TEST", "6"}, "--bogus"},
                      RefusedCase{"capitals", {"--MUTE"}, "--MUTE"},
                      RefusedCase{"printer_without_value", {"--printer"}, "--printer"},
                      RefusedCase{"printer_empty_after_equals", {"--printer="}, "--printer"},
                      RefusedCase{"printer_empty_value", {"--printer", ""}, "--printer"},
                      RefusedCase{"sections_without_value", {"--sections"}, "--sections"},
                      RefusedCase{"sections_unknown_list", {"--sections", "2024"}, "2024"},
                      RefusedCase{"scp_empty_file", {"--scp="}, "--scp"},
                      RefusedCase{"mute_with_value", {"--mute=yes"}, "--mute"},
                      RefusedCase{"help_with_value", {"--help=x"}, "--help"},
                      RefusedCase{"control_character_escaped", {"--x\ny"}, "--x\\x0Ay"},
                      // A dash and a letter is an option, not a log name.
                      RefusedCase{"unknown_short", {"-x", "6"}, "-x"},
                      RefusedCase{"short_capital_h", {"-H"}, "-H"},
                      RefusedCase{"short_with_more", {"-hv"}, "-hv"},
                      RefusedCase{"short_after_an_option", {"--mute", "-q"}, "-q"},
                      RefusedCase{"rig_with_value", {"--rig=1"}, "--rig"},
                      RefusedCase{"rig_model_without_value", {"--rig-model"}, "--rig-model"},
                      RefusedCase{"rig_model_word", {"--rig-model", "dummy"}, "dummy"},
                      RefusedCase{"rig_model_zero", {"--rig-model=0"}, "--rig-model"},
                      RefusedCase{"rig_speed_negative", {"--rig-speed", "-9600"}, "-9600"},
                      RefusedCase{"rig_speed_too_big", {"--rig-speed=99999999999"}, "--rig-speed"},
                      RefusedCase{"rig_port_empty", {"--rig-port="}, "--rig-port"},
                      // The offset itself is the word after the log name.
                      RefusedCase{"utc_offset_number", {"--utc-offset", "6", "TEST"}, "\"6\""},
                      RefusedCase{"utc_offset_and_an_offset_word",
                                  {"--utc-offset", "system", "TEST", "6"},
                                  "give no offset after the log name"}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return p.param.name; });

// Has no name field, so gtest numbers these rows from 0, and a row put in the middle shifts the
// numbers after it.
struct RadioCase {
    std::vector<std::string> args;
    // True as soon as a row gives --rig, --rig-port or --rig-model; plain --rig is not needed
    // beside the other two.
    bool enabled;
    int model;
    std::string port;  // as it will be opened
    // 0 where no --rig-speed is given.
    int speed;
};

class RadioOptions : public ::testing::TestWithParam<RadioCase> {};

// An error ends the test at once, since the radio fields of a refused line say nothing. The
// arguments of all rows end in K9OP and 5, so an option that takes one argument too many or too
// few shows up in the words.
TEST_P(RadioOptions, ChooseTheRadio) {
    const RadioCase& c = GetParam();
    CommandLine cl = parseCommandLine(c.args);
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.radio.enabled, c.enabled);
    EXPECT_EQ(cl.radio.model, c.model);
    // The default hangs on the model: with no port given, model 2 yields localhost:4532 and model
    // 3073 an empty string.
    EXPECT_EQ(cl.radio.portOrDefault(), c.port);
    EXPECT_EQ(cl.radio.speed, c.speed);
    EXPECT_EQ(cl.words, "K9OP 5");
}

// Model 2 is what the parser gives when none is named, even with the radio off, as the first row
// shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadioOptions,
    ::testing::Values(
        RadioCase{{"K9OP", "5"}, false, 2, "localhost:4532", 0},
        RadioCase{{"--rig", "K9OP", "5"}, true, 2, "localhost:4532", 0},
        RadioCase{{"--rig-port=127.0.0.1:4599", "K9OP", "5"}, true, 2, "127.0.0.1:4599", 0},
        // A serial radio has no network default: hamlib's own port for the model is used.
        RadioCase{
            {"--rig-model", "3073", "--rig-speed", "19200", "K9OP", "5"}, true, 3073, "", 19200},
        RadioCase{{"--rig-model=1035", "--rig-port", "/dev/ttyUSB0", "K9OP", "5"},
                  true,
                  1035,
                  "/dev/ttyUSB0",
                  0}));

// The list of options is kept by hand: a name is looked for in the help text once it is added
// here. The option is streamed into the failure because one EXPECT serves the whole loop.
TEST(HelpText, NamesEveryOption) {
    std::string help = helpText();
    for (const char* option : {"--help", "--version", "--mute", "--printer", "--sections", "--scp",
                               "--rig", "--rig-model", "--rig-port", "--rig-speed", "--"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Tied to the version number, so a change of that number has to be made here too.
    EXPECT_NE(versionText().find("2.0"), std::string::npos);
}

}  // namespace
}  // namespace logvane
