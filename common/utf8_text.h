// UTF-8 checks and the conversion of code page 437 text into UTF-8, for outputs whose
// every line must be valid UTF-8 whatever the KIN file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kin {

// The Unicode characters of codes 128 to 255 of code page 437, for conversions either way.
inline constexpr std::array<std::uint16_t, 128> Cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// What a byte of 128 or above says of the UTF-8 sequence it leads: its length (0: it leads
// none), the bits of the code it carries, and the range of the second byte, which keeps out
// overlong forms, surrogates and codes beyond U+10FFFF; later bytes are 0x80 to 0xBF.
struct Utf8Lead {
  std::uint8_t length = 0;
  std::uint32_t bits = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};
constexpr Utf8Lead Utf8LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return {2, lead & 0x1Fu, 0x80, 0xBF};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, lead & 0x0Fu, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, lead & 0x07u, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

// A code page 437 character takes at most three bytes in UTF-8.
inline constexpr std::size_t Utf8PerCp437Char = 3;

// True when the bytes are valid UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate and nothing beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);
// The same check one sequence at a time: the general way IsValidUtf8 takes past its runs of
// ASCII, eight bytes at a time.
bool IsValidUtf8BySequence(std::string_view text);
// Writes the text read as code page 437 into `out` as UTF-8 and gives the number of bytes
// written; codes below 128 stay as they are. `out` holds at least 3 bytes a character.
std::size_t Cp437ToUtf8(std::string_view text, char* out);
// The length of the longest start of the valid UTF-8 text that holds at most `limit` bytes
// and ends between two characters.
std::size_t Utf8CutPoint(std::string_view text, std::size_t limit);

}  // namespace kin
