/*
 * Feeds short call history texts to CallHistory::fromText and looks up what was kept; each reading
 * yields the history, an error text and a count of bad lines. The section table passed along
 * decides which section codes survive, so one text can give different entries under different
 * tables. The last test goes through historyFileText and back, so writer and reader have to agree
 * on the format.
 */
#include "contest/call_history.h"

#include <gtest/gtest.h>

#include "contest/section_lists.h"

namespace logvane {
namespace {

SectionTable sections1990() {
    SectionTable table;
    table.load();
    return table;
}

struct Case {
    const char* name;
    std::string text;
    // Distinct calls, so a call given twice adds one. A bad line is one dropped whole; a line that
    // only lost its check or section is not counted.
    std::size_t calls, bad;
    // The entry of W1AW, when the file has one: check, section, user text.
    const char *check, *section, *userText;
};

TEST(CallHistory, ReadsGoodOddAndBadLines) {
    const Case cases[] = {
        {"plain", "# comment\n!!Order!!,Call,CK,Sect,UserText\nW1AW,72,CT,Hiram\n", 1, 0, "72",
         "CT", "Hiram"},
        {"CR LF, blanks, lower case", "!!Order!!, Call ,CK,Sect\r\n  w1aw , 72 , ct \r\n", 1, 0,
         "72", "CT", ""},
        {"columns in another order, others ignored",
         "!!Order!!,Sect,Name,Check,Call,Exch1\nCT,Hiram,72,W1AW,x\n", 1, 0, "72", "CT", ""},
        {"a bad check or section is left out, the rest kept",
         "!!Order!!,Call,CK,Sect\nW1AW,7,XX\nK1ZZ,123,CT\n", 2, 0, "", "", ""},
        {"a short line keeps what it has", "!!Order!!,Call,CK,Sect\nW1AW\n", 1, 0, "", "", ""},
        {"the later line of a call wins", "!!Order!!,Call,CK,Sect\nW1AW,72,CT\nW1AW,73,EMA\n", 1, 0,
         "73", "EMA", ""},
        {"a second order line applies after it",
         "!!Order!!,Call,CK,Sect\nK1ZZ,72,CT\n!!Order!!,Sect,Call\nCT,W1AW\n", 2, 0, "", "CT", ""},
        {"lines before any order, without a call, or of no call's characters are bad",
         "W1AW,72,CT\n!!Order!!,Call,CK\n,72\nW1 AW,72\nW1AW\"X,72\nK1ZZ,72\n", 1, 4, nullptr,
         nullptr, nullptr},
        {"lines under an order without Call are bad",
         "!!Order!!,Call,CK\nK1ZZ,72\n!!Order!!,CK,Sect\n72,CT\n", 1, 1, nullptr, nullptr, nullptr},
        {"blank lines and comments are not bad", "\n   \n#x,y\n!!Order!!,Call\n\nW1AW\n", 1, 0, "",
         "", ""},
    };
    const SectionTable sections = sections1990();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallHistory::Read read = CallHistory::fromText(c.text, sections);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.history.size(), c.calls);
        EXPECT_EQ(read.badLines, c.bad);
        const HistoryEntry* entry = read.history.find("W1AW");
        // A null check marks the cases where W1AW must be absent. An empty one means the entry is
        // there without a check.
        if (!c.check) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->check, c.check);
        EXPECT_EQ(entry->section, c.section);
        EXPECT_EQ(entry->userText, c.userText);
    }
}

TEST(CallHistory, RefusesAFileWithoutAnOrderNamingCall) {
    const SectionTable sections = sections1990();
    // The marker is matched by case: "!!order!!" in the last text is no order line, so nothing
    // after it is read.
    for (const char* text : {"", "# only a comment\n", "W1AW,72,CT\n", "!!Order!!,CK,Sect\n72,CT\n",
                             "!!order!!,Call\nW1AW\n"}) {
        SCOPED_TRACE(text);
        const CallHistory::Read read = CallHistory::fromText(text, sections);
        EXPECT_EQ(read.error, "has no !!Order!! line naming Call");
        EXPECT_TRUE(read.history.empty());
    }
}

TEST(CallHistory, SectionsAreThoseOfTheListInForce) {
    SectionTable current;
    current.loadFrom(currentSections());
    // Each table knows only one of the two codes, so each reading keeps one section and blanks the
    // other, while both calls stay.
    const std::string text = "!!Order!!,Call,Sect\nW1AW,ONE\nK1ZZ,ON\n";
    // The table is a temporary that is gone after this statement, so the history must not need it
    // for the lookups below.
    const CallHistory::Read old = CallHistory::fromText(text, sections1990());
    const CallHistory::Read now = CallHistory::fromText(text, current);
    EXPECT_EQ(old.history.find("W1AW")->section, "");
    EXPECT_EQ(old.history.find("K1ZZ")->section, "ON");
    EXPECT_EQ(now.history.find("W1AW")->section, "ONE");
    EXPECT_EQ(now.history.find("K1ZZ")->section, "");
}

TEST(CallHistory, WrittenEntriesReadBackTheSame) {
    // Given out of order, while calls() must come back sorted. K1ZZ lacks a check and N5XX a
    // section: an empty field has to return empty, without making its line bad.
    const std::vector<std::pair<std::string, HistoryEntry>> entries = {
        {"W1AW", {"72", "CT", ""}}, {"K1ZZ", {"", "EMA", ""}}, {"N5XX", {"99", "", ""}}};
    const CallHistory::Read read = CallHistory::fromText(historyFileText(entries), sections1990());
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.badLines, 0u);
    EXPECT_EQ(read.history.calls(), (std::vector<std::string>{"K1ZZ", "N5XX", "W1AW"}));
    for (const auto& [call, entry] : entries) {
        EXPECT_EQ(read.history.find(call)->check, entry.check);
        EXPECT_EQ(read.history.find(call)->section, entry.section);
    }
}

}  // namespace
}  // namespace logvane
