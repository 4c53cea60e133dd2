#include "kinmake/record_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/bounded_text.h"
#include "common/text_utils.h"

namespace kin::make {

namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// A blank that a line loses at its start when it is read.
bool IsLeadingBlank(char c) {
  return IsBlank(c) && !IsLineEnd(c);
}

// True when only blanks stand between the start of the line and `at`; `blockStartsLine` tells
// that the block begins at a line's start, or after one and blanks.
bool StartsLine(std::string_view block, std::size_t at, bool blockStartsLine) {
  while (at > 0 && IsLeadingBlank(block[at - 1])) {
    --at;
  }
  return at == 0 ? blockStartsLine : IsLineEnd(block[at - 1]);
}

// Where the line that holds `at` ends in the block: at a line end, or the block's size.
std::size_t LineEndIn(std::string_view block, std::size_t at) {
  while (at < block.size() && !IsLineEnd(block[at])) {
    ++at;
  }
  return at;
}

// Eight bytes at a time, as one number, the first byte lowest.
constexpr std::uint64_t EveryByte = 0x0101010101010101u;
constexpr std::uint64_t TopBits = 0x8080808080808080u;

std::uint64_t WordAt(std::string_view block, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, block.data() + at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// The top bit of each byte that is the digit 0; a byte above such a byte may be marked too.
std::uint64_t ZeroDigits(std::uint64_t word) {
  const std::uint64_t differences = word ^ (EveryByte * '0');
  return (differences - EveryByte) & ~differences & TopBits;
}

// The top bit of each byte that is a blank or a line end (a code up to 32), exactly.
std::uint64_t BlankCodes(std::uint64_t word) {
  return ~(((word & ~TopBits) + EveryByte * (0x7F - 32)) | word) & TopBits;
}

// Where the next 0 from `from` on stands after a blank or a line end (or at the block's start
// when the block starts a line), which only a record's first line has where the line begins;
// the block's size when there is none. Eight bytes are looked at together.
std::size_t NextZeroAfterBlank(std::string_view block, std::size_t from, bool blockStartsLine) {
  const auto before = [&](std::size_t at) -> std::uint64_t {
    if (at > 0) {
      return static_cast<unsigned char>(block[at - 1]);
    }
    return blockStartsLine ? '\n' : 'x';
  };
  std::size_t at = from;
  for (; at + 8 <= block.size(); at += 8) {
    const std::uint64_t word = WordAt(block, at);
    const std::uint64_t marks = ZeroDigits(word) & BlankCodes((word << 8) | before(at));
    if (marks != 0) {
      // A mark above a true 0 may be false: each is looked at by the caller, in order.
      return at + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
    }
  }
  for (; at < block.size(); ++at) {
    if (block[at] == '0' && IsBlank(static_cast<char>(before(at)))) {
      return at;
    }
  }
  return block.size();
}

// A record line that goes on in the next block.
struct RunningLine {
  bool runsOn = false;
  Text text;
  std::uint64_t offset = 0;
};

}  // namespace

bool VisitRecordLines(TextInput& input, const RecordLineVisitor& visitor) {
  std::string_view block;
  RunningLine running;
  bool blockStartsLine = true;
  for (;;) {
    const std::uint64_t blockOffset = TextOffset(input);
    if (!ReadTextBlock(input, block)) {
      break;
    }
    if (visitor.block != nullptr) {
      visitor.block(visitor.context, block);
    }
    std::size_t from = 0;
    if (running.runsOn) {
      from = LineEndIn(block, 0);
      running.text.Append(block.substr(0, from));
      if (from == block.size()) {
        continue;
      }
      running.runsOn = false;
      if (!visitor.recordLine(visitor.context, running.text.View(), running.offset)) {
        return false;
      }
    }
    while (from < block.size()) {
      const std::size_t at = NextZeroAfterBlank(block, from, blockStartsLine);
      if (at == block.size()) {
        break;
      }
      from = at + 1;
      if (block[at] != '0' || !StartsLine(block, at, blockStartsLine)) {
        continue;
      }
      from = LineEndIn(block, at);
      if (from == block.size()) {
        running = {true, Text(block.substr(at)), blockOffset + at};
        break;
      }
      const std::string_view line =
          block.substr(at, std::min<std::size_t>(from - at, Text::Capacity));
      if (!visitor.recordLine(visitor.context, line, blockOffset + at)) {
        return false;
      }
    }
    blockStartsLine = !running.runsOn && StartsLine(block, block.size(), blockStartsLine);
  }
  return !running.runsOn ||
         visitor.recordLine(visitor.context, running.text.View(), running.offset);
}

}  // namespace kin::make
