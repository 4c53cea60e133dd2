// Kept GEDCOM lines: what a GEDCOM record holds that the KIN file has no field for travels
// in the record's text file as marked note lines, and comes back as the lines it was.
// kinmake /G writes them, kinexpt /G writes them back into GEDCOM.
//
//   1 NOTE GED  - 2 SOUR @S1@                       a kept line, written back as it stood
//   1 NOTE GED  + more text                         the line before goes on, with no break
//   1 NOTE GED  = 1 BIRT                            a line the KIN file holds as a field:
//                                                   the kept lines after it belong there
//   1 NOTE GED  * 9C2D41F0 2 DATE BET 1900 AND 1910 the original of a line the KIN file
//                                                   holds in another form, written back
//                                                   while the field's fingerprint is that
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kin {

// Every kept text-file line begins so: a note line with the marker "GED", padded to four
// characters as the carried-field markers are.
inline constexpr std::string_view KeptLineStart = "1 NOTE GED  ";

enum class KeptMark : char {
  Kept = '-',
  GoesOn = '+',
  Anchor = '=',
  Original = '*',
};

// The longest text-file line, and so the room for a kept line's text after its mark.
inline constexpr std::size_t KeptTextLineLength = 255;
inline constexpr std::size_t KeptTextRoom = KeptTextLineLength - KeptLineStart.size() - 2;
inline constexpr std::size_t FingerprintDigits = 8;

// The record text file line read back as its parts.
struct KeptTextLine {
  KeptMark mark = KeptMark::Kept;
  std::uint32_t fingerprint = 0;  // of an original
  std::string_view text;          // the GEDCOM line, or the text that goes on
};

// True when the line is a kept text-file line; its parts then fill `kept`.
bool ReadKeptTextLine(std::string_view line, KeptTextLine& kept);

// The fingerprint of the values of the KIN lines made of one GEDCOM line: FNV-1a over each
// value, trimmed of blanks at both ends and followed by a line feed, in the order of the
// lines. Begin with KeptFingerprintStart and add each value in turn.
inline constexpr std::uint32_t KeptFingerprintStart = 2166136261u;
std::uint32_t AddToFingerprint(std::uint32_t fingerprint, std::string_view value);

// The eight upper-case hexadecimal digits of a fingerprint.
void PutFingerprint(char* digits, std::uint32_t fingerprint);

// The records file beside a KIN file: its extension, and the KIN header's comment line that
// names it ("* RECORDS FAMILY.REC").
inline constexpr std::string_view RecordsFileExtension = ".REC";
inline constexpr std::string_view RecordsFileLine = "* RECORDS ";

}  // namespace kin
