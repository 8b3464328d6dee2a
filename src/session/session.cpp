#include "session/session.h"

#include "storage/file_system.h"

namespace logvane {

Session::Session(ConsoleServices& console, FileSystem& files, const RunOptions& options)
    : console_(console), files_(files), options_(options) {}

void Session::run(std::string_view commandLineText) {
    settings_ = runStartup(console_, commandLineText, files_);
    console_.printer().setDefaultPath(settings_.logName + ".PRN");
    clock_.emplace(settings_.utcOffsetHundreds);
    stateFileWritten_ = settings_.stateFound;
    refuseDamagedStateFile();
    stationSetup();
    runCycle();
}

}  // namespace logvane
