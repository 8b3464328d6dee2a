/*
 * Merges the station config file into the options that came from the command line, before the
 * session starts. withConfig drives it: it locates and reads the file, hands the values to
 * applyConfig, then does the steps that can fail or need the merged result, namely the password,
 * the operator call and the own exchange. A failure travels in the error text of the CommandLine,
 * so a caller has to look there before using the rest, which may be half filled in.
 */
#include "session/config.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/own_exchange.h"
#include "console/one_line.h"
#include "contest/exchange_parser.h"
#include "contest/log_model.h"
#include "session/startup.h"

namespace logvane {

void applyConfig(const config::ConfigValues& file, CommandLine& cl) {
    // The rules pointer already names a section list before the file is applied, so that name is
    // passed on only when sectionsGiven says the operator chose it. Otherwise a default would pass
    // for a choice and override the file.
    const config::RulesInForce rules = config::settleRules(
        cl.rules.empty() ? std::nullopt : std::optional<std::string>(cl.rules),
        cl.sectionsGiven ? std::optional<std::string>(cl.run.rules->sections->name) : std::nullopt,
        file);
    cl.run.rules = &contestRules(rules.rules, rules.sections);

    // The file can turn mute on, but a false in it cannot undo a mute from the command line.
    if (!cl.mute && file.mute) cl.mute = *file.mute;
    // An offset typed after the log name wins over the file's.
    if (file.utcOffset && splitCommandLine(cl.words, 2).size() < 2)
        cl.run.utcOffsetFromSystem = true;
    // With value_or on the current value, a key missing from the file changes nothing, while a
    // present one replaces what is there.
    cl.run.enterLogs = file.entry.enterLogs.value_or(cl.run.enterLogs);
    auto answer = [](const std::optional<config::TextOnLine>& value, std::string& into) {
        if (value) into = upperCased(value->text);
    };
    answer(file.station.call, cl.run.ownExchange.call);
    answer(file.station.precedence, cl.run.ownExchange.precedence);
    answer(file.station.check, cl.run.ownExchange.check);
    answer(file.station.section, cl.run.ownExchange.section);
    if (cl.printerPath.empty() && file.printer) cl.printerPath = *file.printer;
    KeyerSettings& keyer = cl.run.keyer;
    keyer.kind = file.keyer.kind.value_or(keyer.kind);
    keyer.address = file.keyer.address.value_or(keyer.address);
    keyer.wpm = file.keyer.wpm.value_or(keyer.wpm);
    keyer.afterCommit = file.keyer.afterCommit.value_or(keyer.afterCommit);
    if (file.messages) keyer.messages = *file.messages;
    // The file's recordings replace the whole set; they are not merged key by key.
    if (!file.voice.files.empty()) keyer.voice = file.voice.files;
    keyer.soundDevice = file.voice.device.value_or(keyer.soundDevice);
    cl.run.historyFill = file.entry.historyFill.value_or(cl.run.historyFill);
    if (cl.run.historyFile.empty() && file.history) cl.run.historyFile = *file.history;
    // Switch and file name are taken as a pair: when the command line has already set scp, the
    // scpFile of the config is ignored too.
    if (!cl.run.scp && file.scp) {
        cl.run.scp = *file.scp;
        cl.run.scpFile = file.scpFile.value_or("");
    }
    // The table's presence alone enables the radio. An empty port and a speed of 0 mean not given;
    // the model needs its own flag, modelGiven.
    if (file.radio.present) {
        RadioSettings& radio = cl.radio;
        radio.enabled = true;
        if (!radio.modelGiven && file.radio.model) radio.model = *file.radio.model;
        if (radio.port.empty() && file.radio.port) radio.port = *file.radio.port;
        if (radio.speed == 0 && file.radio.speed) radio.speed = *file.radio.speed;
    }
    // The password is not copied here, because reading its file can fail and this function has no
    // way to report that; withConfig does it afterwards.
    if (file.scorePost.present) {
        cl.scorePost.enabled = true;
        cl.scorePost.url = file.scorePost.url;
        cl.scorePost.user = file.scorePost.user.value_or("");
        ScorePostOptions& post = cl.run.scorePost;
        post.mode = file.scorePost.mode;
        // The class posted is the one the Cabrillo header gets from the same [station].
        post.category.power = file.station.power;
        post.category.operator_ = file.station.operator_;
        post.category.assisted = file.station.assisted;
        post.category.operatorCalls =
            file.station.operatorCalls.value_or(std::vector<std::string>{});
        post.club = file.station.club.value_or("");
    }
    if (file.network.present) {
        NetworkSettings& network = cl.network;
        network.enabled = true;
        network.servers = file.network.servers;
        network.node = file.network.node.value_or("");
        network.credentials = file.network.credentials.value_or("");
        network.tls = file.network.tls.value_or(false);
        if (cl.run.operatorCall.empty() && file.network.operatorCall)
            cl.run.operatorCall = *file.network.operatorCall;
    }
}

std::optional<std::string> readPasswordFile(const std::string& path, std::string& why) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        why = error.message();
        return std::nullopt;
    }
    // Checked before opening, since opening something like a named pipe could block the start. A
    // link to a regular file passes, because status follows links.
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Only the first line, without its line end; the words are never repeated back.
    std::string line;
    std::getline(in, line);
    // Binary mode leaves the carriage return of a CRLF file in place, so one is removed here.
    // Spaces stay part of the password: "abc \r\n" gives "abc ".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty file and a blank first line both end here; later lines are not tried.
    if (line.empty()) {
        why = "holds no password on its first line";
        return std::nullopt;
    }
    return line;
}

CommandLine withConfig(CommandLine cl, const config::ConfigPlaces& places) {
    // An error from the command line itself is passed on untouched, so the first problem is the
    // one reported.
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
        // This has to precede applyConfig, which copies the names. For a path of "logvane.toml"
        // the folder is empty, and "cq.wav" stays relative to the working directory.
        for (auto& [key, file] : values.voice.files)
            if (std::filesystem::path(file).is_relative()) file = (folder / file).string();
    }
    // Runs even when no file was found: the empty values still let the rules and sections be
    // settled.
    applyConfig(values, cl);
    if (values.scorePost.passwordFile) {
        const config::TextOnLine& file = *values.scorePost.passwordFile;
        std::filesystem::path name(file.text);
        if (name.is_relative()) name = std::filesystem::path(path).parent_path() / name;
        std::string why;
        if (std::optional<std::string> password = readPasswordFile(name.string(), why)) {
            cl.scorePost.password = std::move(*password);
        } else {
            cl.error = "logvane: " + config::describe({path, file.line, "score_post.password_file",
                                                       name.string() + ": " + why});
            return cl;
        }
    }
    if (!cl.rules.empty())
        cl.run.rulesNamedBy = "--rules " + cl.rules;
    else if (values.rules)
        cl.run.rulesNamedBy = "rules = \"" + *values.rules + "\" in " + path;
    // With --rules given, the file's sections key is not recorded as the source, because the
    // section list then follows --rules.
    if (cl.sectionsGiven)
        cl.run.sectionsNamedBy = "--sections " + std::string(cl.run.rules->sections->name);
    else if (cl.rules.empty() && values.sections)
        cl.run.sectionsNamedBy = "sections = \"" + *values.sections + "\" in " + path;
    if (!cl.run.operatorCall.empty()) {
        // The config file's was checked as it was read; the command line's is checked here.
        const std::string typed = cl.run.operatorCall;
        // The call is stored in upper case, while the message below quotes it as typed, with
        // control characters escaped so they cannot disturb the terminal.
        cl.run.operatorCall = upperCased(typed);
        if (!operatorCallAcceptable(cl.run.operatorCall)) {
            cl.error = "logvane: --operator-call \"" + escapeControls(typed) + "\" " +
                       kOperatorCallNeeds + " (logvane --help lists the options)";
            return cl;
        }
        // Can be tested only after applyConfig, which enables the network when the file has that
        // table.
        if (!cl.network.enabled) {
            cl.error =
                "logvane: --operator-call names who logs at a node of a station, and needs a "
                "[network] table in logvane.toml";
            return cl;
        }
    }
    // Only now are the rules known that the station's own exchange must follow.
    if (std::optional<config::ConfigProblem> problem =
            config::checkOwnExchange(values.station, *cl.run.rules)) {
        // The check sees the station values but not where they came from, so the path is added
        // before the problem is described.
        problem->file = path;
        cl.error = "logvane: " + config::describe(*problem);
    }
    return cl;
}

}  // namespace logvane
