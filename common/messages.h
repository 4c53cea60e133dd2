// Console texts that both converters show when they refuse to convert a file.
#pragma once

#include <string_view>

namespace kin {

// Creating the output would empty the very file about to be read.
inline constexpr std::string_view SameFileMessage = "Input and output are the same file";
// Every second byte of such a file is a zero: its lines would come out as garbage.
inline constexpr std::string_view Utf16InputMessage =
    "The input is a UTF-16 file: save it as 8-bit text (ANSI or UTF-8) first";

}  // namespace kin
