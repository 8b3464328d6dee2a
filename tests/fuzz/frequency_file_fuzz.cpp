// The frequency file reader on any bytes: only good lines of contacts the log has, and what it
// keeps written out again reads back the same and clean.
#include "fuzz_check.h"
#include "storage/frequency_file.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const long long contacts = size % 50;
    const FrequencyFileRead read = parseFrequencyFile(fuzz::asText(data, size), contacts);
    std::string again;
    for (const auto& [serial, frequency] : read.frequencies) {
        fuzz::require(serial >= 1 && serial <= contacts, "a kept line is a contact of the log");
        fuzz::require(frequency.hz >= 0, "a kept frequency is not negative");
        again += frequencyLine(serial, frequency);
    }
    const FrequencyFileRead reread = parseFrequencyFile(again, contacts);
    fuzz::require(reread.clean(), "what was kept reads back clean");
    fuzz::require(reread.frequencies == read.frequencies, "what was kept reads back the same");
    return 0;
}
