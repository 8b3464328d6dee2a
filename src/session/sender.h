#pragma once
// The message keys at the main screen: fills a key's message and hands it to the keyer, keeps
// the speed and the row 1 cells, stops a message with Esc, and shows the keyer's notes.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console_services.h"
#include "console/keyer.h"
#include "console/line_editor.h"
#include "contest/sent_messages.h"

namespace logvane {

// The keyer settings of the configuration, as plain values.
struct KeyerSettings {
    std::string kind = "none";  // "cwdaemon", "radio", "voice" or "none"
    std::string address = "localhost:6789";
    int wpm = 28;
    std::string afterCommit;                   // sent after every commit when not empty
    std::optional<MessageTexts> messages;      // the [messages] table; the defaults without one
    std::map<std::string, std::string> voice;  // key name to recording file
    std::string soundDevice = "default";       // the ALSA device recordings play on
};

class MessageSender {
  public:
    static constexpr int kSlowest = 10, kFastest = 50, kSpeedStep = 2;

    // `fields` gives the values of the message fields at the moment a key is pressed.
    MessageSender(ConsoleServices& console, Keyer& keyer, const KeyerSettings& settings,
                  std::function<MessageFields()> fields);

    // Once the main screen stands: the cells, the speed to the keyer, the keys.
    void start();
    // Page Up and Page Down at the received line: true when the key was taken.
    bool speedKey(Key key);
    // The received line's row for the speed keys (the message keys act on every line, through
    // the console's key filter).
    void addEntryKeys(LineKeys& keys);
    // After a commit: the after-commit message, if one is set.
    void afterCommit();

    bool sending() const { return sending_; }
    int wpm() const { return wpm_; }

  private:
    bool takeKey(Key key);
    // Fills a configured message and sends it.
    void sendMessage(const std::string& keyName, const std::string& message);
    // `empty` names the message's fields that were empty, for the refusal of a blank text.
    void sendText(const std::string& keyName, const std::string& text,
                  const std::vector<std::string>& empty = {});
    void onNews();
    void showCells();
    void note(const std::string& text);
    void refuse(const std::string& reason);

    ConsoleServices& console_;
    Keyer& keyer_;
    KeyerSettings settings_;
    MessageTexts texts_;
    std::function<MessageFields()> fields_;
    int wpm_;
    bool sending_ = false;
    bool toldDropped_ = false;
    std::map<std::string, std::int64_t> lastNoteMs_;  // when each note was last shown
    // The note on row 13, blanked after a while unless something has written over it.
    std::string noteShown_;
    int noteColumn_ = 0;
    std::int64_t noteUntilMs_ = 0;
};

}  // namespace logvane
