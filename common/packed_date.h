// Dates packed into 32 bits with a qualifier and unknown-part flags, the fixed
// 14-character date text they are parsed from, and their rendering by pattern.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

using PackedDate = std::uint32_t;
using DateQualifier = std::uint8_t;  // 0-15
using DateText = BoundedText<14>;

inline constexpr std::uint8_t DayUnknown = 16;
inline constexpr std::uint8_t MonthUnknown = 32;
inline constexpr std::uint8_t CenturyUnknown = 64;
inline constexpr std::uint8_t YearUnknown = 128;
inline constexpr DateQualifier UnknownQualifier = 15;

inline constexpr std::array<std::string_view, 16> QualifierWords = {
    "   ", "abs", "def", "pro", "dur", "bef", "aft", "cir",
    "abt", "hap", "us1", "us2", "us3", "unk", "   ", "   "};
inline constexpr std::array<std::string_view, 16> QualifierCodes = {
    "000", "001", "002", "003", "004", "005", "006", "007",
    "008", "009", "010", "011", "012", "013", "014", "015"};
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "Unknown", "January", "February",  "March",   "April",    "May",     "June",
    "July",    "August",  "September", "October", "November", "December"};

struct UnpackedDate {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t flags = 0;
};

PackedDate PackDate(std::int16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t flags);
UnpackedDate UnpackDate(PackedDate date);
PackedDate ParseDateText(std::string_view dateText);

// The date as the pattern lays it out: each run of a part's letters stands for that part, and
// any other character stands for itself. The case of the letters and the third character of
// the run choose the form:
//   F  the qualifier (a run of F, f and "."): its word in QualifierWords, in capitals when
//      the second letter is F (FFF: ABT), else with a capital first when the first is F
//      (Ff: Abt), else in small letters (ff: abt); a "." third (Ff.) gives the code (000)
//      of a qualifier that has no word.
//   M  the month (a run of M, m, "." and "_"): its number, in two digits when the first
//      letter is M (MM: 07), else in as many as it needs (m: 7). A third M or m gives its
//      three-letter name, a third "." its name, a third "_" its name padded to eight; in
//      capitals when the second letter is M (MMM: JUL, MM.: JULY), with a capital first
//      when only the first is (Mmm: Jul, Mm.: July, Mm_: "July    "), else in small letters
//      (mmm: jul). An unknown month is two blanks for MM, one for m, three for the
//      three-letter name, eight for the padded name and one for the name.
//   D  the day (a run of D and d): in two digits when the first letter is D (DD: 01), else in
//      as many as it needs (d: 1); an unknown day is two blanks or one.
//   Y  the year (a run of Y and y): always four digits, whatever the run's length. An
//      unknown century shows as "??" when the first letter is y, as blanks when neither the
//      first nor the third letter is y, else as its digits (00); an unknown year of the
//      century the same way with the third letter first. So yyyy gives ??85 and 19??, YYYY
//      "  85" and "19  "; both unknown are ???? when the first and third letters are y,
//      else four blanks.
// "Ff. MM-DD-YYYY" is the KIN date field: "Abt 12-25-1900", "000 12-25-1900".
Text FormatDate(PackedDate date, std::string_view pattern);

}  // namespace kin
