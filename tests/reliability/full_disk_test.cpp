// The real program on a small tmpfs that is filled up just before a commit: the operator sees
// the file and the reason on row 13, the retry after space is freed succeeds, and the log holds
// every contact once, in whole lines. Needs root to mount the tmpfs; skips (77) otherwise.
//
//   logvane_full_disk_test LOGVANE

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"

using namespace logvane;

namespace {

constexpr long kPage = 4096;
constexpr long kLineBytes = 53;

// Writes to `path` until the disk refuses another byte; false when it refused for another reason.
bool fillDisk(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(65536, 'F');
    bool full = false;
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        for (;;) {
            const ssize_t n = write(fd, block.data(), size);
            if (n > 0) continue;
            full = n < 0 && errno == ENOSPC;
            break;
        }
        if (!full) break;
    }
    close(fd);
    return full;
}

struct Mount {
    std::string path;
    bool mounted = false;
    ~Mount() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_full_disk_test LOGVANE\n";
        return 2;
    }
    TempFolder folder("logvane-disk");
    Mount disk{folder.path() + "/disk"};
    if (mkdir(disk.path.c_str(), 0700) != 0) return 1;
    if (geteuid() != 0 || mount("tmpfs", disk.path.c_str(), "tmpfs", 0, "size=256k") != 0) {
        std::cout << "full disk: skipped, a tmpfs cannot be mounted here ("
                  << (geteuid() != 0 ? "not root" : std::strerror(errno)) << ")\n";
        return 77;
    }
    disk.mounted = true;
    const std::string filler = disk.path + "/FILLER", logPath = disk.path + "/TEST";

    PtyProgram program({argv[1], "--mute", "TEST", "0"}, disk.path);
    std::string why;
    long long serial = reachEntryLine(program, why);
    auto fail = [&](const std::string& what) {
        std::cerr << "FAIL at serial " << serial << ": " << what << "\n---- screen ----\n"
                  << program.screen().text() << "---- TEST ----\n"
                  << readBytes(logPath) << "--------\n";
        return 1;
    };
    if (serial != 1) return fail("no entry line: " + why);

    ContactStream contacts(11);
    int refusedAtLog = 0, refusedLater = 0;
    for (; serial <= 170;) {
        const Contact contact = contacts.next();
        if (!enterContact(program, contact, why)) return fail(why);
        const long logSize = static_cast<long>(readBytes(logPath).size());
        // Every fifth commit, and every one whose line starts a new page of the log file, so
        // that both the log line and the state file meet the full disk.
        const bool newPage = logSize % kPage + kLineBytes > kPage;
        const bool fill = serial % 5 == 1 || newPage;
        if (fill && !fillDisk(filler)) return fail("the tmpfs did not fill up");
        program.type("y");
        if (fill) {
            // Row 15 is written after row 13, so once it shows, row 13 is whole.
            if (!program.waitForRow(15, "Press a key to try again", kStepTimeout))
                return fail("a commit on a full disk gave no word on how to try again");
            const std::string message = program.screen().row(13);
            if (message.find("Cannot write TEST") == std::string::npos ||
                message.find("No space left on device") == std::string::npos)
                return fail("the message does not name the file and the reason");
            if (readBytes(logPath).size() == static_cast<std::size_t>(logSize))
                ++refusedAtLog;
            else
                ++refusedLater;
            unlink(filler.c_str());
            program.type(" ");
        }
        const std::string next = sendText(serial + 1);
        if (!program.waitFor(
                [&] {
                    const std::string row = program.screen().row(14);
                    return row.find(next) != std::string::npos &&
                           row.find("Rcvd: # _") != std::string::npos;
                },
                kStepTimeout))
            return fail("the commit did not finish after space was freed");
        // The state file's write follows the update that shows the next contact, and so may
        // its word of a full disk and the retry's end.
        if (!program.waitFor(
                [&] { return program.screen().row(13).find("Cannot write") == std::string::npos; },
                kStepTimeout))
            return fail("the message stayed after the retry");
        ++serial;

        const LogFileContents log = readLogFile(logPath);
        if (!log.fault.empty()) return fail("torn log: " + log.fault);
        if (log.contacts.size() != static_cast<std::size_t>(serial - 1))
            return fail(std::to_string(log.contacts.size()) + " lines for " +
                        std::to_string(serial - 1) + " contacts");
        if (log.contacts.back().callsign != contact.callsign)
            return fail("the last line is not " + contact.callsign);
        const Counts expected = recount(log.contacts, log.contacts.size());
        std::optional<Counts> state;
        program.waitFor(
            [&] {
                state = readStateCounts(disk.path + "/TEST.DAT");
                return state && *state == expected;
            },
            kStepTimeout);
        if (!state || !(*state == expected))
            return fail("state file " + describe(state) + " disagrees with the log");
    }
    if (refusedAtLog == 0 || refusedLater == 0)
        return fail("the full disk never stopped " +
                    std::string(refusedAtLog == 0 ? "a log line" : "a state file"));

    // Edits and a deletion on a full disk: the same word, the same retry, and afterwards the
    // new log with its own counts and no note left.
    int changes = 0;
    for (int i = 0; i < 5; ++i, ++changes) {
        const bool deletion = i == 4;
        const Contact contact = contacts.next();
        program.type(kUp);
        if (!program.waitForRow(11, "Esc back", kStepTimeout)) return fail("no browse");
        for (int up = 0; !deletion && up < i * 2; ++up) program.type(kUp);
        if (deletion) {
            program.type(kDelete);
        } else {
            program.type("\r");
            if (!program.waitForRow(14, "Rcvd: # ", kStepTimeout)) return fail("no edit");
            std::string keys;
            for (int b = 0; b < 30; ++b) keys += kBackspace;
            program.type(keys + contact.typed());
        }
        if (!program.waitForRow(15, "(Y/N) _", kStepTimeout)) return fail("no question");
        const std::vector<std::string> before = readLogFile(logPath).lines;
        if (!fillDisk(filler)) return fail("the tmpfs did not fill up");
        program.type("y");
        if (!program.waitForRow(15, "Press a key to try again", kStepTimeout))
            return fail("a change on a full disk gave no word on how to try again");
        const std::string message = program.screen().row(13);
        if (message.find("Cannot write TEST") == std::string::npos ||
            message.find("No space left on device") == std::string::npos)
            return fail("the message does not name the file and the reason");
        unlink(filler.c_str());
        program.type(" ");
        if (!program.waitFor(
                [&] {
                    return program.screen().row(14).find("Rcvd: # _") != std::string::npos &&
                           program.screen().row(11).find("Esc back") == std::string::npos;
                },
                kStepTimeout))
            return fail("the change did not finish after space was freed");
        const LogFileContents log = readLogFile(logPath);
        if (!log.fault.empty()) return fail("torn log: " + log.fault);
        const std::size_t expectedLines = before.size() - (deletion ? 1 : 0);
        if (log.lines.size() != expectedLines) return fail("the change lost or doubled lines");
        if (!deletion &&
            log.contacts[before.size() - 1 - static_cast<std::size_t>(i) * 2].callsign !=
                contact.callsign)
            return fail("the edited line is not " + contact.callsign);
        const std::optional<Counts> state = readStateCounts(disk.path + "/TEST.DAT");
        if (!state || !(*state == recount(log.contacts, log.contacts.size())))
            return fail("state file " + describe(state) + " disagrees with the log after a change");
        if (access((logPath + ".EDT").c_str(), F_OK) == 0) return fail("the note was left behind");
    }
    std::cout << "full disk: " << refusedAtLog + refusedLater << " commits met a full disk ("
              << refusedAtLog << " at the log line, " << refusedLater << " after it), and "
              << changes << " edits and deletions, each retried once space was back: ok\n";
    return 0;
}
