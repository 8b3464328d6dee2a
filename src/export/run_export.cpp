/*
 * Carries one command of the export program from its arguments to an exit code. Options are parsed
 * first, then completed from the config file and later from the rules kept beside the log, with
 * the command line winning over both for rules and start date. The log, its state file and its
 * companion files are read into one ExportLog, and the chosen exporter writes that through an
 * OutputSink to standard output or to a file. Whatever can refuse the command comes before the
 * first byte of output, so a refused export leaves an existing output file as it was.
 */
#include "export/run_export.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console/one_line.h"
#include "contest/cabrillo_category.h"
#include "contest/log_model.h"
#include "contest/radio_bands.h"
#include "export/adif.h"
#include "export/cabrillo.h"
#include "export/export_options.h"
#include "export/history_export.h"
#include "export/log_check.h"
#include "export/output_sink.h"
#include "export/report.h"
#include "export/summary.h"
#include "storage/log_file.h"
#include "storage/network_file.h"
#include "storage/rules_file.h"
#include "storage/state_file.h"

#ifndef LOGVANE_VERSION
// Used when the build defines no version; the value appears in the --version answer and in the
// Cabrillo and ADIF output.
#define LOGVANE_VERSION "unknown"
#endif

namespace logvane {
namespace {

constexpr const char* kProgram = "logvane-export";
constexpr const char* kHelpHint = " (logvane-export --help tells more)";

std::string exportCommandName(ExportCommand command) {
    switch (command) {
        case ExportCommand::kCabrillo:
            return "cabrillo";
        case ExportCommand::kAdif:
            return "adif";
        case ExportCommand::kSummary:
            return "summary";
        case ExportCommand::kHistory:
            return "history";
        case ExportCommand::kReport:
            return "report";
        case ExportCommand::kCheck:
            break;
    }
    return "check";
}

// "CW" or "PH" when every contact with a frequency on its band and a contest mode had the
// same one; empty when none had one or they differ. A radio off the bands says nothing.
std::string agreedMode(const ExportLog& log, const FrequencyTable& frequencies) {
    std::string agreed;
    for (const ExportContact& contact : log.contacts) {
        if (contact.frequencyHz == 0) continue;
        // A contact without an entry under its serial is passed over, as is one whose mode is not
        // a contest mode, so neither can break the agreement of the others.
        const auto found = frequencies.find(contact.serial);
        if (found == frequencies.end()) continue;
        const std::string mode = contestModeOf(found->second.mode);
        if (mode.empty()) continue;
        // One contact in another mode settles it. The caller sees the same empty text as for a log
        // with no modes, and so relies on --mode in both cases.
        if (!agreed.empty() && mode != agreed) return "";
        agreed = mode;
    }
    return agreed;
}

// Writing the output over an input would destroy the log it was made from.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Compares the files themselves, so another spelling of the path or a link to the log is
    // recognised too. With the error argument nothing is thrown, and an output that does not exist
    // yet gives false.
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

// Fills in what the command line left open from the config file and returns a message, or an empty
// string when all went well. It changes options in place and must run before they are used.
std::string applyStationConfig(ExportOptions& options, std::optional<config::ConfigPlaces> places) {
    if (options.noConfig && !options.configPath.empty())
        return "--config and --no-config cannot both be given";
    if (!places) places = config::placesFromEnvironment();
    // The log's own folder, where logvane found the file when it wrote the log.
    const std::filesystem::path folder = std::filesystem::path(options.dataFile).parent_path();
    // A bare file name has no parent folder; "." then stands for the current one.
    places->logFolder = folder.empty() ? "." : folder.string();
    const std::string path = config::findConfigFile(*places, options.configPath, options.noConfig);
    // Stays empty when no config file is found, so the code below needs no separate case for it.
    config::ConfigValues file;
    if (!path.empty()) {
        config::ConfigResult read = config::readConfigFile(path);
        if (read.problem) return config::describe(*read.problem);
        file = read.values;
    }
    // The flags decide, not the strings, whether a rule counts as given on the command line; only
    // then is it passed on to be weighed against the config file.
    const config::RulesInForce rules = config::settleRules(
        options.rulesGiven ? std::optional<std::string>(options.rules) : std::nullopt,
        options.sectionsGiven ? std::optional<std::string>(options.sections) : std::nullopt, file);
    options.rules = rules.rules;
    options.sections = rules.sections;
    // Remembered for runExport, which takes the rules kept beside the log only when neither the
    // command line nor the config file names any.
    options.rulesNamed = options.rulesGiven || options.sectionsGiven || file.rules || file.sections;

    const config::StationTable& station = file.station;
    CategoryChoices& choices = options.categoryChoices;
    // The source is recorded together with the value, and only when the config file supplied it,
    // so the two cannot disagree.
    if (!choices.power && station.power) {
        choices.power = station.power;
        choices.powerSource = "power = \"" + *station.power + "\" in " + path;
    }
    if (!choices.operator_) choices.operator_ = station.operator_;
    if (!choices.assisted) choices.assisted = station.assisted;
    if (choices.operatorCalls.empty() && station.operatorCalls)
        choices.operatorCalls = *station.operatorCalls;
    if (file.network.node) options.networkNode = *file.network.node;
    // For these three an empty string means not given, so an option given as empty text is also
    // filled from the config file.
    for (auto [mine, theirs] : {std::pair{&options.name, &station.name},
                                {&options.email, &station.email},
                                {&options.club, &station.club}})
        if (mine->empty() && *theirs) *mine = **theirs;
    return {};
}

// Gives the date, a space and six digits of UTC time: 9:05:07 ends in " 090507". Rounding down to
// the day leaves a remainder that is not negative, even for times before the clock's epoch.
std::string adifTimestamp(std::chrono::system_clock::time_point now) {
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::hh_mm_ss<std::chrono::seconds> clock(
        std::chrono::floor<std::chrono::seconds>(now - day));
    const std::string date = compactDate(Date(day));
    char time[16];
    std::snprintf(time, sizeof time, " %02d%02d%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return date + time;
}

// Returns kExportBadInput when the input or the options are refused, kExportWriteFailed when
// output could not be written, kExportFindings when a check found something and kExportDone
// otherwise.
int runExport(const std::vector<std::string>& args, FileSystem& files, std::ostream& out,
              std::ostream& err, std::chrono::system_clock::time_point now,
              std::optional<config::ConfigPlaces> places) {
    // Messages quote file contents and names: a control character must not reach the terminal.
    auto say = [&err](const std::string& message) {
        err << kProgram << ": " << escapeControls(message) << '\n';
    };
    ExportOptions options = parseExportOptions(args);
    if (!options.error.empty()) {
        err << escapeControls(options.error) << '\n';
        return kExportBadInput;
    }
    // Help and version are answered before any file is touched, so they work without a log or with
    // a broken config file.
    if (options.help) {
        out << exportHelpText();
        return kExportDone;
    }
    if (options.version) {
        out << kProgram << ' ' << LOGVANE_VERSION << '\n';
        return kExportDone;
    }
    // Says the message and yields the exit code, so that a refusal is a single return statement.
    auto refuse = [&say](const std::string& message) {
        say(message);
        return kExportBadInput;
    };

    if (std::string problem = applyStationConfig(options, places); !problem.empty())
        return refuse(problem);

    // A call history is made from a list of logs and needs no state file, start date or mode, so
    // it is finished here, ahead of the steps that ask for them.
    if (options.command == ExportCommand::kHistory) {
        for (const std::string& log : options.historyLogs)
            if (!options.output.empty() && sameFile(options.output, log))
                return refuse("-o " + options.output + " would overwrite the log it is made from");
        const HistoryExport history = makeCallHistory(files, options.historyLogs);
        if (!history.error.empty()) return refuse(history.error);
        if (options.output.empty()) {
            out << history.text;
            // Buffered output may fail only when it is flushed, so the stream is tested after
            // that.
            out.flush();
            if (!out) {
                say("standard output could not be written");
                return kExportWriteFailed;
            }
            return kExportDone;
        }
        if (std::optional<IoError> failure = writeOutputFile(files, options.output, history.text)) {
            say(failure->message());
            return kExportWriteFailed;
        }
        return kExportDone;
    }

    std::string logName = options.dataFile;
    if (!files.canRead(logName) && !files.canRead(logName + ".DAT")) {
        // The upper-case name is tried only when neither the log nor its .DAT file can be read as
        // typed: "contest" then becomes "CONTEST" if either file exists under that name. Otherwise
        // the typed name stays and appears in the messages.
        const std::string upperName = upperCased(logName);
        if (files.canRead(upperName) || files.canRead(upperName + ".DAT")) logName = upperName;
    }
    const std::string stateName = logName + ".DAT";
    // The state file is an input as well, so it is protected in the same way as the log.
    if (!options.output.empty() &&
        (sameFile(options.output, logName) || sameFile(options.output, stateName))) {
        return refuse("-o " + options.output + " would overwrite the log it is made from");
    }

    // Both inputs are read and checked before anything is written.
    FileRead logFile = files.readFile(logName, /*regularOnly=*/true);
    if (!logFile) return refuse(logFile.error->message());
    // Reading stops at a code 26; the contacts after it would be left out without a word.
    if (std::optional<std::size_t> line = misplacedEndOfFile(logFile.bytes))
        return refuse(logName + ": line " + std::to_string(*line) +
                      " holds a code 26 (end of file) with more of the file after it");
    StateFileRead state = readStateFile(files, stateName);
    if (!state.items) return refuse(state.error);

    // A networked log: the other nodes' contacts beside it make the station's log.
    const std::string networkName = networkFileName(logName);
    // The presence of a readable network file is what makes the log a networked one; it affects
    // the category here and the merge below.
    const bool networked = files.canRead(networkName);

    // The header's category must fit the station before anything is written.
    CabrilloCategory category;
    // Only the Cabrillo header carries a category, so the other commands are not refused over one
    // that does not fit.
    if (options.command == ExportCommand::kCabrillo) {
        const std::string precedence = trim(state.items->ownPrecedence);
        category = deriveCategory(precedence, trim(state.items->ownCall), options.categoryChoices);
        if (!category.error.empty()) return refuse(category.error);
        // A school club's station on several computers is operated by several people.
        if (networked && precedence == "S" && !options.categoryChoices.operator_)
            category.operator_ = "MULTI-OP";
    }

    const std::string commandName = exportCommandName(options.command);
    // The rules and the contest's date the log was started with, where it keeps them.
    const std::string rulesName = rulesFileName(logName);
    const RulesFileRead kept = readRulesFile(files, rulesName);
    // A damaged rules file is reported but does not stop the export; the rules and the date must
    // then come from elsewhere.
    if (!kept.problem.empty()) say(kept.problem + "; the file is not used");
    if (kept.rules) {
        // Rules and sections are replaced as a pair, so a name given for either one keeps both
        // from the kept file.
        if (!options.rulesNamed) {
            options.rules = kept.rules->rules;
            options.sections = kept.rules->sections;
        }
        // A --start on the command line wins over the date kept with the log.
        if (!options.startGiven && kept.rules->first) {
            options.start =
                contestFirstDayFor(kept.rules->first->date, kept.rules->first->minuteOfDay);
            options.startGiven = true;
        }
    }
    // Tested only now, after the kept rules had their chance to supply the date.
    if (!options.startGiven)
        return refuse(commandName + " needs --start YYYY-MM-DD, the contest's first day" +
                      kHelpHint);

    // The rules in force are settled: from here on they are asked, never named.
    const ContestRules& contest = contestRules(options.rules, options.sections);
    ExportLog log = buildExportLog(logName, logFile.bytes, *state.items,
                                   sectionTableFor(*contest.sections), options.start);
    // The contacts hold all that is wanted of the file from here on.
    std::string().swap(logFile.bytes);
    const std::string frequencyName = frequencyFileName(logName);
    const FrequencyFileRead frequencies =
        readFrequencyFile(files, frequencyName, static_cast<long long>(log.contacts.size()));
    applyFrequencies(log, frequencyName, frequencies);
    // With a station's shared sequence a contact's serial is not its line number.
    const std::string sentName = sentSerialFileName(logName);
    applySentSerials(log, sentName, readSentSerials(files, sentName));
    if (options.command == ExportCommand::kCabrillo || options.command == ExportCommand::kAdif) {
        // The radio's modes say which contest this was; a --mode that differs is a mistake.
        const std::string logMode = agreedMode(log, frequencies.frequencies);
        // Without a mode given or agreed on by the log there is nothing to write into these two
        // formats. The other commands do not need one and skip this block.
        if (options.mode.empty() && logMode.empty())
            return refuse(commandName + " needs --mode CW or --mode PH" + kHelpHint);
        if (options.mode.empty()) {
            options.mode = logMode;
        } else if (!logMode.empty() && logMode != options.mode) {
            return refuse("--mode " + options.mode + " contradicts " + frequencyName +
                          ", where every contact on its band was made in " + logMode +
                          "; give --mode " + logMode + " or leave it out");
        }
    }
    // Taken before the merge, while the log holds only this computer's own contacts, and compared
    // again after it.
    std::string difference = claimedDifference(stateName, *state.items, log);
    if (networked) {
        const NetworkFileRead station = readNetworkFile(files, logName, stationLogName(logName));
        // A failed read becomes a note and the export goes on with the contacts at hand.
        if (station.error)
            log.notes.push_back(station.error->message() +
                                "; the other nodes' contacts are left out");
        if (station.damaged > 0)
            log.notes.push_back(networkName + ": " + std::to_string(station.damaged) +
                                " damaged line(s) left out");
        mergeStation(log, options.networkNode, station.others.records(), networkName,
                     sectionTableFor(*contest.sections), options.start);
        // A node that counts the station keeps the station's counts in its state file.
        if (!difference.empty() && claimedDifference(stateName, *state.items, log).empty())
            difference.clear();
    }
    // The check says all of it as findings, on standard output.
    if (options.command != ExportCommand::kCheck) {
        // Said here, after the merge, so that notes added by the steps above are included.
        for (const std::string& note : log.notes) say(note);
        if (!difference.empty()) say(difference);
    }

    // Set while the check writes its lines, so it has its final value only after `write` has run.
    bool findings = false;
    // One writer for both destinations; the sink decides where the text goes. It returns false
    // when some piece could not be passed on.
    auto write = [&](OutputSink& sink) {
        switch (options.command) {
            case ExportCommand::kCabrillo: {
                CabrilloEntry entry;
                entry.mode = options.mode;
                entry.category = category;
                entry.name = options.name;
                entry.email = options.email;
                entry.club = options.club;
                entry.soapbox = options.soapbox;
                entry.createdBy = std::string(kProgram) + " " + LOGVANE_VERSION;
                writeCabrillo(log, entry, sink);
                break;
            }
            case ExportCommand::kAdif:
                writeAdif(log, AdifEntry{options.mode, LOGVANE_VERSION, adifTimestamp(now)}, sink);
                break;
            case ExportCommand::kCheck:
                checkLog(log, contest, options.start, difference,
                         [&sink, &findings](const CheckLine& line) {
                             appendCheckLine(sink.text(), line);
                             // Lines marked as notes are printed but do not change the exit code.
                             findings = findings || !line.note;
                             // Passing the text on between lines keeps a long list of findings
                             // from piling up in memory.
                             sink.spill();
                         });
                break;
            case ExportCommand::kSummary:
                // The summary and the report come as finished strings, so they replace the empty
                // buffer and go out in one piece at finish.
                sink.text() = formatSummary(logName, log, options.start);
                break;
            case ExportCommand::kHistory:
                break;  // made above, from the logs' lines alone
            case ExportCommand::kReport:
                sink.text() =
                    formatReport(logName, log, sectionTableFor(*contest.sections), options.start);
                break;
        }
        return sink.finish();
    };

    // The text goes out a piece at a time, never held whole.
    if (options.output.empty()) {
        OutputSink sink([&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            // A failed stream yields false, after which the sink drops the remaining text instead
            // of trying again.
            return static_cast<bool>(out);
        });
        const bool written = write(sink);
        out.flush();
        // Both are tested: `written` covers the pieces, and the stream covers what the flush
        // brought to light.
        if (!written || !out) {
            say("standard output could not be written");
            return kExportWriteFailed;
        }
        return findings ? kExportFindings : kExportDone;
    }
    // Joins two conventions: `put` returns 0 or an error number, while the sink wants true or
    // false. The sink makes no further calls after a failure, so `failed` keeps the number of the
    // first one, and the result of `write` is not needed.
    const BytesProducer produce = [&write](const std::function<long long(std::string_view)>& put) {
        long long failed = 0;
        OutputSink sink([&put, &failed](std::string_view piece) {
            failed = put(piece);
            return failed == 0;
        });
        write(sink);
        return failed;
    };
    if (std::optional<IoError> failure = writeOutputFileWith(files, options.output, produce)) {
        say(failure->message());
        return kExportWriteFailed;
    }
    // Findings count only after the file was written, so a write failure takes precedence in the
    // exit code.
    return findings ? kExportFindings : kExportDone;
}

}  // namespace logvane
