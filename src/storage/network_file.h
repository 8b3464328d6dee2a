#pragma once
// The station's records as data: the payload one record travels as, its reader, and the side
// file beside the log ("NAME.NET") where a node keeps what the other nodes published, each line
// the stream's sequence and the payload as it came, with "@CALL " before the payload when the
// record came with its operator's call. The running node and the exporter read the
// side file alike, so both see the same station.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// The station's name for a log: its file name without the folder, letters and digits only,
// upper-cased ("TEST" for "logs/test"), the same on every node that names the log alike.
std::string stationLogName(const std::string& logName);

// The side file of the other nodes' contacts.
std::string networkFileName(const std::string& logName);

// A hash of a contact's fields: enough to tell whether a contact changed since a state of it
// was published or came back from the stream.
std::uint64_t networkRecordHash(const QsoRecord& record);

// What a record says about its node's contact: it was logged, it was edited (either is the
// contact as it is now), or it was deleted (the last contact of that node's log).
enum class NetworkChange { kContact, kEdit, kDelete };

// One record as it travels: "LOGVANE1 STATIONLOG NODE NUMBER LOGLINE SERIAL" for a contact,
// "... NUMBER EDIT LOGLINE SERIAL" for an edit and "... NUMBER DELETE" for a deletion; SERIAL
// is the serial the contact was sent, left out when it is 0 (and in payloads of older
// versions), when the contact's number is its serial.
std::string networkPayload(const std::string& stationLog, const std::string& node,
                           std::size_t number, const QsoRecord& record, std::uint64_t serial = 0);
std::string networkEditPayload(const std::string& stationLog, const std::string& node,
                               std::size_t number, const QsoRecord& record,
                               std::uint64_t serial = 0);
std::string networkDeletePayload(const std::string& stationLog, const std::string& node,
                                 std::size_t number);

struct NetworkRecord {
    std::string node;
    std::size_t number = 0;
    QsoRecord record;  // blank for a deletion
    NetworkChange change = NetworkChange::kContact;
    std::uint64_t serial = 0;  // the serial sent to the contact
    std::string operatorCall;  // who logged it, as it came beside the payload; empty: none named
};
// The record a payload carries, or nullopt when it is not a well-formed record of
// `stationLog` (another log's, a damaged one, bytes that do not belong on a screen).
std::optional<NetworkRecord> readNetworkPayload(std::string_view payload,
                                                const std::string& stationLog);

// The message id of a node's record: "NODE-NUMBER" the first time it is published;
// "NODE-NUMBER-TAG" for a later state of it (an edit, a deletion, a contact logged in place of
// a deleted one), so that the stream, which keeps one message of each id, keeps every change.
std::string networkRecordId(const std::string& node, std::size_t number);
std::string networkChangeId(const std::string& node, std::size_t number, std::string_view tag);
// True when `id` is one the record's node would have given it.
bool networkIdFits(std::string_view id, const NetworkRecord& record);

// The other nodes' records as the stream gave them so far, applied in stream order: one per
// node and number, an edit replacing the contact in its place, a deletion removing it.
class StationRecords {
  public:
    // What taking a record changed, for a caller that keeps counts of its own.
    struct Change {
        std::optional<QsoRecord> before;  // the contact it replaced or removed, if any
        bool added = false;               // the record's contact is among the records now
    };
    Change apply(NetworkRecord record);
    // In the order the stream first gave each.
    const std::vector<NetworkRecord>& records() const { return records_; }

  private:
    std::vector<NetworkRecord> records_;
    std::unordered_map<std::string, std::size_t> byId_;  // "NODE-N" to its place in records_
};

// What the stream holds of one of the node's own records, as the side file noted it when it
// came back: nothing known (never back, or noted by an older version), the contact of that
// hash, or its deletion.
struct HeldRecord {
    enum class State : std::uint8_t { kUnknown, kContact, kDeleted };
    State state = State::kUnknown;
    std::uint64_t hash = 0;  // networkRecordHash of the contact, for kContact
    bool operator==(const HeldRecord&) const = default;
};

struct NetworkFileRead {
    StationRecords others;
    std::vector<HeldRecord> own;  // by number less one: the node's own records the stream holds
    std::uint64_t reached = 0;    // the last stream sequence the file holds
    std::size_t damaged = 0;      // lines left out: not a record of this log, or out of order
    bool missing = false;         // no side file: nothing received yet
    std::optional<IoError> error;
};
// Reads the side file of `logName` for the station log `stationLog`.
NetworkFileRead readNetworkFile(FileSystem& files, const std::string& logName,
                                const std::string& stationLog);

// Notes in the side file that the stream's `sequence` was this node's own `record`, and the
// state of it the stream holds now, so that a restart reads on after it and knows what of its
// own log the stream lacks; synced before it returns.
std::optional<IoError> appendNetworkMark(FileSystem& files, const std::string& logName,
                                         std::uint64_t sequence, const NetworkRecord& record);
// Appends what the stream gave at `sequence` to the side file, synced before it returns;
// `operatorCall` (a call sign, or empty) is kept with it.
std::optional<IoError> appendNetworkLine(FileSystem& files, const std::string& logName,
                                         std::uint64_t sequence, std::string_view payload,
                                         std::string_view operatorCall = {});

}  // namespace logvane
