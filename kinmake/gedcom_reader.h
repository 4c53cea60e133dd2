// Reading and splitting GEDCOM lines into level, tag, value and cross-reference number.
#pragma once

namespace kin::make {

// Reads, trims and counts the next input line, splits it and shows the line counter.
// False at the end of the input. The lines of a record that is passed over are not split.
bool ReadGedcomLine();
// Splits the current line: the level character, the tag padded to four characters, the
// value, and a cross-reference (a value that begins with "@") as a record number one lower.
void SplitGedcomLine();

}  // namespace kin::make
