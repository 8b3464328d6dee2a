#pragma once
// The station config file's contents as plain values: one member per top-level key and one
// struct per table. An empty optional is a key the file does not set; the programs then keep
// their command line's value or their default. Nothing here knows about TOML.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace logvane::config {

// A text with the line of the file that set it, for checks that wait until the rules in force
// are known.
struct TextOnLine {
    std::string text;
    long line = 0;
};

// [station]: what the export writes in the Cabrillo header, and the station's own exchange.
struct StationTable {
    std::optional<std::vector<std::string>> operatorCalls;  // operator_calls, one call each
    std::optional<std::string> power;                       // HIGH, LOW or QRP (upper-cased)
    std::optional<std::string> operator_;  // SINGLE-OP, MULTI-OP or CHECKLOG (upper-cased)
    std::optional<std::string> assisted;   // ASSISTED or NON-ASSISTED (upper-cased)
    std::optional<std::string> name, email, club;
    // The answers of a new log's set-up questions, as written (checked by checkOwnExchange).
    std::optional<TextOnLine> call, precedence, check, section;
};

// [keyer]: which keyer sends the messages, and how.
struct KeyerTable {
    std::optional<std::string> kind;         // cwdaemon, radio, voice or none
    std::optional<std::string> address;      // cwdaemon's "host:port"
    std::optional<int> wpm;                  // 10 to 50
    std::optional<std::string> afterCommit;  // after_commit: a message sent after each commit
};

// [voice]: a recording per key, and the sound device that plays them.
struct VoiceTable {
    std::map<std::string, std::string> files;  // key name ("F2") to WAV file
    std::optional<std::string> device;         // the ALSA device ("default")
};

// [radio]: the table's presence alone switches the radio on (model 2 at localhost:4532).
struct RadioTable {
    bool present = false;
    std::optional<int> model;  // hamlib model number
    std::optional<std::string> port;
    std::optional<int> speed;  // baud
};

// [network]: the table's presence alone puts the node on the station network.
struct NetworkTable {
    bool present = false;
    std::vector<std::string> servers;         // "nats://HOST:PORT" or "tls://HOST:PORT"
    std::optional<std::string> node;          // this computer's name in the station (upper-cased)
    std::optional<std::string> credentials;   // a credentials file; never shown or logged
    std::optional<bool> tls;                  // insist on TLS to every server
    std::optional<std::string> operatorCall;  // who logs here (upper-cased), kept with each contact
};

// [score_post]: the table's presence alone posts the live score to a scoreboard.
struct ScorePostTable {
    bool present = false;
    std::string url;                         // http:// or https://
    std::optional<std::string> user;         // basic authentication; without it the user's ~/.netrc
    std::optional<TextOnLine> passwordFile;  // the file's name; what it holds is never read here
    std::string mode;                        // CW or SSB: given, or what the [keyer] kind sends
};

// [entry]: how the received line is confirmed.
struct EntryTable {
    std::optional<bool> enterLogs;  // enter_logs: Enter at "(Y/N) _" logs the contact
    // history_fill: Enter takes the check and section that the line lacks from the history
    std::optional<bool> historyFill;
};

struct ConfigValues {
    // Top-level keys: the long options without the dashes.
    std::optional<std::string> rules;      // "1990" or "current"
    std::optional<std::string> sections;   // "1990" or "current"
    std::optional<std::string> utcOffset;  // "system"
    std::optional<bool> mute;
    std::optional<std::string> printer;
    std::optional<bool> scp;  // scp = true, or scp = "FILE" (then also scpFile)
    std::optional<std::string> scpFile;
    std::optional<std::string> history;  // a call history file

    StationTable station;
    KeyerTable keyer;
    // [messages]: key name to text; unset when the file has no such table (the defaults hold).
    std::optional<std::map<std::string, std::string>> messages;
    VoiceTable voice;
    RadioTable radio;
    EntryTable entry;
    NetworkTable network;
    ScorePostTable scorePost;
};

}  // namespace logvane::config
