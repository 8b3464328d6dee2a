#pragma once
// ADIF 3.1 text (.adi), the form general logbooks take: fields written <NAME:length>value,
// the header ended by <EOH>, each contact by <EOR>.

#include <string>

#include "export/export_log.h"
#include "export/output_sink.h"

namespace logvane {

// One field; the length counts the value's bytes.
std::string adifField(const std::string& name, const std::string& value);

struct AdifEntry {
    std::string mode = "CW";       // "CW" or "PH" (written as SSB)
    std::string programVersion;    // PROGRAMVERSION
    std::string createdTimestamp;  // "YYYYMMDD HHMMSS", UTC
};

// The whole file: header, then per contact CALL, QSO_DATE, TIME_ON, BAND, FREQ (MHz), MODE,
// CONTEST_ID, STATION_CALLSIGN, STX, SRX, PRECEDENCE, CHECK, ARRL_SECT. A field with nothing
// to say is left out; so is a section outside the chosen table (the "Invali" of a duplicate).
// A received number that is not all digits goes to SRX_STRING instead of SRX.
std::string formatAdif(const ExportLog& log, const AdifEntry& entry);
// The same into `sink`, a piece at a time.
void writeAdif(const ExportLog& log, const AdifEntry& entry, OutputSink& sink);

}  // namespace logvane
