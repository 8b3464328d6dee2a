// The tables of the message keys: [keyer], [messages] and [voice].
#include "config/config_tables.h"
#include "contest/sent_messages.h"

namespace logvane::config {

// Each key stands alone here: a refused address or after_commit leaves its field as it was, and
// reading goes on to the next key.
void readKeyerTable(TableReader& table, ConfigValues& values) {
    KeyerTable& keyer = values.keyer;
    keyer.kind = table.choice("kind", {"cwdaemon", "radio", "voice", "none"});
    if (std::optional<std::string> address = table.text("address")) {
        if (address->empty())
            table.refuse("address", "needs a host and a port (\"localhost:6789\")");
        else
            keyer.address = address;
    }
    if (std::optional<std::int64_t> wpm = table.number("wpm", 10, 50))
        keyer.wpm = static_cast<int>(*wpm);
    if (std::optional<std::string> text = table.text("after_commit")) {
        if (std::optional<std::string> problem = messageFieldProblem(*text))
            table.refuse("after_commit", *problem);
        else
            keyer.afterCommit = text;
    }
}

void readMessagesTable(TableReader& table, ConfigValues& values) {
    // Texts are gathered aside and moved into values only after the last key has passed, so a
    // refusal half way leaves values.messages untouched.
    std::map<std::string, std::string> texts;
    for (const std::string& key : table.keys()) {
        std::optional<std::string> text = table.text(key);
        if (!text) continue;
        if (std::optional<std::string> problem = messageProblem(key, *text)) {
            table.refuse(key, *problem);
            return;
        }
        texts[key] = *text;
    }
    values.messages = std::move(texts);
}

// File names go straight into voice.files, so those read before a refused key stay there.
void readVoiceTable(TableReader& table, ConfigValues& values) {
    VoiceTable& voice = values.voice;
    for (const std::string& key : table.keys()) {
        std::optional<std::string> value = table.text(key);
        if (!value) continue;
        if (key == "device") {
            if (value->empty())
                table.refuse(key, "needs an ALSA device name (\"default\")");
            else
                voice.device = value;
            // "device" is a setting, not a message key, so it must not reach the message check
            // below, even when its value was refused.
            continue;
        }
        // The value is the name of a recording, not message text, so only the key is put to
        // messageProblem; the file name gets its own check next.
        if (std::optional<std::string> problem = messageProblem(key, "")) {
            table.refuse(key, *problem);
            return;
        }
        if (value->empty()) {
            table.refuse(key, "needs the name of a WAV file");
            return;
        }
        voice.files[key] = *value;
    }
}

}  // namespace logvane::config
