#include "session/session.h"

#include "storage/file_system.h"

namespace logvane {

Session::Session(ConsoleServices& console, FileSystem& files, const RunOptions& options)
    : console_(console), files_(files), options_(options) {}

void Session::run(std::string_view commandLineText) {
    settings_ = runStartup(console_, commandLineText, files_);
    // A replace stopped by a crash leaves its temporary; nothing else will ever use it.
    removeLeftoverTemporaries(files_, settings_.logName);
    removeLeftoverTemporaries(files_, settings_.stateName);
    console_.printer().setDefaultPath(settings_.logName + ".PRN");
    clock_.emplace(settings_.utcOffsetHundreds);
    stateFileWritten_ = settings_.stateFound;
    refuseDamagedStateFile();
    stationSetup();
    runCycle();
}

}  // namespace logvane
