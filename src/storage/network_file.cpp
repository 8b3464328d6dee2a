/*
 * Turns contacts into one-line payloads and back, and keeps a side file of them that a restart can
 * replay. The payload builders share one head; readNetworkPayload takes it off word by word, then
 * cuts the log line out by its fixed length. appendNetworkLine and appendNetworkMark add one line
 * per call, and readNetworkFile goes through those lines in file order, passing the other nodes'
 * records to StationRecords::apply and noting own marks by contact number. Lines must be appended
 * in rising sequence, because the reader leaves out a line that does not go beyond the last one it
 * accepted.
 */
#include "storage/network_file.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

#include "contest/exchange_parser.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

// readNetworkFile tells the kinds of line apart by how the text after the sequence begins, so this
// must start with neither kOwnMark nor kOperatorMark.
constexpr std::string_view kMagic = "LOGVANE1";
constexpr std::string_view kEdit = "EDIT", kDelete = "DELETE";
// In place of a payload: the node's own record came back at that sequence, followed by its
// number and the state the stream holds of it ("- 12 0123456789abcdef", "- 12 DELETE"); older
// versions wrote the mark alone.
constexpr std::string_view kOwnMark = "-";
// Before a payload: the call of the operator who logged it. A payload starts with kMagic.
constexpr std::string_view kOperatorMark = "@";

// One to eight capitals or digits. Keeping '-' out makes ids unambiguous: a node "A-1" with
// contact 2 would get "A-1-2", which is also contact 1 of node "A" with the tag "2".
bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Zero is refused along with signs, stray characters and overlong text, so callers can count from
// 1 and use 0 for "none". Leading zeros pass as long as they fit in maxDigits.
std::optional<std::uint64_t> number(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// The next word and the blank after it, taken off the front of `text`.
std::string_view word(std::string_view& text) {
    const std::size_t blank = text.find(' ');
    // Without a blank the result is empty and `text` stays whole, so a word that ends the text
    // counts as absent.
    if (blank == std::string_view::npos) return {};
    std::string_view w = text.substr(0, blank);
    text.remove_prefix(blank + 1);
    return w;
}

}  // namespace

std::string stationLogName(const std::string& logName) {
    const std::size_t slash = logName.rfind('/');
    std::string name;
    // Dropping everything but letters and digits also keeps blanks out, which would split the name
    // into two words of the payload: "logs/my test-1" becomes "MYTEST1".
    for (char c : logName.substr(slash == std::string::npos ? 0 : slash + 1))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "LOG" : name;
}

std::string networkFileName(const std::string& logName) { return logName + ".NET"; }

std::uint64_t networkRecordHash(const QsoRecord& record) {
    // FNV-1a over the fields, each of fixed width in the log line.
    std::uint64_t hash = 14695981039346656037ull;
    // The widths are fixed, so no separator is needed between fields. The sent serial is not
    // hashed, so a change of serial alone goes unnoticed. The side file stores these hashes:
    // another field order or constant would make every stored one differ.
    for (std::string_view field :
         {record.bandMark(), record.timeMark(), record.utcTime(), record.rcvdNumber(),
          record.precedence(), record.callsign(), record.check(), record.section()})
        for (char c : field) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

std::string networkRecordId(const std::string& node, std::size_t number) {
    return node + "-" + std::to_string(number);
}

std::string networkChangeId(const std::string& node, std::size_t number, std::string_view tag) {
    return networkRecordId(node, number) + "-" + std::string(tag);
}

bool networkIdFits(std::string_view id, const NetworkRecord& record) {
    const std::string base = networkRecordId(record.node, record.number);
    if (id == base) return record.change == NetworkChange::kContact;
    // The '-' right after the base keeps "A-123" from passing as a later state of contact 12, and
    // the size test asks for a tag of at least one character.
    return id.size() > base.size() + 1 && id.starts_with(base) && id[base.size()] == '-';
}

namespace {

std::string serialSuffix(std::uint64_t serial) {
    // A 0 has to be left out rather than written, because number() refuses it and the reader would
    // then drop the whole payload.
    return serial ? " " + std::to_string(serial) : std::string();
}

std::string payloadHead(const std::string& stationLog, const std::string& node,
                        std::size_t number) {
    return std::string(kMagic) + " " + stationLog + " " + node + " " + std::to_string(number) + " ";
}

}  // namespace

std::string networkPayload(const std::string& stationLog, const std::string& node,
                           std::size_t number, const QsoRecord& record, std::uint64_t serial) {
    return payloadHead(stationLog, node, number) + formatLogLine(record) + serialSuffix(serial);
}

std::string networkEditPayload(const std::string& stationLog, const std::string& node,
                               std::size_t number, const QsoRecord& record, std::uint64_t serial) {
    return payloadHead(stationLog, node, number) + std::string(kEdit) + " " +
           formatLogLine(record) + serialSuffix(serial);
}

std::string networkDeletePayload(const std::string& stationLog, const std::string& node,
                                 std::size_t number) {
    // Nothing may follow the word, not even a blank: the reader compares all that is left after
    // the number with it.
    return payloadHead(stationLog, node, number) + std::string(kDelete);
}

std::optional<NetworkRecord> readNetworkPayload(std::string_view payload,
                                                const std::string& stationLog) {
    // Each call of word() takes one word off the front, so the order of these tests is the order
    // of the words in the payload.
    if (word(payload) != kMagic || word(payload) != stationLog) return std::nullopt;
    NetworkRecord result;
    result.node = std::string(word(payload));
    const std::optional<std::uint64_t> n = number(word(payload), 6);
    if (!plainName(result.node) || !n) return std::nullopt;
    result.number = static_cast<std::size_t>(*n);
    if (payload == kDelete) {
        result.change = NetworkChange::kDelete;
        return result;
    }
    // A log line's band mark is followed by a blank, never by a second word: "EDIT " names
    // the kind.
    if (payload.size() > kEdit.size() + kLogLineLength && payload.starts_with(kEdit) &&
        payload[kEdit.size()] == ' ') {
        result.change = NetworkChange::kEdit;
        payload.remove_prefix(kEdit.size() + 1);
    }
    // Stays the contact's number unless a serial follows the log line: contact 12 sent without one
    // gets serial 12.
    std::optional<std::uint64_t> serial = n;
    // A log line holds blanks of its own, so the serial is found by position, not by looking for a
    // blank.
    if (payload.size() > kLogLineLength && payload[kLogLineLength] == ' ') {
        // A serial that is empty, zero or longer than nine digits leaves `serial` without a value,
        // and the payload is refused below instead of falling back to the number.
        serial = number(payload.substr(kLogLineLength + 1), 9);
        payload = payload.substr(0, kLogLineLength);
    }
    if (!serial || payload.size() != kLogLineLength) return std::nullopt;
    // Only what a log line may hold reaches the screen: printable ASCII, nothing else.
    for (char c : payload)
        if (c < 0x20 || c > 0x7e) return std::nullopt;
    result.serial = *serial;
    result.record = parseLogLine(payload).record;
    if (trim(result.record.callsign()).empty()) return std::nullopt;
    return result;
}

// Keeps byId_ and records_ in step: each id maps to the index of its record. A deletion of an
// unknown contact changes nothing, and an edit of an unknown one adds it like a new contact.
StationRecords::Change StationRecords::apply(NetworkRecord record) {
    Change change;
    const std::string id = networkRecordId(record.node, record.number);
    const auto known = byId_.find(id);
    if (record.change == NetworkChange::kDelete) {
        if (known == byId_.end()) return change;
        // Copied before the erase below, which makes `known` invalid.
        const std::size_t at = known->second;
        change.before = records_[at].record;
        byId_.erase(known);
        records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
        // The records behind the gap have moved down by one: after index 1 of three is erased, the
        // record at index 2 is at 1, and its entry must follow.
        for (auto& [other, place] : byId_)
            if (place > at) --place;
        return change;
    }
    change.added = true;
    record.change = NetworkChange::kContact;  // what it says now, however it came
    if (known != byId_.end()) {
        change.before = records_[known->second].record;
        records_[known->second] = std::move(record);
    } else {
        // The size before push_back is the index the new record will get, so this has to come
        // first.
        byId_.emplace(id, records_.size());
        records_.push_back(std::move(record));
    }
    return change;
}

namespace {

// The writer pads to this width and the reader demands it, so a hash cut short is not taken for a
// smaller one.
constexpr std::size_t kHashDigits = 16;

// The number and state after an own mark; nullopt when damaged.
std::optional<std::pair<std::size_t, HeldRecord>> readOwnMark(std::string_view rest) {
    const std::optional<std::uint64_t> n = number(word(rest), 6);
    if (!n) return std::nullopt;
    HeldRecord held;
    if (rest == kDelete) {
        held.state = HeldRecord::State::kDeleted;
    } else {
        const auto [end, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), held.hash, 16);
        if (rest.size() != kHashDigits || error != std::errc() || end != rest.data() + rest.size())
            return std::nullopt;
        held.state = HeldRecord::State::kContact;
    }
    return std::pair{static_cast<std::size_t>(*n), held};
}

}  // namespace

NetworkFileRead readNetworkFile(FileSystem& files, const std::string& logName,
                                const std::string& stationLog) {
    NetworkFileRead result;
    const std::string path = networkFileName(logName);
    if (!files.canRead(path)) {
        result.missing = true;
        return result;
    }
    const FileRead read = files.readFile(path, true);
    if (!read) {
        result.error = read.error;
        return result;
    }
    // Each line: the stream sequence, a blank, the payload as it came (after its operator's
    // call and a blank, when it came with one) or the own mark.
    for (std::string_view line : splitLogLineViews(read.bytes)) {
        std::string_view rest = line;
        const std::optional<std::uint64_t> sequence = number(word(rest), 19);
        // A mark that is out of order fails this test and ends up counted as damaged further down,
        // since its text is no payload.
        if (sequence && rest.starts_with(kOwnMark) && *sequence > result.reached) {
            // A bare mark moves `reached` on but says nothing about which contact it was, so `own`
            // stays as it is.
            if (rest == kOwnMark) {
                result.reached = *sequence;
                continue;
            }
            // There is a second character to look at, because the mark alone was dealt with above.
            if (rest[kOwnMark.size()] == ' ') {
                rest.remove_prefix(kOwnMark.size() + 1);
                if (const auto mark = readOwnMark(rest)) {
                    result.reached = *sequence;
                    // A mark for contact 12 on an empty list makes 12 entries and fills index 11;
                    // the gaps stay kUnknown. A later mark for the same number replaces the
                    // earlier one.
                    if (result.own.size() < mark->first) result.own.resize(mark->first);
                    result.own[mark->first - 1] = mark->second;
                    continue;
                }
            }
            ++result.damaged;
            continue;
        }
        std::string_view operatorCall;
        bool operatorGood = true;
        if (rest.starts_with(kOperatorMark)) {
            const std::string_view marked = word(rest);
            // A mark without a call, or with one that is not acceptable, costs the whole line,
            // even if the payload after it is good.
            operatorGood = marked.size() > kOperatorMark.size() &&
                           operatorCallAcceptable(marked.substr(kOperatorMark.size()));
            if (operatorGood) operatorCall = marked.substr(kOperatorMark.size());
        }
        std::optional<NetworkRecord> record =
            sequence && operatorGood ? readNetworkPayload(rest, stationLog) : std::nullopt;
        // A record implies a sequence, so reading *sequence is valid here. `reached` stays put for
        // a refused line, so a damaged one does not shut out those after it.
        if (!record || *sequence <= result.reached) {
            ++result.damaged;
            continue;
        }
        record->operatorCall = std::string(operatorCall);
        result.reached = *sequence;
        result.others.apply(std::move(*record));
    }
    return result;
}

// Payload and call are written as given. Neither may hold a line break, which would split the
// record in two, and the call must pass operatorCallAcceptable or readNetworkFile leaves the line
// out.
std::optional<IoError> appendNetworkLine(FileSystem& files, const std::string& logName,
                                         std::uint64_t sequence, std::string_view payload,
                                         std::string_view operatorCall) {
    std::string line = std::to_string(sequence);
    line += ' ';
    if (!operatorCall.empty()) {
        line += kOperatorMark;
        line += operatorCall;
        line += ' ';
    }
    line += payload;
    line += "\r\n";
    return appendDurably(files, networkFileName(logName), line);
}

std::optional<IoError> appendNetworkMark(FileSystem& files, const std::string& logName,
                                         std::uint64_t sequence, const NetworkRecord& record) {
    // Contact and edit both become a hash, as only the present state counts. Deleting contact 12
    // at sequence 57 gives "57 - 12 DELETE".
    std::string state(kDelete);
    if (record.change != NetworkChange::kDelete) {
        char hex[kHashDigits + 1];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(networkRecordHash(record.record)));
        state = hex;
    }
    return appendDurably(files, networkFileName(logName),
                         std::to_string(sequence) + " " + std::string(kOwnMark) + " " +
                             std::to_string(record.number) + " " + state + "\r\n");
}

}  // namespace logvane
