#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace logvane::config {
namespace {

using logvane::testing::TempDir;

ConfigValues readGood(const std::string& text) {
    ConfigResult result = readConfigText(text, "logvane.toml");
    EXPECT_FALSE(result.problem) << describe(*result.problem);
    return result.values;
}

TEST(ConfigFile, ReadsTheTopLevelKeysAndTheStationTable) {
    ConfigValues v = readGood(
        "# today's contest\n"
        "rules = \"current\"\n"
        "sections = \"1990\"\n"
        "mute = true\n"
        "printer = \"/dev/usb/lp0\"\n"
        "scp = \"calls.scp\"\n"
        "utc_offset = \"system\"\n"
        "[station]\n"
        "operator_calls = \"K9OP  W9XX\"\n"
        "power = \"low\"\n"
        "operator = \"MULTI-OP\"\n"
        "assisted = \"ASSISTED\"\n"
        "name = \"Pat Doe\"\n"
        "email = \"pat@example.org\"\n"
        "club = \"Lake Radio Club\"\n");
    EXPECT_EQ(v.rules, "current");
    EXPECT_EQ(v.sections, "1990");
    EXPECT_EQ(v.mute, true);
    EXPECT_EQ(v.printer, "/dev/usb/lp0");
    EXPECT_EQ(v.scp, true);
    EXPECT_EQ(v.scpFile, "calls.scp");
    EXPECT_EQ(v.utcOffset, "system");
    EXPECT_EQ(v.station.operatorCalls, (std::vector<std::string>{"K9OP", "W9XX"}));
    EXPECT_EQ(v.station.power, "LOW");
    EXPECT_EQ(v.station.operator_, "MULTI-OP");
    EXPECT_EQ(v.station.assisted, "ASSISTED");
    EXPECT_EQ(v.station.name, "Pat Doe");
    EXPECT_EQ(v.station.email, "pat@example.org");
    EXPECT_EQ(v.station.club, "Lake Radio Club");
}

TEST(ConfigFile, ReadsTheNetworkTable) {
    ConfigValues v = readGood(
        "[network]\n"
        "servers = [\"nats://10.0.0.5:4222\", \"tls://10.0.0.6:4222\"]\n"
        "node = \"run2\"\n"
        "credentials = \"station.creds\"\n"
        "tls = true\n"
        "operator_call = \"n2bb\"\n");
    EXPECT_TRUE(v.network.present);
    EXPECT_EQ(v.network.servers,
              (std::vector<std::string>{"nats://10.0.0.5:4222", "tls://10.0.0.6:4222"}));
    EXPECT_EQ(v.network.node, "RUN2");
    EXPECT_EQ(v.network.credentials, "station.creds");
    EXPECT_EQ(v.network.tls, true);
    EXPECT_EQ(v.network.operatorCall, "N2BB");
    EXPECT_FALSE(readGood("").network.present);
}

TEST(ConfigFile, ReadsTheScorePostTableWithItsModeGivenOrFromTheKeyer) {
    ConfigValues v = readGood(
        "[score_post]\n"
        "url = \"https://scores.example.org/post\"\n"
        "user = \"k9op\"\n"
        "password_file = \"score.pw\"\n"
        "mode = \"ssb\"\n");
    EXPECT_TRUE(v.scorePost.present);
    EXPECT_EQ(v.scorePost.url, "https://scores.example.org/post");
    EXPECT_EQ(v.scorePost.user, "k9op");
    ASSERT_TRUE(v.scorePost.passwordFile);
    EXPECT_EQ(v.scorePost.passwordFile->text, "score.pw");
    EXPECT_EQ(v.scorePost.mode, "SSB");
    EXPECT_FALSE(readGood("").scorePost.present);
    // Without a mode the keyer says it, wherever its table stands in the file.
    struct Keyer {
        const char* kind;
        const char* mode;
    };
    for (const Keyer& k : {Keyer{"cwdaemon", "CW"}, Keyer{"radio", "CW"}, Keyer{"voice", "SSB"}}) {
        ConfigValues read =
            readGood("[score_post]\nurl = \"http://127.0.0.1:8080/\"\n[keyer]\nkind = \"" +
                     std::string(k.kind) + "\"\n");
        EXPECT_EQ(read.scorePost.mode, k.mode) << k.kind;
        EXPECT_FALSE(read.scorePost.user) << k.kind;
    }
}

TEST(ConfigFile, UnsetKeysStayUnsetAndScpTakesEitherKind) {
    ConfigValues empty = readGood("");
    EXPECT_FALSE(empty.rules || empty.sections || empty.mute || empty.printer || empty.scp ||
                 empty.station.power);
    ConfigValues flag = readGood("scp = true\n");
    EXPECT_EQ(flag.scp, true);
    EXPECT_FALSE(flag.scpFile);
    EXPECT_EQ(readGood("scp = false\n").scp, false);
    EXPECT_EQ(readGood("[entry]\nenter_logs = true\n").entry.enterLogs, true);
    EXPECT_FALSE(empty.entry.enterLogs);
    EXPECT_EQ(readGood("[station]\noperator_calls = [\"K9OP\", \"W9XX\"]\n").station.operatorCalls,
              (std::vector<std::string>{"K9OP", "W9XX"}));
}

struct BadFile {
    std::string text;
    std::string message;  // the whole line, as describe() gives it
};

class BadConfigFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadConfigFile, IsRefusedWithFileLineAndKey) {
    ConfigResult result = readConfigText(GetParam().text, "st/logvane.toml");
    ASSERT_TRUE(result.problem);
    const std::string& expected = GetParam().message;
    // The parser's own wording of a syntax error is its business; the place is ours.
    if (expected.ends_with("not valid TOML: "))
        EXPECT_TRUE(describe(*result.problem).starts_with(expected)) << describe(*result.problem);
    else
        EXPECT_EQ(describe(*result.problem), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigFile,
    ::testing::Values(
        // A file that does not parse names the key written on the line at fault.
        BadFile{"mute = true\nrules = current\n",
                "st/logvane.toml line 2, key \"rules\": not valid TOML: "},
        BadFile{"[station\n", "st/logvane.toml line 1: not valid TOML: "},
        BadFile{"mute = true\nmute = false\n",
                "st/logvane.toml line 2, key \"mute\": not valid TOML: "},
        // A typo is never ignored, at the top or in a table.
        BadFile{"mute = true\n\nmuted = true\n",
                "st/logvane.toml line 3, key \"muted\": unknown key"},
        BadFile{"[station]\npower = \"LOW\"\nclub_name = \"X\"\n",
                "st/logvane.toml line 3, key \"station.club_name\": unknown key"},
        BadFile{"rules = \"1990\"\n[statoin]\nname = \"X\"\n",
                "st/logvane.toml line 2, key \"statoin\": unknown table"},
        BadFile{"[station.extra]\n",
                "st/logvane.toml line 1, key \"station.extra\": unknown table"},
        // Values of the wrong kind or outside their set.
        BadFile{"mute = \"yes\"\n",
                "st/logvane.toml line 1, key \"mute\": expected true or false, not a text"},
        BadFile{"printer = 5\n",
                "st/logvane.toml line 1, key \"printer\": expected a text in quotes, not a whole "
                "number"},
        BadFile{"utc_offset = -6\n",
                "st/logvane.toml line 1, key \"utc_offset\": expected a text in quotes, not a "
                "whole number"},
        BadFile{"utc_offset = \"-6\"\n",
                "st/logvane.toml line 1, key \"utc_offset\": takes system, not \"-6\""},
        BadFile{"rules = \"2024\"\n",
                "st/logvane.toml line 1, key \"rules\": takes 1990 or current, not \"2024\""},
        BadFile{"sections = \"Current\"\n",
                "st/logvane.toml line 1, key \"sections\": takes 1990 or current, not "
                "\"Current\""},
        BadFile{"scp = 1.5\n",
                "st/logvane.toml line 1, key \"scp\": expected true, false or a file name, not a "
                "number with a fraction"},
        BadFile{"scp = \"\"\n", "st/logvane.toml line 1, key \"scp\": needs a file name, or true"},
        BadFile{"station = 5\n",
                "st/logvane.toml line 1, key \"station\": expected a table, not a whole number"},
        BadFile{"[station]\n\npower = \"MEDIUM\"\n",
                "st/logvane.toml line 3, key \"station.power\": takes HIGH, LOW or QRP, not "
                "\"MEDIUM\""},
        BadFile{"[station]\noperator_calls = [\"K9OP\", 7]\n",
                "st/logvane.toml line 2, key \"station.operator_calls\": expected texts in quotes, "
                "not a whole number"},
        BadFile{"[radio]\nmodel = \"dummy\"\n",
                "st/logvane.toml line 2, key \"radio.model\": expected a whole number, not a text"},
        BadFile{"[radio]\nspeed = 0\n",
                "st/logvane.toml line 2, key \"radio.speed\": 0 is out of range; it takes 1 to "
                "999999999"},
        BadFile{"[radio]\nport = \"\"\n",
                "st/logvane.toml line 2, key \"radio.port\": needs a serial device or HOST:PORT"},
        BadFile{"[radio]\nbaud = 9600\n",
                "st/logvane.toml line 2, key \"radio.baud\": unknown key"},
        BadFile{"[network]\nnode = \"RUN\"\n",
                "st/logvane.toml line 1, key \"network.servers\": is needed in [network]: the "
                "station's NATS servers"},
        BadFile{"[network]\nservers = [\"10.0.0.5:4222\"]\nnode = \"RUN\"\n",
                "st/logvane.toml line 2, key \"network.servers\": takes nats://HOST:PORT or "
                "tls://HOST:PORT, not \"10.0.0.5:4222\""},
        BadFile{"[network]\nservers = \"nats://a:4222\"\n",
                "st/logvane.toml line 1, key \"network.node\": is needed in [network]: this "
                "computer's name in the station"},
        BadFile{"[network]\nservers = \"nats://a:4222\"\nnode = \"RUN 2\"\n",
                "st/logvane.toml line 3, key \"network.node\": takes 1 to 8 letters and digits"},
        BadFile{
            "[network]\nservers = \"nats://a:4222\"\nnode = \"RUN\"\noperator_call = \"N2 BB\"\n",
            "st/logvane.toml line 4, key \"network.operator_call\": \"N2 BB\" is no call sign: 3 "
            "to "
            "10 letters, digits and \"/\", with a letter and a digit"},
        BadFile{"[network]\nservers = \"nats://a:4222\"\nnode = \"RUN\"\ncredentials = 7\n",
                "st/logvane.toml line 4, key \"network.credentials\": expected a text in quotes, "
                "not a whole number"},
        BadFile{"[score_post]\nmode = \"CW\"\n",
                "st/logvane.toml line 1, key \"score_post.url\": is needed in [score_post]: "
                "where the scoreboard takes the score"},
        BadFile{"[score_post]\nurl = \"ftp://scores.example.org/\"\nmode = \"CW\"\n",
                "st/logvane.toml line 2, key \"score_post.url\": takes http://HOST/PATH or "
                "https://HOST/PATH"},
        BadFile{"[score_post]\nurl = \"https://k9op:secret@scores.example.org/\"\n",
                "st/logvane.toml line 2, key \"score_post.url\": takes no login: give user, "
                "and the password in password_file"},
        BadFile{"[score_post]\nurl = \"https://s.example.org/\"\nuser = \"k9op\"\nmode = "
                "\"CW\"\n",
                "st/logvane.toml line 1, key \"score_post.password_file\": is needed with user "
                "(or give neither, and ~/.netrc holds the login)"},
        BadFile{"[score_post]\nurl = \"https://s.example.org/\"\npassword_file = \"pw\"\n",
                "st/logvane.toml line 1, key \"score_post.user\": is needed with password_file"},
        BadFile{"[keyer]\nkind = \"none\"\n[score_post]\nurl = \"https://s.example.org/\"\n",
                "st/logvane.toml line 3, key \"score_post.mode\": is needed in [score_post] (CW "
                "or SSB) when no [keyer] kind says it"},
        BadFile{"[score_post]\nurl = \"https://s.example.org/\"\nmode = \"PH\"\n",
                "st/logvane.toml line 3, key \"score_post.mode\": takes CW or SSB, not \"PH\""},
        BadFile{"[entry]\nenter_logs = \"yes\"\n",
                "st/logvane.toml line 2, key \"entry.enter_logs\": expected true or false, not "
                "a text"},
        // A header value is one line of the Cabrillo file: a line break would forge a tag.
        BadFile{"[station]\nname = \"Pat\\nCATEGORY-POWER: QRP\"\n",
                "st/logvane.toml line 2, key \"station.name\": a value is one line, without "
                "control characters"},
        // C1 controls (U+009B is CSI) reach the terminal in messages that quote the value.
        BadFile{"[keyer]\naddress = \"host\\u009b31m:6789\"\n",
                "st/logvane.toml line 2, key \"keyer.address\": a value is one line, without "
                "control characters"},
        BadFile{"[station]\nclub = \"Lake \\u0085 Club\"\n",
                "st/logvane.toml line 2, key \"station.club\": a value is one line, without "
                "control characters"},
        BadFile{"printer = \"/dev/lp\\u0080\"\n",
                "st/logvane.toml line 1, key \"printer\": a value is one line, without "
                "control characters"},
        BadFile{"[station]\noperator_calls = [\"K9OP\", \"W9\\u009fXX\"]\n",
                "st/logvane.toml line 2, key \"station.operator_calls\": a value is one line, "
                "without control characters"},
        // Syntax errors name the key with its table, as every other refusal does.
        BadFile{"[keyer]\nwpm = 99999999999999999999\n",
                "st/logvane.toml line 2, key \"keyer.wpm\": not valid TOML: "},
        BadFile{"mute = true\nkeyer.wpm = 1e999\n",
                "st/logvane.toml line 2, key \"keyer.wpm\": not valid TOML: "},
        BadFile{"[station]  # who we are\n\"name\" = Pat\n",
                "st/logvane.toml line 2, key \"station.name\": not valid TOML: "},
        // A line inside a value that spans lines belongs to that value's key; a header inside
        // a long string is no header.
        BadFile{"[station]\noperator_calls = [\n  \"K9OP\",\n  W9XX,\n]\n",
                "st/logvane.toml line 4, key \"station.operator_calls\": not valid TOML: "},
        BadFile{"[radio]\nport = \"\"\"\n[keyer]\n\"\"\"\nspeed = 1e999\n",
                "st/logvane.toml line 5, key \"radio.speed\": not valid TOML: "},
        BadFile{"[keyer]\nwpm = 10\n[radio]\nmodel = [1, [2, 3]]\nspeed = 9600\nspeed = 4800\n",
                "st/logvane.toml line 6, key \"radio.speed\": not valid TOML: "},
        // Echoed text is short and escaped, whatever the file holds.
        BadFile{"[keyer]\n\"a\\u009bb\" = 1\n",
                "st/logvane.toml line 2, key \"keyer.a\\u009Bb\": unknown key"},
        BadFile{"rules = \"" + std::string(500, 'x') + "\"\n",
                "st/logvane.toml line 1, key \"rules\": takes 1990 or current, not \"" +
                    std::string(40, 'x') + "...\""},
        BadFile{
            "[keyer]\n" + std::string(2000, 'k') + " = 1\n",
            "st/logvane.toml line 2, key \"keyer." + std::string(54, 'k') + "...\": unknown key"}));

TEST(ConfigFile, ATomlErrorQuotingAHugeKeyIsCutToAShortLine) {
    // The parser's own message quotes the key it cannot redefine.
    const std::string key(500000, 'k');
    ConfigResult result =
        readConfigText("[keyer]\n" + key + " = 1\n" + key + " = 2\n", "logvane.toml");
    ASSERT_TRUE(result.problem);
    const std::string line = describe(*result.problem);
    EXPECT_LT(line.size(), 300u) << line;
    EXPECT_TRUE(line.starts_with("logvane.toml line 3, key \"keyer.kkkk")) << line;
    EXPECT_TRUE(line.ends_with("...")) << line;
}

TEST(ConfigFile, ARefusalStaysOneLineWhateverTheFileHolds) {
    // The parser quotes what it saw, here a line end.
    ConfigResult result = readConfigText("mute = n\n", "logvane.toml");
    ASSERT_TRUE(result.problem);
    EXPECT_EQ(describe(*result.problem).find('\n'), std::string::npos);
    EXPECT_TRUE(describe(*result.problem).starts_with("logvane.toml line 1, key \"mute\""));
}

TEST(ConfigFile, TheExampleInTheRepositoryIsAccepted) {
    ConfigResult result = readConfigFile(LOGVANE_SOURCE_DIR "/logvane.toml.example");
    EXPECT_FALSE(result.problem) << describe(*result.problem);
    EXPECT_EQ(result.values.rules, "current");
}

// What the README shows a reader to copy is what the program takes.
TEST(ConfigFile, EveryConfigInTheReadmeIsAccepted) {
    std::ifstream in(LOGVANE_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "no README.md";
    std::vector<std::string> blocks;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "```toml") {
            blocks.emplace_back();
            inside = true;
        } else if (inside && line == "```") {
            inside = false;
        } else if (inside) {
            blocks.back() += line + "\n";
        }
    }
    ASSERT_GE(blocks.size(), 3u);
    for (const std::string& block : blocks) {
        ConfigResult result = readConfigText(block, "README.md");
        EXPECT_FALSE(result.problem) << describe(*result.problem) << "\n" << block;
    }
}

TEST(ConfigFile, AFileThatCannotBeReadIsAProblemNamingIt) {
    ConfigResult result = readConfigFile("/nonexistent/logvane.toml");
    ASSERT_TRUE(result.problem);
    EXPECT_EQ(describe(*result.problem),
              "/nonexistent/logvane.toml: cannot read it: No such file or directory");
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "logvane.toml");
    result = readConfigFile("logvane.toml");
    ASSERT_TRUE(result.problem);
    EXPECT_EQ(describe(*result.problem), "logvane.toml: is a folder, not a file");
}

TEST(ConfigFile, AFileInTheLogFolderThatCannotBeUsedIsNeverPassedOver) {
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string root = dir.path().string();
    fs::create_directories(dir.path() / "log");
    dir.write("xdg/logvane/logvane.toml", "mute = true\n");
    const ConfigPlaces places{root + "/log", root + "/xdg", ""};
    const std::string inLog = root + "/log/logvane.toml";
    fs::create_symlink("nowhere", inLog);
    EXPECT_EQ(findConfigFile(places, "", false), inLog);
    EXPECT_EQ(describe(*readConfigFile(inLog).problem),
              inLog + ": is a link to nowhere, which does not exist");
    fs::remove(inLog);
    fs::create_symlink("logvane.toml", inLog);
    EXPECT_EQ(findConfigFile(places, "", false), inLog);
    EXPECT_EQ(describe(*readConfigFile(inLog).problem), inLog + ": is a link in a loop of links");
}

TEST(ConfigFile, OnlyARegularFileOfAtMostAMegabyteIsRead) {
    TempDir dir;
    // A file at the limit is read; one byte more is refused, before any of it is read.
    std::string text = "# " + std::string(kConfigSizeLimit - 3, '-') + "\n";
    dir.write("limit.toml", text);
    EXPECT_FALSE(readConfigFile("limit.toml").problem);
    dir.write("over.toml", text + "\n");
    EXPECT_EQ(describe(*readConfigFile("over.toml").problem),
              "over.toml: is too large: 1048577 bytes, where a config file has at most 1048576 "
              "(1 MB)");
    EXPECT_EQ(describe(*readConfigFile("/dev/null").problem),
              "/dev/null: is a device, not a regular file");
}

TEST(ConfigFile, IsFoundInTheLogFolderThenTheUserConfigFolder) {
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string root = dir.path().string();
    fs::create_directories(dir.path() / "log");
    fs::create_directories(dir.path() / "xdg/logvane");
    fs::create_directories(dir.path() / "home/.config/logvane");
    ConfigPlaces places{root + "/log", root + "/xdg", root + "/home"};

    EXPECT_EQ(findConfigFile(places, "", false), "");
    dir.write("home/.config/logvane/logvane.toml", "");
    ConfigPlaces noXdg{root + "/log", "", root + "/home"};
    EXPECT_EQ(findConfigFile(noXdg, "", false), root + "/home/.config/logvane/logvane.toml");
    // XDG_CONFIG_HOME, when set, replaces ~/.config.
    EXPECT_EQ(findConfigFile(places, "", false), "");
    dir.write("xdg/logvane/logvane.toml", "");
    EXPECT_EQ(findConfigFile(places, "", false), root + "/xdg/logvane/logvane.toml");
    dir.write("log/logvane.toml", "");
    EXPECT_EQ(findConfigFile(places, "", false), root + "/log/logvane.toml");
    // A named file is read whether or not it exists (reading then names it); none is read
    // with --no-config.
    EXPECT_EQ(findConfigFile(places, "other.toml", false), "other.toml");
    EXPECT_EQ(findConfigFile(places, "", true), "");
}

}  // namespace
}  // namespace logvane::config
