#pragma once
// The grid of multiplier sections on rows 16..23: needed ones bright green, worked ones white,
// call area headings bright magenta.

#include <cstddef>

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// Draws every section of the table, column after column of eight cells; a table too long for
// the screen shows the sections that fit. Ends in colour 7; the cursor is left where the
// drawing ended.
void drawSectionGrid(ConsoleServices& console, const SectionTable& table);

// Redraws the abbreviation of section `index` in white; index 0 (no section) or one outside
// the table or the screen does nothing. Cursor and colour 7 restored.
void showSectionWorked(ConsoleServices& console, const SectionTable& table, std::size_t index);

}  // namespace logvane
