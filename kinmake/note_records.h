// Shared note records (0 @N1@ NOTE) for kinmake /G: a look through the input before the
// first pass finds the header's character set and where each note record starts; a pointer
// (1 NOTE @N1@) then reads that record's text from the input, through a reader of its own.
// Only the index is kept in memory, whatever the size of the notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "common/char_sets.h"

namespace kin::make {

// The most note records a run can find; the text of any beyond them is not kept.
inline constexpr std::size_t NoteRecordLimit = 65536;

// What the look through the input found.
struct InputSurvey {
  GedcomCharSet charSet = GedcomCharSet::Cp437;
  bool namedCharSet = false;  // the header has a CHAR line of a known name
  std::uint32_t noteRecords = 0;
  bool tooManyNoteRecords = false;
  bool gedcom7 = false;  // the header's GEDC names version 7 (7.0, 7.1)
  // The first submitter record's identifier: kinexpt /G names that submitter @U1@.
  BoundedText<32> firstSubmitter;
};

// Reads the open input from its start, then rewinds it; the index is kept for the run, and
// the identifier of every individual and family is noted in file order (record_identifiers.h).
InputSurvey SurveyInput();

enum class NoteFound : std::uint8_t { Found, Missing, BeyondLimit };

// Hands each line of the note record with the identifier (@N1@ with its at signs) to the
// sink: the record's own text (first), then each CONT line, their CONC lines joined.
NoteFound ReadNoteRecord(std::string_view identifier,
                         void (*sink)(std::string_view text, bool first));

// True when a converted line pointed to the note record (in the first pass, or in the
// header): a note record no line uses keeps its text as comment lines where it stands.
bool NoteRecordUsed(std::string_view identifier);

// Forgets the index and the reader (at the start of a run).
void ResetNoteRecords();

}  // namespace kin::make
