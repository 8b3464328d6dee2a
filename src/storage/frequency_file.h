#pragma once
// The frequency file beside the log (DataFile.FRQ): the radio's frequency and mode for each
// contact committed with a radio answering, one line "serial,Hz,mode" ended by CR LF
// ("0001,7025000,CW"). The fixed log line has no room for it. The file is advice: a missing,
// short or damaged one never stops a start, a resume or a commit, and deleting it loses only
// the frequencies.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "storage/file_system.h"

namespace logvane {

struct ContactFrequency {
    std::int64_t hz = 0;
    std::string mode;
    friend bool operator==(const ContactFrequency&, const ContactFrequency&) = default;
};

// By serial number (the log line's number, from 1).
using FrequencyTable = std::map<long long, ContactFrequency>;

// "DataFile.FRQ" for the log "DataFile".
std::string frequencyFileName(const std::string& logName);

// One line with its CR LF. The mode keeps only letters and digits (at most 12), so that no
// comma or line end can enter the file.
std::string frequencyLine(long long serial, const ContactFrequency& frequency);

// Appends the line of one contact durably (see appendDurably).
std::optional<IoError> appendFrequency(FileSystem& files, const std::string& path, long long serial,
                                       const ContactFrequency& frequency);

struct FrequencyFileRead {
    FrequencyTable frequencies;
    bool missing = false;          // no file: nothing to say
    std::optional<IoError> error;  // the file exists and could not be read
    long long damagedLines = 0;    // lines that are not serial,Hz,mode (a later line wins)
    long long beyondLog = 0;       // lines for serials the log does not have
    bool unfinishedLine = false;   // the last line lacks its line end (a stopped write)
    // True when appending to the file as it is would give a well-formed file.
    bool clean() const { return !error && damagedLines == 0 && beyondLog == 0 && !unfinishedLine; }
};

// Reads the file against a log of `contactCount` contacts; accepts any bytes.
FrequencyFileRead readFrequencyFile(FileSystem& files, const std::string& path,
                                    long long contactCount);
// The same from the file's bytes.
FrequencyFileRead parseFrequencyFile(std::string_view bytes, long long contactCount);

// Replaces the file durably by one line per entry, in serial order.
std::optional<IoError> rewriteFrequencyFile(FileSystem& files, const std::string& path,
                                            const FrequencyTable& frequencies);

// The file's new bytes once the log holds `contactCount` contacts (after a deletion): every good
// line for a serial up to the count, for the change that replaces the log to write with it.
struct FrequencyFileChange {
    std::optional<std::string> bytes;  // nothing when the file is missing or needs no change
    std::optional<IoError> error;      // the file exists and could not be read
};
FrequencyFileChange frequenciesWithin(FileSystem& files, const std::string& path,
                                      long long contactCount);

// Keeps the file in step with a change to the log's contacts (a correction, a deletion): reads
// every good line, lets `change` alter the table (erase a serial, move later serials down, set
// a new frequency), drops serials above `contactCount` (the count the change leaves) and
// rewrites it durably. Nothing is written when the file is missing and the table stays empty.
std::optional<IoError> updateFrequencyFile(FileSystem& files, const std::string& path,
                                           long long contactCount,
                                           const std::function<void(FrequencyTable&)>& change);

}  // namespace logvane
