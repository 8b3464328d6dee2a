// The scoreboards' document: every element the distributor's format names, in its form.
#include "contest/score_document.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace logvane {
namespace {

TEST(ScoreDocument, HoldsEveryPartOfTheFormat) {
    ScoreDocument d;
    d.contest = "ARRL-SS-CW";
    d.call = "K9OP";
    d.operators = "K9OP";
    d.club = "Frankford Radio Club";
    d.software = "Logvane";
    d.version = "2.0.0";
    d.section = "WI";
    d.ops = "SINGLE-OP";
    d.mode = "CW";
    d.power = "LOW";
    d.assisted = "NON-ASSISTED";
    d.bandContacts = {1, 20, 300, 4, 0, 5};
    d.multipliers = 77;
    d.score = 2 * 330 * 77;
    d.timestamp = "2026-11-08 03:12:00";
    EXPECT_EQ(formatScoreDocument(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<dynamicresults>\n"
              "  <contest>ARRL-SS-CW</contest>\n"
              "  <call>K9OP</call>\n"
              "  <ops>K9OP</ops>\n"
              "  <class ops=\"SINGLE-OP\" mode=\"CW\" power=\"LOW\" bands=\"ALL\" "
              "transmitter=\"ONE\" assisted=\"NON-ASSISTED\"/>\n"
              "  <club>Frankford Radio Club</club>\n"
              "  <soft>Logvane</soft>\n"
              "  <version>2.0.0</version>\n"
              "  <qth>\n"
              "    <arrlsection>WI</arrlsection>\n"
              "  </qth>\n"
              "  <breakdown>\n"
              "    <qso band=\"160\" mode=\"CW\">1</qso>\n"
              "    <qso band=\"80\" mode=\"CW\">20</qso>\n"
              "    <qso band=\"40\" mode=\"CW\">300</qso>\n"
              "    <qso band=\"20\" mode=\"CW\">4</qso>\n"
              "    <qso band=\"15\" mode=\"CW\">0</qso>\n"
              "    <qso band=\"10\" mode=\"CW\">5</qso>\n"
              "    <qso band=\"total\" mode=\"ALL\">330</qso>\n"
              "    <mult band=\"total\" mode=\"ALL\" type=\"sec\">77</mult>\n"
              "  </breakdown>\n"
              "  <score>50820</score>\n"
              "  <timestamp>2026-11-08 03:12:00</timestamp>\n"
              "</dynamicresults>\n");
}

TEST(ScoreDocument, TextsAreEscapedAndPhoneIsPh) {
    ScoreDocument d;
    d.contest = "ARRL-SS-SSB";
    d.mode = "SSB";
    d.club = "A&B <\"Club\"> '73'\x01\xe9";
    const std::string text = formatScoreDocument(d);
    EXPECT_NE(text.find("<club>A&amp;B &lt;&quot;Club&quot;&gt; &apos;73&apos;?"
                        "?</club>"),
              std::string::npos);
    EXPECT_NE(text.find("<qso band=\"20\" mode=\"PH\">0</qso>"), std::string::npos);
    EXPECT_NE(text.find("mode=\"SSB\""), std::string::npos);
}

// Each call counts once, on the band of its first contact; the band follows the band marks.
TEST(ScoreDocument, TheBreakdownCountsEachCallOnceOnItsBand) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> contacts;  // band mark, call
        std::array<long long, 6> bands;                             // 160 80 40 20 15 10
    };
    const Case cases[] = {
        {"no contacts", {}, {0, 0, 0, 0, 0, 0}},
        {"no band marks: 3.5 MHz", {{"", "K1ABC"}, {"", "W1AW"}}, {0, 2, 0, 0, 0, 0}},
        {"before the first mark: that mark's band",
         {{"", "K1ABC"}, {"*14", "W1AW"}, {"", "N2BB"}},
         {0, 0, 0, 3, 0, 0}},
        {"a dupe on another band counts nowhere",
         {{"*1.8", "K1ABC"}, {"*28", "K1ABC "}, {"", "W1AW"}},
         {1, 0, 0, 0, 0, 1}},
        {"a mark of no band keeps the band", {{"*7", "K1ABC"}, {"*5", "W1AW"}}, {0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        QsoLog log;
        for (const auto& [mark, call] : c.contacts) {
            QsoRecord r;
            r.setBandMark(mark);
            r.setCallsign(call);
            log.append(r);
        }
        EXPECT_EQ(validContactsByBand(log), c.bands) << c.name;
    }
}

// Over a station each call counts once whichever node logged it, and each node's contacts
// before its first band mark go on that node's first band, not another node's.
TEST(ScoreDocument, TheStationsBreakdownCountsEachCallOnceOverEveryNode) {
    SectionTable table;
    table.load();
    StationTally tally("RUN", table);
    const struct {
        const char *node, *mark, *call;
    } contacts[] = {
        {"RUN", "", "K1ABC"},      // before RUN's first mark: on 7 MHz
        {"MULT", "", "W1AW"},      // before MULT's first mark: on 14 MHz
        {"RUN", "*7", "N2BB"},     //
        {"MULT", "*14", "K1ABC"},  // a station dupe: nowhere
        {"MULT", "", "K5ZD"},      // 14 MHz
        {"S2", "", "W9XX"},        // a node without marks: 3.5 MHz
        {"RUN", "*28", "W1AW"},    // a dupe of MULT's
    };
    std::map<std::string, std::size_t> numbers;
    for (const auto& c : contacts) {
        QsoRecord r;
        r.setBandMark(c.mark);
        r.setCallsign(c.call);
        tally.put(c.node, ++numbers[c.node], r);
    }
    EXPECT_EQ(validContactsByBand(tally), (std::array<long long, 6>{0, 1, 2, 2, 0, 0}));
}

}  // namespace
}  // namespace logvane
