#pragma once
// The serials a node of a station network sent (DataFile.SNT): with one sequence shared by
// several computers a contact's serial is no longer its place in the log. One line per contact,
// "number,serial,mark" ended by CR LF ("0003,0017,C"): the contact's number in this log, the
// serial sent to it, C when it was claimed from the station's server, U when it was taken while
// the server could not be reached. A node that names its operator adds the operator's call as
// a fourth field ("0003,0017,C,N2BB"); a line without one was logged with no operator named. A
// later line for the same number wins (a deleted last contact and the next one), and a contact
// without a line was sent its number.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file_system.h"

namespace logvane {

struct SentSerial {
    long long serial = 0;
    bool confirmed = false;    // claimed from the station's server
    std::string operatorCall;  // who logged the contact; empty: nobody named
    friend bool operator==(const SentSerial&, const SentSerial&) = default;
};

// By the contact's number in the log, from 1.
using SentSerials = std::map<long long, SentSerial>;

// "DataFile.SNT" for the log "DataFile".
std::string sentSerialFileName(const std::string& logName);

// One line with its CR LF.
std::string sentSerialLine(long long number, const SentSerial& sent);

// Appends one contact's line durably (see appendDurably).
std::optional<IoError> appendSentSerial(FileSystem& files, const std::string& path,
                                        long long number, const SentSerial& sent);

struct SentSerialsRead {
    SentSerials serials;
    std::optional<IoError> error;  // the file exists and could not be read
    long long damagedLines = 0;    // lines that are not number,serial,mark
    bool unfinishedLine = false;   // the last line lacks its line end (a stopped write)
    bool clean() const { return !error && damagedLines == 0 && !unfinishedLine; }
};

// Reads the file; a missing one holds nothing. Accepts any bytes; a line whose operator is no
// call sign is damaged.
SentSerialsRead readSentSerials(FileSystem& files, const std::string& path);
SentSerialsRead parseSentSerials(std::string_view bytes);

// Replaces the file durably by one line per entry, in number order.
std::optional<IoError> rewriteSentSerials(FileSystem& files, const std::string& path,
                                          const SentSerials& serials);

}  // namespace logvane
