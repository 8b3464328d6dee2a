/*
 * Pins down the log's data: records of fixed-width fields, the table of sections, the band and
 * time marks put on a new record, and the index that finds a call sign's first record. Small rules
 * are checked with tables of values. The two lookups are also compared with plain scans, and
 * batched or reserved loads with records appended one by one, over thousands of generated records.
 * The tests of marks depend on the order of their calls, because buildRecord both reads and
 * updates the ContestState it is given.
 */
#include "contest/log_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace logvane {
namespace {

// Longer text is cut on the right and shorter text is filled with blanks, so K1ABCDEFGHIJ loses
// its last two letters. A field that was not set, such as the time mark here, already holds blanks
// of its full width.
TEST(QsoRecord, EveryFieldKeepsExactlyItsWidth) {
    QsoRecord record;
    record.setBandMark("*7");
    record.setCallsign("K1ABCDEFGHIJ");
    record.setSection("YU/NWT");
    record.setPrecedence("");
    EXPECT_EQ(record.bandMark(), "*7  ");
    EXPECT_EQ(record.callsign(), "K1ABCDEFGH");
    EXPECT_EQ(record.section(), "YU/NWT");
    EXPECT_EQ(record.precedence(), " ");
    EXPECT_EQ(record.timeMark(), "     ");
    const std::size_t total = record.bandMark().size() + record.timeMark().size() +
                              record.utcTime().size() + record.rcvdNumber().size() +
                              record.precedence().size() + record.callsign().size() +
                              record.check().size() + record.section().size();
    // The widths are 4 for the band mark, 5 for the time mark, 4 for the time, 4 for the number, 1
    // for the precedence, 10 for the callsign, 2 for the check and 6 for the section.
    EXPECT_EQ(total, 36u);
}

TEST(FormatSerial, PadsToFourDigitsAndGrowsBeyond) {
    // Four digits is a minimum: 10000 keeps its fifth digit instead of being cut.
    const std::pair<long long, const char*> cases[] = {
        {0, "0000"}, {7, "0007"}, {123, "0123"}, {9999, "9999"}, {10000, "10000"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(formatSerial(number), text) << number;
}

TEST(SectionTable, HoldsTheSeventySevenRowsInSequence) {
    SectionTable table;
    table.load();
    ASSERT_EQ(table.size(), 77u);
    EXPECT_EQ(table.at(1).abbrev, "CT    ");
    EXPECT_EQ(table.at(1).callArea, "1 ");
    EXPECT_EQ(table.at(65).abbrev, "MIN   ");
    EXPECT_EQ(table.at(77).abbrev, "YU/NWT");
    EXPECT_EQ(table.at(77).callArea, "VE");
    // Rows count from 1, which leaves 0 free to mean "not found" in the lookups.
    for (std::size_t i = 1; i <= table.size(); ++i) EXPECT_EQ(table.at(i).worked, 0);
}

TEST(SectionTable, FindSectionTrimsBothSidesAndMatchesWholeAbbreviations) {
    SectionTable table;
    table.load();
    // Blanks around the text are ignored, but case is not, and a part such as YU does not find
    // YU/NWT. Empty text finds nothing in this list.
    const std::pair<const char*, std::size_t> cases[] = {
        {" CT ", 1}, {"CT", 1},  {"YU", 0}, {"YU/NWT", 77}, {"MIN", 65},
        {"MN", 0},   {"AB", 75}, {"", 0},   {"ct", 0},      {"Invalid Data! ", 0}};
    for (const auto& [text, index] : cases) EXPECT_EQ(table.findSection(text), index) << text;

    // Every row of both lists is found at its own place; of two equal abbreviations, the first.
    for (const SectionGroups* groups : {&builtInSections(), &currentSections()}) {
        // The same table is loaded again, so rows of the previous list must be gone; otherwise
        // shared abbreviations would be found at their old places.
        table.loadFrom(*groups);
        for (std::size_t i = 1; i <= table.size(); ++i)
            EXPECT_EQ(table.findSection(table.at(i).abbrev), i) << table.at(i).abbrev;
    }
    // The second EMA still takes up row 3, which is why NLI is in row 4 and not 3.
    table.loadFrom({{"1", {"CT", "EMA"}}, {"2", {"EMA", "NLI"}}});
    EXPECT_EQ(table.findSection("EMA"), 2u);
    EXPECT_EQ(table.findSection("NLI"), 4u);
}

// A record's section field, six characters padded with blanks, is looked up as it is: it must
// find what its trimmed text finds, for lists with blank, padded, repeated and long entries.
TEST(SectionTable, APaddedFieldFindsTheRowOfItsTrimmedText) {
    // The reference answer: trims both the row and the text, and takes the first match.
    auto linearScan = [](const SectionTable& table, std::string_view text) -> std::size_t {
        for (std::size_t i = 1; i <= table.size(); ++i)
            if (trimView(table.at(i).abbrev) == trimView(text)) return i;
        return 0;
    };
    // Here " CT" and "CT" are the same once trimmed, so the first row must win. The empty entry
    // makes a blank field find a row, where the two real lists have none to offer. ABCDEFGH is
    // longer than the field.
    const SectionGroups odd = {{"1", {" CT", "CT", "", "EMA", " EMA  ", "ABCDEF", "ABCDEFGH"}},
                               {"2", {"   ", "NLI", "NL", "ABCDEF"}}};
    SectionTable table;
    for (const SectionGroups* groups : {&builtInSections(), &currentSections(), &odd}) {
        table.loadFrom(*groups);
        std::vector<std::string> fields = {"      ", " CT   ", "CT    ", "  CT  ", "NL I  ",
                                           "ct    ", "ABCDEF", "ABCDEG", "MIN   ", "NLI   "};
        for (std::size_t i = 1; i <= table.size(); ++i) {
            const std::string& abbrev = table.at(i).abbrev;
            fields.push_back(abbrev);
            // Moves the abbreviation one place to the right. One of six characters loses its last:
            // YU/NWT becomes " YU/NW", which must not find it.
            fields.push_back((" " + abbrev).substr(0, 6));
            // Drops the first character instead, so "CT    " becomes "T     ". This needs an
            // abbreviation of at least one character, since substr(1) throws on an empty string.
            fields.push_back(abbrev.substr(1) + " ");
        }
        for (const std::string& field : fields)
            EXPECT_EQ(table.findSection(field), linearScan(table, field)) << '"' << field << '"';
    }
}

TEST(SectionTable, MarkWorkedCountsOnlyTheFirstTime) {
    SectionTable table;
    table.load();
    EXPECT_TRUE(table.markWorked(12));
    EXPECT_EQ(table.at(12).worked, -1);
    EXPECT_FALSE(table.markWorked(12));
    EXPECT_EQ(table.at(12).worked, -1);
    // Places outside 1 to 77 are answered with false, the same as a section already worked.
    EXPECT_FALSE(table.markWorked(0));
    EXPECT_FALSE(table.markWorked(78));
}

ReceivedExchange exchangeFor(const std::string& call) { return {"0123", "A", call, "88", "CT"}; }

TEST(BuildRecord, BandAndTimeMarksFollowTheLastBandMark) {
    ContestState state;
    state.activeBand = "3.5";
    // A new state has no band logged yet and an on mark pending, so the first record gets both
    // marks and clears the pending one. The blanks around the call are trimmed before it is
    // stored.
    QsoRecord first = buildRecord(exchangeFor(" K1ABC "), state, "2130");
    EXPECT_EQ(first.bandMark(), "*3.5");
    EXPECT_EQ(first.timeMark(), "+2130");
    EXPECT_EQ(first.utcTime(), "2130");
    EXPECT_EQ(first.callsign(), "K1ABC     ");
    EXPECT_EQ(first.rcvdNumber(), "0123");
    EXPECT_EQ(first.section(), "CT    ");
    EXPECT_FALSE(state.onMarkPending);

    QsoRecord second = buildRecord(exchangeFor("W1AW"), state, "2131");
    EXPECT_EQ(second.bandMark(), "    ");
    EXPECT_EQ(second.timeMark(), "     ");

    // A band change and back before the next commit leaves no trace.
    state.activeBand = "14";
    state.activeBand = "3.5";
    EXPECT_EQ(buildRecord(exchangeFor("N1XX"), state, "2132").bandMark(), "    ");

    state.activeBand = "7";
    EXPECT_EQ(buildRecord(exchangeFor("N2XX"), state, "2133").bandMark(), "*7  ");
    EXPECT_EQ(state.lastLoggedBand, "7");
    state.activeBand = "1.8";
    EXPECT_EQ(buildRecord(exchangeFor("N3XX"), state, "2134").bandMark(), "*1.8");
}

TEST(BuildRecord, ResumedLogOnTheSameBandGetsOnlyTheTimeMark) {
    ContestState state;
    // Stands for a log taken up again: the band is already known, but the on mark is still
    // pending. The two marks are therefore decided separately.
    state.lastLoggedBand = "3.5";
    state.activeBand = "3.5";
    QsoRecord record = buildRecord(exchangeFor("K1ABC"), state, "0015");
    EXPECT_EQ(record.bandMark(), "    ");
    EXPECT_EQ(record.timeMark(), "+0015");
}

TEST(ApplyOffMark, MarksOnlyTheLastRecordAndLeavesAnEmptyLog) {
    QsoLog empty;
    applyOffMark(empty);
    EXPECT_TRUE(empty.empty());

    ContestState state;
    state.activeBand = "3.5";
    QsoLog one;
    one.append(buildRecord(exchangeFor("K1ABC"), state, "2130"));
    applyOffMark(one);
    // The off mark replaces the on mark in the same field: +2130 becomes -2130.
    EXPECT_EQ(one.at(1).timeMark(), "-2130");

    one.append(buildRecord(exchangeFor("W1AW"), state, "2145"));
    applyOffMark(one);
    EXPECT_EQ(one.at(1).timeMark(), "-2130");
    // This record had a blank time mark, so the 2145 must come from its own time field.
    EXPECT_EQ(one.at(2).timeMark(), "-2145");
}

// The index must answer exactly as a scan of the trimmed, stored (cut) call signs would.
TEST(QsoLog, CallIndexAgreesWithALinearScan) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure can
    // be repeated.
    std::mt19937 random(20261107);
    const std::vector<std::string> pieces = {"K1ABC", "W1AW",    "N5XX", "VE3ABC",
                                             "AA1ZZ", "K1ABC/3", "KABC", ""};
    // Few distinct pieces make repeats frequent. The long ending goes past the ten characters of
    // the field, so different texts can end up as the same stored call, and the empty piece gives
    // blank calls.
    auto randomCall = [&] {
        std::string call = pieces[random() % pieces.size()];
        if (random() % 3 == 0) call += std::to_string(random() % 50);
        if (random() % 4 == 0) call = " " + call;
        if (random() % 4 == 0) call += "  ";
        if (random() % 10 == 0) call += "LONGERTHANTEN";
        return call;
    };
    auto linearScan = [](const QsoLog& log, std::string_view call) -> std::size_t {
        for (std::size_t i = 1; i <= log.size(); ++i)
            if (trim(log.at(i).callsign()) == trim(call)) return i;
        return 0;
    };

    QsoLog log;
    std::vector<std::string> typed;
    for (int i = 0; i < 3000; ++i) {
        QsoRecord record;
        typed.push_back(randomCall());
        record.setCallsign(typed.back());
        // Must be worked out before the append, or the scan would find the record itself. It uses
        // the record's call, already cut, not the text as typed.
        const bool firstOfItsCall = linearScan(log, record.callsign()) == 0;
        EXPECT_EQ(log.append(record), firstOfItsCall) << typed.back();
    }
    // Corrections: the index must follow a changed call and a removed last record.
    for (std::size_t index : {1u, 17u, 2999u}) {
        QsoRecord record = log.at(index);
        record.setCallsign(randomCall());
        log.replace(index, record);
    }
    log.removeLast();
    std::vector<std::string> queries = typed;
    for (int i = 0; i < 2000; ++i) queries.push_back(randomCall());
    // K1ABCLONGE is exactly what the ten-character field keeps of K1ABC with the long ending. A
    // query is not cut in this way, so a longer text finds nothing.
    queries.insert(queries.end(), {"", " ", "K1ABC", "  K1ABC  ", "K1ABCLONGE", "NOBODY"});
    int matches = 0;
    for (const std::string& query : queries) {
        const std::size_t expected = linearScan(log, query);
        matches += expected != 0;
        EXPECT_EQ(log.firstWithCall(query), expected) << '"' << query << '"';
        EXPECT_EQ(log.containsCall(query), expected != 0) << '"' << query << '"';
    }
    // Guards against a test that proves nothing: some queries must hit and some must miss.
    EXPECT_GT(matches, 0);
    EXPECT_LT(matches, static_cast<int>(queries.size()));
}

// Batches of any size, crossing the index's growths and the fetch-ahead's own runs, must leave
// the log and its answers as the same records appended one by one would, each answer added
// after those already held.
TEST(QsoLog, AppendAllAnswersAsAppendOneByOne) {
    std::mt19937 random(20261221);
    std::vector<QsoRecord> records(2500);
    for (QsoRecord& record : records) {
        // 2500 records share 1500 possible calls, so repeats occur within a batch as well as
        // across batches.
        std::string call = "K" + std::to_string(random() % 1500);
        if (random() % 5 == 0) call = "  " + call + " ";
        record.setCallsign(call);
    }
    QsoLog single;
    std::vector<bool> expected;
    for (const QsoRecord& record : records) expected.push_back(single.append(record));

    for (std::size_t batchSize : {1u, 5u, 31u, 32u, 33u, 64u, 200u, 2500u}) {
        QsoLog log;
        std::vector<bool> firsts = {true};  // held before: the answers go after it
        for (std::size_t from = 0; from < records.size(); from += batchSize) {
            // The last batch may be short: with 33 at a time, 75 batches cover 2475 records and 25
            // are left.
            const std::size_t count = std::min(batchSize, records.size() - from);
            log.appendAll(std::span<const QsoRecord>(records.data() + from, count), firsts);
        }
        ASSERT_EQ(log.size(), records.size()) << batchSize;
        // Must stop the test on failure, because std::equal below reads as many answers from
        // firsts as expected holds.
        ASSERT_EQ(firsts.size(), expected.size() + 1) << batchSize;
        EXPECT_TRUE(firsts.front());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), firsts.begin() + 1)) << batchSize;
        EXPECT_EQ(log.firstsOfTheirCalls(), single.firstsOfTheirCalls()) << batchSize;
        // Goes past the 1500 possible calls, so K1500 to K1599 check that absent calls are
        // answered alike too.
        for (int i = 0; i < 1600; ++i) {
            const std::string query = "K" + std::to_string(i);
            EXPECT_EQ(log.firstWithCall(query), single.firstWithCall(query)) << query;
        }
    }
}

// A load sizes the index for a call a line and fits it after: for a log that repeats its calls
// the answers, and the memory the index keeps, must be those of the records appended one by one.
TEST(QsoLog, AnIndexReservedForMoreCallsAnswersAsAGrownOneAndFitsBack) {
    std::mt19937 random(20261222);
    std::vector<QsoRecord> records(3000);
    // 700 possible calls for 3000 records, so a reserve of one call a line is far too large.
    for (QsoRecord& record : records) record.setCallsign("W" + std::to_string(random() % 700));
    QsoLog single;
    std::vector<bool> expected;
    for (const QsoRecord& record : records) expected.push_back(single.append(record));

    // From no reserve at all, through about the right size, to one far beyond the number of
    // records.
    for (std::size_t reserved : {0u, 1u, 700u, 3000u, 50000u}) {
        QsoLog log;
        log.reserveCalls(reserved);
        std::vector<bool> firsts;
        for (std::size_t from = 0; from < records.size(); from += 64) {
            // The type is named because 64 is an int and std::min could not deduce a common type.
            const std::size_t count = std::min<std::size_t>(64, records.size() - from);
            log.appendAll(std::span<const QsoRecord>(records.data() + from, count), firsts);
        }
        // Comes after the last batch; the slot count compared below is the one left after fitting.
        log.fitCallIndex();
        EXPECT_EQ(firsts, expected) << reserved;
        EXPECT_EQ(log.callSlotCount(), single.callSlotCount()) << reserved;
        EXPECT_EQ(log.firstsOfTheirCalls(), single.firstsOfTheirCalls()) << reserved;
        for (int i = 0; i < 800; ++i) {
            const std::string query = "W" + std::to_string(i);
            EXPECT_EQ(log.firstWithCall(query), single.firstWithCall(query)) << query;
        }
        // The fitted index goes on growing as the log does.
        QsoLog grown = single;
        for (int i = 0; i < 2000; ++i) {
            QsoRecord record;
            record.setCallsign("N" + std::to_string(i));
            EXPECT_EQ(log.append(record), grown.append(record)) << i;
        }
        EXPECT_EQ(log.callSlotCount(), grown.callSlotCount()) << reserved;
        EXPECT_EQ(log.firstWithCall("N1999"), grown.firstWithCall("N1999")) << reserved;
    }
}

}  // namespace
}  // namespace logvane
