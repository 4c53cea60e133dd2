/*
 * Trims, pads, changes case, picks out words, and turns texts into numbers and back. The functions
 * that give a text build a new one from the view they are given, while NthWordView and the
 * comparisons work on the view itself and copy nothing. Reading a number has two stages:
 * ReadPlainDigits settles the short plain forms, and whatever it turns down goes to ReadNumber,
 * whose answer is final.
 */
#include "common/text_utils.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kin {

Text TrimBlanks(std::string_view text) {
  return Text(TrimmedView(text));
}

Text TrimTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) {
    --end;
  }
  return Text(text.substr(0, end));
}

Text TrimLeadingBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) {
    ++start;
  }
  return Text(text.substr(start));
}

// A text already of `length` characters or more gets no fill and is not shortened to it. The loop
// ends because `length` is at most 255, which a Text can hold.
Text PadRightWith(std::string_view text, char fill, std::uint8_t length) {
  Text result(text);
  while (result.Size() < length) {
    result.Append(fill);
  }
  return result;
}

Text PadRight(std::string_view text, std::uint8_t length) {
  return PadRightWith(text, ' ', length);
}

Text PadLeftWith(std::string_view text, char fill, std::uint8_t length) {
  Text result;
  for (std::size_t count = text.size(); count < length; ++count) {
    result.Append(fill);
  }
  result.Append(text);
  return result;
}

BoundedText<5> FiveDigitText(std::uint16_t number) {
  BoundedText<5> digits;
  // PutFiveDigits writes straight into the characters and knows nothing of the length, so it is
  // set here.
  digits.length = 5;
  PutFiveDigits(digits.chars, number);
  return digits;
}

// The view points into `text` and must not outlive its characters. A run of delimiters is one
// break, so no word is empty: word 2 of ",,a,,b" is "b".
std::string_view NthWordView(std::uint8_t n, std::string_view text, const CharSet& delimiters) {
  if (n == 0) {
    return {};
  }
  std::size_t position = 0;
  std::uint8_t count = 0;
  while (position < text.size()) {
    while (position < text.size() && delimiters.Contains(text[position])) {
      ++position;
    }
    if (position >= text.size()) {
      break;
    }
    ++count;
    const std::size_t start = position;
    while (position < text.size() && !delimiters.Contains(text[position])) {
      ++position;
    }
    if (count == n) {
      return text.substr(start, position - start);
    }
  }
  return {};
}

Text NthWord(std::uint8_t n, std::string_view text, const CharSet& delimiters) {
  return Text(NthWordView(n, text, delimiters));
}

Text UpperText(std::string_view text) {
  Text result(text);
  for (std::size_t i = 0; i < result.Size(); ++i) {
    result.chars[i] = UpperChar(result.chars[i]);
  }
  return result;
}

Text LowerText(std::string_view text) {
  Text result(text);
  for (std::size_t i = 0; i < result.Size(); ++i) {
    result.chars[i] = LowerChar(result.chars[i]);
  }
  return result;
}

// Lowering first makes "ABT" into "Abt". Only the first character is raised, so a text that starts
// with a blank gets no capital.
Text CapitalizedText(std::string_view text) {
  Text result = LowerText(text);
  if (!result.Empty()) {
    result.chars[0] = UpperChar(result.chars[0]);
  }
  return result;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) {
      return false;
    }
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const char upper = UpperChar(c);
  if (upper >= 'A' && upper <= 'F') {
    return upper - 'A' + 10;
  }
  return -1;
}

// The order of the parts is fixed: with hexadecimal allowed, "-$1F" is -31 but "$-1F" is no
// number. `value` is zeroed first so that every failure leaves 0.
bool ReadNumber(std::string_view text, bool hexadecimalAllowed, std::int32_t& value) {
  value = 0;
  std::size_t position = 0;
  while (position < text.size() && text[position] == ' ') {
    ++position;
  }
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  int base = 10;
  if (hexadecimalAllowed && position < text.size() && text[position] == '$') {
    base = 16;
    ++position;
  }
  if (position >= text.size()) {
    return false;
  }
  std::int64_t magnitude = 0;
  for (; position < text.size(); ++position) {
    const int digit =
        base == 16 ? HexDigitValue(text[position])
                   : (text[position] >= '0' && text[position] <= '9' ? text[position] - '0' : -1);
    if (digit < 0) {
      return false;
    }
    magnitude = magnitude * base + digit;
    // Stopping here keeps the 64-bit product from overflowing however many digits follow. The
    // exact 32-bit limits are tested below.
    if (magnitude > (std::int64_t{1} << 32)) {
      return false;
    }
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (base == 16 && !negative && signedValue <= 0xFFFFFFFFLL) {
    // A hexadecimal number fills all 32 bits, as $FFFFFFFF is -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue));
    return true;
  }
  // The sign is already applied, so -2147483648 passes and 2147483648 does not.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) {
    return false;
  }
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

// Nearly every number read is a few plain digits: such a number is its digits' value, as
// the general reading gives it; anything else (blanks, a sign, "$", more digits) is read
// the general way.
bool ReadPlainDigits(std::string_view text, std::int32_t& value) {
  // Nine digits come to at most 999999999, so the sum needs no overflow test.
  if (text.empty() || text.size() > 9) {
    return false;
  }
  std::int32_t digits = 0;
  for (const char c : text) {
    // A character below '0' gives a negative difference, which is huge as unsigned, so one
    // comparison turns down both sides.
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit > 9) {
      return false;
    }
    digits = digits * 10 + static_cast<std::int32_t>(digit);
  }
  value = digits;
  return true;
}

}  // namespace

bool ReadWholeNumber(std::string_view text, std::int32_t& value) {
  return ReadPlainDigits(text, value) || ReadNumber(text, true, value);
}

bool ReadDecimalNumber(std::string_view text, std::int32_t& value) {
  return ReadPlainDigits(text, value) || ReadNumber(text, false, value);
}

BoundedText<11> DecimalText(std::uint32_t number) {
  char digits[10];
  int count = 0;
  // Digits come out last first and are stored from the end: 1769 fills places 6 to 9. Testing at
  // the bottom gives 0 its one digit.
  do {
    digits[9 - count] = static_cast<char>('0' + number % 10);
    number /= 10;
    ++count;
  } while (number != 0);
  return BoundedText<11>(std::string_view(digits + 10 - count, static_cast<std::size_t>(count)));
}

BoundedText<13> GroupedDecimalText(std::uint32_t number) {
  const BoundedText<11> digits = DecimalText(number);
  BoundedText<13> grouped;
  for (std::size_t at = 0; at < digits.Size(); ++at) {
    // A comma goes where the digits still to come are a multiple of three: in 1769 at place 1,
    // with 4 - 1 = 3 left.
    if (at > 0 && (digits.Size() - at) % 3 == 0) {
      grouped.Append(',');
    }
    grouped.Append(digits[at]);
  }
  return grouped;
}

}  // namespace kin
