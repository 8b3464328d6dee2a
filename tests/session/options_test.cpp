#include "session/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logvane {
namespace {

struct OptionCase {
    std::vector<std::string> args = {};
    std::string words = {};
    bool help = false, version = false, mute = false;
    std::string printer = {};
    std::string sections = "1990";
    bool scp = false;
    std::string scpFile = {};
};

class ParseCommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ParseCommandLine, TakesOptionsOffTheFront) {
    const OptionCase& c = GetParam();
    CommandLine cl = parseCommandLine(c.args);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.words, c.words);
    EXPECT_EQ(cl.help, c.help);
    EXPECT_EQ(cl.version, c.version);
    EXPECT_EQ(cl.mute, c.mute);
    EXPECT_EQ(cl.printerPath, c.printer);
    EXPECT_EQ(cl.run.sections, c.sections);
    EXPECT_EQ(cl.run.scp, c.scp);
    EXPECT_EQ(cl.run.scpFile, c.scpFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLine,
    ::testing::Values(
        OptionCase{.args = {}}, OptionCase{.args = {"TEST", "6"}, .words = "TEST 6"},
        // The operator's words keep their case here; start-up upper-cases them.
        OptionCase{.args = {"test", "5", "extra"}, .words = "test 5 extra"},
        // A word holding blanks is joined as it is.
        OptionCase{.args = {"a b", "6"}, .words = "a b 6"},
        // A negative offset is a word, not an option.
        OptionCase{.args = {"TEST", "-5"}, .words = "TEST -5"},
        OptionCase{.args = {"-5"}, .words = "-5"},
        OptionCase{.args = {"--mute", "TEST", "6"}, .words = "TEST 6", .mute = true},
        OptionCase{.args = {"--help"}, .help = true},
        OptionCase{.args = {"--version"}, .version = true},
        // Options are never upper-cased: a path keeps its case.
        OptionCase{.args = {"--printer", "/dev/usb/lp0", "Log"},
                   .words = "Log",
                   .printer = "/dev/usb/lp0"},
        OptionCase{.args = {"--printer=Field.prn"}, .printer = "Field.prn"},
        OptionCase{.args = {"--printer=a=b"}, .printer = "a=b"},
        OptionCase{.args = {"--sections", "current", "X"}, .words = "X", .sections = "current"},
        OptionCase{.args = {"--sections=1990"}, .sections = "1990"},
        OptionCase{.args = {"--scp", "TEST"}, .words = "TEST", .scp = true},
        OptionCase{.args = {"--scp=MASTER.SCP"}, .scp = true, .scpFile = "MASTER.SCP"},
        OptionCase{.args = {"--mute", "--printer", "lp", "--sections=current", "W1AW", "5"},
                   .words = "W1AW 5",
                   .mute = true,
                   .printer = "lp",
                   .sections = "current"},
        // Options end at "--" or at the first word; later ones belong to the words.
        OptionCase{.args = {"--", "--mute", "6"}, .words = "--mute 6"},
        OptionCase{.args = {"TEST", "--mute"}, .words = "TEST --mute"},
        OptionCase{.args = {"--mute", "--", "--help"}, .words = "--help", .mute = true}));

struct RefusedCase {
    std::vector<std::string> args;
    std::string mentions;  // what the message must name
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, GivesOneLine) {
    CommandLine cl = parseCommandLine(GetParam().args);
    EXPECT_NE(cl.error.find(GetParam().mentions), std::string::npos) << cl.error;
    EXPECT_EQ(cl.error.find('\n'), std::string::npos);
    EXPECT_EQ(cl.words, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    ::testing::Values(RefusedCase{{"--bogus", "TEST", "6"}, "--bogus"},
                      RefusedCase{{"--MUTE"}, "--MUTE"}, RefusedCase{{"--printer"}, "--printer"},
                      RefusedCase{{"--printer="}, "--printer"},
                      RefusedCase{{"--printer", ""}, "--printer"},
                      RefusedCase{{"--sections"}, "--sections"},
                      RefusedCase{{"--sections", "2024"}, "2024"}, RefusedCase{{"--scp="}, "--scp"},
                      RefusedCase{{"--mute=yes"}, "--mute"}, RefusedCase{{"--help=x"}, "--help"},
                      RefusedCase{{"--x\ny"}, "--x\\x0Ay"},
                      RefusedCase{{"--rig=1"}, "--rig"}, RefusedCase{{"--rig-model"}, "--rig-model"},
                      RefusedCase{{"--rig-model", "dummy"}, "dummy"},
                      RefusedCase{{"--rig-model=0"}, "--rig-model"},
                      RefusedCase{{"--rig-speed", "-9600"}, "-9600"},
                      RefusedCase{{"--rig-speed=99999999999"}, "--rig-speed"},
                      RefusedCase{{"--rig-port="}, "--rig-port"}));

struct RadioCase {
    std::vector<std::string> args;
    bool enabled;
    int model;
    std::string port;  // as it will be opened
    int speed;
};

class RadioOptions : public ::testing::TestWithParam<RadioCase> {};

TEST_P(RadioOptions, ChooseTheRadio) {
    const RadioCase& c = GetParam();
    CommandLine cl = parseCommandLine(c.args);
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.radio.enabled, c.enabled);
    EXPECT_EQ(cl.radio.model, c.model);
    EXPECT_EQ(cl.radio.portOrDefault(), c.port);
    EXPECT_EQ(cl.radio.speed, c.speed);
    EXPECT_EQ(cl.words, "K9OP 5");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioOptions,
    ::testing::Values(
        RadioCase{{"K9OP", "5"}, false, 2, "localhost:4532", 0},
        RadioCase{{"--rig", "K9OP", "5"}, true, 2, "localhost:4532", 0},
        RadioCase{{"--rig-port=127.0.0.1:4599", "K9OP", "5"}, true, 2, "127.0.0.1:4599", 0},
        // A serial radio has no network default: hamlib's own port for the model is used.
        RadioCase{{"--rig-model", "3073", "--rig-speed", "19200", "K9OP", "5"}, true, 3073, "", 19200},
        RadioCase{{"--rig-model=1035", "--rig-port", "/dev/ttyUSB0", "K9OP", "5"}, true, 1035,
                  "/dev/ttyUSB0", 0}));

TEST(HelpText, NamesEveryOption) {
    std::string help = helpText();
    for (const char* option :
         {"--help", "--version", "--mute", "--printer", "--sections", "--scp", "--rig",
          "--rig-model", "--rig-port", "--rig-speed", "--"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(versionText().find("2.0"), std::string::npos);
}

}  // namespace
}  // namespace logvane
