// A record's text file read into a lineage-linked output (/G): its note lines become one
// NOTE with CONT lines, its occupation and long reference lines OCCU and REFN again. The
// lines that hold a carried field the record has as a KIN line are left out: that field
// is written from the KIN line already.
#pragma once

#include <cstdint>
#include <string_view>

#include "kinformat/carried_fields.h"
#include "platform/files.h"

namespace kin::expt {

inline constexpr std::string_view CouldNotReadMessage = "Could not read: ";
// A text file found by its file name elsewhere: "Read ", the file read, " in place of ", the
// name the KIN file gives.
inline constexpr std::string_view ReadInPlaceMessage = "Read ";
inline constexpr std::string_view InPlaceOfMessage = " in place of ";

// At a record's start (/G): the notes of its text file that point to a note record again, and
// the carried fields kinmake took from their lines.
void FindPointedNotesAhead(TextInput& file);
void ClearPointedNotes();
// The field, of this value, stands in a note that points to its note record again: the note
// record holds it, and its KIN line is not written a second time.
bool FieldInPointedNote(CarriedField field, std::string_view value);
// Marks a carried field as held by the current record.
void NoteCarriedField(CarriedField field);
// The carried field of an event's notes by the event's GEDCOM tag; false for none.
bool EventCarriedField(std::string_view eventTag, CarriedField& field);
// Reads the text file of that name into the output. One that is not found there is looked
// for by its file name beside the KIN file, then in the current folder (a folder moved since
// kinmake wrote the full names, or a run started from another folder), and the console says
// which it read. A file that cannot be read is named on the console, counted, and the run
// goes on.
void WriteTextFileNotes(std::string_view fileName);
// Opens the text file of that name as WriteTextFileNotes does, reporting a file that cannot
// be read; false for one.
bool OpenTextFileToRead(TextInput& file, std::string_view fileName);

}  // namespace kin::expt
