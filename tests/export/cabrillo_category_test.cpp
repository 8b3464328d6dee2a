// The Cabrillo header's category from the station's own precedence, with the options and the
// config file where the precedence leaves a choice, and the refusals that keep a wrong header
// from being written.
#include "contest/cabrillo_category.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// A one-contact log of K9OP with the own precedence `precedence`.
void writeLog(const TempDir& dir, const std::string& precedence) {
    // The contact is the same for every case, so the header can differ only through the
    // precedence, the options and the config.
    dir.write("LOG",
              logBytes({logLine("*3.5", "+2130", "2130", "0123", "A", "K1ABC", "72", "CT")}));
    // The precedence is put between the quotes as it is, without escaping, so it must not hold a
    // quote itself. It is the sixth item of the state file.
    dir.write("LOG.DAT", "2,1,1,2,\"K9OP\",\"" + precedence + "\",\"55\",\"IL\"\r\n");
}

// One export of a one-contact log with the own precedence `precedence`, the log's folder
// holding `config` as logvane.toml when it is not empty.
testing::ExportRun exportWith(const TempDir& dir, const std::string& precedence,
                              const std::string& config, std::vector<std::string> args,
                              const std::vector<std::string>& options) {
    // Both input files must be in place before the run at the end of this function, which reads
    // them by the bare name LOG.
    writeLog(dir, precedence);
    // An empty config means no logvane.toml at all, so those cases cover a station that has never
    // set one up.
    if (!config.empty()) dir.write("logvane.toml", config);
    // The options go behind the fixed arguments. args is a copy, so the caller's list is left
    // alone.
    args.insert(args.end(), options.begin(), options.end());
    return runExportWith(args);
}

// The category tags and OPERATORS of a Cabrillo file, one a line.
std::string categoryLines(const std::string& file) {
    std::string lines;
    // The loop has no step of its own; the last statement of the body moves to the next line. For
    // "A\r\nB" the line starts are 0 and 3, and then 4, the size, ends it.
    for (std::size_t at = 0; at < file.size();) {
        std::size_t end = file.find("\r\n", at);
        // When no line end is left, end is npos and the count becomes huge; substr cuts it to what
        // remains, so a last line without CRLF is still taken.
        const std::string line = file.substr(at, end - at);
        // Lines keep their order from the file and end in a bare newline, the form expect()
        // builds, so a tag in the wrong place fails the comparison too.
        if (line.starts_with("CATEGORY-") || line.starts_with("OPERATORS:")) lines += line + "\n";
        // The 2 steps over the CR and the LF. Adding it to npos would wrap round to a small number
        // and start the scan again, hence the separate case.
        at = end == std::string::npos ? file.size() : end + 2;
    }
    return lines;
}

// Builds the text categoryLines() should return. Band, mode and transmitter are fixed, so it fits
// CW runs only. A null station means the CATEGORY-STATION tag must be absent, not empty.
std::string expect(const char* op, const char* assisted, const char* power,
                   const char* station = nullptr, const char* operators = "K9OP") {
    std::string lines = std::string("CATEGORY-OPERATOR: ") + op +
                        "\nCATEGORY-ASSISTED: " + assisted +
                        "\nCATEGORY-BAND: ALL\nCATEGORY-MODE: CW\nCATEGORY-POWER: " + power + "\n";
    if (station) lines += std::string("CATEGORY-STATION: ") + station + "\n";
    return lines + "CATEGORY-TRANSMITTER: ONE\nOPERATORS: " + operators + "\n";
}

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct HeaderCase {
    const char* name;
    std::string precedence;
    std::vector<std::string> options;
    std::string config;  // logvane.toml in the log's folder; empty: none
    std::string header;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HeaderCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class CabrilloCategoryHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CabrilloCategoryHeader, FollowsTheOwnPrecedence) {
    const HeaderCase& c = GetParam();
    TempDir dir;
    // There is no -o among the arguments, so the Cabrillo text comes back in run.out.
    const auto run =
        exportWith(dir, c.precedence, c.config,
                   {"cabrillo", "LOG", "--start", "2026-11-07", "--mode", "CW"}, c.options);
    // Stops here on a refusal and shows its message, since comparing an empty header would say
    // nothing useful.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(categoryLines(run.out), c.header);
}

// Q, A and B settle the power alone, while U and M accept HIGH or LOW and have to be told. Values
// are normalized: "high" comes out as HIGH, and "k9op  w9xx" as K9OP W9XX with one space. Without
// operator calls, OPERATORS falls back to the log's own call. In config_overridden the file says
// LOW and the option HIGH, and HIGH is written.
INSTANTIATE_TEST_SUITE_P(
    Table, CabrilloCategoryHeader,
    ::testing::Values(
        HeaderCase{"Q", "Q", {}, "", expect("SINGLE-OP", "NON-ASSISTED", "QRP")},
        HeaderCase{"A", "A", {}, "", expect("SINGLE-OP", "NON-ASSISTED", "LOW")},
        HeaderCase{"B", "B", {"--power", "high"}, "", expect("SINGLE-OP", "NON-ASSISTED", "HIGH")},
        HeaderCase{"U", "U", {"--power", "LOW"}, "", expect("SINGLE-OP", "ASSISTED", "LOW")},
        HeaderCase{"M",
                   "M",
                   {"--power", "HIGH", "--operator-calls", "k9op  w9xx"},
                   "",
                   expect("MULTI-OP", "ASSISTED", "HIGH", nullptr, "K9OP W9XX")},
        HeaderCase{
            "S", "S", {"--power=LOW"}, "", expect("SINGLE-OP", "NON-ASSISTED", "LOW", "SCHOOL")},
        HeaderCase{"S_with_choices",
                   "S",
                   {"--power=QRP", "--operator=MULTI-OP", "--assisted=ASSISTED",
                    "--operator-calls=K9OP W9XX"},
                   "",
                   expect("MULTI-OP", "ASSISTED", "QRP", "SCHOOL", "K9OP W9XX")},
        // A guest operator at a single-op station names himself.
        HeaderCase{"B_guest_operator",
                   "B",
                   {"--operator-calls", "W9XX"},
                   "",
                   expect("SINGLE-OP", "NON-ASSISTED", "HIGH", nullptr, "W9XX")},
        // The 1990 set-up took any letter: such a log keeps the old header.
        HeaderCase{"other_letter", "X", {}, "", expect("SINGLE-OP", "NON-ASSISTED", "HIGH")},
        // The station's category set once, in the config file; the command line wins.
        HeaderCase{"config_M",
                   "M",
                   {},
                   "[station]\npower = \"low\"\noperator_calls = [\"K9OP\", \"N9YY\"]\n",
                   expect("MULTI-OP", "ASSISTED", "LOW", nullptr, "K9OP N9YY")},
        HeaderCase{"config_overridden",
                   "U",
                   {"--power", "HIGH"},
                   "[station]\npower = \"LOW\"\n",
                   expect("SINGLE-OP", "ASSISTED", "HIGH")}),
    [](const ::testing::TestParamInfo<HeaderCase>& p) { return p.param.name; });

// The message is without the "logvane-export: " prefix and the newline, which the test puts round
// it.
struct RefusalCase {
    const char* name;
    std::string precedence;
    std::vector<std::string> options;
    std::string config;
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class CabrilloCategoryRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Unlike the header test this one passes -o, so that a refusal which comes after the output was
// created would show as a file.
TEST_P(CabrilloCategoryRefusal, WritesNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const auto run = exportWith(
        dir, c.precedence, c.config,
        {"cabrillo", "LOG", "--start", "2026-11-07", "--mode", "CW", "-o", "LOG.cbr"}, c.options);
    EXPECT_EQ(run.status, kExportBadInput);
    // The whole of stderr must match, so a refusal is a single message with no warnings beside it.
    EXPECT_EQ(run.err, "logvane-export: " + c.message + "\n");
    EXPECT_FALSE(dir.exists("LOG.cbr"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CabrilloCategoryRefusal,
    ::testing::Values(
        RefusalCase{"A_high",
                    "A",
                    {"--power", "HIGH"},
                    "",
                    "--power HIGH contradicts the log's own precedence A (single operator, low "
                    "power, CATEGORY-POWER: LOW)"},
        RefusalCase{"Q_low",
                    "Q",
                    {"--power", "LOW"},
                    "",
                    "--power LOW contradicts the log's own precedence Q (single operator, QRP, "
                    "CATEGORY-POWER: QRP)"},
        RefusalCase{"B_from_config",
                    "B",
                    {},
                    "[station]\npower = \"QRP\"\n",
                    "power = \"QRP\" in ./logvane.toml contradicts the log's own precedence B "
                    "(single operator, high power, CATEGORY-POWER: HIGH)"},
        RefusalCase{"U_without_power",
                    "U",
                    {},
                    "",
                    "the log's own precedence U needs --power HIGH or LOW (or power in "
                    "[station])"},
        RefusalCase{"U_qrp",
                    "U",
                    {"--power", "QRP"},
                    "",
                    "--power QRP does not fit the own precedence U; it takes HIGH or LOW (a QRP "
                    "station is Q)"},
        RefusalCase{"M_without_operators",
                    "M",
                    {"--power", "LOW"},
                    "",
                    "the log's own precedence M needs --operator-calls with every operator's "
                    "call (or operator_calls in [station])"},
        RefusalCase{"bad_config",
                    "B",
                    {},
                    "[station]\npowr = \"LOW\"\n",
                    "./logvane.toml line 2, key \"station.powr\": unknown key"},
        RefusalCase{"config_and_no_config",
                    "B",
                    {"--config", "x.toml", "--no-config"},
                    "",
                    "--config and --no-config cannot both be given"}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

}  // namespace
}  // namespace logvane
