// The scoreboards' document: every element the distributor's format names, in its form.
#include "contest/score_document.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace logvane
