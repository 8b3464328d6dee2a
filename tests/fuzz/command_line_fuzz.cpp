// The operator's words: at most three, none empty, none holding a blank or a tab.
#include <cmath>

#include "fuzz_check.h"
#include "session/startup.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const std::vector<std::string> words = splitCommandLine(text, 3);
    fuzz::require(words.size() <= 3, "at most three words");
    for (const std::string& w : words) {
        fuzz::require(!w.empty(), "no empty word");
        fuzz::require(w.find_first_of(" \t") == std::string::npos, "no blank inside a word");
    }
    // The offset comes from the same words; any text gives a number, never a trap.
    (void)offsetHundreds(text);
    return 0;
}
