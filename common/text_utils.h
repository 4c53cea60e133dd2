// Trimming, padding, case and word operations on texts, and reading whole numbers.
// They keep no state and never fail; each returns a new text.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

// A blank is a code from 0 to 32; codes above 127 are letters in every code page.
constexpr bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// The trims as views into their argument, for paths that must not copy. Made where it is
// called: most texts have a letter at both ends, which two tests find.
inline std::string_view TrimmedView(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) {
    --end;
  }
  std::size_t start = 0;
  while (start < end && IsBlank(text[start])) {
    ++start;
  }
  return std::string_view(text.data() + start, end - start);
}

Text TrimBlanks(std::string_view text);
Text TrimTrailingBlanks(std::string_view text);
Text TrimLeadingBlanks(std::string_view text);

Text PadRightWith(std::string_view text, char fill, std::uint8_t length);
Text PadRight(std::string_view text, std::uint8_t length);
Text PadLeftWith(std::string_view text, char fill, std::uint8_t length);
BoundedText<5> FiveDigitText(std::uint16_t number);
// The same five digits written at `to`.
inline void PutFiveDigits(char* to, std::uint16_t number);

// The n-th word (from 1) of the text, words being runs of characters outside the delimiters.
Text NthWord(std::uint8_t n, std::string_view text, const CharSet& delimiters);
// The same word as a view into the text; empty when there is no such word.
std::string_view NthWordView(std::uint8_t n, std::string_view text, const CharSet& delimiters);

constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
constexpr char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
Text UpperText(std::string_view text);
Text LowerText(std::string_view text);
Text CapitalizedText(std::string_view text);
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// True when the text begins with the prefix, compared as by EqualIgnoringCase.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Reads a whole number: blanks in front, an optional "+" or "-", then decimal digits,
// or "$" and hexadecimal digits, and nothing after them. Any other text is no number:
// the result is false and the value 0. A number beyond 32 bits is no number either.
bool ReadWholeNumber(std::string_view text, std::int32_t& value);
// The same for decimal digits only: "$1F" is no number.
bool ReadDecimalNumber(std::string_view text, std::int32_t& value);
// Five decimal digits, the record numbers of the line reader, read as ReadWholeNumber reads
// them, in one step without a loop; false for any other text, which is left to it.
[[gnu::always_inline]] inline bool ReadFiveDigits(std::string_view text, std::int32_t& value) {
  if (text.size() != 5) {
    return false;
  }
  const auto digit = [text](int i) { return static_cast<unsigned char>(text[i]) - int{'0'}; };
  const int d0 = digit(0), d1 = digit(1), d2 = digit(2), d3 = digit(3), d4 = digit(4);
  // A code is a digit when neither it nor 9 less it is below 0: one sign for all five.
  if ((d0 | (9 - d0) | d1 | (9 - d1) | d2 | (9 - d2) | d3 | (9 - d3) | d4 | (9 - d4)) < 0) {
    return false;
  }
  value = d0 * 10000 + d1 * 1000 + d2 * 100 + d3 * 10 + d4;
  return true;
}

// Decimal digits without leading zeros or blanks.
BoundedText<11> DecimalText(std::uint32_t number);
// The same with a comma between each group of three digits: 1,769.
BoundedText<13> GroupedDecimalText(std::uint32_t number);

// "00" to "99": two digits of a number at a time.
inline constexpr std::array<char, 200> DecimalDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

inline void PutFiveDigits(char* to, std::uint16_t number) {
  const std::size_t low = number % 10000u;
  to[0] = static_cast<char>('0' + number / 10000u);
  std::memcpy(to + 1, &DecimalDigitPairs[2 * (low / 100)], 2);
  std::memcpy(to + 3, &DecimalDigitPairs[2 * (low % 100)], 2);
}

}  // namespace kin
