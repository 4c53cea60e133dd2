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

// The date text as the word lists give it when each part is searched for in the upper-case
// words in turn: what a date means, the one scan below is checked against it.
DateText SearchedDateText(std::string_view value);
// The date text, or the field, from one scan of the words as they are, without the searches
// or the packing and formatting. False, leaving the result alone, for the dates the scan
// leaves to the searches: a word that begins with "+" or "$" (a signed or hexadecimal
// number), three blanks in front, or a value longer than a text.
bool ScannedDateText(std::string_view value, DateText& text);
bool ScannedDateField(std::string_view value, Text& field);

}  // namespace kin::make
