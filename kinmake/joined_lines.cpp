#include "kinmake/joined_lines.h"

#include <algorithm>
#include <cstring>

#include "kinmake/lines_as_read.h"

namespace kin::make {

namespace {

bool IsBlankCode(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlankCode(text[at])) {
    ++at;
  }
  return text.substr(at);
}

// The next piece of a line of the file: the one read ahead first.
bool NextPiece(JoinedLineSource& source, std::string_view& piece, bool& goesOn) {
  if (source.ahead) {
    source.ahead = false;
    piece = source.aheadPiece;
    goesOn = source.aheadGoesOn;
    return true;
  }
  if (!ReadTextLineView(*source.input, piece)) {
    return false;
  }
  goesOn = source.input->lineGoesOn;
  return true;
}

// Decodes a piece onto the end of the line; a character cut at its end waits in the decoder.
void AppendDecoded(JoinedLineSource& source, JoinedLine& line, std::string_view piece) {
  line.size += DecodeToCp437(source.decoder, piece, line.chars + line.size, true);
  if (line.rawSize + piece.size() > JoinedLineCapacity) {
    line.rawWhole = false;
    return;
  }
  if (!piece.empty()) {
    std::memcpy(line.raw + line.rawSize, piece.data(), piece.size());
    line.rawSize += piece.size();
  }
}

// A line of another character set than UTF-8, in UTF-8: a character takes up to 3 bytes.
char Utf8Line[3 * JoinedLineCapacity];

// The raw line as the decoded one was made (blanks tidied, none at the end), in UTF-8.
void SettleRawLine(JoinedLine& line, GedcomCharSet charSet) {
  line.rawSize = TidyFieldBlanks(line.raw, line.rawSize);
  while (line.rawSize > 0 && IsBlankCode(line.raw[line.rawSize - 1])) {
    --line.rawSize;
  }
  if (charSet == GedcomCharSet::Utf8) {
    return;
  }
  const std::size_t size = DecodeToUtf8(charSet, {line.raw, line.rawSize}, Utf8Line);
  line.rawWhole = size <= JoinedLineCapacity;
  if (line.rawWhole) {
    std::memcpy(line.raw, Utf8Line, size);
    line.rawSize = size;
  }
}

// Room for one more piece and what the decoder holds back.
bool HasRoomForPiece(const JoinedLine& line) {
  return line.size + Text::Capacity + sizeof(Cp437Decoder::pending) <= JoinedLineCapacity;
}

// The rest of a line whose pieces follow; false when the joined line ran full first, and the
// rest is to come as a line of its own.
bool AppendRestOfLine(JoinedLineSource& source, JoinedLine& line, bool goesOn, char level) {
  std::string_view piece;
  while (goesOn) {
    if (!HasRoomForPiece(line)) {
      source.resumeLevel = level;
      return false;
    }
    if (!NextPiece(source, piece, goesOn)) {
      return true;
    }
    AppendDecoded(source, line, piece);
  }
  return true;
}

// The level of a line continued by a CONC line of `concLevel`: the CONC stands one level
// below the line, or, as some programs write it, at the line's own level below level 0.
bool ContinuesLevel(char lineLevel, char concLevel) {
  return concLevel == lineLevel + 1 || (concLevel == lineLevel && lineLevel >= '1');
}

// The value of a CONC line that continues a line of `lineLevel`, or false. Blanks or tabs
// may stand before the level and between the level and the tag.
bool ConcValue(std::string_view piece, char lineLevel, std::string_view& value, char& level) {
  const std::string_view line = WithoutLeadingBlanks(piece);
  std::size_t tag = 1;
  while (tag < line.size() && IsFieldDelimiter(line[tag])) {
    ++tag;
  }
  if (tag == 1 || line.size() < tag + 4 || line.substr(tag, 4) != "CONC" ||
      (line.size() > tag + 4 && !IsFieldDelimiter(line[tag + 4])) ||
      !ContinuesLevel(lineLevel, line[0])) {
    return false;
  }
  level = line[0];
  value = line.size() > tag + 5 ? line.substr(tag + 5) : std::string_view{};
  return true;
}

void TrimTrailingBlanks(JoinedLine& line) {
  while (line.size > 0 && IsBlankCode(line.chars[line.size - 1])) {
    --line.size;
  }
}

}  // namespace

void StartJoinedLines(JoinedLineSource& source, TextInput& input, GedcomCharSet charSet) {
  source = JoinedLineSource{};
  source.input = &input;
  source.decoder.charSet = charSet;
  input.longLinesInPieces = true;
}

bool ReadJoinedLine(JoinedLineSource& source, JoinedLine& line) {
  std::string_view piece;
  bool goesOn = false;
  line.size = 0;
  line.physicalLines = 0;
  line.asRead = {};
  line.lostCharacters = false;
  line.rawWhole = true;
  line.rawSize = 0;
  if (TakeLineAsRead(source, line)) {
    return true;
  }
  const std::uint32_t replacedBefore = source.decoder.replaced;
  if (source.resumeLevel != 0) {
    // The rest of a line that did not fit: a CONC line of its own.
    const char prefix[] = {source.resumeLevel, ' ', 'C', 'O', 'N', 'C', ' '};
    std::memcpy(line.chars, prefix, sizeof prefix);
    line.size = sizeof prefix;
    std::memcpy(line.raw, prefix, sizeof prefix);
    line.rawSize = sizeof prefix;
    source.resumeLevel = 0;
    goesOn = true;
  } else {
    if (!NextPiece(source, piece, goesOn)) {
      return false;
    }
    ++line.physicalLines;
    AppendDecoded(source, line, WithoutLeadingBlanks(piece));
    line.size = TidyFieldBlanks(line.chars, line.size);
  }
  const char level = line.size > 0 ? line.chars[0] : ' ';
  bool whole = AppendRestOfLine(source, line, goesOn, level);
  // The CONC lines that follow belong to this line.
  while (whole && level >= '0' && level <= '9' && HasRoomForPiece(line)) {
    // A line that is surely no CONC line is not read ahead.
    if ((!source.ahead && !NextLineMayBeConc(*source.input)) || !NextPiece(source, piece, goesOn)) {
      break;
    }
    std::string_view value;
    char concLevel = 0;
    if (!ConcValue(piece, level, value, concLevel)) {
      source.aheadPiece = piece;
      source.ahead = true;
      source.aheadGoesOn = goesOn;
      break;
    }
    ++line.physicalLines;
    if (line.size > 0 && line.chars[line.size - 1] != ' ' && JoinedValue(line.View()).empty()) {
      // A line that ends at its tag (0 @N1@ NOTE) has its text from the CONC lines: the
      // blank that separates a value comes first.
      line.chars[line.size++] = ' ';
      if (line.rawSize < JoinedLineCapacity) {
        line.raw[line.rawSize++] = ' ';
      }
    }
    AppendDecoded(source, line, value);
    whole = AppendRestOfLine(source, line, goesOn, concLevel);
  }
  if (whole) {
    // The end of the line: a character still held back is settled now.
    line.size += DecodeToCp437(source.decoder, {}, line.chars + line.size, false);
    TrimTrailingBlanks(line);
  }
  line.lostCharacters = source.decoder.replaced != replacedBefore;
  if (line.lostCharacters && line.rawWhole) {
    SettleRawLine(line, source.decoder.charSet);
  }
  return true;
}

std::size_t TidyFieldBlanks(char* chars, std::size_t size) {
  if (IsTidyLine(chars, size)) {
    return size;
  }
  std::size_t read = 0;
  std::size_t write = 0;
  const auto copyWord = [&] {
    while (read < size && !IsFieldDelimiter(chars[read])) {
      chars[write++] = chars[read++];
    }
  };
  const auto passBlanks = [&] {
    while (read < size && IsFieldDelimiter(chars[read])) {
      ++read;
    }
  };
  copyWord();  // the level
  for (bool identifierMayCome = true; read < size;) {
    passBlanks();
    if (read == size) {
      // Blanks at the end stay as one: the decoder may still hold the character after them.
      chars[write++] = ' ';
      break;
    }
    chars[write++] = ' ';
    const bool identifier = identifierMayCome && chars[read] == '@';
    identifierMayCome = false;
    const std::size_t wordStart = write;
    copyWord();
    if (identifier || read == size) {
      continue;
    }
    // The tag: the value starts after one blank, or after all of them.
    const std::string_view tag(chars + wordStart, write - wordStart);
    if (ValueKeepsItsBlanks(tag)) {
      ++read;
    } else {
      passBlanks();
    }
    chars[write++] = ' ';
    break;
  }
  if (write != read) {
    std::memmove(chars + write, chars + read, size - read);
  }
  return write + (size - read);
}

std::string_view JoinedValue(std::string_view line) {
  std::size_t at = line.size() < 2 ? line.size() : 2;
  // Words are short (a tag, an identifier): a walk finds their end sooner than a search.
  auto skipWord = [&line, &at]() {
    while (at < line.size() && line[at] != ' ') {
      ++at;
    }
    at = std::min(at + 1, line.size());
  };
  if (at < line.size() && line[at] == '@') {
    skipWord();
  }
  skipWord();
  return line.substr(at);
}

}  // namespace kin::make
