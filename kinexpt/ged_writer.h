// The writer of the GEDCOM output: every GEDCOM line goes through WriteGedLine.
#pragma once

#include <initializer_list>
#include <string_view>

#include "kinexpt/export_state.h"
#include "platform/files.h"

namespace kin::expt {

// Writes the line and a line end to the output and counts it. Under /G the line goes
// through the lineage-linked line rules, and while the record has kept lines it is matched
// to them first.
void WriteGedLine(std::string_view line);
// Under /G: the line as WriteGedLine writes it when nothing is matched.
void WriteUntrackedGedLine(std::string_view line);
// Under /G: a line written as it stood in a GEDCOM file (a kept line, a records file line),
// of any length, continued on CONC lines; never matched.
void WriteKeptGedLine(std::string_view line);
// A line of the program's own that is ASCII and within the lineage-linked line limit, as
// the header's fixed lines are: written as is, which is what WriteGedLine does with it.
void WriteFixedGedLine(std::string_view line);
// The same for a line made of pieces, cut at 255 characters.
void WriteGedLine(std::initializer_list<std::string_view> pieces);
// The line two pieces make, cut at 255 characters, written as WriteGedLine writes that one
// line, without first copying it together.
void WriteJoinedGedLine(std::string_view first, std::string_view second);
// Writes the level of the current line, a blank and the tag as one line, as WriteGedLine
// writes that line.
void WriteLevelLine(std::string_view tag);
// Writes the current line back: level, blank, tag, blank, value (cut at 255 characters).
// A line without a value therefore ends with a blank. Most lines written are such lines and
// fit whole: they are built right here, where the output's buffer is, with the room a line
// of pieces is given; the others are written as pieces.
void EchoLineAsPieces();
inline void EchoLine() {
  if (!WritingLineage() && Export.tag.size() + Export.value.size() <= LongestLine - 3) {
    char* end = StartTextLine(Files.output);
    end[0] = Export.level;
    end[1] = ' ';
    end = PutLinePiece(end + 2, Export.tag);
    *end++ = ' ';
    EndTextLine(Files.output, PutLinePiece(end, Export.value));
    ++Export.linesWritten;
    return;
  }
  EchoLineAsPieces();
}

}  // namespace kin::expt
