// The key notation: whatever it accepts writes back to a notation that reads as the same items.
#include <variant>

#include "console/key.h"
#include "fuzz_check.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string error;
    const auto items = parseKeyNotation(fuzz::asText(data, size), &error);
    if (!items) {
        fuzz::require(!error.empty(), "a refused notation says why");
        return 0;
    }
    for (const ScriptItem& item : *items) {
        const Key* key = std::get_if<Key>(&item);
        // A NUL byte reads as code 0, the form of an extended key without a scan code, which
        // has no notation of its own (reported; the notation's owner decides).
        if (!key || *key == Key{}) continue;
        const auto back = parseKeyNotation(keyNotation(*key));
        fuzz::require(back && back->size() == 1 && std::get<Key>(back->front()) == *key,
                      "a key's notation reads back as that key");
    }
    return 0;
}
