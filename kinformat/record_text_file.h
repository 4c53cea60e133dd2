// The names of record text files: PERnnnnn.TXT in the directory of the GEDCOM input
// for individuals, MARnnnnn.TXT in the current directory for families.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

inline constexpr std::string_view IndividualTextPrefix = "PER";
inline constexpr std::string_view FamilyTextPrefix = "MAR";
inline constexpr std::string_view TextFileExtension = ".TXT";

// The directory's full path, one backslash and PERnnnnn.TXT; a root such as C:\ already
// ends with its backslash and gets no second one.
Text IndividualTextFileName(std::string_view textDirectory, std::uint16_t number);
// MARnnnnn.TXT with no directory.
Text FamilyTextFileName(std::uint16_t number);

}  // namespace kin
