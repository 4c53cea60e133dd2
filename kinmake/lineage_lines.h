// The lines of today's GEDCOM that kinmake /G reads otherwise: notes at every level of a
// record and in the header, pointers to note records, CONT lines below any note, and the
// kinds of line it drops and counts (dropped_lines.h).
#pragma once

#include <string_view>

namespace kin::make {

// A level-0 line, after the record before has ended: true when its record is one that is
// dropped whole (its lines are then counted, not converted).
bool TakeLineageRecordLine();
// A line of the header or a record: true when it was taken here.
bool TakeLineageLine();
// A line of a record that is dropped whole.
void CountDroppedRecordLine();
// First pass: a record text file line of any length: the line start, the marker and the text,
// and what a line cannot hold in further note lines, split at a blank.
void WriteLongTextLine(std::string_view lineStart, std::string_view marker, std::string_view text);
// Every level-0 line closes the open note and the dropped line, and is the level that the
// next line's is told against.
void ClearLineageState();

}  // namespace kin::make
