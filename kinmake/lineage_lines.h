// The lines of today's GEDCOM that kinmake /G reads otherwise: notes at every level of a
// record and in the header, pointers to note records, CONT lines below any note, and the
// kinds of line it drops and counts (dropped_lines.h).
#pragma once

namespace kin {

// A level-0 line, after the record before has ended: true when its record is one that is
// dropped whole (its lines are then counted, not converted).
bool TakeLineageRecordLine();
// A line of the header or a record: true when it was taken here.
bool TakeLineageLine();
// A line of a record that is dropped whole.
void CountDroppedRecordLine();
// Every level-0 line closes the open note and the dropped line.
void ClearLineageState();

}  // namespace kin
