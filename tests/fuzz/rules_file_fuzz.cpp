// The rules file reader on any bytes: a file is used whole or said to be damaged, and what it
// takes written out again reads back the same.
#include "fuzz_check.h"
#include "storage/rules_file.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const RulesFileRead read = parseRulesFile(fuzz::asText(data, size), "LOG.RUL");
    fuzz::require(read.rules.has_value() != !read.problem.empty(),
                  "a file is either used or has a problem");
    if (!read.rules) return 0;
    fuzz::require(read.rules->rules == "1990" || read.rules->rules == "current",
                  "the rules are one of the two");
    fuzz::require(!read.rules->first || (read.rules->first->minuteOfDay >= 0 &&
                                         read.rules->first->minuteOfDay < 24 * 60),
                  "the first contact's time is a minute of the day");
    const RulesFileRead again = parseRulesFile(formatRulesFile(*read.rules), "LOG.RUL");
    fuzz::require(again.rules && *again.rules == *read.rules, "what was taken reads back the same");
    return 0;
}
