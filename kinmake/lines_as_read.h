// The common line of today's GEDCOM as kinmake /G reads it without joining, decoding or
// tidying it: a short line of ASCII, its parts one blank apart, that no CONC line follows.
// Such a line is taken where the input holds it; the reader of joined lines hands any other
// on to be read its own way.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/char_sets.h"
#include "common/text_utils.h"
#include "kinmake/joined_lines.h"
#include "platform/files.h"

namespace kin::make {

// The blanks that stand between a line's parts.
inline bool IsFieldDelimiter(char c) {
  return c == ' ' || c == '\t';
}

// The value of a CONT or CONC line is its text: every blank after the one that ends the tag
// is part of it.
inline bool ValueKeepsItsBlanks(std::string_view tag) {
  return tag == "CONT" || tag == "CONC";
}

// The end of the word that starts at `at`: the first delimiter after it, or the size.
inline std::size_t FieldWordEnd(const char* chars, std::size_t size, std::size_t at) {
  while (at < size && !IsFieldDelimiter(chars[at])) {
    ++at;
  }
  return at;
}

// Nearly every line is tidy already: a one-character level, one blank, an identifier and one
// blank, the tag, and the end or one blank and a value that does not begin with a blank.
inline bool IsTidyLine(const char* chars, std::size_t size) {
  if (size < 3 || IsFieldDelimiter(chars[0]) || chars[1] != ' ' || IsFieldDelimiter(chars[2])) {
    return false;
  }
  std::size_t tag = 2;
  if (chars[2] == '@') {
    tag = FieldWordEnd(chars, size, 2) + 1;
    if (tag >= size || chars[tag - 1] != ' ' || IsFieldDelimiter(chars[tag])) {
      return tag > size;  // a line that ends at its identifier
    }
  }
  const std::size_t end = FieldWordEnd(chars, size, tag);
  if (end + 1 >= size) {
    return end == size || chars[end] == ' ';
  }
  return chars[end] == ' ' && (!IsFieldDelimiter(chars[end + 1]) ||
                               ValueKeepsItsBlanks(std::string_view(chars + tag, end - tag)));
}

// A line of ASCII reads as it is in every character set: nothing to decode.
inline bool ReadsAsItIs(GedcomCharSet charSet, std::string_view line) {
  if (charSet == GedcomCharSet::Cp437 || charSet == GedcomCharSet::Ascii) {
    return true;
  }
  unsigned char high = 0;
  for (const char c : line) {
    high |= static_cast<unsigned char>(c);
  }
  return high < 0x80;
}

// False when the line that follows in the input's buffer is surely no CONC line: the few bytes
// of its start are looked at where the buffer holds them, and it may be one where it does not.
inline bool NextLineMayBeConc(const TextInput& input) {
  const char* at = input.buffer + input.position;
  const char* const end = input.buffer + input.filled;
  while (at < end && IsFieldDelimiter(*at)) {
    ++at;
  }
  if (end - at < 8) {
    return true;
  }
  if (*at < '0' || *at > '9') {
    return false;
  }
  ++at;
  while (at < end && IsFieldDelimiter(*at)) {
    ++at;
  }
  return end - at < 4 || std::memcmp(at, "CONC", 4) == 0;
}

// Nearly every line is a short line of ASCII, tidy, with no CONC line after it: it is taken
// where the input holds it, with no copy. Any other line read here is handed back to be read
// the general way.
inline bool TakeLineAsRead(JoinedLineSource& source, JoinedLine& line) {
  std::string_view piece;
  if (source.resumeLevel != 0 || source.ahead || source.decoder.pendingCount != 0 ||
      !ReadShortTextLine(*source.input, piece)) {
    return false;
  }
  const std::string_view text = TrimmedView(piece);
  if (text.empty() || !ReadsAsItIs(source.decoder.charSet, text) ||
      NextLineMayBeConc(*source.input) || !IsTidyLine(text.data(), text.size())) {
    source.aheadPiece = piece;
    source.ahead = true;
    source.aheadGoesOn = false;
    return false;
  }
  line.asRead = text;
  line.lostCharacters = false;  // a line as read needed no decoding
  line.physicalLines = 1;
  return true;
}

}  // namespace kin::make
