// Record text files: the first pass copies the note lines of each individual and family
// into a file of its own; the second pass reads the file back at the record line, restores
// the fields that earlier conversions carried in note lines, and names or deletes the file.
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

}  // namespace kin::make
