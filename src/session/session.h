#pragma once
// One run of the program: owns the settings, the running state, the log and the section table,
// and ties start-up, set-up, the entry cycle and the quit together.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console_services.h"
#include "console/line_editor.h"
#include "contest/log_model.h"
#include "screen/clock.h"
#include "session/call_history_part.h"
#include "session/figures_view.h"
#include "session/log_corrections.h"
#include "session/log_store.h"
#include "session/partial_calls.h"
#include "session/radio_follow.h"
#include "session/run_logvane.h"
#include "session/score_poster_part.h"
#include "session/sender.h"
#include "session/serial_claim.h"
#include "session/startup.h"
#include "session/station_network.h"
#include "session/station_view.h"
#include "session/worked_before.h"
#include "storage/loader.h"

namespace logvane {

class FileSystem;

class Session {
  public:
    Session(ConsoleServices& console, FileSystem& files, const RunOptions& options);

    // From the title screen to the end of the program (throws ProgramExit).
    [[noreturn]] void run(std::string_view commandLineText);

  private:
    // Set-up: own exchange for a new log, handlers, section table, initial band.
    void stationSetup();
    void installHandlers();
    void askInitialBand();
    void loadSections();
    // A damaged state file ends the program here, before anything is changed.
    void refuseDamagedStateFile();
    // A resumed log's rules from its rules file; other rules named at the start end the
    // program (status 2), a damaged file is said and not used.
    void takeLogRules();
    // With the log's first contact: its rules file, with that contact's UTC date.
    void recordLogRules(const QsoRecord& record);

    // The entry cycle.
    [[noreturn]] void runCycle();
    void startCycle();
    // The state file and the log disagree beyond a stopped commit: recount (Y) or leave.
    void askToRecount(const LogAgreement& agreement);
    void nextContact();
    // `lineBack` is put into the editor as if typed.
    void receivedEntry(std::string_view lineBack = {});
    bool confirmLine();
    // The typed line read into its five fields, each missing or wrong one asked for again.
    ReceivedExchange checkedExchange(const std::string& line);
    void commitContact(ReceivedExchange& exchange);
    // The commit's writes that may follow the screen's update: the state file, the publish.
    void finishCommit();
    void printContact(const QsoRecord& record);
    // With a radio: the frequency file is made fit for appending (a stopped write or damage
    // cleaned out); a problem is shown and the run goes on.
    void checkFrequencyFile();
    // Appends the contact's frequency; a failure is shown, the contact is safe already.
    void recordFrequency(long long serial, const std::optional<RadioFrequency>& frequency);
    // Row 14 from column 2: "Send: # ", the serial and the own exchange.
    void writeSendLine();

    // The quit dialogue (the F10 handler); returns on No.
    void quitDialogue();
    [[noreturn]] void saveAndSummarise();
    void showSummary();
    std::string summaryDate();

    [[noreturn]] void leaveWithoutSaving();
    // The main screen is gone: the parts that draw on it draw no more.
    void leaveMainScreen();

    ConsoleServices& console_;
    FileSystem& files_;
    RunOptions options_;
    // The rules in force: those of the options, or those a resumed log keeps.
    const ContestRules& rules() const { return *options_.rules; }
    StartupSettings settings_;
    ContestState state_;
    QsoLog log_;
    SectionTable sections_;
    // Every write of the log's files, from the start of the cycle to the quit.
    std::optional<LogStore> store_;
    std::optional<ClockDisplay> clock_;
    std::optional<FiguresView> figures_;
    std::optional<WorkedBefore> workedBefore_;
    std::optional<LogCorrections> corrections_;
    // The received line's keys: each part adds the row of the keys it takes.
    LineKeys entryKeys_;
    // Row 3, with --scp or a call history.
    std::optional<PartialCalls> partialCalls_;
    std::optional<MessageSender> sender_;
    std::optional<CallHistoryPart> history_;
    std::optional<RadioFollower> radio_;
    // The station network: the link first, so that the part that reads it goes before it.
    std::unique_ptr<NetworkLink> networkLink_;
    std::optional<StationNetwork> network_;
    // The station's one serial sequence, with the network.
    std::optional<SerialClaim> serials_;
    // What the screen shows of the station's contacts, when there is a network.
    std::optional<StationView> station_;
    std::optional<ScorePosterPart> scorePost_;
    // The received line as typed so far, for the message fields.
    std::string typedLine_;
    MessageFields messageFields() const;
    std::string receivedLine_;
    // The screen's own state: the serial on the send line, the printer log's switch (F3) and
    // the needed check asked for (F1) while the line is typed.
    std::string sentSerial_;
    bool printerLogOn_ = false;
    bool dupeCheckRequested_ = false;
    std::string quitAnswer_;
    int exitStatus_ = 0;  // of a confirmed quit: 1 once something asked for failed
};

}  // namespace logvane
