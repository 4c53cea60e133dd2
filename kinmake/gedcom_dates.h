// Free-form GEDCOM dates (25 DEC 1900, ABT 1850, 12/25/1900) in KIN's fixed date form.
#pragma once

#include <string_view>

#include "common/packed_date.h"

namespace kin::make {

// The 14-character date text: qualifier code or "???", month, day and year in their
// slots, blanks for the parts not found. Never fails.
DateText GedcomDateToText(std::string_view value);
// The date field of a DATE line: the date text packed and formatted as "Ff. MM-DD-YYYY".
Text GedcomDateToField(std::string_view value);
// The current DATE line as "2 DATE " and the date field "Ff. MM-DD-YYYY".
void WriteDateLine();

}  // namespace kin::make
