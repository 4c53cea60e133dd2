// The kept GEDCOM lines of the record being written (/G): its text file is found among the
// record's lines ahead of them and read at the record's start; every line written is then
// matched to its anchors, the kept lines go back at their places, and an original takes the
// place of the line built from a KIN field while that field is as kinmake wrote it.
#pragma once

#include <cstdint>
#include <string_view>

#include "kinexpt/export_state.h"
#include "kinformat/kept_lines.h"
#include "platform/files.h"

namespace kin::expt {

// Kept lines that had no room among a record's lines, or stood in a text file that was not
// read at the record's start: written at its end, as they stand, and said so.
inline constexpr std::string_view KeptLinesAtEndMessage = "Kept lines written at the end of ";

// At an individual or family record that is written, before its record line (/G): finds the
// record's FILE line (the last one) and reads the kept lines of that text file.
void StartKeptRecord();
// After every line of the record: the kept lines still due, then the text file is closed.
void EndKeptRecord();

// The fingerprint of a KIN field with one more value, while the record has kept lines.
inline std::uint32_t AddFieldValue(std::uint32_t fingerprint, std::string_view value) {
  return Export.keptLinesActive ? AddToFingerprint(fingerprint, value) : fingerprint;
}
// The next line written is made of a KIN field of this fingerprint.
inline void OfferFingerprint(std::uint32_t fingerprint) {
  Export.fingerprintOffered = Export.keptLinesActive;
  Export.lineFingerprint = fingerprint;
}
// A line that kinexpt writes nothing for (a date or place it cannot write): its original is
// written when the fingerprint offered is its own.
void WriteOriginalOnly(std::string_view levelAndTag);
// A line of the record while it has kept lines: matched, written (or its original), and
// the kept lines of the lines it ends written before it. WriteGedLine sends it here.
void WriteTrackedLine(std::string_view line);

// The NAME written last has its kind (2 TYPE) among its kept lines: kinexpt writes none.
bool NameKeepsItsKind();
// The record's text file as read at its start, rewound, when it is the file of that name;
// null for any other.
TextInput* TextFileReadAhead(std::string_view fileName);
// The record's text file of that name could not be read at its start: the console said so.
bool TextFileUnreadAhead(std::string_view fileName);
// Writes the kept lines of the file from the `skip`-th on, as they stand: kept lines, and
// their continuations as CONC lines; anchors and originals are passed over.
void WriteKeptLinesLeftInFile(TextInput& file, std::uint32_t skip);

}  // namespace kin::expt
