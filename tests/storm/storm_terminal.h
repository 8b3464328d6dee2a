#pragma once
// A terminal that types a seeded random stream of keys for as long as it is asked, looking at
// the presented screen so that whole exchanges, confirmations and field answers come often
// enough to commit thousands of contacts between the noise.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/key.h"
#include "console/platform.h"
#include "contest/exchange_parser.h"
#include "contest/section_lists.h"
#include "support/test_platform.h"

namespace logvane::testing {

// Thrown when the stream has delivered all its keys; deliberately no std::exception, so that
// no handler in the program can take it for one of its own failures.
struct StormEnded {};

class StormTerminal : public Terminal {
  public:
    // `keys` keys in all (waits not counted), the same stream for the same seed and program.
    StormTerminal(ManualClock& clock, std::uint64_t seed, long long keys)
        : clock_(clock), random_(seed), keysLeft_(keys) {
        for (const auto& [area, abbrevs] : builtInSections())
            sections_.insert(sections_.end(), abbrevs.begin(), abbrevs.end());
        for (int i = 0; i < 4000; ++i) calls_.push_back(randomCall());
    }

    // Keys played before the random stream starts (the station set-up), in the key notation.
    void feed(std::string_view script) {
        auto items = parseKeyNotation(script);
        if (!items) throw std::invalid_argument("bad key script");
        planned_.insert(planned_.end(), items->begin(), items->end());
    }

    void present(const ScreenModel& screen) override {
        ++presents;
        for (int row = 13; row <= 15; ++row) rows_[row - 13] = screen.rowText(row);
        if (screen.text(13, 20, 22) == "Are you SURE??? (Y/N) " && !answerPending_) {
            // The answer goes before any key still planned, so that "y" never reaches it; a
            // key the program still held from before is taken back first.
            answer_ = {Key::character('n'), Key::character(keycode::Enter)};
            if (screen.text(13, 45, 1) != "_")
                answer_.push_front(Key::character(keycode::Backspace));
            answerPending_ = true;
            ++quitQuestions;
        }
        if (onPresent) onPresent(screen);
    }

    std::optional<Key> readKey(std::chrono::milliseconds timeout) override {
        const std::int64_t timeoutMs = timeout.count();
        if (!answer_.empty()) {
            Key key = answer_.front();
            answer_.pop_front();
            if (answer_.empty()) answerPending_ = false, quitArmed_ = 0;
            return deliver(key);
        }
        for (;;) {
            if (planned_.empty()) plan();
            if (const Key* key = std::get_if<Key>(&planned_.front())) {
                Key k = *key;
                planned_.pop_front();
                return deliver(k);
            }
            ScriptWait& wait = std::get<ScriptWait>(planned_.front());
            std::int64_t step = timeoutMs < 0
                                    ? wait.milliseconds
                                    : std::min<std::int64_t>(wait.milliseconds, timeoutMs);
            clock_.advance(step);
            wait.milliseconds -= step;
            if (wait.milliseconds <= 0) planned_.pop_front();
            if (timeoutMs >= 0) return std::nullopt;
        }
    }

    void bell() override {}

    long long keysSent = 0;
    long long presents = 0;
    long long quitQuestions = 0;
    // Called at every present with the model, for invariant checks.
    std::function<void(const ScreenModel&)> onPresent;

  private:
    Key deliver(Key key) {
        if (keysLeft_-- <= 0) throw StormEnded{};
        ++keysSent;
        // Keys typed during a message's timed wait pile up and are read by whatever asks next,
        // the quit question too; a "y" among them would end the run. So no quit key while a
        // message shows, and from a quit key to its answer no "y" nor a key that shows one.
        if (key == Key::extended(scan::F10) && !isBlankLine(rows_[0]))
            key = Key::character(keycode::Esc);
        if (quitArmed_ > 0) {
            --quitArmed_;
            if (key.code == 'y' || key.code == 'Y') key = Key::character('n');
            if (key == Key::extended(scan::F1) || key == Key::extended(scan::F5))
                key = Key::extended(scan::F3);
        }
        if (key == Key::extended(scan::F10)) quitArmed_ = 4000;
        clock_.advance(pick(20, 150));  // the operator's typing pace
        return key;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <typename T>
    const T& oneOf(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

    void type(const std::string& text) {
        for (char c : text) planned_.push_back(Key::character(static_cast<unsigned char>(c)));
    }
    void enter() { planned_.push_back(Key::character(keycode::Enter)); }

    std::string digits(int low, int high) {
        std::string out;
        for (int i = pick(low, high); i > 0; --i) out += static_cast<char>('0' + pick(0, 9));
        return out;
    }
    std::string letters(int low, int high) {
        std::string out;
        for (int i = pick(low, high); i > 0; --i) out += static_cast<char>('a' + pick(0, 25));
        return out;
    }
    std::string randomCall() {
        static const std::string starts = "wknacv";
        std::string call(1, starts[static_cast<std::size_t>(pick(0, 5))]);
        // One draw a statement: the operands of + may be evaluated in any order, and the stream
        // must be the same whichever compiler built it.
        call += letters(0, 1);
        call += digits(1, 1);
        call += letters(2, 3);
        return call;
    }
    std::string precedence() { return std::string(1, "abq"[pick(0, 2)]); }
    std::string section() { return oneOf(sections_); }

    // A whole exchange as operators type it: the usual order, a shuffled order, or joined.
    void exchange() {
        std::vector<std::string> parts = {digits(1, 4), precedence(), oneOf(calls_), digits(2, 2),
                                          section()};
        if (chance(15)) {
            parts = {parts[2], parts[0] + parts[1] + parts[3] + parts[4]};
        } else if (chance(30)) {
            std::shuffle(parts.begin(), parts.end(), random_);
        } else if (chance(10)) {
            parts.erase(parts.begin() + pick(0, 4));  // one field to be asked for
        }
        std::string line;
        for (const std::string& p : parts) line += (line.empty() ? "" : " ") + p;
        type(line);
        enter();
    }

    Key noiseKey() {
        static const std::vector<int> controls = {
            keycode::Backspace, keycode::Backspace, keycode::Enter, keycode::Esc,
            keycode::Tab,       keycode::Delete,    keycode::CtrlA};
        static const std::vector<int> extended = {
            scan::Up,     scan::Down,     scan::Left,   scan::Right, scan::Home, scan::End,
            scan::PageUp, scan::PageDown, scan::Insert, scan::F11,   scan::F12};
        int roll = pick(1, 100);
        if (roll <= 55) return Key::character(pick(32, 126));
        if (roll <= 75) return Key::character(oneOf(controls));
        if (roll <= 79) return Key::character(pick(1, 31));
        if (roll <= 81) return Key::character(pick(128, 255));
        if (roll <= 94) return Key::extended(scan::F1 + pick(0, 8));  // F1 .. F9
        if (roll <= 95) return Key::extended(scan::F10);
        if (roll <= 99) return Key::extended(oneOf(extended));
        return Key::extended(pick(1, 255));
    }

    void noise(int low, int high) {
        for (int i = pick(low, high); i > 0; --i) planned_.push_back(noiseKey());
    }

    // Chooses the next few keys from what the last presented screen asks for.
    void plan() {
        const std::string& prompt = rows_[2];
        auto asks = [&prompt](const char* text) { return prompt.find(text) != std::string::npos; };
        if (chance(4)) {
            const int steps = pick(1, 100);
            planned_.push_back(ScriptWait{steps * (chance(20) ? 6000 : 100)});
        }
        if (chance(15)) {
            noise(1, 8);
        } else if (asks("Please enter the NR: ")) {
            type(digits(1, 4)), enter();
        } else if (asks("Please enter precedent")) {
            type(precedence()), enter();
        } else if (asks("Please enter callsign: ")) {
            type(oneOf(calls_)), enter();
        } else if (asks("Please enter CK")) {
            type(digits(2, 2)), enter();
        } else if (asks("Please enter ARRL Section: ")) {
            type(section()), enter();
        } else if (rows_[1].find("(Y/N) ") != std::string::npos) {
            planned_.push_back(Key::character(chance(85) ? 'y' : 'n'));
        } else if (chance(70)) {
            exchange();
        } else {
            noise(1, 12);
        }
    }

    ManualClock& clock_;
    std::mt19937_64 random_;
    long long keysLeft_;
    std::vector<std::string> sections_, calls_;
    std::string rows_[3];  // rows 13 to 15 as last presented
    std::deque<ScriptItem> planned_;
    std::deque<Key> answer_;
    bool answerPending_ = false;
    int quitArmed_ = 0;  // keys left in which no "y" is typed after a quit key
};

}  // namespace logvane::testing
