/*
 * Puts GEDCOM lines into Files.output by one of two routes, chosen on each call by
 * WritingLineage(). Outside lineage mode a line of pieces is built straight in the output's buffer
 * and cut at LongestLine. In lineage mode the pieces are joined in a Text first, then matched to
 * the record's kept lines while Export.keptLinesActive is set, or else handed to the splitter.
 * Split lines come back through WriteCountedLine, so Export.linesWritten counts lines as they
 * stand in the file.
 */
#include "kinexpt/ged_writer.h"

#include <algorithm>

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"
#include "kinexpt/kept_record.h"
#include "kinexpt/lineage_lines.h"
#include "platform/files.h"

namespace kin::expt {

namespace {

// The unused pointer is there to fit the callback the splitters take.
void WriteCountedLine(std::string_view line, void*) {
  WriteTextLine(Files.output, line);
  ++Export.linesWritten;
}

[[gnu::noinline]] void WriteLineageLevelLine(std::string_view tag) {
  Text line;
  line.Append(Export.level);
  line.Append(' ');
  line.Append(tag);
  WriteGedLine(line.View());
}

[[gnu::noinline]] void WriteLineagePieces(std::initializer_list<std::string_view> pieces) {
  Text line;
  for (std::string_view piece : pieces) {
    line.Append(piece);
  }
  WriteGedLine(line.View());
}

}  // namespace

void WriteGedLine(std::string_view line) {
  if (WritingLineage()) {
    // WriteTrackedLine comes back through WriteUntrackedGedLine or WriteKeptGedLine, not through
    // here, so a line is matched once and cannot loop.
    if (Export.keptLinesActive) {
      WriteTrackedLine(line);
      return;
    }
    SplitLineageLine(line, WriteCountedLine, nullptr);
    return;
  }
  WriteCountedLine(line, nullptr);
}

void WriteUntrackedGedLine(std::string_view line) {
  SplitLineageLine(line, WriteCountedLine, nullptr);
}

void WriteKeptGedLine(std::string_view line) {
  SplitKeptLine(line, WriteCountedLine, nullptr);
}

void WriteFixedGedLine(std::string_view line) {
  WriteCountedLine(line, nullptr);
}

void WriteGedLine(std::initializer_list<std::string_view> pieces) {
  if (WritingLineage()) {
    WriteLineagePieces(pieces);
    return;
  }
  // As WriteTextLine writes pieces, here where the pieces are known.
  char* end = StartTextLine(Files.output);
  // With 255 characters of room, pieces of 200 and 100 give 200 and 55; pieces after that add
  // nothing.
  std::size_t room = LongestLine;
  for (std::string_view piece : pieces) {
    const std::size_t count = std::min(room, piece.size());
    end = PutLinePiece(end, std::string_view(piece.data(), count));
    room -= count;
  }
  EndTextLine(Files.output, end);
  ++Export.linesWritten;
}

void WriteJoinedGedLine(std::string_view first, std::string_view second) {
  if (WritingLineage()) {
    Text line(first);
    line.Append(second);
    WriteGedLine(line.View());
    return;
  }
  const std::size_t length = std::min(LongestLine, first.size() + second.size());
  // For pieces of 250 and 20, length is 255, all 250 of the first go in and 5 of the second.
  const std::size_t firstLength = std::min(length, first.size());
  char* end = StartTextLine(Files.output, length);
  end = PutLinePiece(end, first.substr(0, firstLength));
  EndTextLine(Files.output, PutLinePiece(end, second.substr(0, length - firstLength)));
  ++Export.linesWritten;
}

void WriteLevelLine(std::string_view tag) {
  if (WritingLineage()) {
    WriteLineageLevelLine(tag);
    return;
  }
  // The 2 is the level and its blank, so length - 2 below cannot wrap, even for an empty tag.
  const std::size_t length = std::min(LongestLine, 2 + tag.size());
  char* end = StartTextLine(Files.output, length);
  end[0] = Export.level;
  end[1] = ' ';
  EndTextLine(Files.output, PutLinePiece(end + 2, tag.substr(0, length - 2)));
  ++Export.linesWritten;
}

// A line written back that is cut, or goes through the lineage-linked line rules.
void EchoLineAsPieces() {
  // These two characters have no terminating null, so the views below give the length.
  const char start[2] = {Export.level, ' '};
  // GEDCOM 5.5.1 has no blank at the end of a line without a value.
  if (WritingLineage() && Export.value.empty()) {
    WriteGedLine({std::string_view(start, 2), Export.tag});
    return;
  }
  WriteGedLine({std::string_view(start, 2), Export.tag, " ", Export.value});
}

}  // namespace kin::expt
