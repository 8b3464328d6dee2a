#pragma once
// A log as the exporters see it: every line with its band, its date and whether it counts,
// the station's own exchange, and the score recounted from the lines by the contest rules.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/contest_period.h"
#include "contest/log_model.h"
#include "contest/rules.h"
#include "storage/frequency_file.h"
#include "storage/network_file.h"
#include "storage/sent_serials.h"
#include "storage/state_file.h"

namespace logvane {

// Kept for every contact of the log: small, with the rare time note held by the log instead.
struct ExportContact {
    std::int32_t serial = 0;  // the line number: the serial number that was sent
    // The serial sent where a station's shared sequence made it another than the line's
    // number; 0: the line number.
    std::int32_t sent = 0;
    std::int64_t frequencyHz = 0;  // from the frequency file; 0: unknown, the band edge is used
    std::int64_t offBandHz = 0;    // a frequency file line off the contact's band; 0: none
    PlacedMoment when;
    QsoRecord record;
    std::int8_t band = 1;  // index in kBandTable
    // Two bits of one byte, so that the operator's index fits beside them.
    bool duplicate : 1 = false;
    bool sectionKnown : 1 = false;   // the section is in the chosen table
    std::uint8_t node = 0;           // index in ExportLog::nodes; 0: the log's own contact
    std::uint8_t operatorIndex = 0;  // 1 + index in ExportLog::operators; 0: none named
};

// A long log holds one of these per contact: nothing may make it bigger unnoticed.
static_assert(sizeof(ExportContact) <= 80, "an export contact stays within 80 bytes");

struct ExportLog {
    std::string ownCall, ownPrecedence, ownCheck, ownSection;
    std::vector<ExportContact> contacts;
    // Why a contact's time needed more than the rule (see placeTimes), by contactKey.
    std::unordered_map<long long, std::string> timeNotes;
    // A station's log (see mergeStation): the name of each node whose contacts it holds, this
    // log's own first (empty when its node is not known). Empty for a log alone.
    std::vector<std::string> nodes;
    // The operators' calls the contacts name, in the order first met (see operatorIndex).
    std::vector<std::string> operators;
    long long duplicates = 0, validQsoCount = 0, multiplierCount = 0, score = 0;
    // What was odd about the lines and how it was read, each "FILE line N: ...", for stderr.
    std::vector<std::string> notes;
};

// Reads the lines of `logName` (as splitLogLines gives them) with the state file's own
// exchange. A line's band is the latest band mark at or before it; lines before the first
// mark take the first one found later, or 3.5 MHz. Duplicates are by trimmed call sign; a
// non-duplicate adds a multiplier when its section is in `sections` and new.
ExportLog buildExportLog(const std::string& logName, const std::vector<std::string>& lines,
                         const StateFileItems& state, const SectionTable& sections, Date firstDay);
// The same from the log file's bytes, each line read where it lies (no copy of a long log).
ExportLog buildExportLog(const std::string& logName, std::string_view bytes,
                         const StateFileItems& state, const SectionTable& sections, Date firstDay);

// The serial the contact was sent.
inline std::int32_t sentSerial(const ExportContact& contact) {
    return contact.sent ? contact.sent : contact.serial;
}

// A contact's key among the station's: its serial, and its node above that.
inline long long contactKey(const ExportContact& contact) {
    return static_cast<long long>(contact.node) << 32 | contact.serial;
}

// Where a contact stands: "line N" of the log's own file, "node NAME line N" of another
// node's log.
std::string contactPlace(const ExportLog& log, const ExportContact& contact);

// A node's name as the reader sees it: "this log" for the own node when its name is not known.
std::string nodeLabel(const ExportLog& log, std::size_t node);

// The contacts of each node of a station's log (by index in ExportLog::nodes): all, and those
// that count (no duplicates).
struct NodeCount {
    long long contacts = 0, valid = 0;
};
std::vector<NodeCount> countByNode(const ExportLog& log);

// The same per operator: one row per operator named, in the order of ExportLog::operators,
// then one per node whose contacts name none (those nodes only), its contacts without one.
struct OperatorCount {
    std::string label;  // the operator's call, or the node's label (nodeLabel)
    bool node = false;  // the row counts a node's contacts that name no operator
    NodeCount count;
    const ExportContact *first = nullptr, *last = nullptr;
};
std::vector<OperatorCount> countByOperator(const ExportLog& log);

// The most nodes besides its own a station's log takes (a contact holds its node in a byte).
constexpr std::size_t kMaxNodes = 255;
// The most operators told apart; the contacts of any beyond are counted under their node.
constexpr std::size_t kMaxOperators = 255;

// Makes `log` (this node's own, as read, its frequencies given) the station's log: the other
// nodes' contacts in `others` (the side file `sideFile` as readNetworkFile gives it), each
// node's band marks and times read in that node's order and each contact keeping the serial
// its node sent, are put with this log's in time order (each node's own order kept; at the same
// minute this log's first, then the nodes by name), and the duplicates, the multipliers and the
// score are counted again over the station: a call counts once, whichever node logged it.
// `ownNode` names this log's node; records of that name in `others` are left out.
void mergeStation(ExportLog& log, const std::string& ownNode,
                  const std::vector<NetworkRecord>& others, const std::string& sideFile,
                  const SectionTable& sections, Date firstDay);

// Gives the log's own contacts the serials the node's sent-serial file (as read from `path`)
// says they were sent, and the operators it names; notes (for stderr) what was damaged. A
// missing file says nothing.
void applySentSerials(ExportLog& log, const std::string& path, const SentSerialsRead& read);

// The time note of a contact, empty when its time fit the rule.
const std::string& timeNote(const ExportLog& log, const ExportContact& contact);

// Gives each contact its frequency from the frequency file `path` as read, where it lies in
// the contact's band; notes (for stderr) what was damaged or did not fit. A missing file says
// nothing.
void applyFrequencies(ExportLog& log, const std::string& path, const FrequencyFileRead& read);

// The ways the state file's counts differ from the recount, one text for stderr; empty when
// they agree.
std::string claimedDifference(const std::string& stateName, const StateFileItems& state,
                              const ExportLog& log);

// The section table of a section list.
SectionTable sectionTableFor(const SectionList& list);

}  // namespace logvane
