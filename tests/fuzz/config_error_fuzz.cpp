// The config reader's refusals, on any bytes set inside each of its tables: a refusal is one
// short line with every control character written out, it names a line of the file, and a key
// it names lies in the table it was found in.
#include <algorithm>
#include <array>
#include <string>

#include "config/config_file.h"
#include "console/one_line.h"
#include "fuzz_check.h"

using namespace logvane;

namespace {

struct Head {
    const char* text;
    const char* table;  // the table the bytes land in; empty at the top
};

constexpr std::array<Head, 7> kHeads{{
    {"", ""},
    {"[station]\n", "station"},
    {"[keyer]\n", "keyer"},
    {"[messages]\n", "messages"},
    {"[voice]\n", "voice"},
    {"[radio]\n", "radio"},
    {"mute = true\n[keyer]\nkind = \"voice\"\n[voice]\n", "voice"},
}};

// The file name, the line, a cut key and a cut reason: far below what a bad file could echo.
constexpr std::size_t kLongestRefusal = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const Head& head = kHeads[data[0] % kHeads.size()];
    const std::string_view body = fuzz::asText(data + 1, size - 1);
    const std::string text = head.text + std::string(body);
    const config::ConfigResult result = config::readConfigText(text, "logvane.toml");
    if (!result.problem) return 0;
    const config::ConfigProblem& problem = *result.problem;
    const std::string line = config::describe(problem);
    fuzz::require(!hasControlCharacter(line), "a refusal writes out every control character");
    fuzz::require(line.size() <= kLongestRefusal, "a refusal is a short line");
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz::require(problem.line >= 0 && problem.line <= lines, "a refusal names a line of the file");
    // Without a "[" the bytes open no other table, so every key they set is in the head's.
    const std::string table = head.table;
    if (!table.empty() && !problem.key.empty() && body.find('[') == std::string_view::npos)
        fuzz::require(problem.key.starts_with(table + "."), "a key is named with its table");
    return 0;
}
