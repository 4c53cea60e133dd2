// Record text files: the first pass copies the note lines of each individual and family
// into a file of its own; the second pass reads the file back at the record line, restores
// the fields that earlier conversions carried in note lines, and names or deletes the file.
// It reads back only the file it wrote. A file whose name an earlier file holds is written
// aside and takes its place only when the run ends in order; a run that does not end so
// removes its own files, and every earlier one stays as it was.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "kinmake/import_state.h"

namespace kin::make {

// The record's text file from here on: PERnnnnn.TXT in the individuals' folder, or
// MARnnnnn.TXT, of its number.
void UseRecordTextFile(RecordKind kind, std::uint16_t number);

// First pass: the current line to the record's text file, created on first use.
void WriteTextLine();
// First pass: a line of at most 255 characters to the record's text file.
void WriteRecordTextLine(std::string_view line);
// First pass: the pieces one after the other as one line of the record's text file, cut at
// 255 characters as WriteRecordTextLine of the line made of them would write it.
void WriteRecordTextPieces(std::initializer_list<std::string_view> pieces);
// First pass: a note line to the record's text file: "1 NOTE ", the marker and the text.
void WriteRecordNoteLine(std::string_view marker, std::string_view text);
// At an individual or family record line: closes the file of the record before (first
// pass), or reads the record's own file back into the carried fields (second pass).
void LoadCarriedFields();
void ClearCarriedFields();
// The pending AKA, NOTE, FILE and FOOT lines of the record that ends here.
void WritePendingFields();
void CloseTextFile();

// The marks of the files a run wrote aside or kept as earlier files, for a new run.
void ForgetTextFilesAside();
// A run that does not end in order removes the text files it created and those it wrote
// aside, so every earlier file of their names stays as it was.
void RemoveUnfinishedTextFiles();
// The same for the files found through their folder, with only calls that a signal handler
// may make: the platform calls it when a signal or a runtime error ends the run.
void RemoveUnfinishedTextFilesNow();
// When the run ends in order: each file written aside takes the place of the earlier file of
// its name, and an earlier file whose new file the second pass deleted goes. 0, or the DOS
// number of the first step that failed; none of the files is the run's to remove after.
int PutTextFilesInPlace();

}  // namespace kin::make
