#include "session/run_logvane.h"

#include "console/events.h"

namespace logvane {

int runLogvane(ConsoleServices& console, std::string_view commandLineText,
               const RunOptions& options) {
    (void)commandLineText;
    (void)options;
    try {
        console.clearScreen();
        console.waitKey();
        throw ProgramExit{0};
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace logvane
