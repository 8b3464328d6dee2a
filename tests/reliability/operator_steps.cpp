/*
 * Drives the program by typing keys and then waiting for the screen text that shows each key took
 * effect, so no step runs ahead of the display. reachEntryLine comes first and yields the serial;
 * then each contact goes through enterContact and confirmContact, with the serial one higher each
 * time. These steps tell of failure by their result and `why`, whereas expect and held print it
 * and add to one process-wide count.
 */
#include "operator_steps.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace logvane {
namespace {

// Sections of the built-in list, so that no exchange needs a question about its section.
constexpr const char* kSections[] = {
    "CT", "NLI", "AL",  "VA",  "OK", "SDG", "MT",  "OH",  "MIN", "MB", "EMA", "NNJ", "GA",
    "PR", "STX", "SF",  "NV",  "WV", "MO",  "SK",  "ME",  "SNJ", "KY", "VI",  "WTX", "SJV",
    "OR", "IL",  "NE",  "AB",  "NH", "WNY", "NC",  "AR",  "EB",  "SV", "UT",  "IN",  "ND",
    "BC", "RI",  "DE",  "NFL", "LA", "LAX", "PAC", "WWA", "WI",  "SD", "VT",  "EPA", "SC",
    "MS", "ORG", "AZ",  "WY",  "CO", "MAR", "WMA", "MDC", "SFL", "NM", "SB",  "EWA", "AK",
    "IA", "PQ",  "ENY", "WPA", "TN", "NTX", "SCV", "ID",  "MI",  "KS", "ON"};
// Station indexes run from 0 to 149, so a run of more than 150 contacts is certain to repeat a
// station.
constexpr int kStations = 150;

}  // namespace

std::string sendText(long long serial) {
    // The fixed text takes 8 characters and a long long at most 20, so 32 holds any serial with
    // its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "Send: # %04lld", serial);
    return text;
}

long long reachEntryLine(PtyProgram& program, std::string& why, const std::string& bandKeys) {
    if (!program.waitForRow(24, "Press any key to continue...", kStepTimeout)) {
        why = "no title screen";
        return 0;
    }
    program.type("x");
    // A log already begun goes straight to the band question, so either screen ends this wait.
    const bool ready = program.waitFor(
        [&] {
            return program.screen().row(18).find("Station Call Sign") != std::string::npos ||
                   program.screen().row(22).find("Initial Band Selection") != std::string::npos;
        },
        kStepTimeout);
    if (!ready) {
        why = "neither the station questions nor the band question came";
        return 0;
    }
    if (program.screen().row(18).find("Station Call Sign") != std::string::npos) {
        const struct {
            int row;
            const char* prompt;
            const char* answer;
        } questions[] = {{18, "Station Call Sign", "k9op\r"},
                         {19, "Precedent", "b\r"},
                         {20, "Check", "55\r"},
                         {21, "ARRL Section", "il\r"}};
        // Each prompt is awaited before its answer is typed, so that an answer cannot land in the
        // question before it.
        for (const auto& q : questions) {
            if (!program.waitForRow(q.row, q.prompt, kStepTimeout)) {
                why = std::string("no question \"") + q.prompt + "\"";
                return 0;
            }
            program.type(q.answer);
        }
    }
    if (!program.waitForRow(22, "Initial Band Selection", kStepTimeout)) {
        why = "no band question";
        return 0;
    }
    program.type(bandKeys);
    // Both halves are awaited, so the row is read only after the received field has been drawn
    // empty.
    if (!program.waitForRow(14, "Send: # ", kStepTimeout) ||
        !program.waitForRow(14, "Rcvd: # _", kStepTimeout)) {
        why = "the entry line never came";
        return 0;
    }
    const std::string row = program.screen().row(14);
    // "Send: # " is 8 characters long, so the conversion starts at the first digit and stops at
    // the first non-digit: "0007" gives 7.
    return std::atoll(row.c_str() + row.find("Send: # ") + 8);
}

std::string Contact::typed() const {
    return number + " " + precedence + " " + callsign + " " + check + " " + section + "\r";
}

ContactStream::ContactStream(std::uint32_t seed) : random_(seed) {}

// Only the station and the number come from `random_`, so a repeated station may bring a different
// number. The standard fixes the engine's output but not the distribution's mapping, so another
// standard library may give another sequence for the same seed.
Contact ContactStream::next() {
    // A station's call, check and section follow from its index alone, so a repeat is a true
    // duplicate with the same exchange.
    const int station = std::uniform_int_distribution<int>(0, kStations - 1)(random_);
    // Station 3 seeds this with 3 * 7919 + 17 = 23774. Adding or reordering a draw from `own`
    // changes every later field of the station.
    std::mt19937 own(static_cast<std::uint32_t>(station) * 7919u + 17u);
    static constexpr const char* kPrefixes[] = {"K", "W", "N", "AA", "KB", "WA", "VE"};
    std::string call = kPrefixes[own() % 7];
    call += static_cast<char>('0' + own() % 10);
    // The letter count, 2 or 3, is drawn once, before the letters.
    for (int i = 0, n = 2 + static_cast<int>(own() % 2); i < n; ++i)
        call += static_cast<char>('A' + own() % 26);
    const char* precedences = "ABQ";
    Contact c;
    c.number = std::to_string(std::uniform_int_distribution<int>(1, 1500)(random_));
    c.precedence = std::string(1, precedences[own() % 3]);
    c.callsign = call;
    char check[3];
    std::snprintf(check, sizeof check, "%02u", static_cast<unsigned>(own() % 100));
    c.check = check;
    c.section = kSections[own() % std::size(kSections)];
    return c;
}

bool enterContact(PtyProgram& program, const Contact& contact, std::string& why) {
    program.type(contact.typed());
    if (!program.waitForRow(14, "(Y/N) _", kStepTimeout)) {
        why = "no confirmation question for " + contact.typed();
        return false;
    }
    return true;
}

// `serial` must be the one being confirmed: with 7 this waits for "Send: # 0008" and an empty
// received field in the same reading of the row.
bool confirmContact(PtyProgram& program, long long serial, std::string& why) {
    program.type("y");
    const std::string next = sendText(serial + 1);
    const bool done = program.waitFor(
        [&] {
            const std::string row = program.screen().row(14);
            return row.find(next) != std::string::npos &&
                   row.find("Rcvd: # _") != std::string::npos;
        },
        kStepTimeout);
    if (!done) why = "no entry line \"" + next + "\" after Y";
    return done;
}

TempFolder::TempFolder(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the real name over the X's, so `pattern`
    // must be modifiable and holds the folder's path afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
// Unguarded, so expect and held belong on one thread.
int failures = 0;
}  // namespace

void expect(bool ok, const std::string& what, const PtyProgram* program) {
    if (ok) return;
    ++failures;
    std::cerr << "FAIL: " << what << "\n";
    if (program) std::cerr << "---- screen ----\n" << program->screen().text() << "--------\n";
}

bool held(bool ok, const std::string& what, const PtyProgram* program) {
    expect(ok, what, program);
    return ok;
}

int failureCount() { return failures; }

}  // namespace logvane
