#include "console/line_editor.h"

#include <algorithm>

namespace logvane {
namespace {

struct EditState {
    std::string text;
    int markColumn = 1;
};

void putMark(ConsoleServices& console, EditState& s, int column) {
    console.locateColumn(column);
    console.write("_");
    s.markColumn = column;
    console.locateColumn(column);
}

void serveCheck(const EditState& s, const CheckRequest* check) {
    if (check && check->requested && *check->requested && !s.text.empty()) {
        *check->requested = false;
        std::string copy = s.text;
        check->check(copy);
    }
}

Key nextKey(ConsoleServices& console, const EditState& s, const CheckRequest* check) {
    // A request made on an empty field is served as soon as a character is there, before the
    // poll waits for the next key: the operator sees the answer to the first character.
    serveCheck(s, check);
    for (;;) {
        std::optional<Key> key = console.pollKey();
        serveCheck(s, check);
        if (key) return *key;
    }
}

// The callback may draw elsewhere; the field keeps its place and colour.
void notifyChanged(ConsoleServices& console, const EditState& s, const CheckRequest* check) {
    if (!check || !check->changed) return;
    const int row = console.cursorRow();
    const int colour = console.foreground();
    std::string copy = s.text;
    check->changed(copy);
    console.locate(row, s.markColumn);
    console.setColor(colour, 0);
}

}  // namespace

KeyAnswer LineKeys::offer(Key key, const std::string& typed) const {
    for (const Row& row : rows_)
        if (const KeyAnswer answer = row(key, typed); answer != KeyAnswer::Refuse) return answer;
    return KeyAnswer::Refuse;
}

EditEnd editField(ConsoleServices& console, std::string& result, int maxLength,
                  const CheckRequest* check, std::string_view refused, std::string_view initial) {
    if (check && check->requested) *check->requested = false;
    EditState s;
    const int row = console.cursorRow();
    // Typing could not have made it longer than the field or past the mark's last column.
    const int room = std::max(0, std::min(maxLength, kScreenColumns - console.cursorColumn()));
    initial = initial.substr(0, static_cast<std::size_t>(room));
    s.text = initial;
    console.write(initial);
    putMark(console, s, console.cursorColumn());
    // Text put in for the operator is shown by the live displays as if it had been typed.
    if (!s.text.empty()) notifyChanged(console, s, check);

    for (;;) {
        Key key = nextKey(console, s, check);
        // Handlers may have moved the cursor and put it back; the row is ours.
        console.locate(row, s.markColumn);
        const int code = key.code;
        if (code == keycode::Backspace) {
            if (s.text.empty() || s.markColumn == 1) {
                console.playTones(tones::kRefusedBackspace);
            } else {
                s.text.pop_back();
                console.write(" ");
                putMark(console, s, s.markColumn - 1);
                notifyChanged(console, s, check);
            }
        } else if (code >= 32 && code <= 122 &&
                   refused.find(static_cast<char>(code)) != std::string_view::npos) {
            console.playTones(tones::kNeverAccepted);
        } else if (code >= 32 && code <= 122) {
            if (static_cast<int>(s.text.size()) >= maxLength || s.markColumn >= kScreenColumns) {
                console.playTones(tones::kFieldFull);
            } else {
                int ch = (code >= 'a' && code <= 'z') ? code - 32 : code;
                s.text.push_back(static_cast<char>(ch));
                console.write(std::string(1, static_cast<char>(ch)));
                putMark(console, s, console.cursorColumn());
                notifyChanged(console, s, check);
            }
        } else if (code == keycode::Enter || code == keycode::Esc) {
            console.write(" ");
            console.locateColumn(s.markColumn);
            if (code == keycode::Esc) return EditEnd::Abandoned;
            if (!s.text.empty()) result = s.text;
            return EditEnd::Entered;
        } else if (code == keycode::CtrlA) {
            if (s.text.empty()) {
                console.playTones(tones::kRefusedBackspace);
                return EditEnd::Abandoned;
            }
            console.write(" ");
            console.locateColumn(s.markColumn);
            result = s.text;
            return EditEnd::Entered;
        } else if (code >= 123 && code <= 126) {
            // These four are silently ignored.
        } else {
            const KeyAnswer answer =
                check && check->otherKey ? check->otherKey(key, s.text) : KeyAnswer::Refuse;
            if (answer == KeyAnswer::Refuse) {
                console.playTones(tones::kNeverAccepted);
            } else if (answer != KeyAnswer::Taken) {
                console.locate(row, s.markColumn);
                console.write(" ");
                console.locateColumn(s.markColumn);
                return EditEnd::OpenBrowse;
            }
        }
    }
}

}  // namespace logvane
