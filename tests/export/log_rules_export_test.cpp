// The exporter goes by what the log keeps: the contest's date and rules from its rules file,
// the mode from the radio's modes in its frequency file.
#include <gtest/gtest.h>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// A log of today's contest begun at 03:30 UTC on Sunday: the contest began on Saturday.
void writeLog(const TempDir& dir) {
    dir.write("LOG", logBytes({logLine("*3.5", "+0330", "0330", "0001", "U", "W9AAA", "60", "NNY"),
                               logLine("", "", "0331", "0002", "A", "VE3AA", "61", "ONE")}));
    dir.write("LOG.DAT", "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    dir.write("LOG.RUL", "rules=current\r\nsections=current\r\nfirst=2026-11-08 0330\r\n");
}

TEST(ExportFromTheLog, TheDateAndTheRulesComeFromTheRulesFile) {
    TempDir dir;
    writeLog(dir);
    const auto check = runExportWith({"check", "LOG"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "");
    const auto adif = runExportWith({"adif", "LOG", "--mode", "CW"});
    EXPECT_EQ(adif.status, 0) << adif.err;
    EXPECT_NE(adif.out.find("<QSO_DATE:8>20261108"), std::string::npos) << adif.out;
    // What the command line names wins: the 1990 rules have neither U nor ONE.
    const auto named = runExportWith({"check", "LOG", "--rules", "1990"});
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.out.find("line 1: precedence \"U\""), std::string::npos) << named.out;
    // --start still wins over the file.
    const auto given = runExportWith({"adif", "LOG", "--mode", "CW", "--start", "2026-11-14"});
    EXPECT_NE(given.out.find("<QSO_DATE:8>20261115"), std::string::npos) << given.out;

    // A damaged file is said and not used: the date must then be given.
    dir.write("LOG.RUL", "rules=current\r\nfirst=tomorrow\r\n");
    const auto damaged = runExportWith({"summary", "LOG"});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_EQ(damaged.err,
              "logvane-export: LOG.RUL: line 2: first is \"tomorrow\", not YYYY-MM-DD HHMM; the "
              "file is not used\n"
              "logvane-export: summary needs --start YYYY-MM-DD, the contest's first day "
              "(logvane-export --help tells more)\n");
}

TEST(ExportFromTheLog, TheModeComesFromTheFrequencyFileAndAContradictionIsRefused) {
    struct Case {
        const char* frequencies;  // nullptr: no file
        std::vector<std::string> mode;
        int status;
        const char* mode_or_error;  // the Cabrillo QSO line's mode, or the message
    };
    const Case cases[] = {
        {"0001,3525000,CW\r\n0002,3526000,CWR\r\n", {}, 0, " CW "},
        {"0001,3825000,LSB\r\n", {}, 0, " PH "},
        // The radio off the contest bands says nothing about the contest's mode.
        {"0001,145000000,FM\r\n0002,3526000,CW\r\n", {}, 0, " CW "},
        {"0001,3525000,CW\r\n0002,3526000,CW\r\n", {"--mode", "CW"}, 0, " CW "},
        {"0001,3525000,CW\r\n0002,3826000,USB\r\n", {"--mode", "PH"}, 0, " PH "},
        {"0001,3525000,CW\r\n0002,3526000,CW\r\n",
         {"--mode", "PH"},
         2,
         "logvane-export: --mode PH contradicts LOG.FRQ, where every contact on its band was made "
         "in CW; give --mode CW or leave it out\n"},
        {"0001,3525000,CW\r\n0002,3826000,USB\r\n",
         {},
         2,
         "logvane-export: cabrillo needs --mode CW or --mode PH (logvane-export --help tells "
         "more)\n"},
        {nullptr,
         {},
         2,
         "logvane-export: cabrillo needs --mode CW or --mode PH (logvane-export --help tells "
         "more)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequencies ? c.frequencies : "no file");
        TempDir dir;
        writeLog(dir);
        if (c.frequencies) dir.write("LOG.FRQ", c.frequencies);
        std::vector<std::string> args = {"cabrillo", "LOG"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        const auto run = runExportWith(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 0) {
            const std::size_t qso = run.out.find("QSO:");
            ASSERT_NE(qso, std::string::npos) << run.out;
            EXPECT_EQ(run.out.substr(qso + 10, 4), c.mode_or_error);
        } else {
            EXPECT_EQ(run.err, c.mode_or_error);
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace logvane
