#include "session/config.h"

#include <filesystem>
#include <string>

namespace logvane {

void applyConfig(const config::ConfigValues& file, CommandLine& cl) {
    // Sections: the command line's --sections, else its --rules, else the file's sections,
    // else the rules in force. Within one place --sections beats --rules.
    const bool rulesGiven = !cl.rules.empty();
    cl.run.rules = rulesGiven ? cl.rules : file.rules.value_or(cl.run.rules);
    if (!cl.sectionsGiven) {
        if (!rulesGiven && file.sections)
            cl.run.sections = *file.sections;
        else
            cl.run.sections = cl.run.rules == "current" ? "current" : "1990";
    }

    if (!cl.mute && file.mute) cl.mute = *file.mute;
    if (cl.printerPath.empty() && file.printer) cl.printerPath = *file.printer;
    KeyerSettings& keyer = cl.run.keyer;
    keyer.kind = file.keyer.kind.value_or(keyer.kind);
    keyer.address = file.keyer.address.value_or(keyer.address);
    keyer.wpm = file.keyer.wpm.value_or(keyer.wpm);
    keyer.afterCommit = file.keyer.afterCommit.value_or(keyer.afterCommit);
    if (file.messages) keyer.messages = *file.messages;
    if (!file.voice.files.empty()) keyer.voice = file.voice.files;
    keyer.soundDevice = file.voice.device.value_or(keyer.soundDevice);
    if (!cl.run.scp && file.scp) {
        cl.run.scp = *file.scp;
        cl.run.scpFile = file.scpFile.value_or("");
    }
}

CommandLine withConfig(CommandLine cl, const config::ConfigPlaces& places) {
    if (!cl.error.empty()) return cl;
    if (cl.noConfig && !cl.configPath.empty()) {
        cl.error = "logvane: --config and --no-config cannot both be given";
        return cl;
    }
    const std::string path = config::findConfigFile(places, cl.configPath, cl.noConfig);
    config::ConfigValues values;
    if (!path.empty()) {
        config::ConfigResult read = config::readConfigFile(path);
        if (read.problem) {
            cl.error = "logvane: " + config::describe(*read.problem);
            return cl;
        }
        values = read.values;
        // Recordings named without a folder sit beside the file that names them.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        for (auto& [key, file] : values.voice.files)
            if (std::filesystem::path(file).is_relative()) file = (folder / file).string();
    }
    applyConfig(values, cl);
    return cl;
}

}  // namespace logvane
