#include "kinexpt/kin_reader.h"

#include <cstdint>
#include <cstring>

#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinformat/kin_lines.h"

namespace kin {

namespace {

// The first blank of a text whose first eight characters are none, or its size.
[[gnu::noinline]] std::size_t FirstBlankAfterEight(std::string_view text) {
  const void* blank = std::memchr(text.data() + 8, ' ', text.size() - 8);
  return blank == nullptr ? text.size()
                          : static_cast<std::size_t>(static_cast<const char*>(blank) - text.data());
}

// Where the first blank of the text is, or its size when it has none. Tags are short: the
// first eight characters are looked at together, as one word, in which a byte that is a
// blank shows as a zero byte.
inline std::size_t FirstBlank(std::string_view text) {
  const std::size_t size = text.size();
  if (size >= 8) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    std::uint64_t word;
    std::memcpy(&word, text.data(), 8);
    const std::uint64_t blanks = word ^ (Ones * ' ');
    // The lowest mark is always a zero byte; only marks above it may be false.
    const std::uint64_t marks = (blanks - Ones) & ~blanks & Highs;
    if (marks != 0) {
      return static_cast<std::size_t>(__builtin_ctzll(marks) >> 3);
    }
    return FirstBlankAfterEight(text);
  }
  std::size_t blank = 0;
  while (blank < size && text[blank] != ' ') {
    ++blank;
  }
  return blank;
}

// The fields are worked out first and stored together at the end.
inline void Split(std::string_view trimmedLine) {
  const std::size_t size = trimmedLine.size();
  const char level = size == 0 ? '\0' : trimmedLine[0];
  // The character after the level is dropped whatever it is.
  const std::string_view rest =
      size > 2 ? std::string_view(trimmedLine.data() + 2, size - 2) : std::string_view{};
  std::string_view tag;
  std::string_view value;
  if (IsTaggedLevel(level)) {
    const std::size_t blank = FirstBlank(rest);
    tag = std::string_view(rest.data(), blank);
    if (blank != rest.size()) {
      value = std::string_view(rest.data() + blank + 1, rest.size() - blank - 1);
    }
  }
  Export.level = level;
  Export.rest = rest;
  Export.tag = tag;
  Export.value = value;
}

}  // namespace

void SplitKinLine(std::string_view trimmedLine) {
  Split(trimmedLine);
}

bool SplitReadKinLine(std::string_view line) {
  const char* start = line.data();
  const char* end = start + line.size();
  while (end != start && IsBlank(end[-1])) {
    --end;
  }
  while (start != end && IsBlank(*start)) {
    ++start;
  }
  if (start == end) {
    return false;
  }
  Split(std::string_view(start, static_cast<std::size_t>(end - start)));
  return true;
}

}  // namespace kin
