// KIN date fields ("Ff. MM-DD-YYYY") in their GEDCOM 5.5.1 form: exact and partial dates,
// ABT, BEF and AFT, interpreted dates that keep a qualifier GEDCOM has no word for, and
// date phrases for what no GEDCOM date can hold.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

inline constexpr std::string_view GedcomMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The DATE value for a KIN date field; empty when nothing is known and no DATE line is
// written. A field not in KIN form becomes a date phrase of its text.
Text GedcomDate(std::string_view kinDate);
// An exact date, as "22 DEC 2026".
BoundedText<16> GedcomDayText(std::uint16_t year, std::uint8_t month, std::uint8_t day);
// Today's date (MM-DD-YYYY) in GEDCOM form.
BoundedText<16> GedcomToday();

}  // namespace kin
