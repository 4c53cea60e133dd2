// Reading and splitting GEDCOM lines into level, tag, value and cross-reference number.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/lines_as_read.h"
#include "platform/console.h"
#include "platform/files.h"

namespace kin::make {

// Reads, trims and counts the next input line, splits it and shows the line counter.
// False at the end of the input. The lines of a record that is passed over are not split.
inline bool ReadGedcomLine();
// Splits the current line: the level character, the tag padded to four characters, the
// value, and a cross-reference (a value that begins with "@") as a record number one lower.
void SplitGedcomLine();

// What the reader keeps open here, so that a common line, a short line of a file read
// without /G, is read, split and counted where the line loop is, once for every line of a
// file, in the loop's own frame. Only the reader and that loop use these.

// ReadGedcomLine for every other line: a long line, one at the end of the buffer, and every
// line with /G. ReadPlainGedcomLine reads the common line of a pass without /G.
[[gnu::noinline]] bool ReadOtherGedcomLine();
// A cross-reference the plain reader does not read: see ReadCrossReference.
[[gnu::noinline]] void ReadAnyCrossReference();
// Splits any line, the current line's text: see SplitGedcomLine.
[[gnu::noinline]] void SplitAnyLine(std::string_view line);

// The record number of the common cross-reference "@I12@": a kind letter and one to five
// digits between at signs, for a number from 1 to 65535; its five digits one lower go to
// `lowerDigits`, and the eight bytes there. Any other value gives false and is read the
// general way, which gives the same for these. Ten characters from the start of the value can
// be read, whatever its size.
// The digits are read together as one word: shifted so that they end at its top with zero
// bytes for leading zeros, tested as digits at once, then joined in pairs and fours. The
// lower digits come from the same word with the bytes in the other order, so that one less
// borrows from digit to digit as from byte to byte: a zero that borrows becomes 0xFF, a 9.
inline bool ReadPlainCrossReference(std::string_view value, std::uint16_t& recordNumber,
                                    char* lowerDigits) {
  const std::size_t size = value.size();
  if (size < 4 || size > 8 || value.back() != '@') {
    return false;
  }
  std::uint64_t word;
  std::memcpy(&word, value.data() + 2, sizeof word);
  const auto shift = static_cast<unsigned>(8 * (8 - (size - 3)));
  // A byte below '0' borrows from the bytes above it, but is itself found not a digit.
  const std::uint64_t digits = (word - 0x3030303030303030u) << shift;
  if (((digits + 0x7676767676767676u) | digits) & 0x8080808080808080u) {
    return false;
  }
  std::uint64_t pairs = digits * 10 + (digits >> 8);
  const std::uint64_t number = (((pairs & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
                                (((pairs >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
                               32;
  if (number == 0 || number > 0xFFFF) {
    return false;
  }
  recordNumber = static_cast<std::uint16_t>(number - 1);
  const std::uint64_t borrowed = __builtin_bswap64(digits) - 1;
  const std::uint64_t nines = borrowed - ((borrowed & 0x8080808080808080u) >> 7) * 0xF6;
  const std::uint64_t lower = (__builtin_bswap64(nines) >> 24) + 0x3030303030u;
  std::memcpy(lowerDigits, &lower, sizeof lower);
  return true;
}

// A value such as @I12@: the record number one lower in five digits.
inline void ReadCrossReference() {
  std::uint16_t plainNumber = 0;
  if (ReadPlainCrossReference(Import.value.View(), plainNumber, Import.value.chars)) {
    Import.referenceNumber = plainNumber;
    Import.value.length = 5;
    return;
  }
  ReadAnyCrossReference();
}

// A value keeps its at signs with /G, which resolves links through their identifiers.
[[gnu::always_inline]] inline bool KeepsAtSigns() {
  return Import.lineageLinked;
}

// Most lines and values are moved as one block of this size, nearly all the others as one of
// twice the size; the bytes after them in the text mean nothing.
inline constexpr std::size_t TextBlock = 32;
static_assert(2 * TextBlock <= ShortLineReach);

// Moves a line or value of `length` bytes, cut at 255, as one block or two when it fits them;
// the text has room for the blocks, and `fromRoom` tells that the bytes of the blocks can be
// read from `from`.
[[gnu::always_inline]] inline void MoveTextBlocks(char* to, const char* from, std::size_t length,
                                                  bool fromRoom) {
  if (fromRoom && length <= TextBlock) {
    std::memcpy(to, from, TextBlock);
    return;
  }
  if (fromRoom && length <= 2 * TextBlock) {
    std::memcpy(to, from, 2 * TextBlock);
    return;
  }
  MoveBytes<Text::Capacity>(to, from, length);
}

// The line as the current line's text, cut at 255; `lineStart` is where the line of the
// short read starts, or null for any other line. A line of the short read that starts where
// the read line starts moves in blocks: the short read leaves `ShortLineReach` bytes readable
// from there.
[[gnu::always_inline]] inline void TakeLineText(std::string_view line, const char* lineStart) {
  // A line of the short read is never cut: it ended within the reach.
  static_assert(ShortLineReach <= Text::Capacity + 1);
  const std::size_t length =
      lineStart != nullptr ? line.size() : std::min<std::size_t>(line.size(), Text::Capacity);
  Import.lineText.length = static_cast<std::uint8_t>(length);
  MoveTextBlocks(Import.lineText.chars, line.data(), length, line.data() == lineStart);
}

// The value, the end of the current line's text, cut at 255 characters. A short value moves
// in blocks: it starts within the first eight characters of the text, so the blocks stay
// within the text's 255.
[[gnu::always_inline]] inline void TakeValue(std::string_view value) {
  const std::size_t length = std::min<std::size_t>(value.size(), Text::Capacity);
  Import.value.length = static_cast<std::uint8_t>(length);
  MoveTextBlocks(Import.value.chars, value.data(), length, true);
}

// Splits the first line of a record as nearly every one is: "0 @I12@ INDI", a plain
// cross-reference, a blank and a record kind of three or four characters, padded with blanks
// to four. False for any other line, which SplitAnyLine splits; the two split alike.
[[gnu::always_inline]] inline bool SplitRecordLine(std::string_view line) {
  const std::size_t size = line.size();
  if (size < 10 || size > 15 || line[2] != '@' || line[3] == ' ') {
    return false;
  }
  std::size_t kindSize = 4;
  if (line[size - 5] != ' ') {
    kindSize = 3;
    if (line[size - 4] != ' ') {
      return false;
    }
  }
  // The identifier has no blank: its kind letter is not one, and the rest are digits, so the
  // blank before the kind is the first.
  const std::string_view identifier = line.substr(2, size - 3 - kindSize);
  const std::string_view kind = line.substr(size - kindSize);
  std::uint16_t recordNumber = 0;
  if (KeepsAtSigns() || !ReadPlainCrossReference(identifier, recordNumber, Import.value.chars)) {
    return false;
  }
  Import.level = '0';
  std::memcpy(Import.tag.chars, kind.data(), 4);  // within the text: the line is short
  Import.tag.chars[3] = kindSize == 4 ? kind[3] : ' ';
  Import.tag.length = 4;
  Import.referenceNumber = recordNumber;
  Import.value.length = 5;
  return true;
}

// Splits a line as nearly every line is: a level other than 0, a tag of one to four
// characters, and the end of the line or a blank and the value; or a record's first line
// as SplitRecordLine does. False for any other line, which SplitAnyLine splits; the two split
// alike. The four characters after the level are tested together, as one word in which a
// blank shows as a zero byte: the lowest such byte is the first blank. In a line shorter than
// the word ("1 CHR"), the bytes after its end count as blanks, so its end ends the tag.
[[gnu::always_inline]] inline bool SplitCommonLine(std::string_view line) {
  const std::size_t size = line.size();
  if (size < 3) {
    return false;
  }
  if (line[0] == '0') {
    return SplitRecordLine(line);
  }
  std::uint32_t word;
  std::memcpy(&word, &line[2], sizeof word);  // within the text, whatever the line's size
  if (size < 6) {
    const std::uint32_t inLine = (1u << (8 * (size - 2))) - 1;
    word = (word & inLine) | (0x20202020u & ~inLine);
  }
  const std::uint32_t blanks = word ^ 0x20202020u;
  const std::uint32_t zeros = (blanks - 0x01010101u) & ~blanks & 0x80808080u;
  std::size_t tagSize = 4;
  if (zeros != 0) {
    tagSize = static_cast<std::size_t>(__builtin_ctz(zeros)) >> 3;
    if (tagSize == 0) {
      return false;
    }
    // A short tag is padded with blanks to four characters.
    const std::uint32_t kept = (1u << (8 * tagSize)) - 1;
    word = (word & kept) | (0x20202020u & ~kept);
  } else if (size > 6 && line[6] != ' ') {
    return false;
  }
  Import.referenceNumber = -1;
  Import.level = line[0];
  std::memcpy(Import.tag.chars, &word, sizeof word);
  Import.tag.length = 4;
  const std::size_t valueStart = 3 + tagSize;
  if (size <= valueStart) {
    // The tag ends the line, or a blank right after it does.
    Import.value.Clear();
    return true;
  }
  const std::string_view value(line.data() + valueStart, size - valueStart);
  TakeValue(value);
  if (value[0] == '@' && !KeepsAtSigns()) {
    ReadCrossReference();
  }
  return true;
}

// Splits the current line's text.
[[gnu::always_inline]] inline void SplitLine() {
  const std::string_view line = Import.lineText.View();
  if (!SplitCommonLine(line)) {
    SplitAnyLine(line);
  }
}

// Splits the current line, unless it belongs to a record that is passed over: then only its
// level is taken.
[[gnu::always_inline]] inline void SplitUnlessPassedOver(std::string_view line) {
  const bool passedOver = Import.dropRecord && !line.empty() && line[0] != '0';
  if (passedOver) {
    Import.level = line[0];
  } else {
    SplitLine();
  }
}

// ReadGedcomLine for a pass without /G, which never joins lines.
[[gnu::always_inline]] inline bool ReadPlainGedcomLine() {
  std::string_view line;
  if (!ReadShortTextLine(Files.input, line)) {
    return ReadOtherGedcomLine();
  }
  const char* lineStart = line.data();
  line = TrimmedView(line);
  ++Import.linesRead;
  Import.lineNumber = Import.linesRead;
  TakeLineText(line, lineStart);
  SplitUnlessPassedOver(line);
  ConsoleCounter({}, Import.linesRead);
  return true;
}

// ReadGedcomLine with /G for its common line (lines_as_read.h), read, split and counted as
// the plain reader does it; false, and the line handed on to ReadOtherGedcomLine, for any other.
[[gnu::always_inline]] inline bool ReadLineageLineAsRead() {
  if (!TakeLineAsRead(Import.joinedSource, Import.joinedLine)) {
    return false;
  }
  const std::string_view line = Import.joinedLine.asRead;
  ++Import.linesRead;
  Import.lineNumber = Import.linesRead;
  // The blocks that move the line stay within the buffer that holds it.
  const TextInput& input = Files.input;
  const bool room = line.data() + 2 * TextBlock <= input.buffer + input.filled;
  TakeLineText(line, room ? line.data() : nullptr);
  SplitUnlessPassedOver(line);
  // The value of a line split below level 0 is its end, whole in a line this short.
  const bool split = Import.level != '0' && !Import.dropRecord;
  Import.wholeValue = split ? line.substr(line.size() - Import.value.Size()) : JoinedValue(line);
  ConsoleCounter({}, Import.linesRead);
  return true;
}

[[gnu::always_inline]] inline bool ReadGedcomLine() {
  if (Import.lineageLinked) {
    return ReadLineageLineAsRead() || ReadOtherGedcomLine();
  }
  return ReadPlainGedcomLine();
}

}  // namespace kin::make
