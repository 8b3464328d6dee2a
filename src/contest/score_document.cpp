/*
 * Counts the valid contacts on each band, from one log or from a whole station, and writes a
 * filled-in score document as XML. Both counts go over the contacts twice: a contact before the
 * first band mark takes its band from a later one, so that mark must be found before counting
 * starts. The writer computes only the contact total; the multipliers and the score are printed as
 * given.
 */
#include "contest/score_document.h"

#include <unordered_set>
#include <vector>

#include "contest/log_model.h"

namespace logvane {
namespace {

// Works byte by byte, so a two-byte UTF-8 letter becomes two question marks. Quotes are replaced
// as well because the result also goes into attribute values.
std::string escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // XML 1.0 has no control characters but these; a byte beyond ASCII is of no
                // known encoding here.
                if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f)
                    out += '?';
                else
                    out += ch;
        }
    }
    return out;
}

// Only the text is escaped; the name goes in as it stands and must already be a valid XML name.
std::string element(const char* name, std::string_view text) {
    return std::string("  <") + name + ">" + escaped(text) + "</" + name + ">\n";
}

}  // namespace

std::array<long long, 6> validContactsByBand(const QsoLog& log) {
    int band = 1;  // 3.5 MHz
    for (std::size_t i = 1; i <= log.size(); ++i) {
        if (const int marked = bandOfMark(log.at(i).bandMark()); marked >= 0) {
            band = marked;
            break;
        }
    }
    std::array<long long, 6> counts{};
    std::unordered_set<std::string> calls;
    for (std::size_t i = 1; i <= log.size(); ++i) {
        const QsoRecord& record = log.at(i);
        // The band moves before the duplicate test, so a mark on a duplicate still holds for the
        // contacts after it. With no mark, 7 MHz, 14 MHz on a duplicate, then no mark, the counts
        // are two on 7 MHz and one on 14 MHz.
        if (const int marked = bandOfMark(record.bandMark()); marked >= 0) band = marked;
        if (calls.insert(trim(record.callsign())).second) ++counts[static_cast<std::size_t>(band)];
    }
    return counts;
}

std::array<long long, 6> validContactsByBand(const StationTally& tally) {
    std::vector<int> firstBand;  // by node: the band of its first mark, -1 while none came
    for (std::size_t i = 1; i <= tally.size(); ++i) {
        const StationContact contact = tally.at(i);
        // New places are filled with -1 because 0 is a real band index.
        if (firstBand.size() <= contact.node) firstBand.resize(contact.node + 1, -1);
        if (firstBand[contact.node] < 0) firstBand[contact.node] = contact.band;
    }
    std::array<long long, 6> counts{};
    for (std::size_t i = 1; i <= tally.size(); ++i) {
        const StationContact contact = tally.at(i);
        // Duplicates are skipped only in this second pass; in the first, a duplicate's band can
        // still settle its node's first band.
        if (contact.duplicate) continue;
        int band = contact.band >= 0 ? contact.band : firstBand[contact.node];
        if (band < 0) band = 1;  // 3.5 MHz
        ++counts[static_cast<std::size_t>(band)];
    }
    return counts;
}

std::string formatScoreDocument(const ScoreDocument& d) {
    // The contact rows say PH where the class element keeps SSB.
    const std::string qsoMode = d.mode == "SSB" ? "PH" : d.mode;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dynamicresults>\n";
    out += element("contest", d.contest);
    out += element("call", d.call);
    out += element("ops", d.operators);
    out += "  <class ops=\"" + escaped(d.ops) + "\" mode=\"" + escaped(d.mode) + "\" power=\"" +
           escaped(d.power) + "\" bands=\"" + escaped(d.bands) + "\" transmitter=\"" +
           escaped(d.transmitter) + "\" assisted=\"" + escaped(d.assisted) + "\"/>\n";
    out += element("club", d.club);
    out += element("soft", d.software);
    out += element("version", d.version);
    out += "  <qth>\n  " + element("arrlsection", d.section) + "  </qth>\n";
    out += "  <breakdown>\n";
    long long total = 0;
    for (std::size_t b = 0; b < 6; ++b) {
        std::string band = kBandTable[b].name;
        band.pop_back();  // "160M" -> "160"
        // Summed from the same figures as the rows, so the total row always agrees with them.
        total += d.bandContacts[b];
        out += "    <qso band=\"" + band + "\" mode=\"" + escaped(qsoMode) + "\">" +
               std::to_string(d.bandContacts[b]) + "</qso>\n";
    }
    out += "    <qso band=\"total\" mode=\"ALL\">" + std::to_string(total) + "</qso>\n";
    out += "    <mult band=\"total\" mode=\"ALL\" type=\"sec\">" + std::to_string(d.multipliers) +
           "</mult>\n";
    out += "  </breakdown>\n";
    out += "  <score>" + std::to_string(d.score) + "</score>\n";
    out += element("timestamp", d.timestamp);
    out += "</dynamicresults>\n";
    return out;
}

}  // namespace logvane
