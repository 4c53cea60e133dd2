// The records file beside the KIN file (/G): the GEDCOM records and header lines that the KIN
// file has no kind for, which kinmake kept there. Its header lines go into the output's
// header, its records after the output's submitter record, before the trailer, each line as it
// stands.
#pragma once

#include <string_view>

namespace kin::expt {

// A comment line of the KIN file: one that names the records file ("* RECORDS FAMILY.REC")
// is remembered, the first of them.
void NoteRecordsFileLine(std::string_view commentLine);
// Looks for the records file the KIN file names: beside the KIN file, then in the current
// folder. One found nowhere is named on the console and counts for the exit status.
void FindRecordsFile();
// The lines of the records file's header block, after the output's own header lines.
void WriteRecordsFileHeader();
// Every line of the records file after its header block.
void WriteRecordsFileRecords();

}  // namespace kin::expt
