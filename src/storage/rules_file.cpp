/*
 * Reads and writes the small key=value file that records which rules a log is kept under and, if
 * known, when its first contact was. formatRulesFile and parseRulesFile are the text forms of
 * LogRules, while readRulesFile and writeRulesFile move that text through FileSystem. Parsing
 * stops at the first fault and reports it in `problem`, so `rules` is filled in only when the
 * whole file is good.
 */
#include "storage/rules_file.h"

#include <cerrno>
#include <cstdio>

namespace logvane {
namespace {

// A value of the file as the operator would read it in a message.
std::string shown(std::string_view text) {
    std::string out;
    // Control characters and bytes outside ASCII become '?', so a damaged file cannot disturb the
    // screen; a value of 25 characters shows 20 and then "...".
    for (char c : text.substr(0, 20)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 32 || u >= 127 ? '?' : c;
    }
    return "\"" + out + (text.size() > 20 ? "...\"" : "\"");
}

bool isRulesName(std::string_view value) { return value == "1990" || value == "current"; }

// "YYYY-MM-DD HHMM".
std::optional<FirstContact> parseFirst(std::string_view value) {
    // Ten characters of date, a blank and four of time make 15, so the fixed offsets below stay
    // inside the value.
    if (value.size() != 15 || value[10] != ' ') return std::nullopt;
    const std::optional<Date> date = parseIsoDate(value.substr(0, 10));
    const std::optional<int> minute = stampMinute(value.substr(11));
    if (!date || !minute || *minute >= 24 * 60) return std::nullopt;
    return FirstContact{*date, *minute};
}

}  // namespace

std::string rulesFileName(const std::string& logName) { return logName + ".RUL"; }

std::string formatRulesFile(const LogRules& rules) {
    std::string text = "rules=" + rules.rules + "\r\nsections=" + rules.sections + "\r\n";
    if (rules.first) {
        char time[8];
        // Minute 605 gives 10 and 5, written "1005".
        std::snprintf(time, sizeof time, "%02d%02d", rules.first->minuteOfDay / 60 % 100,
                      rules.first->minuteOfDay % 60);
        text += "first=" + isoDate(rules.first->date) + " " + time + "\r\n";
    }
    return text;
}

RulesFileRead parseRulesFile(std::string_view bytes, const std::string& path) {
    RulesFileRead read;
    LogRules rules;
    bool rulesSeen = false, sectionsSeen = false;
    auto fail = [&](long long line, const std::string& what) {
        read.problem = path + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : "") + what;
        return read;
    };
    long long number = 0;
    while (!bytes.empty()) {
        ++number;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A write is whole or not there (it replaces the file), so a cut line is damage.
        if (end == std::string_view::npos) return fail(number, "has no line end");
        bytes.remove_prefix(end + 1);
        // The CR is optional, so a file saved with bare LF line ends reads the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t eq = line.find('=');
        // An empty line has no '=' either and is refused here too.
        if (eq == std::string_view::npos) return fail(number, shown(line) + " is not key=value");
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        // Keys may come in any order, and when one is repeated the last value counts.
        if (key == "rules" || key == "sections") {
            if (!isRulesName(value))
                return fail(number,
                            std::string(key) + " is " + shown(value) + ", not 1990 or current");
            (key == "rules" ? rules.rules : rules.sections) = std::string(value);
            (key == "rules" ? rulesSeen : sectionsSeen) = true;
        } else if (key == "first") {
            rules.first = parseFirst(value);
            if (!rules.first)
                return fail(number, "first is " + shown(value) + ", not YYYY-MM-DD HHMM");
        } else {
            return fail(number, "unknown key " + shown(key));
        }
    }
    // An empty file skips the loop and is refused here.
    if (!rulesSeen) return fail(0, "names no rules");
    // Waits until the loop is over because "rules" may come after other keys; "rules=1990" alone
    // sets both to 1990.
    if (!sectionsSeen) rules.sections = rules.rules;
    read.rules = rules;
    return read;
}

RulesFileRead readRulesFile(FileSystem& files, const std::string& path) {
    FileInfo info;
    // Only a file that does not exist counts as missing; after any other stat failure the read
    // below is still tried, and its error becomes the problem.
    if (files.statPath(path, info, /*followLinks=*/true) == -ENOENT) {
        RulesFileRead read;
        read.missing = true;
        return read;
    }
    const FileRead file = files.readFile(path, /*regularOnly=*/true);
    if (!file) {
        RulesFileRead read;
        read.problem = file.error->message();
        return read;
    }
    return parseRulesFile(file.bytes, path);
}

std::optional<IoError> writeRulesFile(FileSystem& files, const std::string& path,
                                      const LogRules& rules) {
    return replaceDurably(files, path, formatRulesFile(rules));
}

}  // namespace logvane
