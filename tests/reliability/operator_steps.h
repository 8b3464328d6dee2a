#pragma once
// What an operator does at the real program, as steps a test can take: get past the title and
// the questions to the entry line, log a contact, quit; plus a seeded stream of contacts.

#include <cstdint>
#include <random>
#include <string>

#include "pty_program.h"

namespace logvane {

// Generous bound for one screen change, so that a loaded machine does not fail a test.
inline constexpr Millis kStepTimeout{10000};

// Keys as xterm sends them.
inline const std::string kF10 = "\x1b[21~";
inline const std::string kUp = "\x1bOA", kDelete = "\x1b[3~", kBackspace = "\x7f";

// The entry line's "Send" text for serial `n` ("Send: # 0007").
std::string sendText(long long serial);

// From the title screen to the entry line: a key, the four station questions when the log is
// new, the band (`bandKeys`: "\r" takes a band the radio offers). Returns the serial shown on
// the entry line, or 0 with `why` set.
long long reachEntryLine(PtyProgram& program, std::string& why,
                         const std::string& bandKeys = "80m\r");

struct Contact {
    std::string number, precedence, callsign, check, section;
    // As typed at "Rcvd: #", Enter included.
    std::string typed() const;
};

// Contacts drawn from a fixed set of stations (so that some calls come again as duplicates),
// the same sequence for the same seed.
class ContactStream {
  public:
    explicit ContactStream(std::uint32_t seed);
    Contact next();

  private:
    std::mt19937 random_;
};

// Types the contact and waits for the confirmation question; false with `why` set when it
// does not come.
bool enterContact(PtyProgram& program, const Contact& contact, std::string& why);
// Answers Y and waits for the entry line of serial `serial + 1`.
bool confirmContact(PtyProgram& program, long long serial, std::string& why);

// Says on stderr what failed, with the screen when a program is given, and counts it.
void expect(bool ok, const std::string& what, const PtyProgram* program = nullptr);
// expect(), giving back `ok`: for a step whose failure ends the scenario.
bool held(bool ok, const std::string& what, const PtyProgram* program = nullptr);
// The failures said so far.
int failureCount();

// A fresh folder under TMPDIR (or /tmp), removed with everything in it at destruction.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace logvane
