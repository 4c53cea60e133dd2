// The one state record of a kinmake run: run settings, the current GEDCOM line, the
// record and pass flags, the carried fields, the counters and the open files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "kinformat/carried_fields.h"
#include "kinformat/record_marks.h"
#include "kinmake/dropped_lines.h"
#include "kinmake/joined_lines.h"
#include "platform/files.h"

namespace kin::make {

// The two kinds of record that have a text file of their own.
enum class RecordKind : std::uint8_t { None, Individual, Family };

// One mark per possible record number: the first pass marks the text files it creates,
// and the second pass reads back only those, never a file an earlier run left behind.
using CreatedTextFiles = RecordMarks;

// The second pass's look at whether a record's text file is still there, for one kind: one
// listing of the folder at the pass's first look stands for a look at each file it shows as
// a plain file in the spelling the run gave it, or does not show at all. A number it shows
// in another spelling, as a link or untold is looked at on its own.
struct ListedTextFiles {
  bool taken = false;
  bool whole = false;  // false: the folder could not be listed, each file is looked at
  RecordMarks files;
  RecordMarks lookAtEach;
};

// What the first pass notes of the record text files that the second pass reads back, so
// that it reads only those: the device of each kind's files and, in the order in which the
// files were written, their inodes (kept by record_text_files.cpp); how much is noted, and
// how much the second pass has taken.
struct ReadBackNotes {
  // The record of the file being written: the next record's line closes it.
  RecordKind writtenKind = RecordKind::None;
  std::uint16_t writtenNumber = 0;
  std::uint64_t individualDevice = 0;
  std::uint64_t familyDevice = 0;
  std::uint32_t noted = 0;  // units of record_text_files.cpp's store
  std::uint32_t taken = 0;
  std::uint64_t lastNoted = 0;  // the inode noted last, from which the next differs
  std::uint64_t lastTaken = 0;
  // The files noted and taken, and the file taken last, which a second record line of the
  // same number in the second pass reads back again.
  std::uint32_t notedFiles = 0;
  std::uint32_t takenFiles = 0;
  bool anyTaken = false;
  RecordKind lastTakenKind = RecordKind::None;
  std::uint16_t lastTakenNumber = 0;
  std::uint64_t lastTakenInode = 0;
};

// The most individuals, and the most families, that a KIN file can number (0 to 65535).
inline constexpr std::uint32_t RecordLimit = 65536;

// Where the lines of an open note go (kinmake /G).
enum class NoteTarget : std::uint8_t {
  None,
  Header,  // comment lines in the KIN file's header
  Record,  // the record text file
  Event,   // the record text file, the first line as the event's note
};

// /G: the records of one kind met in a pass, in file order, and the number below which every
// gap of the kind has its placeholder.
struct NumberedKind {
  std::uint32_t met = 0;
  std::uint32_t gapsFilled = 0;
};

// /G: what a pass counts of the numbering; each pass starts it afresh.
struct LineagePass {
  NumberedKind individuals;
  NumberedKind families;
  std::uint32_t linksToNoRecord = 0;
  std::uint32_t submittersMet = 0;  // numbered in file order, submissions too
  bool submitterMet = false;        // the first submitter record, which kinexpt /G writes
};

// /G: what the kept lines of the current record need (kept_lines.cpp).
inline constexpr std::size_t HeldLinesKept = 512;
using HeldLineText = BoundedText<24>;
// A level-1 line held by the KIN file: its tag and, for a link, the letter and number of the
// record it names, from which its anchor is made when a kept line needs it.
struct HeldLine {
  BoundedText<8> tag;
  char pointerLetter = 0;  // 0: no link
  std::uint16_t number = 0;
};
struct KeptLineState {
  // The level-1 lines of the record that became KIN fields and have no anchor yet, in order
  // (beyond HeldLinesKept the later ones get none), and the level-2 line below the last.
  std::array<HeldLine, HeldLinesKept> held;
  std::uint32_t heldCount = 0;
  HeldLineText heldLevelTwo;
  bool levelTwoAnchored = true;
  // The branch that no KIN field holds (its level is `droppedLevel`): its lines are kept, or
  // passed over.
  bool branchKept = false;
  bool originalWritten = false;  // for the current line, which then needs no anchor
  // The records file: something will go there (known after the first pass), it is open, and
  // the lines of the current record or header go there.
  bool recordsFileNeeded = false;
  bool recordsFileOpen = false;
  bool recordToFile = false;
  bool headerWritten = false;      // its 0 HEAD line
  bool headerLineKept = false;     // the header's current level-1 line is one kinexpt leaves out
  BoundedText<32> firstSubmitter;  // its identifier: kinexpt /G names it @U1@
};

struct ImportState {
  // Run settings.
  bool okToRun = false;
  // /G: GEDCOM as today's programs (and kinexpt /G) write it: note records, CONC lines and
  // the header's character set are read, a NOTE below an event is the event's note, a
  // second NAME an alias, a qualifier in parentheses the date's; lines of kinds the KIN
  // file cannot hold are dropped and counted.
  bool lineageLinked = false;
  Text inputName;
  Text outputName;
  Text textDirectory;
  // A name typed at a prompt was longer than a text holds.
  bool inputNameCut = false;
  bool outputNameCut = false;

  // The current line: the trimmed line as read, then its split parts.
  std::uint16_t lineNumber = 0;  // in the input: the first of the lines it was joined from
  Text lineText;
  char level = ' ';
  Text tag;  // padded with blanks to at least four characters
  Text value;
  std::int32_t referenceNumber = -1;

  // Record state, cleared at every level-0 line.
  bool inHeader = false;
  bool isIndividual = false;
  bool skipRecord = false;  // a SUBM or SUBN record: its lines are written back as they are
  bool dropRecord = false;  // a record of a kind not converted: its lines are passed over
  bool done = false;

  // The level-1 line that the following level-2 lines belong to.
  bool levelOneWrote = false;        // it handed at least one line to the KIN writer
  bool levelOneIllegal = false;      // it was reported as illegal
  std::uint32_t kinLinesHanded = 0;  // lines given to the KIN writer, in either pass
  // It was an event: a NOTE below it is that event's note, carried under this marker.
  std::string_view eventNoteMarker;
  bool levelOneName = false;  // it was a NAME line, whose TYPE line below is passed over
  bool nameSeen = false;      // the record has had its NAME line: a further one is an alias
  bool aliasSeen = false;     // /G: and its alias: a NAME after that is kept whole
  Text titleFromName;         // /G: the title line the NAME's suffix gave
  KeptLineState kept;

  // /G: the lines as read in the file's character set, CONC lines joined; the value of the
  // current line whole, as `value` holds its first 255 characters.
  JoinedLineSource joinedSource;
  JoinedLine joinedLine;
  std::string_view wholeValue;
  GedcomCharSet charSet = GedcomCharSet::Cp437;
  // The note whose CONT lines are read: its level and where its lines go.
  char noteLevel = 0;
  NoteTarget noteTarget = NoteTarget::None;
  // A line dropped with the lines below it (a source citation, say): its level and kind.
  char droppedLevel = 0;
  DroppedKind droppedKind = DroppedKind::None;
  DroppedKind droppedRecordKind = DroppedKind::None;  // of the record dropped whole
  std::array<std::uint32_t, DroppedKindCount> droppedLines{};
  // The level of the line before, so that a level more than one below it is told.
  char levelBefore = '0';
  // The lines shown with a data error (in the first pass: /G shows each once), the last of
  // them as its number and text, so that a line with two errors counts once.
  std::uint32_t errorLines = 0;
  std::uint16_t lastErrorLineNumber = 0;
  Text lastErrorLine;
  // Without /G: the file keeps notes in note records, which only /G reads.
  bool noteRecordsSeen = false;

  // Pass and text-file state.
  bool firstPass = false;
  Text textFileName;
  RecordKind textFileKind = RecordKind::None;  // named together with textFileName
  std::uint16_t textFileNumber = 0;
  bool textOpen = false;
  std::array<Text, CarriedFieldCount> carriedFields;
  // The record's text file held nothing but carried fields: it is deleted when the record
  // ends, unless an event note in it found no event line to stand under.
  bool textFileCarriedOnly = false;
  std::uint16_t eventNotesWritten = 0;  // a bit per carried field written under its event
  CreatedTextFiles createdIndividualFiles;
  CreatedTextFiles createdFamilyFiles;
  // Of those, the files with a line among their first that may be a carried field: only
  // these need to be read back in the second pass.
  CreatedTextFiles individualFilesCarrying;
  CreatedTextFiles familyFilesCarrying;
  // Which of them were written aside, or kept as an earlier file: record_text_files.cpp.
  ReadBackNotes readBack;
  ListedTextFiles listedIndividualFiles;
  ListedTextFiles listedFamilyFiles;
  std::uint32_t textLinesWritten = 0;  // lines in the record text file being written

  // Record lines of each kind in the pass, placeholders included, counted beyond 16 bits:
  // a KIN file numbers at most RecordLimit of each. The kind that went beyond, if any.
  std::uint32_t individualRecords = 0;
  std::uint32_t familyRecords = 0;
  RecordKind limitKind = RecordKind::None;
  LineagePass lineagePass;
  // /G: the header names GEDCOM 7, in which only a leading @@ of a value is an escape.
  bool gedcom7 = false;

  // 16 bits on purpose: the summary shows counts that wrap past 65535.
  std::uint16_t linesRead = 0;
  std::uint16_t linesWritten = 0;
  std::uint16_t persons = 0;
  std::uint16_t marriages = 0;
  std::uint16_t textFiles = 0;
};

extern ImportState Import;  // the one record of a run

// The files of a run: the GEDCOM input, the KIN output and one record text file at a time.
struct ImportFiles {
  TextInput input;
  TextOutput output;
  TextOutput textFile;     // written in the first pass
  TextInput textReadBack;  // read in the second pass
  TextOutput recordsFile;  // /G: the records the KIN file has no kind for, second pass
};

extern ImportFiles Files;

// The start values of a run; files a broken-off run left open are closed first.
void ResetImportState();

// The carried field of a kind, as a reference into the state record.
inline Text& Carried(CarriedField field) {
  return Import.carriedFields[static_cast<std::size_t>(field)];
}

// The record text files that this run's first pass created, of individuals or of families.
CreatedTextFiles& CreatedFilesOf(RecordKind kind);
// Those among them that may hold carried fields.
CreatedTextFiles& CarryingFilesOf(RecordKind kind);

}  // namespace kin::make
