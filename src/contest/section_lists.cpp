/*
 * Holds two section tables as fixed data and maps abbreviations that have gone out of use to a
 * hint. Both tables are built on first use and handed out by const reference, so callers share one
 * copy that lives as long as the program. The hints are a separate list: a change to the current
 * sections does not reach them.
 */
#include "contest/section_lists.h"

namespace logvane {

const SectionGroups& builtInSections() {
    // The order is data, not style: PR and VI follow VA, PAC and AK close their areas. Sorting an
    // area would shift the indexes of its sections.
    static const SectionGroups groups = {
        {"1", {"CT", "EMA", "ME", "NH", "RI", "VT", "WMA"}},
        {"2", {"ENY", "NLI", "NNJ", "SNJ", "WNY"}},
        {"3", {"DE", "EPA", "MDC", "WPA"}},
        {"4", {"AL", "GA", "KY", "NC", "NFL", "SC", "SFL", "TN", "VA", "PR", "VI"}},
        {"5", {"AR", "LA", "MS", "NM", "NTX", "OK", "STX", "WTX"}},
        {"6", {"EB", "LAX", "ORG", "SB", "SCV", "SDG", "SF", "SJV", "SV", "PAC"}},
        {"7", {"AZ", "EWA", "ID", "MT", "NV", "OR", "UT", "WWA", "WY", "AK"}},
        {"8", {"MI", "OH", "WV"}},
        {"9", {"IL", "IN", "WI"}},
        {"0", {"CO", "IA", "KS", "MIN", "MO", "NE", "ND", "SD"}},
        {"VE", {"MAR", "PQ", "ON", "MB", "SK", "AB", "BC", "YU/NWT"}},
    };
    return groups;
}

const SectionGroups& currentSections() {
    static const SectionGroups groups = {
        {"1", {"CT", "EMA", "ME", "NH", "RI", "VT", "WMA"}},
        {"2", {"ENY", "NLI", "NNJ", "NNY", "SNJ", "WNY"}},
        {"3", {"DE", "EPA", "MDC", "WPA"}},
        {"4", {"AL", "GA", "KY", "NC", "NFL", "PR", "SC", "SFL", "TN", "VA", "VI", "WCF"}},
        {"5", {"AR", "LA", "MS", "NM", "NTX", "OK", "STX", "WTX"}},
        {"6", {"EB", "LAX", "ORG", "PAC", "SB", "SCV", "SDG", "SF", "SJV", "SV"}},
        {"7", {"AK", "AZ", "EWA", "ID", "MT", "NV", "OR", "UT", "WWA", "WY"}},
        {"8", {"MI", "OH", "WV"}},
        {"9", {"IL", "IN", "WI"}},
        {"0", {"CO", "IA", "KS", "MN", "MO", "ND", "NE", "SD"}},
        {"VE",
         {"AB", "BC", "GH", "MB", "NB", "NL", "NS", "ONE", "ONN", "ONS", "PE", "QC", "SK", "TER"}},
    };
    return groups;
}

std::string_view retiredSectionHint(std::string_view typed) {
    struct Retired {
        std::string_view abbreviation, hint;
    };
    // The Maritime section held the four Atlantic provinces; Ontario is four sections now.
    static constexpr Retired kRetired[] = {
        {"MAR", "MAR is now NB or NS."},
        {"GTA", "GTA is now GH."},
        {"NT", "NT is now TER."},
        {"NWT", "NWT is now TER."},
        {"YU/NWT", "YU/NWT is now TER."},
        {"PQ", "PQ is now QC."},
        {"ON", "ON is now ONE, ONN, ONS or GH."},
    };
    const std::size_t first = typed.find_first_not_of(' ');
    // Blank text leaves here, since substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    // Only spaces are cut: " PQ " has first = 1 and its last letter at 2, so two characters
    // remain.
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    // The comparison minds case, so "pq" gets no hint. The view returned points at a string
    // literal and stays valid.
    for (const Retired& r : kRetired)
        if (typed == r.abbreviation) return r.hint;
    return {};
}

}  // namespace logvane
