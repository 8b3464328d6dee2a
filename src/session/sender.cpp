/*
 * Turns message keys and the after-commit message into transmissions for the keyer, and shows its
 * state, speed and notes. Keys arrive through the console's key filter, pass through sendMessage()
 * to fill in the fields, and end in sendText(), which strips what cannot be sent and hands over
 * the rest. Keyer news comes back at step boundaries through onNews(), which corrects sending_ and
 * clears old notes. A keyer that does not send Morse gets just the key's name and has no speed.
 */
#include "session/sender.h"

#include <algorithm>

#include "console/line_editor.h"
#include "console/messages.h"
#include "contest/exchange_parser.h"
#include "screen/keyer_cells.h"

namespace logvane {
namespace {

constexpr int kNoteRow = 13;
constexpr std::int64_t kNoteShownMs = 3000;
constexpr std::int64_t kSameNoteGapMs = 60000;

// The name under which a key carries a message, or empty for any other key.
std::string keyNameOf(Key key) {
    // Goes through F1, Shift-F1, F2 and so on until messageKey() gives this key back, so the key
    // codes are not repeated here.
    if (!key.isExtended()) return {};
    for (int n = 1; n <= 12; ++n) {
        for (const char* prefix : {"F", "Shift-F"}) {
            std::string name = prefix + std::to_string(n);
            if (messageKey(name) == key) return name;
        }
    }
    return {};
}

// The fields of a message that are blank now ("{call}"), as written in it.
std::vector<std::string> emptyFields(const std::string& message, const MessageFields& fields) {
    std::vector<std::string> empty;
    for (const char* name : {"mycall", "call", "nr", "prec", "check", "section", "exch"}) {
        const std::string field = std::string("{") + name + "}";
        // Each field is filled on its own to see whether it comes out blank. One used twice is
        // listed once, in the order of the names above, not of the message.
        if (message.find(field) != std::string::npos && isBlankLine(fillMessage(field, fields)))
            empty.push_back(field);
    }
    return empty;
}

}  // namespace

MessageSender::MessageSender(ConsoleServices& console, Keyer& keyer, const KeyerSettings& settings,
                             std::function<MessageFields()> fields)
    : console_(console),
      keyer_(keyer),
      settings_(settings),
      texts_(settings.messages ? *settings.messages : defaultMessages()),
      fields_(std::move(fields)),
      wpm_(std::clamp(settings.wpm, kSlowest, kFastest)) {}

void MessageSender::start() {
    // The configured speed was clamped in the constructor, so the keyer and the cell both start
    // from a value within the limits.
    if (keyer_.sendsMorse()) keyer_.setSpeed(wpm_);
    showCells();
    console_.setKeyFilter([this](Key key) { return takeKey(key); });
    console_.addStepSource([this] { onNews(); });
    if (int fd = keyer_.wakeDescriptor(); fd >= 0) console_.watchWakeDescriptor(fd);
}

bool MessageSender::takeKey(Key key) {
    // The answer tells the console whether the key is used up: false leaves it to the editor.
    if (key == Key::character(keycode::Esc)) {
        // Esc stops a message first and does nothing else; when idle it is the editor's.
        if (!sending_) return false;
        keyer_.abort();
        // Cleared at once rather than at the next news, so a second Esc straight after goes to the
        // editor.
        sending_ = false;
        showCells();
        console_.present();
        return true;
    }
    const std::string name = keyNameOf(key);
    if (name.empty() || messageKeyTaken(name)) return false;
    if (keyer_.sendsMorse()) {
        auto text = texts_.find(name);
        // A message key without a text is still used up, with a tone, so it does not reach the
        // entry line.
        if (text == texts_.end()) {
            console_.playTones(tones::kNeverAccepted);
            return true;
        }
        sendMessage(name, text->second);
    } else {
        // The text stays empty and the key's name alone tells the keyer what to send; the blank
        // check in sendText() is for Morse only.
        sendText(name, {});
    }
    return true;
}

void MessageSender::sendMessage(const std::string& keyName, const std::string& message) {
    // One snapshot serves both calls, so the fields named as empty are those that were blank in
    // the text being sent.
    const MessageFields fields = fields_();
    sendText(keyName, fillMessage(message, fields), emptyFields(message, fields));
}

void MessageSender::sendText(const std::string& keyName, const std::string& text,
                             const std::vector<std::string>& empty) {
    Transmission message{text, keyName};
    if (keyer_.sendsMorse()) {
        MorseText morse = morseSendable(text);
        // A character the keyer reads as a command of its own is as unsendable as any other.
        bool dropped = morse.dropped;
        std::erase_if(morse.text, [&](char c) {
            if (keyer_.keys(c)) return false;
            dropped = true;
            return true;
        });
        message.text = morse.text;
        if (isBlankLine(message.text)) {
            // With {call} and {nr} blank this builds "keyer: nothing to send: {call} and {nr} are
            // empty". A message blank for another reason gets the first part alone.
            std::string reason = "keyer: nothing to send";
            for (std::size_t i = 0; i < empty.size(); ++i)
                reason += (i == 0 ? ": " : " and ") + empty[i];
            if (!empty.empty()) reason += empty.size() == 1 ? " is empty" : " are empty";
            refuse(reason);
            return;
        }
        // Said for the first shortened message only; the rest of the text is sent each time.
        if (dropped && !toldDropped_) {
            toldDropped_ = true;
            note("keyer: what Morse cannot send was left out");
        }
    }
    // A refusal leaves sending_ alone, since an earlier message may still be going out.
    if (std::optional<std::string> refusal = keyer_.send(message)) {
        refuse(*refusal);
        return;
    }
    // Set without waiting for the keyer's news, so that Esc can stop the message from the very
    // next key; onNews() puts it right if the keyer reports otherwise.
    sending_ = true;
    showCells();
    console_.present();
}

bool MessageSender::speedKey(Key key) {
    if (!keyer_.sendsMorse()) return false;
    int step = 0;
    if (key == Key::extended(scan::PageUp)) step = kSpeedStep;
    if (key == Key::extended(scan::PageDown)) step = -kSpeedStep;
    if (step == 0) return false;
    const int wanted = std::clamp(wpm_ + step, kSlowest, kFastest);
    // A step that would pass a limit stops at it; a press at the limit itself changes nothing and
    // gets the tone, but is still used up.
    if (wanted == wpm_) {
        console_.playTones(tones::kFieldFull);
        return true;
    }
    wpm_ = wanted;
    keyer_.setSpeed(wpm_);
    showCells();
    return true;
}

void MessageSender::addEntryKeys(LineKeys& keys) {
    keys.add([this](Key key, const std::string&) {
        return speedKey(key) ? KeyAnswer::Taken : KeyAnswer::Refuse;
    });
}

void MessageSender::afterCommit() {
    if (settings_.afterCommit.empty()) return;
    if (keyer_.sendsMorse()) sendMessage("after_commit", settings_.afterCommit);
}

void MessageSender::onNews() {
    KeyerNews news = keyer_.takeNews();
    if (news.sending != sending_) {
        sending_ = news.sending;
        showCells();
    }
    // Notes come before the expiry check: a new one sets a fresh end time, so it is not blanked in
    // the same pass.
    for (const std::string& text : news.notes) note(text);
    if (!noteShown_.empty() && console_.monotonicMs() >= noteUntilMs_) {
        // Blanked only where it still stands: a message written over it since stays.
        if (console_.screen().text(kNoteRow, noteColumn_, static_cast<int>(noteShown_.size())) ==
            noteShown_) {
            DrawGuard guard(console_);
            writeBlanks(console_, kNoteRow, noteColumn_, static_cast<int>(noteShown_.size()));
        }
        noteShown_.clear();
    }
}

void MessageSender::showCells() {
    showKeyerCells(console_, keyer_.sendsMorse() ? std::optional<int>(wpm_) : std::nullopt,
                   sending_);
}

void MessageSender::note(const std::string& text) {
    const std::int64_t now = console_.monotonicMs();
    auto last = lastNoteMs_.find(text);
    // A dropped repeat does not restart the gap: the same text at 10 s, 40 s and 70 s is shown at
    // 10 s and 70 s.
    if (last != lastNoteMs_.end() && now - last->second < kSameNoteGapMs) return;
    lastNoteMs_[text] = now;
    std::string shown = text.substr(0, 80);
    // Notes can carry configured text; control bytes would break the row.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    DrawGuard guard(console_);
    if (!noteShown_.empty())
        writeBlanks(console_, kNoteRow, noteColumn_, static_cast<int>(noteShown_.size()));
    noteShown_ = shown;
    noteColumn_ = flashColumn(static_cast<int>(noteShown_.size()));
    noteUntilMs_ = now + kNoteShownMs;
    console_.locate(kNoteRow, noteColumn_);
    console_.setColor(15, 0);
    console_.write(noteShown_);
}

void MessageSender::refuse(const std::string& reason) {
    console_.playTones(tones::kNeverAccepted);
    lastNoteMs_.erase(reason);  // a refusal answers a key: it is said every time
    note(reason);
}

}  // namespace logvane
