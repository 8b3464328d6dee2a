// Both programs' option parsers on any argument list (arguments separated by NUL bytes).
#include "export/export_options.h"
#include "fuzz_check.h"
#include "session/options.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::vector<std::string> args;
    std::string_view text = fuzz::asText(data, size);
    while (!text.empty()) {
        std::size_t end = text.find('\0');
        args.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const CommandLine parsed = parseCommandLine(args);
    // A refusal quotes the argument, so only arguments without a line end promise one line.
    const bool oneLineArgs = fuzz::asText(data, size).find('\n') == std::string_view::npos;
    if (oneLineArgs && !parsed.error.empty())
        fuzz::require(parsed.error.find('\n') == std::string::npos, "a refusal is one line");
    // The exporter refuses control characters in values, and its options land where they say.
    const ExportOptions exported = parseExportOptions(args);
    if (oneLineArgs && !exported.error.empty())
        fuzz::require(exported.error.find('\n') == std::string::npos,
                      "an export refusal is one line");
    if (exported.error.empty() && !exported.help && !exported.version)
        fuzz::require(!exported.dataFile.empty(), "an accepted export names its log");
    return 0;
}
