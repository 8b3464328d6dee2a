#include "export/cabrillo.h"

namespace logvane {
namespace {

enum class Align { kLeft, kRight };

// Builds a line of fields, each in at least its width and one blank after the one before.
class Columns {
  public:
    explicit Columns(std::string start) : line_(std::move(start)) {}
    Columns& add(const std::string& value, std::size_t width, Align align = Align::kLeft) {
        std::string pad(value.size() < width ? width - value.size() : 0, ' ');
        line_ += ' ';
        line_ += align == Align::kLeft ? value + pad : pad + value;
        return *this;
    }
    std::string text() const { return line_.substr(0, line_.find_last_not_of(' ') + 1); }

  private:
    std::string line_;
};

}  // namespace

int bandEdgeKhz(int band) {
    constexpr int kEdges[6] = {1800, 3500, 7000, 14000, 21000, 28000};
    return kEdges[band];
}

long long contactKhz(const ExportContact& contact) {
    if (contact.frequencyHz > 0) return (contact.frequencyHz + 500) / 1000;
    return bandEdgeKhz(contact.band);
}

std::string plainNumber(std::string_view text) {
    const std::string number = trim(text);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return number;
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string::npos ? "0" : number.substr(first);
}

std::string cabrilloQsoLine(const ExportLog& log, const ExportContact& contact,
                            const std::string& mode) {
    const QsoRecord& r = contact.record;
    return Columns("QSO:")
        .add(std::to_string(contactKhz(contact)), 5, Align::kRight)
        .add(mode, 2)
        .add(isoDate(contact.when.date), 10)
        .add(hhmm(contact.when), 4)
        .add(log.ownCall, 10)
        .add(std::to_string(contact.serial), 4, Align::kRight)
        .add(log.ownPrecedence, 1)
        .add(log.ownCheck, 2)
        .add(log.ownSection, 3)
        .add(trim(r.callsign()), 10)
        .add(plainNumber(r.rcvdNumber()), 4, Align::kRight)
        .add(trim(r.precedence()), 1)
        .add(trim(r.check()), 2)
        .add(trim(r.section()), 3)
        .text();
}

std::string formatCabrillo(const ExportLog& log, const CabrilloEntry& entry) {
    std::string out;
    auto tag = [&out](const std::string& name, const std::string& value) {
        out += name + ": " + value + "\r\n";
    };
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
    for (const ExportContact& contact : log.contacts)
        out += cabrilloQsoLine(log, contact, entry.mode) + "\r\n";
    out += "END-OF-LOG:\r\n";
    return out;
}

}  // namespace logvane
