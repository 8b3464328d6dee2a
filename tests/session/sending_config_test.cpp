// The [keyer], [messages] and [voice] tables, from the file to the keyer settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/config.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using logvane::testing::TempDir;

// Writes the text as logvane.toml in the test's folder, the first of the three places given, and
// reads it through the real command line. Each call writes the same file name, so one TempDir can
// serve a row of cases.
CommandLine startWith(const TempDir& dir, const std::string& file,
                      std::vector<std::string> args = {"LOG", "5"}) {
    dir.write("logvane.toml", file);
    return withConfig(parseCommandLine(args), config::ConfigPlaces{dir.path().string(), "", ""});
}

TEST(SendingConfig, TheTablesBecomeTheKeyerSettings) {
    TempDir dir;
    // The file goes into a subfolder so that the path of a recording shows which folder it was
    // resolved against.
    std::filesystem::create_directory(dir.path() / "station");
    dir.write("station/logvane.toml",
              "[keyer]\n"
              "kind = \"voice\"\n"
              "address = \"127.0.0.1:7000\"\n"
              "wpm = 32\n"
              "after_commit = \"TU {mycall}\"\n"
              "[messages]\n"
              "F2 = \"CQ {mycall}\"\n"
              "Shift-F1 = \"{exch}\"\n"
              "[voice]\n"
              "F2 = \"cq.wav\"\n"
              "F4 = \"/srv/exchange.wav\"\n"
              "device = \"null\"\n");
    // The --config path is relative, and the only copy of the file lies under the temporary
    // folder, so it is found only if the path is looked up from there.
    CommandLine cl = withConfig(parseCommandLine({"--config", "station/logvane.toml", "LOG"}),
                                config::ConfigPlaces{dir.path().string(), "", ""});
    ASSERT_EQ(cl.error, "");
    const KeyerSettings& k = cl.run.keyer;
    EXPECT_EQ(k.kind, "voice");
    EXPECT_EQ(k.address, "127.0.0.1:7000");
    EXPECT_EQ(k.wpm, 32);
    EXPECT_EQ(k.afterCommit, "TU {mycall}");
    // The table is taken as it stands: exactly the two keys it names, with {mycall} and {exch}
    // unfilled, since the fields get their values when a message is sent.
    EXPECT_EQ(k.messages, (MessageTexts{{"F2", "CQ {mycall}"}, {"Shift-F1", "{exch}"}}));
    // A recording named without a folder is found beside the file.
    EXPECT_EQ(k.voice, (std::map<std::string, std::string>{{"F2", "station/cq.wav"},
                                                           {"F4", "/srv/exchange.wav"}}));
    EXPECT_EQ(k.soundDevice, "null");
}

TEST(SendingConfig, WithoutTheTablesTheDefaultsHold) {
    TempDir dir;
    // A valid file with an unrelated key, so the defaults are tested with a file that was read and
    // not with none.
    CommandLine cl = startWith(dir, "mute = true\n");
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.run.keyer.kind, "none");
    EXPECT_EQ(cl.run.keyer.address, "localhost:6789");
    EXPECT_EQ(cl.run.keyer.wpm, 28);
    // No value, rather than an empty map, tells that no [messages] table was given.
    EXPECT_EQ(cl.run.keyer.messages, std::nullopt);
    EXPECT_EQ(cl.run.keyer.afterCommit, "");
}

TEST(SendingConfig, BadKeysAndFieldsAreRefusedWithTheirLine) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* error;
    } cases[] = {
        {"[messages]\nF2 = \"CQ\"\nF3 = \"TU\"\n",
         "line 3, key \"messages.F3\": F3 is taken (F1, F3, F5, F7 and F10 keep their meanings)"},
        {"[messages]\nF4 = \"{call} {serial}\"\n",
         "line 2, key \"messages.F4\": unknown field {serial}"},
        {"[messages]\nF13 = \"CQ\"\n", "line 2, key \"messages.F13\": F13 is not a function key"},
        {"[keyer]\nafter_commit = \"TU {mycal}\"\n",
         "line 2, key \"keyer.after_commit\": unknown field {mycal}"},
        // A field left open would go out as typed.
        {"[messages]\nF4 = \"TU\"\nF2 = \"CQ {mycall\"\n",
         "line 3, key \"messages.F2\": unclosed field {mycall (no } closes it)"},
        {"[keyer]\nafter_commit = \"{call} TU {\"\n",
         "line 2, key \"keyer.after_commit\": unclosed field { (no } closes it)"},
        // U+0085 and U+009B are controls to a terminal as much as a line feed is.
        {"[messages]\nF2 = \"CQ \\u0085 TEST\"\n",
         "line 2, key \"messages.F2\": a value is one line, without control characters"},
        {"[messages]\nF2 = \"CQ \\u009b2J\"\n",
         "line 2, key \"messages.F2\": a value is one line, without control characters"},
        {"[keyer]\nkind = \"paddle\"\n", "line 2, key \"keyer.kind\""},
        {"[keyer]\nwpm = 60\n", "line 2, key \"keyer.wpm\""},
        {"[keyer]\nspeed = 30\n", "line 2, key \"keyer.speed\": unknown key"},
        {"[voice]\nF10 = \"quit.wav\"\n", "line 2, key \"voice.F10\": F10 is taken"},
        {"[voice]\nF2 = \"\"\n", "line 2, key \"voice.F2\": needs the name of a WAV file"},
    };
    for (const Case& c : cases) {
        // A file wrongly accepted fails here too, because its empty error contains none of the
        // expected texts.
        CommandLine cl = startWith(dir, c.file);
        EXPECT_NE(cl.error.find(c.error), std::string::npos) << c.file << "\n" << cl.error;
    }
}

}  // namespace
}  // namespace logvane
