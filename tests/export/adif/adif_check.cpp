// The ADIF file read back by a published parser, every field compared with what was meant.
// Runs as its own program so that it can skip (status 77) where node or the parser is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "../export_fixture.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Escapes quotes and backslashes only, so the expected values must hold no control characters.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The parser's JSON for one object: its lower-cased field names in file order.
std::string jsonObject(const Fields& fields) {
    std::string out = "{";
    for (const auto& [name, value] : fields) {
        // Anything longer than the opening brace means a field is already in and a comma is due.
        if (out.size() > 1) out += ",";
        out += jsonText(name) + ":" + jsonText(value);
    }
    return out + "}";
}

std::string scriptPath() { return std::string(LOGVANE_ADIF_DIR) + "/parse-adif.js"; }

// What the parser read from `file`, as one line of JSON.
std::string parsedBack(const std::filesystem::path& file) {
    // The single quotes keep a path with spaces in one piece for the shell; the path must not
    // contain a single quote itself.
    const std::string command =
        "'" + std::string(LOGVANE_NODE) + "' '" + scriptPath() + "' '" + file.string() + "'";
    std::string output;
    // If popen fails, the output stays empty and the caller's comparison reports it.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        // pclose returns the script's exit status. A non-zero one is recorded without stopping, so
        // the caller's comparison is still shown.
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    // The expected JSON has no line end, so one is taken off before the comparison.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// The parser's JSON of the records, as the end of its output.
std::string recordsJson(const std::vector<Fields>& records) {
    // Starts with a comma and closes the outer object as well, so it can follow a header or be
    // matched as the tail of the whole output.
    std::string json = ",\"records\":[";
    for (std::size_t i = 0; i < records.size(); ++i)
        json += (i ? "," : "") + jsonObject(records[i]);
    return json + "]}";
}

// Lists the fields in the order the export is expected to write them, the received exchange last,
// because the JSON is compared as text. stx is the contact's place in the log, duplicates
// included.
Fields contact(const char* call, const char* date, const char* time, const char* band,
               const char* freq, const char* stx, Fields received) {
    Fields fields = {{"call", call},
                     {"qso_date", date},
                     {"time_on", time},
                     {"band", band},
                     {"freq", freq},
                     {"mode", "SSB"},
                     {"contest_id", "ARRL-SS-SSB"},
                     {"station_callsign", "K9OP"},
                     {"stx", stx}};
    fields.insert(fields.end(), received.begin(), received.end());
    return fields;
}

TEST(AdifExport, ParsedBackByAPublishedParserFieldByField) {
    TempDir dir;
    dir.write("LOG", logBytes({
                         logLine("*3.5", "+2350", "2350", "0123", "A", "K1ABC", "72", "CT"),
                         logLine("", "", "0005", "0045", "B", "K1ABC", "72", "Invali"),
                         logLine("*14", "", "0010", "12A4", "Q", "VE3/W1AB", "01", "ON"),
                     }));
    // The command line below gives no station call; K9OP here has to agree with the
    // station_callsign that contact() expects.
    dir.write("LOG.DAT", "4,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    const auto run =
        runExportWith({"adif", "LOG", "--start", "2026-11-14", "--mode", "PH", "-o", "LOG.adi"});
    // Stops on failure, as there may then be no LOG.adi to parse.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // created_timestamp is a constant, so the test depends on runExportWith giving the exporter a
    // fixed time.
    const std::string header = jsonObject({{"text", "Logvane contest log, ARRL Sweepstakes"},
                                           {"adif_ver", "3.1.4"},
                                           {"programid", "logvane-export"},
                                           {"programversion", LOGVANE_VERSION},
                                           {"created_timestamp", "20261109 040506"}});
    // Counting from --start, 2350 is on the 14th and the step back to 0005 moves the date to the
    // 15th. The second line has no band mark, so it stays on 80m until *14 changes the band.
    const std::vector<Fields> records = {
        contact("K1ABC", "20261114", "2350", "80m", "3.500", "1",
                {{"srx", "123"}, {"precedence", "A"}, {"check", "72"}, {"arrl_sect", "CT"}}),
        // A duplicate's "Invali" is no section: left out.
        contact("K1ABC", "20261115", "0005", "80m", "3.500", "2",
                {{"srx", "45"}, {"precedence", "B"}, {"check", "72"}}),
        // A number that is not all digits cannot be SRX.
        contact(
            "VE3/W1AB", "20261115", "0010", "20m", "14.000", "3",
            {{"srx_string", "12A4"}, {"precedence", "Q"}, {"check", "01"}, {"arrl_sect", "ON"}}),
    };
    // Comparing the whole text also catches extra, missing or reordered fields.
    EXPECT_EQ(parsedBack(dir.path() / "LOG.adi"), "{\"header\":" + header + recordsJson(records));
}

// Today's precedences and sections come back as written.
TEST(AdifExport, CurrentRulesLogParsedBack) {
    TempDir dir;
    dir.write("LOG", logBytes({
                         logLine("*3.5", "+2130", "2130", "0001", "U", "W9AAA", "60", "NNY"),
                         logLine("", "", "2131", "0002", "M", "VE3AA", "70", "ONE"),
                         logLine("", "", "2132", "0003", "S", "VE3BB", "80", "GH"),
                         logLine("", "", "2133", "0004", "Q", "VY1CC", "90", "TER"),
                     }));
    dir.write("LOG.DAT", "5,4,4,32,\"K9OP\",\"U\",\"55\",\"IL\"\r\n");
    // Each section is expected back in arrl_sect, which one unknown to the rules in force would
    // lose, as Invali does above.
    const auto run = runExportWith({"adif", "LOG", "--start", "2026-11-14", "--mode", "PH",
                                    "--rules", "current", "-o", "LOG.adi"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string parsed = parsedBack(dir.path() / "LOG.adi");
    const std::vector<Fields> records = {
        contact("W9AAA", "20261114", "2130", "80m", "3.500", "1",
                {{"srx", "1"}, {"precedence", "U"}, {"check", "60"}, {"arrl_sect", "NNY"}}),
        contact("VE3AA", "20261114", "2131", "80m", "3.500", "2",
                {{"srx", "2"}, {"precedence", "M"}, {"check", "70"}, {"arrl_sect", "ONE"}}),
        contact("VE3BB", "20261114", "2132", "80m", "3.500", "3",
                {{"srx", "3"}, {"precedence", "S"}, {"check", "80"}, {"arrl_sect", "GH"}}),
        contact("VY1CC", "20261114", "2133", "80m", "3.500", "4",
                {{"srx", "4"}, {"precedence", "Q"}, {"check", "90"}, {"arrl_sect", "TER"}}),
    };
    // Only the tail is compared, as the header is covered by the test above. It starts at the
    // records key, so an extra record would still fail.
    EXPECT_TRUE(parsed.ends_with(recordsJson(records))) << parsed;
}

}  // namespace
}  // namespace logvane

// Both checks come before the tests, because without node or the parser each test would fail
// instead of being skipped.
int main(int argc, char** argv) {
    const std::string node = LOGVANE_NODE;
    const std::filesystem::path parser =
        std::filesystem::path(LOGVANE_ADIF_DIR) / "node_modules/adif-parser-ts/package.json";
    // The configured path may be empty, end in NOTFOUND as CMake leaves a failed search, or name a
    // program removed since the build.
    if (node.empty() || node.ends_with("NOTFOUND") || !std::filesystem::exists(node)) {
        std::cout << "skipped: node is not installed (sudo apt-get install nodejs npm, then npm ci "
                     "--prefix tests/export/adif)\n";
        return 77;
    }
    if (!std::filesystem::exists(parser)) {
        std::cout << "skipped: the ADIF parser package adif-parser-ts is not installed (npm ci "
                     "--prefix tests/export/adif)\n";
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
