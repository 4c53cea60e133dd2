// The one state record of a kinexpt run: run settings, the current KIN line, the state
// of the record being converted, the pending NAME, PLAC and note lines, and the counters.
// The files of the run live in a record of their own, since their buffers are large.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "kinformat/record_marks.h"
#include "platform/files.h"

namespace kin::expt {

// Receiving programs, indexed by `destination`. The third is any program that reads
// lineage-linked GEDCOM 5.5.1 in UTF-8.
inline constexpr std::array<std::string_view, 3> DestinationNames = {"PAF", "BROSKEEP",
                                                                     "GEDCOM 5.5.1"};
inline constexpr std::uint8_t PafDestination = 0;
inline constexpr std::uint8_t BroskeepDestination = 1;
inline constexpr std::uint8_t LineageDestination = 2;

// The number in a GEDCOM identifier is the KIN record number plus one: 0 (record -1) to
// 65536 (record 65535), with no wrap, so no two records share one.
inline constexpr std::uint32_t HighestIdentifierNumber = 65536;
// One mark for each identifier number, in whole words.
using IdentifierMarks = NumberMarks<HighestIdentifierNumber / 64 * 64 + 64>;

// The temporary file that collects the note lines of one record, in the current directory.
inline constexpr std::string_view NoteFileName = "LORENOTE.TMP";

// Everything of a run but its record marks: made again at every reset.
struct ExportFields {
  // Run settings.
  bool okToRun = false;
  bool tagPrefixOn = false;
  std::uint8_t destination = PafDestination;
  Text inputName;
  Text outputName;
  // A name typed at a prompt was longer than a text holds.
  bool inputNameCut = false;
  bool outputNameCut = false;

  // The current line: `rest` is the trimmed line without its first two characters, a view
  // into the input's buffer until the next line is read. `tag` and `value` are views into
  // it, or into the record fields below once a conversion has replaced them.
  char level = 0;
  std::string_view rest;
  std::string_view tag;
  std::string_view value;

  // The record being converted.
  Text recordId;
  std::uint32_t recordNumber = 0;  // the number in its identifier
  std::int32_t numberRead = 0;     // the number of its record line, as the KIN file has it
  bool isIndividual = false;
  bool isFamily = false;
  bool inHeader = false;
  bool skipRecord = false;     // a submitter record: its lines are written back unchanged
  bool invalidRecord = false;  // its record line was reported: its lines are left out
  bool invalidField = false;   // the last level-1 line was reported: its sub-lines go too
  bool done = false;

  // Pending lines.
  Text nameText;
  bool namePending = false;
  bool firstSeen = false;
  bool middleSeen = false;
  Text placeText;
  bool placePending = false;
  std::uint8_t lastAddressPosition = 0;
  BoundedText<4> lastEventTag;
  bool noteOpen = false;      // note lines of the current record are being collected
  bool notesSpilled = false;  // they outgrew the note buffer and went on in the note file
  // The file the note file was created as: only that file is read back.
  FileIdentity noteFile;
  std::size_t noteBytes = 0;  // bytes of the note buffer in use
  BoundedText<16> linkText;   // the identifier a link line writes

  // Writing lineage-linked GEDCOM 5.5.1 (/G).
  bool headerWritten = false;
  bool inSubmitter = false;  // the submitter record of the output is being written
  bool submitterWritten = false;
  bool submitterNamed = false;
  bool keepSubmitterSubLines = false;  // the last submitter line kept has its sub-lines kept
  bool leftOutRecord = false;          // a placeholder or deleted record: none of its lines go out
  bool eventOpen = false;              // the last level-1 line written was an event
  // An alias before the individual's name pieces: kinmake writes the whole of a name it
  // cannot split so, before the surname *UNKNOWN; then the alias is the name.
  bool aliasHeld = false;
  Text heldAlias;
  bool nameWritten = false;      // the individual's NAME line is written
  bool textFilePending = false;  // the record's text file is read into it at its end
  Text textFileName;
  std::uint16_t carriedFieldsSeen = 0;  // bit per CarriedField the record holds as a KIN line
  // Kept GEDCOM lines: the record's text file is read at the record's start, since its kept
  // lines go back among the lines written.
  bool textFileAhead = false;        // Files.keptFile holds it, open
  bool textFileAheadUnread = false;  // it could not be read, and the console said so
  Text aheadFileName;                // as its FILE line names it
  bool keptLinesActive = false;      // it holds kept lines: every line written is matched
  // Its text file holds a note read from a note record, which points to it again.
  bool keptPointedNotes = false;
  // The fingerprint of the KIN field the next line written is made of, and those of the
  // pending name and place.
  bool fingerprintOffered = false;
  std::uint32_t lineFingerprint = 0;
  std::uint32_t nameFingerprint = 0;
  std::uint32_t placeFingerprint = 0;
  // The records file the KIN header names, and where it was found (empty: nowhere).
  Text recordsFileName;
  Text recordsFilePath;
  bool recordsFileUnread = false;
  std::uint32_t freeIndividual = 1;  // where the search for an unused number goes on
  std::uint32_t freeFamily = 1;

  // A record number that has no identifier of its own (beyond 65535, below -1, or too long
  // to be read) stops the run: it is kept for the message.
  bool beyondLimit = false;
  bool belowLimit = false;  // the number is below -1
  BoundedText<23> limitNumber;

  // Counters.
  std::uint32_t linesRead = 0;
  std::uint32_t linesWritten = 0;
  // 16 bits on purpose: the summary shows counts that wrap past 65535.
  std::uint16_t persons = 0;
  std::uint16_t marriages = 0;
  std::uint16_t deletedPersons = 0;
  std::uint16_t deletedMarriages = 0;
  std::uint16_t marriageNoteFiles = 0;
  std::uint16_t leftOutPersons = 0;
  std::uint16_t leftOutMarriages = 0;
  // Record text files that could not be read (/G): their notes are missing.
  std::uint32_t unreadTextFiles = 0;
};

// The record marks take 56 KiB, more than all else a short run costs to clear: a reset
// clears them only as far as the highest number marked, so a run still starts with none set.
struct ExportState : ExportFields {
  // Placeholder and deleted records, by the number in their identifier.
  IdentifierMarks leftOutIndividuals;
  IdentifierMarks leftOutFamilies;
  // The numbers the KIN file gives its records, and those written so far: a record whose
  // number was written already (kinmake gives two identifiers without a number one) gets
  // a number no record has.
  IdentifierMarks usedIndividuals;
  IdentifierMarks usedFamilies;
  IdentifierMarks writtenIndividuals;
  IdentifierMarks writtenFamilies;
  // The marriage note files this run wrote, by the number in their name.
  IdentifierMarks createdNoteFiles;
  // One past the highest number marked in any of the marks above: beyond it all are clear.
  std::uint32_t marksEnd = 0;
};

// The note lines of one record are kept in memory, byte for byte as the note file holds
// them, as long as they fit; most records have a few. Only a family's notes, or notes that
// outgrow the buffer, are written to the note file.
inline constexpr std::size_t NoteBufferSize = 1 << 16;

struct ExportFiles {
  TextInput input;
  TextOutput output;
  TextOutput notesOut;
  TextInput notesIn;
  TextInput textFile;  // a record text file read into the output (/G)
  // The current record's text file read at its start, or the records file (/G); the input's
  // second reader while a record's lines are looked through.
  TextInput keptFile;
  char noteBuffer[NoteBufferSize];
};

extern ExportState Export;  // the one record of a run
extern ExportFiles Files;

// The output is lineage-linked GEDCOM 5.5.1 (/G).
inline bool WritingLineage() {
  return Export.destination == LineageDestination;
}

// Puts the state back to its start values and closes any file a broken-off run left open.
void ResetExportState();
// Marks an identifier number in one of the record marks above (set them only so).
void SetRecordMark(IdentifierMarks& marks, std::uint32_t number);
// Clears every record mark; costs nothing when none is set.
void ClearRecordMarks();

}  // namespace kin::expt
