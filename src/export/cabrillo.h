#pragma once
// Cabrillo 3.0, the form contest sponsors take logs in: a tagged header and one QSO: line per
// contact in the Sweepstakes template's columns.

#include <string>
#include <vector>

#include "contest/cabrillo_category.h"
#include "export/export_log.h"
#include "export/output_sink.h"

namespace logvane {

// What the operator tells about the entry; the rest of the header comes from the log.
struct CabrilloEntry {
    std::string mode = "CW";  // "CW" or "PH"
    // CATEGORY-OPERATOR, -ASSISTED, -POWER and -STATION (left out when empty), and OPERATORS
    // (the own call when empty).
    CabrilloCategory category{"SINGLE-OP", "NON-ASSISTED", "HIGH", "", "", ""};
    std::string name, email, club;     // left out when empty
    std::vector<std::string> soapbox;  // one SOAPBOX: line each
    std::string createdBy;             // program name and version
};

// One QSO: line without its line end: "QSO:", frequency in kHz (contactKhz), mode, date, time,
// sent call, serial, precedence, check and section, then the received five, each field in
// its template columns. A field longer than its columns pushes the rest right rather than
// being cut; blanks at the end are dropped.
std::string cabrilloQsoLine(const ExportLog& log, const ExportContact& contact,
                            const std::string& mode);

// The whole file, CR LF after every line, START-OF-LOG: first and END-OF-LOG: last, with the
// recounted score as CLAIMED-SCORE. Duplicates are written like any other contact.
std::string formatCabrillo(const ExportLog& log, const CabrilloEntry& entry);
// The same into `sink`, a piece at a time.
void writeCabrillo(const ExportLog& log, const CabrilloEntry& entry, OutputSink& sink);

// The contact's frequency in kHz, rounded: its own where known, else its band edge.
long long contactKhz(const ExportContact& contact);

// The band edge in kHz of a kBandTable index: 1800, 3500, 7000, 14000, 21000, 28000.
int bandEdgeKhz(int band);

// A received serial number without its leading zeros ("0012" -> "12", "0000" -> "0"); a
// text that is not all digits is only trimmed.
std::string plainNumber(std::string_view text);

}  // namespace logvane
