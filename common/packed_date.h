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
Text FormatDate(PackedDate date, std::string_view pattern);

}  // namespace kin
