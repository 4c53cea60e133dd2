// UTF-8 checks and the conversion of code page 437 text into UTF-8, for outputs whose
// every line must be valid UTF-8 whatever the KIN file holds.
#pragma once

#include <cstddef>
#include <string_view>

namespace kin {

// A code page 437 character takes at most three bytes in UTF-8.
inline constexpr std::size_t Utf8PerCp437Char = 3;

// True when the bytes are valid UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate and nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);
// Writes the text read as code page 437 into `out` as UTF-8 and gives the number of bytes
// written; codes below 128 stay as they are. `out` holds at least 3 bytes a character.
std::size_t Cp437ToUtf8(std::string_view text, char* out);
// The length of the longest start of the valid UTF-8 text that holds at most `limit` bytes
// and ends between two characters.
std::size_t Utf8CutPoint(std::string_view text, std::size_t limit);

}  // namespace kin
