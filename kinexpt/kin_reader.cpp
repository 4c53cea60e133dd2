#include "kinexpt/kin_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinformat/kin_lines.h"
#include "platform/console.h"
#include "platform/files.h"

namespace kin::expt {

namespace {

// Where the first blank of the text is, or its size when it has none. Tags are short: a
// plain walk finds the blank after them sooner than a library search.
std::size_t FirstBlank(std::string_view text) {
  std::size_t blank = 0;
  while (blank < text.size() && text[blank] != ' ') {
    ++blank;
  }
  return blank;
}

void Store(char level, std::string_view rest, std::string_view tag, std::string_view value) {
  Export.level = level;
  Export.rest = rest;
  Export.tag = tag;
  Export.value = value;
}

void Split(std::string_view trimmedLine) {
  const std::size_t size = trimmedLine.size();
  const char level = size == 0 ? '\0' : trimmedLine[0];
  // The character after the level is dropped whatever it is.
  const std::string_view rest =
      size > 2 ? std::string_view(trimmedLine.data() + 2, size - 2) : std::string_view{};
  if (!IsTaggedLevel(level)) {
    Store(level, rest, {}, {});
    return;
  }
  const std::size_t blank = FirstBlank(rest);
  if (blank == rest.size()) {
    Store(level, rest, rest, {});
  } else {
    Store(level, rest, rest.substr(0, blank), rest.substr(blank + 1));
  }
}

// Nearly every line has a tag of three or four characters: the blank after it is found by
// looking at the first four characters together, as one word in which a blank shows as a
// zero byte, and at the fifth. The branches left go the same way for nearly every line, so
// the processor guesses them right; which line ends in a blank, or has a tag of three
// characters, it could not guess, and a wrong guess costs as much as the whole split. Other
// lines go the general way.
[[gnu::always_inline]] inline void SplitTagged(const char* start, std::size_t size) {
  const char* rest = start + 2;
  const std::size_t restSize = size - 2;
  std::uint32_t word;
  std::memcpy(&word, rest, sizeof word);
  const std::uint32_t blanks = word ^ 0x20202020u;
  // The lowest mark is always a zero byte; only marks above it may be false.
  const std::uint32_t marks = (blanks - 0x01010101u) & ~blanks & 0x80808080u;
  // A mark in the fifth byte stands for a blank after the four: no branch on whether the
  // four hold one.
  const auto blank =
      static_cast<std::size_t>(__builtin_ctzll(marks | std::uint64_t{0x80} << 32) >> 3);
  // The fifth character, or the fourth again where there is none; the three tests are
  // taken together, so only their sum is a branch.
  const unsigned hasFifth = static_cast<unsigned>(restSize > 4);
  const char fifth = rest[3 + hasFifth];
  const unsigned shortTag =
      static_cast<unsigned>(blank != 4) | (hasFifth ^ 1u) | static_cast<unsigned>(fifth == ' ');
  if (shortTag == 0) {
    Split(std::string_view(start, size));
    return;
  }
  const std::size_t valueStart = std::min(blank + 1, restSize);
  Store(start[0], std::string_view(rest, restSize), std::string_view(rest, blank),
        std::string_view(rest + valueStart, restSize - valueStart));
}

// The line read last, a view into the input's buffer. It stands here rather than on the
// stack of ReadKinLine: the reader writes it through its address, and a local so written
// would cost every line a check of the stack.
std::string_view LineView;

// SplitReadKinLine, in the body of every caller: the line read is split where it is read,
// with no further call.
[[gnu::always_inline]] inline bool SplitRead(const char* start, const char* end) {
  if (start == end) {
    return false;
  }
  // Lines seldom end in more than one blank: one is dropped without a branch.
  end -= IsBlank(end[-1]) ? 1 : 0;
  while (end != start && IsBlank(end[-1])) {
    --end;
  }
  while (start != end && IsBlank(*start)) {
    ++start;
  }
  const auto size = static_cast<std::size_t>(end - start);
  if (size >= 6 && IsTaggedLevel(start[0])) {
    SplitTagged(start, size);
    return true;
  }
  if (size == 0) {
    return false;
  }
  Split(std::string_view(start, size));
  return true;
}

}  // namespace

void SplitKinLine(std::string_view trimmedLine) {
  if (trimmedLine.size() >= 6 && IsTaggedLevel(trimmedLine[0])) {
    SplitTagged(trimmedLine.data(), trimmedLine.size());
    return;
  }
  Split(trimmedLine);
}

bool SplitReadKinLine(std::string_view line) {
  return SplitRead(line.data(), line.data() + line.size());
}

LineRead ReadKinLine() {
  if (!ReadTextLineView(Files.input, LineView)) {
    return LineRead::End;
  }
  ++Export.linesRead;
  ConsoleCounter("LINE: ", Export.linesRead);
  return SplitRead(LineView.data(), LineView.data() + LineView.size()) ? LineRead::Split
                                                                       : LineRead::Blank;
}

}  // namespace kin::expt
