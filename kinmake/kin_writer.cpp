#include "kinmake/kin_writer.h"

#include <algorithm>
#include <cstring>

#include "common/bounded_text.h"
#include "kinmake/import_state.h"

namespace kin::make {

namespace {

// The start of a line built in the output's buffer: the room is made as WriteTextLine makes it
// for a line of that length, so the buffer is written out at the same lines.
char* StartKinLine(std::size_t length) {
  return StartTextLine(Files.output, length);
}

// A value of the current line up to this size is echoed as one block.
inline constexpr std::size_t EchoValueBlock = 32;

// Copies as much of the piece as the room still holds.
[[gnu::always_inline]] inline char* PutCutPiece(char* to, std::string_view piece,
                                                std::size_t& room) {
  const std::size_t count = std::min(room, piece.size());
  room -= count;
  return PutLinePiece(to, piece.substr(0, count));
}

// The end of a line built in place, counted as WriteKinLine counts it.
void EndKinLine(char* end) {
  EndTextLine(Files.output, end);
  ++Import.linesWritten;
}

}  // namespace

Text TaggedLine(char level, std::string_view tag, std::string_view value) {
  Text line;
  line.Append(level);
  line.Append(' ');
  line.Append(tag);
  line.Append(' ');
  line.Append(value);
  return line;
}

Text FieldLine(std::string_view lineStart, std::string_view value) {
  Text line(lineStart);
  line.Append(value);
  return line;
}

void WriteKinLine(std::string_view line) {
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  // Every line the writer builds is cut at 255 characters.
  WriteTextLine(Files.output, line.substr(0, Text::Capacity));
  ++Import.linesWritten;
}

void WriteFieldLine(std::string_view lineStart, std::string_view value) {
  if (!value.empty()) {
    // WriteKinLine(FieldLine(lineStart, value)), built in place.
    ++Import.kinLinesHanded;
    if (Import.firstPass) {
      return;
    }
    std::size_t room = std::min<std::size_t>(lineStart.size() + value.size(), Text::Capacity);
    char* end = StartKinLine(room);
    end = PutCutPiece(end, lineStart, room);
    EndKinLine(PutCutPiece(end, value, room));
  }
}

void EchoLine() {
  EchoWithTag(Import.tag.View());
}

void EchoWithTag(std::string_view tag) {
  // WriteKinLine(TaggedLine(...)), built in place.
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  const std::string_view value = Import.value.View();
  std::size_t room = std::min<std::size_t>(3 + tag.size() + value.size(), Text::Capacity);
  char* end = StartKinLine(room);
  if (tag.size() == 4 && value.size() <= EchoValueBlock &&
      end + 7 + EchoValueBlock <= Files.output.buffer + FileBufferSize) {
    // The common line, "1 NAME value" with a value that fits the block: the value moves as
    // one block from the current value's text; what it puts after the line is written over.
    end[0] = Import.level;
    end[1] = ' ';
    std::memcpy(end + 2, tag.data(), 4);
    end[6] = ' ';
    std::memcpy(end + 7, Import.value.chars, EchoValueBlock);
    EndKinLine(end + room);
    return;
  }
  end[0] = Import.level;
  end[1] = ' ';
  end += 2;
  room -= 2;
  end = PutCutPiece(end, tag, room);
  if (room > 0) {
    *end++ = ' ';
    --room;
  }
  EndKinLine(PutCutPiece(end, value, room));
}

void CopyUncountedLine(std::string_view line) {
  if (!Import.firstPass) {
    WriteTextLine(Files.output, line);
  }
}

}  // namespace kin::make
