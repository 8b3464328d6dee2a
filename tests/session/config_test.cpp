/*
 * Runs the start of the program up to its settled options: arguments are parsed, then a config
 * file from a temporary directory fills in what they left open. The tests read the resulting
 * CommandLine, where an empty error means the start is accepted and a refusal is one line of text.
 * They cover the order of precedence between file, command line and defaults, and the values
 * checked against each other, such as the own exchange against the rules. Refusals are compared
 * word for word where the wording is fixed, and by their telling part elsewhere.
 */
#include "session/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"

namespace logvane {
namespace {

using logvane::testing::TempDir;

// The options of a start in `dir` (its config file, if any, is logvane.toml there).
CommandLine startIn(const TempDir& dir, const std::vector<std::string>& args) {
    // The temporary directory is the first search place, so a logvane.toml written there is found
    // without --config.
    config::ConfigPlaces places{dir.path().string(), "", ""};
    return withConfig(parseCommandLine(args), places);
}

TEST(StationConfig, FillsInWhatTheCommandLineLeavesAndTheCommandLineWins) {
    TempDir dir;
    dir.write("logvane.toml",
              "rules = \"current\"\nmute = true\nprinter = \"file.prn\"\nscp = \"calls\"\n");
    CommandLine fromFile = startIn(dir, {"LOG", "5"});
    ASSERT_EQ(fromFile.error, "");
    EXPECT_EQ(fromFile.run.rules->name, "current");
    // Naming the rules settles the section list too, as long as nothing names a list of its own.
    EXPECT_EQ(fromFile.run.rules->sections->name, "current");
    EXPECT_TRUE(fromFile.mute);
    EXPECT_EQ(fromFile.printerPath, "file.prn");
    EXPECT_TRUE(fromFile.run.scp);
    EXPECT_EQ(fromFile.run.scpFile, "calls");
    EXPECT_EQ(fromFile.words, "LOG 5");

    // The same file is still in place, so each value checked here shows an option replacing its
    // key.
    CommandLine overridden =
        startIn(dir, {"--rules", "1990", "--printer", "/dev/usb/lp0", "--scp", "LOG"});
    ASSERT_EQ(overridden.error, "");
    EXPECT_EQ(overridden.run.rules->name, "1990");
    EXPECT_EQ(overridden.run.rules->sections->name, "1990");
    EXPECT_EQ(overridden.printerPath, "/dev/usb/lp0");
    EXPECT_EQ(overridden.run.scpFile, "");  // the bare --scp: the default list

    EXPECT_FALSE(fromFile.run.enterLogs);
    dir.write("entry.toml", "[entry]\nenter_logs = true\n");
    // entry.toml is not the name the search looks for, so it counts only because --config names
    // it.
    EXPECT_TRUE(startIn(dir, {"--config", dir.path().string() + "/entry.toml"}).run.enterLogs);

    // logvane.toml still lies in the directory; the defaults return because --no-config keeps it
    // from being read.
    CommandLine none = startIn(dir, {"--no-config", "LOG"});
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.run.rules->name, "1990");
    EXPECT_FALSE(none.mute);
    EXPECT_EQ(none.printerPath, "");
}

// utc_offset = "system" in the file, unless an offset is typed after the log name.
TEST(StationConfig, TheUtcOffsetFromTheSystemGivesWayToATypedOffset) {
    TempDir dir;
    dir.write("logvane.toml", "utc_offset = \"system\"\n");
    // A start without any words still takes the offset from the system. In LOG 5 the 5 is the
    // typed offset and wins over the file, and with --no-config the key is not seen at all.
    for (const auto& [args, fromSystem] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{"LOG"}, true}, {{}, true}, {{"LOG", "5"}, false}, {{"--no-config", "LOG"}, false}}) {
        const CommandLine cl = startIn(dir, args);
        ASSERT_EQ(cl.error, "");
        EXPECT_EQ(cl.run.utcOffsetFromSystem, fromSystem) << cl.words;
    }
}

// Rules and section list are expected separately, since they can come from different places.
struct RulesCase {
    std::string file;
    std::vector<std::string> args;
    std::string rules, sections;
};

class RulesAndSections : public ::testing::TestWithParam<RulesCase> {};

// Within one place --sections beats --rules; the command line beats the file.
TEST_P(RulesAndSections, SettleInOrder) {
    TempDir dir;
    dir.write("logvane.toml", GetParam().file);
    CommandLine cl = startIn(dir, GetParam().args);
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.run.rules->name, GetParam().rules);
    EXPECT_EQ(cl.run.rules->sections->name, GetParam().sections);
}

// The two mixed cases at the end differ. --rules current brings its own list and overrides
// sections = "1990" from the file, while --sections 1990 replaces only the list and leaves the
// file's current rules in force. Within the command line the order of the two options makes no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulesAndSections,
    ::testing::Values(
        RulesCase{"", {}, "1990", "1990"},
        RulesCase{"", {"--rules", "current"}, "current", "current"},
        RulesCase{"", {"--rules=1990", "--sections=current"}, "1990", "current"},
        RulesCase{"", {"--sections=1990", "--rules=current"}, "current", "1990"},
        RulesCase{"rules = \"current\"\n", {}, "current", "current"},
        RulesCase{"rules = \"current\"\nsections = \"1990\"\n", {}, "current", "1990"},
        RulesCase{"sections = \"1990\"\n", {"--rules", "current"}, "current", "current"},
        RulesCase{"rules = \"current\"\n", {"--sections", "1990"}, "current", "1990"}));

// What named the rules is kept, for a resumed log that keeps other ones.
TEST(StationConfig, SaysWhoNamedTheRules) {
    TempDir dir;
    // A setting from the file is reported with the file's full path, so the expected text needs
    // the real directory.
    const std::string file = (dir.path() / "logvane.toml").string();
    struct Case {
        std::string toml;
        std::vector<std::string> args;
        std::string rulesBy, sectionsBy;
    };
    // An option is reported in one form however it was typed: --sections=1990 comes back as
    // "--sections 1990". What follows from another choice has no name of its own, so --rules alone
    // leaves sectionsBy empty.
    const Case cases[] = {
        {"", {"LOG"}, "", ""},
        {"", {"--rules", "current", "LOG"}, "--rules current", ""},
        {"", {"--sections=1990", "LOG"}, "", "--sections 1990"},
        {"rules = \"current\"\nsections = \"1990\"\n",
         {"LOG"},
         "rules = \"current\" in " + file,
         "sections = \"1990\" in " + file},
        // The command line's rules take the section list with them, not the file's.
        {"sections = \"1990\"\n", {"--rules", "current", "LOG"}, "--rules current", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        // Each case replaces the file in the same directory, which keeps the path in the expected
        // text valid.
        dir.write("logvane.toml", c.toml);
        const CommandLine cl = startIn(dir, c.args);
        ASSERT_EQ(cl.error, "");
        EXPECT_EQ(cl.run.rulesNamedBy, c.rulesBy);
        EXPECT_EQ(cl.run.sectionsNamedBy, c.sectionsBy);
    }
}

TEST(StationConfig, BadFilesAndNamesAreOneLineWithTheFile) {
    TempDir dir;
    dir.write("logvane.toml", "[rig]\nmodel = 2\n");
    EXPECT_EQ(startIn(dir, {"LOG"}).error, "logvane: " + dir.path().string() +
                                               "/logvane.toml line 1, key \"rig\": unknown table");
    // --config names a file in place of the search; a missing one is refused.
    dir.write("good.toml", "mute = true\n");
    // The refused logvane.toml is still in the directory, so an empty error proves that it was not
    // read.
    CommandLine named = startIn(dir, {"--config", dir.path().string() + "/good.toml"});
    EXPECT_EQ(named.error, "");
    EXPECT_TRUE(named.mute);
    EXPECT_EQ(startIn(dir, {"--config=missing.toml"}).error,
              "logvane: missing.toml: cannot read it: No such file or directory");
    // x.toml does not exist either, yet the conflict is what gets reported: it is found before the
    // file is opened.
    EXPECT_EQ(startIn(dir, {"--config", "x.toml", "--no-config"}).error,
              "logvane: --config and --no-config cannot both be given");
    // As the last argument --config has no name to take.
    EXPECT_NE(startIn(dir, {"--config"}).error.find("--config needs a file name"),
              std::string::npos);
}

// One file is accepted under one set of rules and refused under the other, so the exchange can be
// checked only after --rules has been settled.
TEST(StationConfig, TheOwnExchangeIsTakenInCapitalsAndCheckedByTheRulesInForce) {
    TempDir dir;
    dir.write("logvane.toml",
              "[station]\ncall = \"k9op\"\nprecedence = \"u\"\ncheck = \"75\"\nsection = \"il\"\n");
    const CommandLine today = startIn(dir, {"--rules", "current", "LOG"});
    ASSERT_EQ(today.error, "");
    // Call, precedence and section were written in small letters; the refusal below quotes the
    // precedence as it was written.
    EXPECT_EQ(today.run.ownExchange.call, "K9OP");
    EXPECT_EQ(today.run.ownExchange.precedence, "U");
    EXPECT_EQ(today.run.ownExchange.check, "75");
    EXPECT_EQ(today.run.ownExchange.section, "IL");
    // The 1990 rules, the default, have no U.
    EXPECT_EQ(startIn(dir, {"LOG"}).error,
              "logvane: " + dir.path().string() +
                  "/logvane.toml line 3, key \"station.precedence\": \"u\" is no precedence of "
                  "the 1990 rules: they take A, B or Q");
}

// One start with the radio settings expected from it; a speed of 0 is what remains when none is
// given.
struct RadioConfigCase {
    std::string file;
    std::vector<std::string> args;
    bool enabled;
    int model;
    std::string port;  // as it will be opened
    int speed;
};

class RadioConfig : public ::testing::TestWithParam<RadioConfigCase> {};

// The table alone switches the radio on; each option on the command line beats its key.
TEST_P(RadioConfig, SettlesKeyByKey) {
    const RadioConfigCase& c = GetParam();
    TempDir dir;
    dir.write("logvane.toml", c.file);
    CommandLine cl = startIn(dir, c.args);
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.radio.enabled, c.enabled);
    EXPECT_EQ(cl.radio.model, c.model);
    // portOrDefault() supplies localhost:4532 when neither the file nor the command line names a
    // port.
    EXPECT_EQ(cl.radio.portOrDefault(), c.port);
    EXPECT_EQ(cl.radio.speed, c.speed);
}

// With model 3073, a port and speed 19200 in the file, --rig-model and --rig-port replace the
// first two and the speed stays 19200. A bare --rig keeps the port from the file. --no-config
// drops model 1 along with its table, leaving the radio off and the model at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadioConfig,
    ::testing::Values(
        RadioConfigCase{"mute = true\n", {}, false, 2, "localhost:4532", 0},
        RadioConfigCase{"[radio]\n", {}, true, 2, "localhost:4532", 0},
        RadioConfigCase{"[radio]\nmodel = 3073\nport = \"/dev/ttyUSB0\"\nspeed = 19200\n",
                        {},
                        true,
                        3073,
                        "/dev/ttyUSB0",
                        19200},
        RadioConfigCase{"[radio]\nmodel = 3073\nport = \"/dev/ttyUSB0\"\nspeed = 19200\n",
                        {"--rig-model", "2", "--rig-port", "10.0.0.5:4532"},
                        true,
                        2,
                        "10.0.0.5:4532",
                        19200},
        RadioConfigCase{
            "[radio]\nport = \"127.0.0.1:4600\"\n", {"--rig"}, true, 2, "127.0.0.1:4600", 0},
        RadioConfigCase{"[radio]\nmodel = 1\n", {"--no-config"}, false, 2, "localhost:4532", 0}));

// The operator of a node: [network] operator_call, or --operator-call over it, in capitals; a text
// that is no call sign, and --operator-call without a station network, are refused before the
// start.
TEST(StationConfig, TheOperatorIsACallSignOfANodeOfAStation) {
    TempDir dir;
    dir.write("logvane.toml",
              "[network]\nservers = [\"nats://127.0.0.1:4222\"]\nnode = \"RUN\"\n"
              "operator_call = \"k9op\"\n");
    EXPECT_EQ(startIn(dir, {"LOG"}).run.operatorCall, "K9OP");
    // The option wins over K9OP from the file, and a call with a stroke is accepted.
    const CommandLine given = startIn(dir, {"--operator-call", "ve3/n2bb", "LOG"});
    EXPECT_EQ(given.error, "");
    EXPECT_EQ(given.run.operatorCall, "VE3/N2BB");
    // N2 has a letter and a digit but only two characters, one short of the minimum.
    EXPECT_EQ(startIn(dir, {"--operator-call=N2", "LOG"}).error,
              "logvane: --operator-call \"N2\" is no call sign: 3 to 10 letters, digits and \"/\", "
              "with a letter and a digit (logvane --help lists the options)");
    // A refusal quotes what was typed, and a raw escape byte in it would be carried out by the
    // terminal, here as a clear screen.
    EXPECT_EQ(startIn(dir, {"--operator-call", "n2\x1b[2J", "LOG"}).error.find('\x1b'),
              std::string::npos);
    // N2BB is a proper call sign, so the lack of a [network] table is the only ground for this
    // refusal.
    EXPECT_EQ(
        startIn(dir, {"--no-config", "--operator-call", "N2BB", "LOG"}).error,
        "logvane: --operator-call names who logs at a node of a station, and needs a [network] "
        "table in logvane.toml");
    EXPECT_EQ(startIn(dir, {"--no-config", "LOG"}).run.operatorCall, "");
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

// The score's password comes from its file, beside the config file unless the name has a
// folder; it is never in a refusal, and the class choices come from [station].
TEST(StationConfig, TheScorePostTakesItsPasswordFromItsFileAndNeverSaysIt) {
    TempDir dir;
    // The power class comes out in capitals and the operator calls are split at the space, while
    // the user name stays as written.
    dir.write("logvane.toml",
              "[station]\npower = \"low\"\noperator_calls = \"K9OP N2BB\"\nclub = \"Lake RC\"\n"
              "[score_post]\nurl = \"https://scores.example.org/post\"\nuser = \"k9op\"\n"
              "password_file = \"score.pw\"\nmode = \"CW\"\n");
    // Only the first line counts, without its carriage return and line feed; the space inside it
    // belongs to the password.
    dir.write("score.pw", "s3cret pass\r\nsecond line\n");
    const CommandLine cl = startIn(dir, {"LOG", "5"});
    ASSERT_EQ(cl.error, "");
    EXPECT_TRUE(cl.scorePost.enabled);
    EXPECT_EQ(cl.scorePost.url, "https://scores.example.org/post");
    EXPECT_EQ(cl.scorePost.user, "k9op");
    EXPECT_EQ(cl.scorePost.password, "s3cret pass");
    EXPECT_EQ(cl.run.scorePost.mode, "CW");
    EXPECT_EQ(cl.run.scorePost.category.power, "LOW");
    EXPECT_EQ(cl.run.scorePost.category.operatorCalls, (std::vector<std::string>{"K9OP", "N2BB"}));
    EXPECT_EQ(cl.run.scorePost.club, "Lake RC");
    EXPECT_EQ(cl.run.scorePost.poster, nullptr);  // main builds the poster

    // A null pointer stands for a missing file and an empty string for an empty one, because the
    // two are refused with different reasons.
    struct Bad {
        const char* bytes;  // nullptr: no file
        const char* why;
    };
    for (const Bad& bad : {Bad{nullptr, "No such file or directory"}, Bad{"", "holds no password"},
                           Bad{"\nsecret", "holds no password"}}) {
        // A fresh directory for each case, so that no score.pw from an earlier one is found.
        TempDir other;
        other.write("logvane.toml",
                    "[score_post]\nurl = \"https://s.example.org/\"\nuser = \"k9op\"\n"
                    "password_file = \"score.pw\"\nmode = \"CW\"\n");
        if (bad.bytes) other.write("score.pw", bad.bytes);
        const CommandLine refused = startIn(other, {"LOG", "5"});
        EXPECT_NE(refused.error.find("line 4, key \"score_post.password_file\": "),
                  std::string::npos)
            << refused.error;
        EXPECT_NE(refused.error.find(bad.why), std::string::npos) << refused.error;
        // In the last case the first line is blank and the word is on the second: it must be
        // neither used as the password nor quoted.
        EXPECT_EQ(refused.error.find("secret"), std::string::npos) << refused.error;
    }

    // Without the table nothing is posted.
    TempDir plain;
    plain.write("logvane.toml", "mute = true\n");
    EXPECT_FALSE(startIn(plain, {"LOG", "5"}).scorePost.enabled);
}

}  // namespace
}  // namespace logvane
