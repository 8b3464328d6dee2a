// The config file reader on any bytes: it refuses or accepts, and a refusal is one line.
#include "config/config_file.h"
#include "fuzz_check.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const config::ConfigResult result =
        config::readConfigText(fuzz::asText(data, size), "logvane.toml");
    if (result.problem)
        fuzz::require(config::describe(*result.problem).find('\n') == std::string::npos,
                      "a refusal is one line");
    return 0;
}
