/*
 * Runs one session on the given or the real file layer and turns a ProgramExit thrown inside it
 * into the returned status.
 */
#include "session/run_logvane.h"

#include "console/events.h"
#include "session/session.h"
#include "storage/file_system.h"

namespace logvane {

int runLogvane(ConsoleServices& console, std::string_view commandLineText,
               const RunOptions& options) {
    FileSystem& files = options.files ? *options.files : realFileSystem();
    try {
        Session session(console, files, options);
        session.run(commandLineText);
    } catch (const ProgramExit& exit) {
        // The session is already destroyed here; the console outlives it and shows what was drawn
        // last.
        console.present();
        return exit.status;
    }
}

}  // namespace logvane
