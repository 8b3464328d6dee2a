#pragma once
// The station network as the program sees it: records of this node handed over to be
// published, and what the network brought since the last look. A real link does all its I/O on
// a thread of its own, so a server that is slow, hung or gone never holds up the keyboard; the
// program only queues records and copies the news.
//
// A record's id is its node and its number in that node's own log ("RUN-17"); the stream keeps
// one copy of each id, so publishing a record again after a reconnect or a restart is harmless.
// The link carries payloads as they are: what they mean, and whether they are well-formed, is
// for its reader to decide.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logvane {

// Where the station's network is reached; no network when not enabled.
struct NetworkSettings {
    bool enabled = false;
    std::vector<std::string> servers;  // "nats://HOST:PORT", one or several of a cluster
    std::string node;                  // this computer's name in the station
    std::string credentials;           // a credentials file, empty for none; never shown
    bool tls = false;                  // insist on TLS
    std::string stationLog;            // the station's log name, shared by all its nodes
};

// A record of this node, to be published.
struct OutgoingRecord {
    std::string id;       // node and record, unique in the station
    std::string payload;  // one line, the record as the node wrote it
    // Who logged it, sent beside the payload (a message header, which readers that know none
    // pass over); empty: none named.
    std::string operatorCall;
};

// A message read from the station's stream, in stream order.
struct IncomingRecord {
    std::uint64_t sequence = 0;  // the stream's sequence number, 1, 2, ...
    std::string subject;         // the subject it was published on
    std::string id;              // its message id, empty when it had none
    std::string payload;
    std::string operatorCall;  // as it came beside the payload, unchecked; empty: none
};

struct NetworkNews {
    bool connected = false;  // the server answers now
    std::vector<IncomingRecord> received;
    // With `received`: the stream has been read to where it ended when the reader was opened
    // (said once after each opening), so every record published before then has come.
    bool caughtUp = false;
    std::vector<std::string> published;  // ids the stream has taken since the last look
    std::string problem;                 // the last failure, empty when none since the last look
    std::vector<std::uint64_t> claimed;  // serials claimed for this node, in the order asked
    // The server's clock minus this computer's, in milliseconds, from the latest claim.
    std::optional<std::int64_t> clockOffsetMs;
};

class NetworkLink {
  public:
    virtual ~NetworkLink() = default;
    // Starts reading the stream after `sequence` (0: from its start). Called once.
    virtual void start(std::uint64_t sequence) = 0;
    // Queues a record for publishing and returns at once; it is sent again until the stream
    // has taken it.
    virtual void publish(OutgoingRecord record) = 0;
    // Asks for the next serial of the station's one sequence: a number above `above` and above
    // every number claimed before, taken by compare-and-set in the station's key-value bucket, so
    // no two nodes are given the same one. Returns at once; the number comes in the news once
    // the server has taken it, which may be after a reconnect. A link without a bucket claims
    // nothing, and its node's serials stay unconfirmed.
    virtual void claimSerial(std::uint64_t above) { (void)above; }
    // What came since the last call, moved out; never waits for the network. Drains the wake
    // descriptor.
    virtual NetworkNews take() = 0;
    // Readable when there is news (for Terminal::watchWakeDescriptor); -1 for a test double read
    // at every step boundary.
    virtual int wakeDescriptor() { return -1; }
};

}  // namespace logvane
