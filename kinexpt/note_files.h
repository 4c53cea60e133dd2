// The note lines of a record: collected in the note file while the record is read, then
// moved at its end into the GEDCOM output (an individual, or lines before the first record)
// or into a marriage note file named after the record's identifier (a family).
#pragma once

#include <string_view>

namespace kin::expt {

inline constexpr std::string_view MarriageNoteExtension = ".TXT";
inline constexpr std::string_view CouldNotWriteMessage = "Could not write: ";

// One note line for the current value, with the marker in front when markers are on.
void WriteNoteLine(std::string_view marker);
// A FILE or PATH line: the file form "$$" and the name for BROSKEEP, else a marked note.
void WriteFileNote();
// A FLAG line: the deleted-record sentence as a note, counted as a deleted person or family.
void WriteDeletedNote();
// Moves the collected note lines of the record that ends here.
void FlushRecordNotes();
// Closes the note file if it is open and deletes it, at the end of the run.
void DeleteNoteFile();
// Deletes the marriage note files this run wrote (a run that is refused keeps none).
void DeleteMarriageNoteFiles();

}  // namespace kin::expt
