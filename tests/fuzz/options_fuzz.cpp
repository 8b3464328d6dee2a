// The option parser on any argument list (arguments separated by NUL bytes in the input).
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
    return 0;
}
