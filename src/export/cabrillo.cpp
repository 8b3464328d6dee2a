/*
 * Turns a finished ExportLog into Cabrillo text, a header built from the log and the entry
 * followed by one fixed-column line per contact. The work is done in writeCabrillo, which appends
 * to the sink's own string and lets the sink spill after each contact; formatCabrillo runs the
 * same code to get one string. Each contact line goes through the Columns helper, which pads
 * fields in place at the end of that shared string, so nothing here may assume that the string
 * starts empty.
 */
#include "export/cabrillo.h"

#include <cstdio>

namespace logvane {
namespace {

enum class Align { kLeft, kRight };

// Appends a line of fields to `line`, each in at least its width and one blank after the one
// before.
class Columns {
  public:
    // The start position is taken before `start` is appended, so end() can trim this line without
    // touching lines already in the string.
    explicit Columns(std::string& line, std::string_view start) : line_(line), begin_(line.size()) {
        line_ += start;
    }
    // The separating blank comes on top of the width: "7025" right-aligned in 5 after "QSO:" gives
    // "QSO:  7025", one separator and one pad. The size test keeps the unsigned subtraction from
    // wrapping for a value longer than its width.
    Columns& add(std::string_view value, std::size_t width, Align align = Align::kLeft) {
        const std::size_t pad = value.size() < width ? width - value.size() : 0;
        line_ += ' ';
        if (align == Align::kRight) line_.append(pad, ' ');
        line_ += value;
        if (align == Align::kLeft) line_.append(pad, ' ');
        return *this;
    }
    // Drops the blanks at the end.
    void end() {
        std::size_t last = line_.size();
        while (last > begin_ && line_[last - 1] == ' ') --last;
        line_.resize(last);
    }

  private:
    std::string& line_;
    std::size_t begin_;
};

}  // namespace

int bandEdgeKhz(int band) {
    constexpr int kEdges[6] = {1800, 3500, 7000, 14000, 21000, 28000};
    // The index must be 0 to 5 and is not checked. The -1 that stands for no band while a log is
    // read is replaced before the log is returned.
    return kEdges[band];
}

long long contactKhz(const ExportContact& contact) {
    // Adding 500 before the division rounds to the nearest kHz: 7025499 Hz gives 7025 and 7025500
    // Hz gives 7026.
    if (contact.frequencyHz > 0) return (contact.frequencyHz + 500) / 1000;
    return bandEdgeKhz(contact.band);
}

std::string plainNumber(std::string_view text) {
    const std::string number = trim(text);
    // The empty test keeps a missing number blank; without it the search below would find no
    // nonzero digit and return "0".
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return number;
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string::npos ? "0" : number.substr(first);
}

void appendCabrilloQsoLine(std::string& out, const ExportLog& log, const ExportContact& contact,
                           const std::string& mode) {
    const QsoRecord& r = contact.record;
    char khz[24], serial[24], time[16];
    std::snprintf(khz, sizeof khz, "%lld", contactKhz(contact));
    // Takes the serial that was really sent, which in a station with a shared sequence can differ
    // from the line number.
    std::snprintf(serial, sizeof serial, "%lld", static_cast<long long>(sentSerial(contact)));
    std::snprintf(time, sizeof time, "%02d%02d", contact.when.hour, contact.when.minute);
    Columns(out, "QSO:")
        .add(khz, 5, Align::kRight)
        .add(mode, 2)
        .add(isoDate(contact.when.date), 10)
        .add(time, 4)
        .add(log.ownCall, 10)
        .add(serial, 4, Align::kRight)
        .add(log.ownPrecedence, 1)
        .add(log.ownCheck, 2)
        .add(log.ownSection, 3)
        .add(trimView(r.callsign()), 10)
        .add(plainNumber(r.rcvdNumber()), 4, Align::kRight)
        .add(trimView(r.precedence()), 1)
        .add(trimView(r.check()), 2)
        .add(trimView(r.section()), 3)
        .end();
}

std::string cabrilloQsoLine(const ExportLog& log, const ExportContact& contact,
                            const std::string& mode) {
    std::string line;
    appendCabrilloQsoLine(line, log, contact, mode);
    return line;
}

std::string formatCabrillo(const ExportLog& log, const CabrilloEntry& entry) {
    return wholeText([&](OutputSink& sink) { writeCabrillo(log, entry, sink); });
}

void writeCabrillo(const ExportLog& log, const CabrilloEntry& entry, OutputSink& sink) {
    // This reference is used across all the spill() calls below, so it relies on the sink keeping
    // the same string object.
    std::string& out = sink.text();
    auto tag = [&out](const std::string& name, const std::string& value) {
        out += name + ": " + value + "\r\n";
    };
    // Any mode other than "CW" gets the SSB header values, while the contact lines carry
    // entry.mode as given.
    const bool cw = entry.mode == "CW";
    tag("START-OF-LOG", "3.0");
    tag("CONTEST", cw ? "ARRL-SS-CW" : "ARRL-SS-SSB");
    tag("CALLSIGN", log.ownCall);
    tag("LOCATION", log.ownSection);
    const CabrilloCategory& category = entry.category;
    tag("CATEGORY-OPERATOR", category.operator_);
    tag("CATEGORY-ASSISTED", category.assisted);
    tag("CATEGORY-BAND", "ALL");
    tag("CATEGORY-MODE", cw ? "CW" : "SSB");
    tag("CATEGORY-POWER", category.power);
    if (!category.station.empty()) tag("CATEGORY-STATION", category.station);
    tag("CATEGORY-TRANSMITTER", "ONE");
    tag("CLAIMED-SCORE", std::to_string(log.score));
    tag("OPERATORS", category.operators.empty() ? log.ownCall : category.operators);
    if (!entry.name.empty()) tag("NAME", entry.name);
    if (!entry.email.empty()) tag("EMAIL", entry.email);
    if (!entry.club.empty()) tag("CLUB", entry.club);
    for (const std::string& line : entry.soapbox) tag("SOAPBOX", line);
    tag("CREATED-BY", entry.createdBy);
    for (const ExportContact& contact : log.contacts) {
        appendCabrilloQsoLine(out, log, contact, entry.mode);
        out += "\r\n";
        // Called after a complete line, so text handed on here ends at a line end. The END-OF-LOG
        // line is added after the last spill and is still in the sink's string on return.
        sink.spill();
    }
    out += "END-OF-LOG:\r\n";
}

}  // namespace logvane
