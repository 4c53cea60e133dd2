// GEDCOM lines as today's programs write them (kinmake /G): read in the file's character
// set into code page 437, a line longer than 255 characters kept whole, and the CONC lines
// that continue a line joined to it without a break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "common/char_sets.h"
#include "platform/files.h"

namespace kin::make {

// The longest joined line kept as one; the CONC lines beyond it stand as lines of their own.
inline constexpr std::size_t JoinedLineCapacity = 32768;

struct JoinedLine {
  char chars[JoinedLineCapacity];
  std::size_t size = 0;
  std::uint32_t physicalLines = 0;  // lines of the file it was joined from
  // A line that needed no joining, decoding or tidying stays where the input holds it, valid
  // until the input is read again; otherwise null, and the line is in `chars`.
  std::string_view asRead;
  std::string_view View() const {
    return asRead.data() != nullptr ? asRead : std::string_view(chars, size);
  }
  // A character of the line is one that code page 437 lacks, written as a look-alike. The
  // line's own bytes, joined and tidied as `chars` is, are then in `raw` in UTF-8 (`rawWhole`
  // when all of them fit), so that the line can be kept as it stood.
  bool lostCharacters = false;
  bool rawWhole = true;
  std::size_t rawSize = 0;
  char raw[JoinedLineCapacity];
  // The line as it stood, in UTF-8, when code page 437 lacks a character of it; else the line
  // as read.
  bool HasRawOriginal() const { return lostCharacters && rawWhole && rawSize > 0; }
  std::string_view Original() const {
    return HasRawOriginal() ? std::string_view(raw, rawSize) : View();
  }
};

// Where joined lines come from: an input, its decoder and the one line read ahead.
struct JoinedLineSource {
  TextInput* input = nullptr;
  Cp437Decoder decoder;
  // The first piece of the line read ahead, as read: a view into the input, which is read no
  // further until that piece is taken.
  std::string_view aheadPiece;
  bool ahead = false;
  bool aheadGoesOn = false;
  // A joined line ran full in the middle of a line: the rest of that line comes next, as
  // a CONC line of this level.
  char resumeLevel = 0;
};

// Starts reading the input in the character set; nothing is read ahead.
void StartJoinedLines(JoinedLineSource& source, TextInput& input, GedcomCharSet charSet);
// The next line, its CONC lines joined, trimmed at both ends; false at the end of the input.
bool ReadJoinedLine(JoinedLineSource& source, JoinedLine& line);

// The line with one blank between its level, identifier and tag and before its value, however
// many blanks or tabs stood there ("1   NAME Edward /Wettin/" gives "1 NAME Edward /Wettin/");
// the value keeps its own blanks, and a CONT or CONC value every blank after the first. The
// line starts at its level; its new size.
std::size_t TidyFieldBlanks(char* chars, std::size_t size);

// The value of a split line as it stands in the joined line: everything after the blank that
// follows the tag (after the identifier and the record kind of a level-0 line).
std::string_view JoinedValue(std::string_view line);

}  // namespace kin::make
