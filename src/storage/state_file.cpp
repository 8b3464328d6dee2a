/*
 * Writes a contest state as one line of eight items and reads such a line back, checking each item
 * on the way. Numbers are built by formatNumber and texts are put in quotes; reading goes through
 * one ItemReader, which must be asked for the items in index order because it remembers its place
 * in the line. The first fault ends the reading with a message, and items are handed out only when
 * all eight have passed. Taking them into a state is a separate, later step.
 */
#include "storage/state_file.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace logvane {
namespace {

constexpr int kItemCount = 8;
// In file order: 0 to 3 are numbers, 4 to 7 texts. formatStateLine, the pointer arrays in
// readStateFile and kOwnWidths depend on the same order.
const char* const kItemNames[kItemCount] = {
    "next serial number", "multiplier count", "valid QSO count", "score",
    "own call",           "own precedence",   "own check",       "own section"};
// Counts above this no longer convert to whole numbers exactly.
constexpr double kLargestCount = 9007199254740992.0;
// More contacts than any contest period allows.
constexpr double kMostContacts = 10000000;
// The own exchange's fields as set-up takes them: call, precedence, check, section.
constexpr std::size_t kOwnWidths[4] = {10, 1, 2, 8};

// `digits` significant digits, plain when they fit in as many places, else exponent form.
std::string formatNumber(double value, int digits, char exponentLetter) {
    // Negative zero compares equal too, so it loses its sign here.
    if (value == 0) return "0";
    char buffer[64];
    // This call does all the rounding; the rest only rearranges its digits. With 7 digits 1234.5
    // becomes "1.234500e+03", then mantissa "12345" and exponent 3, and comes out as "1234.5".
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    std::string text = buffer;
    std::size_t e = text.find('e');
    if (e == std::string::npos) return text;  // not finite; the reader refuses it
    const bool negative = text[0] == '-';
    std::string mantissa;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.') mantissa += text[i];
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    // The exponent is taken after rounding, so a value rounded up to the next power of ten is
    // placed by its new size.
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int count = static_cast<int>(mantissa.size());

    std::string out = negative ? "-" : "";
    if (exponent >= 0 && exponent < digits) {
        // No digits are left for a fraction, so the zeros stripped above are put back: 1200 has
        // mantissa "12" and exponent 3 and gets two zeros.
        if (count <= exponent + 1) {
            out += mantissa + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
        } else {
            out += mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                   mantissa.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else if (exponent < 0 && -exponent - 1 + count <= digits) {
        // The zeros after the point count as places: .05 needs two and stays plain, while
        // 1.234567E-05 would need eleven and goes to exponent form when 7 are allowed.
        out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    } else {
        out += mantissa.substr(0, 1);
        if (count > 1) out += "." + mantissa.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "%c%c%02d", exponentLetter, exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += tail;
    }
    return out;
}

// Nothing is escaped, as the reader ends a text at the next double quote.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Sign, digits with at most one point, then an optional E or D exponent: the forms the
// writer produces, and nothing a hand edit could sneak past (no "inf", no hex).
std::optional<double> parseNumber(std::string_view token) {
    std::size_t i = 0;
    auto digitsFrom = [&] {
        std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        return i - start;
    };
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t digits = digitsFrom();
    if (i < token.size() && token[i] == '.') {
        ++i;
        digits += digitsFrom();
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass, but an empty
    // token, "-" or "." does not.
    if (digits == 0) return std::nullopt;
    std::string text(token.substr(0, i));
    if (i < token.size() && std::string_view("EeDd").find(token[i]) != std::string_view::npos) {
        ++i;
        std::size_t signAt = i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (digitsFrom() == 0) return std::nullopt;
        // strtod knows no D exponent, so whichever letter was found becomes "e": "1.5D+20" is
        // converted as "1.5e+20".
        text += "e" + std::string(token.substr(signAt, i - signAt));
    }
    // Characters left over refuse the whole token, so "12x" is not read as 12.
    if (i != token.size()) return std::nullopt;
    double value = std::strtod(text.c_str(), nullptr);
    // An exponent too large for a double makes strtod return infinity, as with "1E999".
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Walks one line from left to right, one read() per item. It keeps a reference to the file name
// and views into the line, so both must outlive it. After a failed read the place in the line
// means nothing and only error() is of use.
class ItemReader {
  public:
    ItemReader(const std::string& fileName, std::string_view line)
        : fileName_(fileName), line_(line) {}

    // Reads item `index` (0-based) into `number` or `text`; false with error() set on a fault.
    bool read(int index, double* number, std::string* text) {
        skipBlanks();
        // The end of the line means a missing item only when no comma came just before. After a
        // comma it is an empty item: a text becomes "", a number fails in parseNumber.
        if (atEnd() && !afterComma_) {
            return fail(index, "is missing: the file holds " + std::to_string(index) + " of its " +
                                   std::to_string(kItemCount) + " items");
        }
        if (number) {
            // A blank ends a number as well as a comma does, so "12 13" reads 12 and then fails at
            // the comma check below.
            token_ = take(",\t ");
            std::optional<double> value = parseNumber(token_);
            if (!value) return fail(index, "is not a number: " + quoted(std::string(token_)));
            *number = *value;
        } else if (!atEnd() && line_[pos_] == '"') {
            // Inside quotes commas and blanks belong to the text. A text without quotes runs to
            // the next comma, blanks before that comma included.
            std::size_t close = line_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return fail(index, "has no closing double quote");
            *text = line_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        } else {
            *text = take(",");
        }
        skipBlanks();
        afterComma_ = false;
        // A line that ends early is no fault of this item; the next read() finds the end with no
        // comma before it and reports the missing one.
        if (index == kItemCount - 1 || atEnd()) return true;
        if (line_[pos_] != ',') {
            return fail(index, "is followed by " + quoted(std::string(take(","))) +
                                   " where a comma belongs");
        }
        ++pos_;
        afterComma_ = true;
        return true;
    }

    const std::string& error() const { return error_; }
    // The text of the last number read.
    std::string_view token() const { return token_; }
    // Returns false so that a caller can report and give up in one statement. It is public because
    // readStateFile reports its range checks through it. Items are counted from 1 in the message:
    // index 1 is "item 2 (multiplier count)".
    bool fail(int index, const std::string& what) {
        error_ = fileName_ + ": item " + std::to_string(index + 1) + " (" + kItemNames[index] +
                 ") " + what;
        return false;
    }

  private:
    bool atEnd() const { return pos_ >= line_.size(); }
    void skipBlanks() {
        while (!atEnd() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    }
    // The stop character itself is left unread, so read() can still see whether it is a comma.
    std::string_view take(std::string_view stops) {
        std::size_t end = line_.find_first_of(stops, pos_);
        if (end == std::string_view::npos) end = line_.size();
        std::string_view token = line_.substr(pos_, end - pos_);
        pos_ = end;
        return token;
    }

    const std::string& fileName_;
    std::string_view line_;
    std::string_view token_;
    std::size_t pos_ = 0;
    bool afterComma_ = false;
    std::string error_;
};

// Fractions and negative values fail, and so would NaN, since its comparisons are false.
bool isCount(double value) {
    return value >= 0 && value <= kLargestCount && value == std::floor(value);
}

}  // namespace

// The limit matters because converting a double beyond float's range is undefined. Whole numbers
// up to 9999999 keep all their digits; 10000000 becomes "1E+07", which reads back as the same
// value.
std::string formatSingle(double value) {
    // The item is a single-precision value: round to what one can hold first.
    if (std::isfinite(value) && std::fabs(value) <= FLT_MAX) value = static_cast<float>(value);
    return formatNumber(value, 7, 'E');
}

std::string formatDouble(double value) { return formatNumber(value, 16, 'D'); }

std::string formatStateLine(const ContestState& state) {
    return formatSingle(static_cast<double>(state.nextSerial)) + "," +
           formatSingle(static_cast<double>(state.multiplierCount)) + "," +
           formatSingle(static_cast<double>(state.validQsoCount)) + "," +
           formatDouble(state.score) + "," + quoted(state.ownCall) + "," +
           quoted(state.ownPrecedence) + "," + quoted(state.ownCheck) + "," +
           quoted(state.ownSection);
}

std::optional<IoError> writeStateFile(FileSystem& files, const std::string& stateName,
                                      const ContestState& state) {
    return replaceDurably(files, stateName, formatStateLine(state) + "\r\n");
}

StateFileRead readStateFile(FileSystem& files, const std::string& stateName) {
    StateFileRead result;
    FileRead file = files.readFile(stateName, /*regularOnly=*/true);
    if (!file) {
        result.error = file.error->message();
        return result;
    }
    std::string_view line = file.bytes;
    // Only the first line counts. Without a line end the search gives npos and the whole content
    // is taken; a file that starts with a line end is reported as empty.
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        result.error = stateName + ": the file is empty";
        return result;
    }

    StateFileItems items;
    double* const numbers[] = {&items.nextSerial, &items.multiplierCount, &items.validQsoCount,
                               &items.score};
    std::string* const texts[] = {&items.ownCall, &items.ownPrecedence, &items.ownCheck,
                                  &items.ownSection};
    ItemReader reader(stateName, line);
    for (int i = 0; i < kItemCount; ++i) {
        // The pointer that is not null tells the reader which form to expect; text item i sits at
        // i - 4.
        bool ok =
            i < 4 ? reader.read(i, numbers[i], nullptr) : reader.read(i, nullptr, texts[i - 4]);
        // The two counts become whole-number counters; anything else would not convert.
        if (ok && (i == 1 || i == 2) && !isCount(*numbers[i]))
            ok = reader.fail(
                i, "is not a whole number of 0 or more: " + quoted(std::string(reader.token())));
        // Beyond what a contest can reach the file is damaged, whatever it says.
        const double most = i == 0 ? kMostContacts + 1 : kMostContacts;
        // The next serial may be one above the most contacts, 10000001 against 10000000. The
        // score, index 3, has no upper limit here.
        if (ok && i < 3 && *numbers[i] > most)
            ok = reader.fail(i, "is more than a contest can reach (" +
                                    std::to_string(static_cast<long long>(most)) +
                                    "): " + quoted(std::string(reader.token())));
        // Shorter and empty texts pass. A precedence of "AB" has 2 characters against a width of 1
        // and is refused as item 6.
        if (ok && i >= 4 && texts[i - 4]->size() > kOwnWidths[i - 4])
            ok = reader.fail(i, "is wider than its " + std::to_string(kOwnWidths[i - 4]) +
                                    " characters: " + quoted(*texts[i - 4]));
        if (!ok) {
            result.error = reader.error();
            return result;
        }
    }
    result.items = items;
    return result;
}

void applyStateItems(const StateFileItems& items, ContestState& state) {
    // The casts rely on the range checks in readStateFile; a double outside the range of long long
    // has no defined conversion.
    state.multiplierCount = static_cast<long long>(items.multiplierCount);
    state.validQsoCount = static_cast<long long>(items.validQsoCount);
    state.ownCall = items.ownCall;
    state.ownPrecedence = items.ownPrecedence;
    state.ownCheck = items.ownCheck;
    state.ownSection = items.ownSection;
    // Must come after the four texts are set, or the exchange would be built from the old ones.
    state.rebuildOwnExchange();
}

}  // namespace logvane
