#pragma once
// The whole program once the platform is chosen: main builds the real one, tests a scripted one.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console_services.h"
#include "console/keyer.h"
#include "contest/rules.h"
#include "session/score_poster_part.h"
#include "session/sender.h"

namespace logvane {

class CallHistory;
class FileSystem;
class Radio;
class NetworkLink;
struct ContestState;
class QsoLog;

// The station's own exchange that a new log's set-up questions start with; an empty one
// starts empty.
struct OwnExchangeAnswers {
    std::string call, precedence, check, section;
};

// Settings taken from command-line options (never upper-cased, never part of the operator's
// words).
struct RunOptions {
    // The contest's rules with their section list, settled from --rules and --sections.
    const ContestRules* rules = &kRules1990;
    // Who named the rules and the section list ("--rules current", "rules = \"current\" in
    // FILE"); empty when they are the default, and a resumed log then keeps its own.
    std::string rulesNamedBy, sectionsNamedBy;
    bool utcOffsetFromSystem = false;  // the UTC offset is the system time zone's, not asked
    bool scp = false;                  // show check-partial calls while typing
    std::string scpFile;               // list of calls for check partial
    // The call history file named, and what main read of it (null: none); at Enter the check
    // and section that the line lacks are taken from it unless historyFill is off.
    std::string historyFile;
    std::shared_ptr<const CallHistory> history;
    std::size_t historyBadLines = 0;
    bool historyFill = true;
    FileSystem* files = nullptr;  // file layer; nullptr for the real one
    Radio* radio = nullptr;       // the radio the band follows; nullptr for none
    // The station network for a station log's name, and this node's name in it; empty: none.
    std::function<std::unique_ptr<NetworkLink>(const std::string& stationLog)> makeNetwork;
    std::string networkNode;
    // Who logs at this node (--operator-call or [network] operator_call); empty: nobody named.
    std::string operatorCall;
    // The keyer settings, and the keyer that main built from them (nullptr: none, and the
    // message keys stay ordinary keys).
    // Enter at "(Y/N) _" logs as Y does, and any other key but Y puts the line back into the
    // editor; by default only Y logs and any other key drops the line.
    bool enterLogs = false;
    OwnExchangeAnswers ownExchange;  // from the config file's [station]
    KeyerSettings keyer;
    Keyer* keyerDevice = nullptr;
    // The live score ([score_post]); without its poster nothing is posted.
    ScorePostOptions scorePost;
    // Called at the end of every commit, for checks of the running state.
    std::function<void(const ContestState&, const QsoLog&)> afterCommit;
    // Called at the end of every edit and deletion, once both files are written.
    std::function<void(const ContestState&, const QsoLog&)> afterChange;
};

// Runs start-up, set-up and the contest until an orderly end; returns the exit status.
// `commandLineText` is the operator's words (log name and offset), joined by blanks.
int runLogvane(ConsoleServices& console, std::string_view commandLineText,
               const RunOptions& options = {});

}  // namespace logvane
