/*
 * Fills a QsoRecord through its setters, so that a test can state a whole record in one call.
 */
#pragma once
// Records for tests, built from their eight fields.

#include <string_view>

#include "contest/log_model.h"

namespace logvane::testing {

// All eight parameters have the same type, so the compiler does not notice two swapped arguments;
// callers must keep this order.
inline QsoRecord makeRecord(std::string_view band, std::string_view timeMark, std::string_view utc,
                            std::string_view number, std::string_view precedence,
                            std::string_view call, std::string_view check,
                            std::string_view section) {
    QsoRecord r;
    r.setBandMark(band);
    r.setTimeMark(timeMark);
    r.setUtcTime(utc);
    r.setRcvdNumber(number);
    r.setPrecedence(precedence);
    r.setCallsign(call);
    r.setCheck(check);
    r.setSection(section);
    return r;
}

}  // namespace logvane::testing
