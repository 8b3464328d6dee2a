#pragma once
// One serial sequence for the whole station. While the station's server answers, every serial
// is claimed from it by compare-and-set, so no two nodes send the same number; the claims are
// made ahead, on the link's thread, so the next one is ready when the Send line is drawn and no
// key ever waits for the server. While the server cannot be reached the node takes the highest
// serial it knows (its own contacts' and the other nodes') plus one and marks it unconfirmed: a
// red "?" in column 1 of row 14, before "Send: # ". Every serial that two nodes sent is said on
// row 13 as soon as both contacts are known here; so is a clock that differs from the server's
// by more than ten seconds, once.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "console/console_services.h"
#include "console/network.h"
#include "contest/log_model.h"
#include "session/station_network.h"
#include "storage/file_system.h"
#include "storage/sent_serials.h"

namespace logvane {

class SerialClaim {
  public:
    // `sendLineFree` says whether the Send line may be drawn again with a better serial now:
    // an empty received line waits on row 14. `redrawSendLine` draws it.
    SerialClaim(ConsoleServices& console, FileSystem& files, NetworkLink& link, std::string logName,
                std::string node, std::function<bool()> sendLineFree,
                std::function<void()> redrawSendLine);

    // The log is loaded: reads the side file of serials sent, chooses the first serial and asks
    // for claims ahead. Serials already sent twice are said.
    void start(const QsoLog& own, const StationNetwork& network);
    // The serial for the contact being entered, and whether the station's server gave it.
    long long current() const { return current_.serial; }
    bool confirmed() const { return current_.confirmed; }
    // The serial own record `number` was sent: its number when none is written down.
    std::uint64_t serialOf(std::size_t number) const;
    // Before start: who logs the contacts from now on, written down with each; empty: none.
    void setOperator(std::string call) { operatorCall_ = std::move(call); }
    // Who logged own record `number`, as written down; empty when nobody was named.
    std::string operatorOf(std::size_t number) const;
    // The current serial went out on the air (a message held it): it is kept for this contact.
    void given() { given_ = true; }
    // The contact being entered is own record `number` now: its serial is written down (the
    // error is the caller's to show and retry, nothing changes then) and the next one chosen.
    std::optional<IoError> committed(std::size_t number);
    // The link's news: claims taken, other nodes' serials, the clocks' difference.
    void news(const NetworkNews& news);
    // Row 14, column 1: the mark of an unconfirmed serial, or a blank.
    void showMark();
    // The main screen is gone: nothing is drawn from now on.
    void stop() { drawing_ = false; }

  private:
    // The highest serial any node is known to have sent, counted again when records come.
    std::uint64_t highestKnown() const { return highest_; }
    void countHighest();
    void choose();
    void askAhead();
    void sayTwice();
    void say(const std::string& text);

    ConsoleServices& console_;
    FileSystem& files_;
    NetworkLink& link_;
    std::string logName_, node_;
    std::function<bool()> sendLineFree_;
    std::function<void()> redrawSendLine_;
    const QsoLog* own_ = nullptr;
    const StationNetwork* network_ = nullptr;
    SentSerials sent_;
    std::deque<std::uint64_t> ready_;  // claimed for this node, not yet used
    std::size_t asked_ = 0;            // claims asked for and not yet answered
    SentSerial current_;
    std::string operatorCall_;
    std::uint64_t highest_ = 0;
    bool given_ = false;
    std::set<std::uint64_t> saidTwice_;
    bool clockSaid_ = false;
    bool drawing_ = true;
};

}  // namespace logvane
