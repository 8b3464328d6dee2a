// The log line layout, reading lines back, and appending to files that editors or crashes
// have left in odd shapes.
#include "storage/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "storage/printer_log.h"
#include "support/faulty_file_system.h"
#include "support/records.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

// The arguments go in the order of the line's columns: band mark, time mark, time, received
// number, precedence, call, check, section.
constexpr auto record = testing::makeRecord;

QsoRecord exampleRecord() {
    return record("*3.5", "+0230", "0230", "0012", "A", "N0CALL", "72", "CT");
}

// The first append also creates the file. In the second line the 13 leading blanks are the two
// empty marks with their gaps, 4 + 2 and 5 + 2, so the time stays in columns 14-17.
TEST(LogLine, ExampleContactByteForByte) {
    TempDir dir;
    const QsoRecord first = exampleRecord();
    QsoRecord next = first;
    next.setBandMark("");
    next.setTimeMark("");
    next.setUtcTime("0231");
    ASSERT_FALSE(appendLogLine(realFileSystem(), "LOG", first));
    ASSERT_FALSE(appendLogLine(realFileSystem(), "LOG", next));
    EXPECT_EQ(dir.read("LOG"),
              "*3.5  +0230  0230  0012  A   N0CALL      72  CT    \r\n"
              "             0231  0012  A   N0CALL      72  CT    \r\n");
}

// Each field is filled to its full width, so a column that moves or shrinks by one shows in the
// text. The call given has 11 characters and loses its last.
TEST(LogLine, FieldsFillAndCutTheirColumns) {
    // A 10-character call fills 30-39; a longer one is cut; "YU/NWT" fills 46-51.
    const std::string line =
        formatLogLine(record("*1.8", "-2359", "2359", "9999", "Q", "KH6/W1ABCDE", "99", "YU/NWT"));
    EXPECT_EQ(line, "*1.8  -2359  2359  9999  Q   KH6/W1ABCD  99  YU/NWT");
    EXPECT_EQ(line.size(), kLogLineLength);
}

// Equality of the records holds only for values that fit their columns, so the longest here are
// just as wide: a call of 10 characters and a section of 6. One character more would be cut on the
// way out and not come back.
TEST(LogLine, FormatOfParseGivesTheLineBack) {
    const std::vector<QsoRecord> records = {
        exampleRecord(),
        record("*1.8", "", "0000", "0001", "B", "W1AW", "00", "EMA"),
        record("*7", "-1200", "1200", "0042", "Q", "VE3ABC/VE3", "55", "YU/NWT"),
        record("*14", "+0001", "0001", "1234", "A", "K1A", "10", "Invali"),
        record("", "", "2359", "0099", "B", "AA1AA", "01", "MIN"),
        record("", "", "", "", "", "", "", ""),
    };
    for (const QsoRecord& r : records) {
        const std::string line = formatLogLine(r);
        ParsedLogLine parsed = parseLogLine(line);
        EXPECT_EQ(formatLogLine(parsed.record), line);
        EXPECT_EQ(parsed.record, r) << line;
    }
}

// No value and an empty one differ: a star alone is a mark that names no band, while a line
// without a star in column 1 has no mark at all. A star in column 2 does not count.
TEST(LogLine, BandMarkNamesItsBand) {
    struct Case {
        std::string_view line;
        std::optional<std::string> band;
    };
    for (const Case& c : std::vector<Case>{{"*7    +0230", "7"},
                                           {"*1.8", "1.8"},
                                           {"*14 ", "14"},
                                           {"*", ""},
                                           {"    +0230", std::nullopt},
                                           {" *14", std::nullopt},
                                           {"", std::nullopt}}) {
        EXPECT_EQ(parseLogLine(c.line).band, c.band) << c.line;
    }
}

TEST(LogLine, HandEditedLinesAreNormalisedByTheRewrite) {
    struct Case {
        std::string edited, normalised;
    };
    const std::vector<Case> cases = {
        // Short line: filled with blanks to 51 characters.
        {"*14", "*14                                                "},
        // Separators and column 27 become blanks; characters after column 51 are dropped.
        {"*3.5XX+0230XX0230XX0012XXAZXXN0CALL    XX72XXCT    TRAILING",
         "*3.5  +0230  0230  0012  A   N0CALL      72  CT    "},
        // A band mark with blanks around it is stored trimmed.
        {" *7 ", " *7                                                "},
        {"", std::string(51, ' ')},
    };
    // One folder serves all the cases, since each rewrite replaces the whole file and leaves
    // nothing of the line before. The " *7 " case moves the star to column 1, so the rewritten
    // line names its band where the edited one did not.
    TempDir dir;
    for (const Case& c : cases) {
        QsoLog log;
        log.append(parseLogLine(c.edited).record);
        ASSERT_FALSE(rewriteLogFile(realFileSystem(), "LOG", log));
        EXPECT_EQ(dir.read("LOG"), c.normalised + "\r\n") << c.edited;
    }
}

TEST(LogLines, SplitLikeTheFileIsRead) {
    struct Case {
        std::string_view bytes;
        std::vector<std::string> lines;
    };
    // CR LF is one end only in that order: "A\n\r" has two, and in "A\r\r\n" the first CR ends A
    // and the pair ends an empty line. The last case is written as two literals because the A
    // would otherwise be read as another digit of the hex escape.
    const std::vector<Case> cases = {
        {"", {}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},  // the last line may lack its end
        // Files from other tools: LF, CR and CR LF all end a line, each on its own.
        {"A\nB\n", {"A", "B"}},
        {"A\rB\rC", {"A", "B", "C"}},
        {"A\nB\r\nC\rD", {"A", "B", "C", "D"}},
        {"A\r\r\n", {"A", ""}},
        {"A\n\r", {"A", ""}},
        {"\r\n", {""}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"A\r\n\x1a", {"A"}},
        {"A\r\nB\x1a\r\nC\r\n", {"A", "B"}},  // code 26 ends the file wherever it stands
        {"\x1a"
         "A\r\n",
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLogLines(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);

    // Lines longer than the reader's first look for an end, with each kind of end.
    const std::string longLine(300, 'x');
    // With 300 characters before the first end and after the last, both a long line that is ended
    // and a long one that is not are covered for each kind of end.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string bytes = longLine + end + "A" + end + longLine;
        const std::vector<std::string> expected = {longLine, "A", longLine};
        EXPECT_EQ(splitLogLines(bytes), expected) << ::testing::PrintToString(end);
    }
    // Without an end anywhere, 600 characters remain one line and are not split at some buffer
    // size.
    EXPECT_EQ(splitLogLines(longLine + longLine), std::vector<std::string>{longLine + longLine});
}

// Read a piece at a time, every file gives the lines the whole-file reader gives, whatever
// piece a line end falls across; a code 26 sends the caller to the whole-file reader.
TEST(LogLines, PiecesGiveTheSameLinesAsTheWholeFile) {
    TempDir dir;
    const std::string longLine(300, 'x');
    const std::vector<std::string> files = {
        "",
        "A\r\nB\r\n",
        "A\r\nB",
        "A\nB\n",
        "A\rB\rC",
        "A\nB\r\nC\rD",
        "A\r\r\n",
        "A\n\r",
        "\r\n",
        "\r",
        "A\r",
        "A\r\n\r\nB\r\n",
        longLine + "\r\n" + longLine,
        longLine + "\rA\n" + longLine + "\r",
    };
    for (const std::string& bytes : files) {
        dir.write("LOG", bytes);
        // A piece of 1 byte parts every CR from its LF, where a reader that forgot the CR would
        // report an extra empty line. The small sizes move the cuts about, and 1 << 20 takes each
        // of these files in one go.
        for (std::size_t piece : {1u, 2u, 3u, 7u, 64u, 1u << 20}) {
            LogPieceReader reader(realFileSystem(), (dir.path() / "LOG").string(), piece);
            std::vector<std::string> lines;
            // A string_view owns no bytes, so each line is copied before next is called again.
            for (std::string_view line; reader.next(line);) lines.emplace_back(line);
            const std::string name =
                ::testing::PrintToString(bytes) + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(lines, splitLogLines(bytes)) << name;
            EXPECT_FALSE(reader.error()) << name;
            EXPECT_FALSE(reader.sawEndOfFile()) << name;
            // An empty file has no last line and so no complete one, which needs its own test
            // here. A lone CR is a full end: "A\r" is complete, "A\r\nB" is not.
            EXPECT_EQ(reader.lastLineComplete(), !bytes.empty() && !lastLineIsOpen(bytes)) << name;
        }
    }
    dir.write("LOG", "A\r\nB\r\n\x1a");
    // With pieces of 4 bytes the mark, the seventh byte, falls in the second piece, so it has to
    // be noticed after lines have already been handed out.
    LogPieceReader reader(realFileSystem(), (dir.path() / "LOG").string(), 4);
    std::string_view line;
    while (reader.next(line)) {
    }
    EXPECT_TRUE(reader.sawEndOfFile());
    // Neither reader is asked for a line: a missing file and a folder are reported as errors as
    // soon as the reader is made.
    EXPECT_FALSE(LogPieceReader(realFileSystem(), (dir.path() / "NONE").string()).error() ==
                 std::nullopt);
    EXPECT_FALSE(LogPieceReader(realFileSystem(), dir.path().string()).error() == std::nullopt);
}

// An append looks for the mark in the last 128 bytes. With 60 blanks behind it the mark is 61
// bytes from the end, so it and the blanks give way to the new line; with 202 bytes behind it, it
// stays and the line goes after everything. Where the mark follows a cut line, that line is ended
// first.
TEST(LogAppend, OverwritesAnEndOfFileMarkNearTheEnd) {
    const std::string line = formatLogLine(exampleRecord()) + "\r\n";
    const std::string earlier = std::string(200, 'X') + "\r\n";
    struct Case {
        const char* name;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {"at the end", line + "\x1a", line + line},
        {"inside the last 128 bytes", line + "\x1a" + std::string(60, ' '), line + line},
        {"further back than 128 bytes", "\x1a" + earlier, "\x1a" + earlier + line},
        {"after a line cut short", "*3.5  +02\x1a", "*3.5  +02\r\n" + line},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("LOG", c.before);
        ASSERT_FALSE(appendLogLine(realFileSystem(), "LOG", exampleRecord())) << c.name;
        EXPECT_EQ(dir.read("LOG"), c.after) << c.name;
    }
}

TEST(LogAppend, EndsALastLineThatLostItsEnd) {
    // Otherwise the new contact would join the cut line and the next load would miss one.
    const std::string line = formatLogLine(exampleRecord()) + "\r\n";
    // The shapes are a file that is one cut line, a last line ended by CR alone, by LF alone, by
    // nothing, and by CR LF.
    for (const std::string& before :
         {std::string("*3.5  +0230"), line + "A\r", line + "A\n", line + "A", line}) {
        TempDir dir;
        dir.write("LOG", before);
        ASSERT_FALSE(appendLogLine(realFileSystem(), "LOG", exampleRecord()));
        const std::string after = dir.read("LOG");
        // Exactly one line more. Adding CR LF after "A\r" would give "A\r\r\n", which splits into
        // A and an empty line, and every later serial would be one too high.
        EXPECT_EQ(splitLogLines(after).size(), splitLogLines(before).size() + 1);
        ASSERT_TRUE(after.ends_with(line));
        // A line end is added only where the old last line had none.
        const std::string kept = after.substr(0, after.size() - line.size());
        EXPECT_EQ(kept, lastLineIsOpen(before) ? before + "\r\n" : before);
    }
}

TEST(LogAppend, FailureLeavesTheFileAsItWas) {
    const std::string before = formatLogLine(exampleRecord()) + "\r\n\x1a";
    // Each of these calls has to be part of an append, or the error expected below would not come.
    // That the old bytes survive a failing rename shows that the new ones are written under
    // another name first.
    for (const char* call : {"open", "read", "write", "rename"}) {
        TempDir dir;
        dir.write("LOG", before);
        FaultyFileSystem fs;
        fs.failEvery(call, EACCES);
        // The file ends with a code 26, which a successful append would overwrite, so even the
        // loss of that one byte would show.
        std::optional<IoError> error = appendLogLine(fs, "LOG", exampleRecord());
        ASSERT_TRUE(error.has_value()) << call;
        EXPECT_EQ(error->file, "LOG");
        EXPECT_EQ(dir.read("LOG"), before) << call;
    }
}

TEST(PrinterLine, IsTheLogLineWithTheSerialSent) {
    const std::string line = formatPrinterLine(exampleRecord(), "0007");
    EXPECT_EQ(line, "*3.5  +0230  0230  0007  0012  A   N0CALL      72  CT    ");
    EXPECT_EQ(line.size(), kPrinterLineLength);
    // A five-digit serial is cut to its first four characters, so that the columns after it do not
    // move.
    EXPECT_EQ(formatPrinterLine(exampleRecord(), "12345").substr(19, 4), "1234");
}

}  // namespace
}  // namespace logvane
