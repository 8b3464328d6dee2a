/*
 * Supplies row 3 with calls matching the typed line. loadList may fill list_ beforehand; show
 * works without it and hands whatever sources exist to showCheckPartial. The console, log and
 * history are held by reference or pointer, so they have to outlive the object.
 */
#include "session/partial_calls.h"

#include "console/messages.h"
#include "screen/check_partial_row.h"
#include "session/startup.h"

namespace logvane {

PartialCalls::PartialCalls(ConsoleServices& console, const QsoLog& log, bool partials,
                           const CallHistory* history)
    : console_(console), log_(log), partials_(partials), history_(history) {}

bool PartialCalls::loadList(FileSystem& files, const std::string& path) {
    const std::string file = path.empty() ? std::string(kDefaultCheckPartialPath) : path;
    const FileRead read = files.readFile(file);
    std::string problem;
    if (!read) {
        problem = "Cannot read the check partial list " + read.error->message();
    } else {
        list_ = CheckPartial::fromText(read.bytes);
        // The empty list stays in list_, so show passes it on instead of nullptr.
        if (list_->size() == 0) problem = "The check partial list " + file + " holds no calls";
    }
    if (problem.empty()) return true;
    // Keys typed before the message (the band answer, early) are not the key that dismisses it.
    console_.takeWaitingKeys();
    TypeAheadAside earlier(console_);
    console_.locate(23, 1);
    console_.beep();
    // Cut to the 80 columns of the row, since a long path could run past its end.
    console_.write(problem.substr(0, 80));
    waitAnyKey(console_);
    for (int row : {23, 24}) writeBlanks(console_, row, 1, 80);
    return false;
}

void PartialCalls::show(const std::string& typed) {
    showCheckPartial(console_, typed, log_, list_ ? &*list_ : nullptr, history_, partials_);
}

void PartialCalls::clear() { clearCheckPartial(console_); }

}  // namespace logvane
