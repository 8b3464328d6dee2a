/*
 * Writes a contest log as ADIF text: one header, then one record per contact. formatAdif collects
 * what writeAdif produces, so the text in memory and the text sent to a sink come from the same
 * code. Each value goes through adifField, which puts its length in front.
 */
#include "export/adif.h"

#include "export/cabrillo.h"

namespace logvane {
namespace {

constexpr const char* kBandNames[6] = {"160m", "80m", "40m", "20m", "15m", "10m"};
constexpr const char* kFrequencies[6] = {"1.800", "3.500", "7.000", "14.000", "21.000", "28.000"};

// MHz with at least three decimals and no trailing zeros beyond them: "7.025", "14.0253".
std::string megahertz(std::int64_t hz) {
    // Adding a million keeps leading zeros: 7025000 Hz leaves 25000, which becomes "1025000", then
    // "025000" and finally "025", giving "7.025".
    std::string fraction = std::to_string(1'000'000 + hz % 1'000'000).substr(1);
    while (fraction.size() > 3 && fraction.back() == '0') fraction.pop_back();
    return std::to_string(hz / 1'000'000) + "." + fraction;
}

}  // namespace

std::string adifField(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

std::string formatAdif(const ExportLog& log, const AdifEntry& entry) {
    return wholeText([&](OutputSink& sink) { writeAdif(log, entry, sink); });
}

void writeAdif(const ExportLog& log, const AdifEntry& entry, OutputSink& sink) {
    // Any mode other than exactly "CW" is written as SSB.
    const bool cw = entry.mode == "CW";
    std::string& out = sink.text();
    out += "Logvane contest log, ARRL Sweepstakes\r\n";
    out += adifField("ADIF_VER", "3.1.4") + "\r\n";
    out += adifField("PROGRAMID", "logvane-export") + "\r\n";
    out += adifField("PROGRAMVERSION", entry.programVersion) + "\r\n";
    out += adifField("CREATED_TIMESTAMP", entry.createdTimestamp) + "\r\n";
    out += "<EOH>\r\n";

    for (const ExportContact& contact : log.contacts) {
        const QsoRecord& r = contact.record;
        auto field = [&out](const std::string& name, const std::string& value) {
            // Leaves out empty values, so callers need no test of their own.
            if (!value.empty()) out += adifField(name, value) + " ";
        };
        field("CALL", trim(r.callsign()));
        field("QSO_DATE", compactDate(contact.when.date));
        field("TIME_ON", hhmm(contact.when));
        // The band indexes two tables of six entries, so it must lie between 0 and 5.
        field("BAND", kBandNames[contact.band]);
        // Without a recorded frequency the band's entry in kFrequencies stands in.
        field("FREQ", contact.frequencyHz > 0 ? megahertz(contact.frequencyHz)
                                              : kFrequencies[contact.band]);
        field("MODE", cw ? "CW" : "SSB");
        field("CONTEST_ID", cw ? "ARRL-SS-CW" : "ARRL-SS-SSB");
        field("STATION_CALLSIGN", log.ownCall);
        field("STX", std::to_string(sentSerial(contact)));
        const std::string number = plainNumber(r.rcvdNumber());
        // An empty number also counts as digits, but field then drops it.
        const bool digits = number.find_first_not_of("0123456789") == std::string::npos;
        field(digits ? "SRX" : "SRX_STRING", number);
        field("PRECEDENCE", trim(r.precedence()));
        field("CHECK", trim(r.check()));
        if (contact.sectionKnown) field("ARRL_SECT", trim(r.section()));
        out += "<EOR>\r\n";
        // Called after a complete record, so that the text need not pile up for the whole log.
        sink.spill();
    }
}

}  // namespace logvane
