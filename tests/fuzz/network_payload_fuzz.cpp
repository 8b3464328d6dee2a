// The station's payload reader on any bytes: what it takes is a record that reaches the screen
// only as printable text, and made again into a payload of its kind it reads back the same.
#include "fuzz_check.h"
#include "storage/network_file.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::optional<NetworkRecord> read = readNetworkPayload(fuzz::asText(data, size), "TEST");
    if (!read) return 0;
    std::string again;
    switch (read->change) {
        case NetworkChange::kContact:
            again = networkPayload("TEST", read->node, read->number, read->record);
            break;
        case NetworkChange::kEdit:
            again = networkEditPayload("TEST", read->node, read->number, read->record);
            break;
        case NetworkChange::kDelete:
            again = networkDeletePayload("TEST", read->node, read->number);
            break;
    }
    for (char c : again) fuzz::require(c >= 0x20 && c <= 0x7e, "a taken record is printable");
    const std::optional<NetworkRecord> reread = readNetworkPayload(again, "TEST");
    fuzz::require(reread && reread->node == read->node && reread->number == read->number &&
                      reread->change == read->change && reread->record == read->record,
                  "a taken record made again reads back the same");
    return 0;
}
