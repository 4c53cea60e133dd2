#include "kinmake/record_lines.h"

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
      const void* digit = std::memchr(block.data() + from, '0', block.size() - from);
      if (digit == nullptr) {
        break;
      }
      const auto at = static_cast<std::size_t>(static_cast<const char*>(digit) - block.data());
      from = at + 1;
      if (!StartsLine(block, at, blockStartsLine)) {
        continue;
      }
      from = LineEndIn(block, at);
      if (from == block.size()) {
        running = {true, Text(block.substr(at)), blockOffset + at};
        break;
      }
      if (!visitor.recordLine(visitor.context, block.substr(at, from - at), blockOffset + at)) {
        return false;
      }
    }
    blockStartsLine = !running.runsOn && StartsLine(block, block.size(), blockStartsLine);
  }
  return !running.runsOn ||
         visitor.recordLine(visitor.context, running.text.View(), running.offset);
}

}  // namespace kin::make
