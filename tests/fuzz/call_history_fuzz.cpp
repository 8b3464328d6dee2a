// The call history reader on any bytes: every kept entry is a call in capitals with a two-digit
// check and a known section or none, and what is kept written out again reads back the same.
#include "contest/call_history.h"
#include "contest/exchange_parser.h"
#include "fuzz_check.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const SectionTable sections = [] {
        SectionTable table;
        table.load();
        return table;
    }();
    const CallHistory::Read read = CallHistory::fromText(fuzz::asText(data, size), sections);
    if (!read.error.empty()) {
        fuzz::require(read.history.empty(), "a refused file keeps nothing");
        return 0;
    }
    std::vector<std::pair<std::string, HistoryEntry>> kept;
    for (const std::string& call : read.history.calls()) {
        const HistoryEntry* entry = read.history.find(call);
        fuzz::require(entry != nullptr, "every listed call has its entry");
        fuzz::require(!call.empty() && call == upperCased(call), "a call is kept in capitals");
        fuzz::require(entry->check.empty() || isCheckToken(entry->check), "a check is two digits");
        fuzz::require(entry->section.empty() || sections.findSection(entry->section) != 0,
                      "a section is one of the list");
        kept.push_back({call, *entry});
    }
    const CallHistory::Read again = CallHistory::fromText(historyFileText(kept), sections);
    fuzz::require(again.error.empty() && again.badLines == 0, "what was kept reads back clean");
    fuzz::require(again.history.calls() == read.history.calls(), "the same calls read back");
    for (const auto& [call, entry] : kept) {
        const HistoryEntry* back = again.history.find(call);
        fuzz::require(back && back->check == entry.check && back->section == entry.section,
                      "the same check and section read back");
    }
    return 0;
}
