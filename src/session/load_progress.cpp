/*
 * Writes the loader's progress as fixed labels on row 24 and, beside each counter's label, a
 * number overwritten in place as loading goes on.
 */
#include "session/load_progress.h"

#include <string>

namespace logvane {
namespace {

// A sign place (blank when positive), the digits and one trailing blank: 7 -> " 7 ".
std::string numberForm(long long number) {
    return (number < 0 ? "-" : " ") + std::to_string(number < 0 ? -number : number) + " ";
}

}  // namespace

void ScreenLoadProgress::startReading(const std::string& logName) {
    console_.locate(24, 1);
    console_.write("File: " + logName);
    console_.locate(24, 20);
    console_.write("Loading record # ");
}

void ScreenLoadProgress::startScoring() {
    console_.locate(24, 48);
    console_.write("Scoring Record # ");
}

void ScreenLoadProgress::reading(long long serial) {
    // The 17-character label written from column 20 ends at 36, so the number starts at 37;
    // scoring likewise goes from 48 to 65.
    console_.locate(24, 37);
    console_.write(numberForm(serial));
}

void ScreenLoadProgress::scoring(long long record) {
    console_.locate(24, 65);
    console_.write(numberForm(record));
}

}  // namespace logvane
