#pragma once
// Section lists other than the built-in one, as data: call area, then its abbreviations.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace logvane {

using SectionGroups = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The built-in 77 sections, in the fixed sequence whose indexes the grid and lookups use.
const SectionGroups& builtInSections();

// Today's 85 sections (71 ARRL, 14 RAC) in their call-area sequence.
const SectionGroups& currentSections();

// For a retired abbreviation (trimmed text, exact), what replaced it in today's list:
// "MAR is now NB or NS."; empty for any other text.
std::string_view retiredSectionHint(std::string_view typed);

}  // namespace logvane
