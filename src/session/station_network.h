#pragma once
// This computer as one node of a station: its own contacts published to the station's stream
// after they are safe in its own files, the other nodes' contacts kept in a durable side file
// beside the log ("NAME.NET"), and the network's state in a cell of the screen. Anything the
// network brings that is not a well-formed record of this station's log is refused, counted and
// said, never applied.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/console_services.h"
#include "console/network.h"
#include "contest/log_model.h"
#include "storage/file_system.h"
#include "storage/network_file.h"

namespace logvane {

class StationNetwork {
  public:
    // Reads the side file (what this node had received, and the stream sequence it had
    // reached); damaged lines are counted as refused and left out.
    StationNetwork(ConsoleServices& console, FileSystem& files, NetworkLink& link,
                   std::string logName, std::string stationLog, std::string node);

    // The main screen is up: the cell is drawn from now on at row `row`, column `column`, the
    // node publishes every contact of its own log (the stream keeps one copy of each), and
    // reads the stream from where it had reached.
    void start(const QsoLog& own, int row, int column);
    // After a commit or a saved correction, once the log is in the node's own files: what
    // changed since the last call is published, a new contact as a contact, a contact that
    // differs as an edit, and one no longer there as a deletion.
    void committed(const QsoLog& own);
    // Before start: the serial each own record was sent (by its number), and who hears the rest
    // of the link's news once the records in it are taken.
    void setSerials(std::function<std::uint64_t(std::size_t)> serialOf,
                    std::function<void(const NetworkNews&)> onNews);
    // Before start: who logged each own record (by its number), sent with it; empty: none.
    void setOperators(std::function<std::string(std::size_t)> operatorOf) {
        operatorOf_ = std::move(operatorOf);
    }
    // True when another node of the station has logged `callsign` (trimmed).
    bool workedElsewhere(std::string_view callsign) const;
    // The other nodes' contacts, in the order the stream gave them.
    const std::vector<NetworkRecord>& others() const { return others_.records(); }
    std::size_t refused() const { return refused_; }
    // Called with each record of another node once it is kept: new, in place of the one that
    // node had under its number, or (NetworkChange::kDelete) the deletion of that one.
    void onRecord(std::function<void(const NetworkRecord&)> listener) {
        listener_ = std::move(listener);
    }
    bool connected() const { return connected_; }

  private:
    void takeNews();
    void take(const IncomingRecord& incoming);
    void refuse(const std::string& why);
    void note(const std::string& text);
    void showCell();
    void publishChange(std::size_t number, std::string payload, bool deletion = false);
    // Once a run, when the stream has been read to its end: publishes each own record the
    // stream holds in a state the log no longer has.
    void republish();
    const HeldRecord& held(std::size_t number) const;
    bool changedHere(std::size_t number) const;
    // The serial own record `number` was sent, 0 when it is its number.
    std::uint64_t serialOf(std::size_t number) const { return serialOf_ ? serialOf_(number) : 0; }
    std::string operatorOf(std::size_t number) const {
        return operatorOf_ ? operatorOf_(number) : std::string();
    }

    ConsoleServices& console_;
    FileSystem& files_;
    NetworkLink& link_;
    std::string logName_, stationLog_, node_;
    const QsoLog* own_ = nullptr;
    StationRecords others_;
    std::unordered_map<std::string, std::size_t> calls_;   // trimmed call to its contacts
    std::unordered_map<std::string, std::int64_t> heard_;  // node to when it was last heard
    std::uint64_t reached_ = 0;
    std::size_t refused_ = 0;
    // Of each own record handed to the link in this run: its contents' hash as first published
    // under its plain id, and as last published (only the records the log still has).
    std::vector<std::uint64_t> firstSent_, sent_;
    // Of each own record, by number: what the stream holds of it as it last came back (kept in
    // the side file across runs), and whether this run has published a change of it.
    std::vector<HeldRecord> held_;
    std::vector<bool> changed_;
    bool republished_ = false;
    // The first call of committed(), at the start: every contact goes out under its plain id,
    // which the stream keeps once; what it holds otherwise waits for republish().
    bool firstPass_ = true;
    std::string runTag_;  // makes this run's change ids unlike any other run's
    std::size_t changes_ = 0;
    bool connected_ = false;
    bool live_ = false;
    int row_ = 1, column_ = 1;
    std::string shown_;
    std::function<std::uint64_t(std::size_t)> serialOf_;
    std::function<std::string(std::size_t)> operatorOf_;
    std::function<void(const NetworkNews&)> onNews_;
    std::function<void(const NetworkRecord&)> listener_;
};

}  // namespace logvane
