/*
 * Splits a marked note line of a record text file into its mark, fingerprint and GEDCOM text, and
 * computes and prints the fingerprint that ties an original line to its field values.
 */
#include "kinformat/kept_lines.h"

#include "common/text_utils.h"

namespace kin {

namespace {

bool IsMark(char c) {
  return c == static_cast<char>(KeptMark::Kept) || c == static_cast<char>(KeptMark::GoesOn) ||
         c == static_cast<char>(KeptMark::Anchor) || c == static_cast<char>(KeptMark::Original);
}

bool ReadHexDigits(std::string_view digits, std::uint32_t& number) {
  number = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    number = number << 4 | digit;
  }
  return true;
}

}  // namespace

// After a false return `kept` may already hold a new mark and a partly read fingerprint, so its
// parts count only after true.
bool ReadKeptTextLine(std::string_view line, KeptTextLine& kept) {
  if (line.size() < KeptLineStart.size() + 1 || !line.starts_with(KeptLineStart) ||
      !IsMark(line[KeptLineStart.size()])) {
    return false;
  }
  kept.mark = static_cast<KeptMark>(line[KeptLineStart.size()]);
  kept.fingerprint = 0;
  std::string_view rest = line.substr(KeptLineStart.size() + 1);
  // One blank is dropped and no more: in "+  more" the second blank belongs to the text.
  if (!rest.empty() && rest[0] == ' ') {
    rest.remove_prefix(1);
  }
  if (kept.mark == KeptMark::Original) {
    if (rest.size() < FingerprintDigits + 1 || rest[FingerprintDigits] != ' ' ||
        !ReadHexDigits(rest.substr(0, FingerprintDigits), kept.fingerprint)) {
      return false;
    }
    rest.remove_prefix(FingerprintDigits + 1);
  }
  kept.text = rest;
  return true;
}

std::uint32_t AddToFingerprint(std::uint32_t fingerprint, std::string_view value) {
  for (const char c : TrimmedView(value)) {
    // Without the unsigned step, a code above 127 could sign-extend and disturb the upper bits.
    fingerprint = (fingerprint ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return (fingerprint ^ static_cast<unsigned char>('\n')) * 16777619u;
}

// Fills exactly eight characters, lowest digit last, and adds no terminating zero.
void PutFingerprint(char* digits, std::uint32_t fingerprint) {
  constexpr char Hex[] = "0123456789ABCDEF";
  for (std::size_t i = FingerprintDigits; i-- > 0; fingerprint >>= 4) {
    digits[i] = Hex[fingerprint & 0xF];
  }
}

}  // namespace kin
