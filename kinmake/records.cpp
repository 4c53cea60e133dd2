#include "kinmake/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinformat/kin_lines.h"
#include "kinformat/record_text_file.h"
#include "kinmake/dropped_lines.h"
#include "kinmake/gedcom_dates.h"
#include "kinmake/import_state.h"
#include "kinmake/kept_lines.h"
#include "kinmake/kept_originals.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/lineage_lines.h"
#include "kinmake/personal_names.h"
#include "kinmake/places.h"
#include "kinmake/record_identifiers.h"
#include "kinmake/record_text_files.h"

namespace kin::make {

namespace {

// A tag not converted where it stands. Under /G a line of GEDCOM that the KIN file has no
// field for is dropped and counted with the lines below it; only a line that is no GEDCOM
// is a data error, as every such tag is without /G.
void ShowIllegalTag(char level) {
  if (Import.lineageLinked && DropUnheldLine(level)) {
    if (level != '0') {
      KeepBranch(Import.droppedKind);
    }
    return;
  }
  Text message("The ID: ");
  message.Append(Import.tag.View());
  message.Append(" is illegal for level ");
  message.Append(level);
  ShowLineError(message.View());
}

// The record number of an INDI or FAM line; 0 when the value is no number.
std::uint16_t RecordNumber() {
  std::int32_t number = 0;
  if (!ReadFiveDigits(Import.value.View(), number) &&
      !ReadWholeNumber(Import.value.View(), number)) {
    ShowLineError("Invalid number");
    number = 0;
  }
  return static_cast<std::uint16_t>(number);
}

void WriteRecordLine(std::string_view lineStart, std::uint16_t number) {
  // WriteKinLine(FieldLine(lineStart, FiveDigitText(number).View())), built in place.
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  static_assert(IndividualRecordLine.size() + 5 <= LongestLine &&
                FamilyRecordLine.size() + 5 <= LongestLine);
  char* const start = StartTextLine(Files.output, lineStart.size() + 5);
  char* const digits = PutLinePiece(start, lineStart);
  PutFiveDigits(digits, number);
  EndTextLine(Files.output, digits + 5);
  ++Import.linesWritten;
}

constexpr std::size_t LongestPlaceholder = 64;
// A placeholder record fits the room it is given; its lines are far from the 255 characters
// at which the writer cuts a line.
static_assert(IndividualRecordLine.size() + 5 + PlaceholderSurnameLine.size() + 4 <=
              LongestPlaceholder);
static_assert(PlaceholderFamilyLine.size() + 5 + 2 <= LongestPlaceholder);

// The placeholder record of a number: the record line and, for an individual, the
// placeholder surname. Its length, the same for every number.
std::size_t FormatPlaceholder(char* record, std::string_view lineStart, std::string_view secondLine,
                              std::uint32_t number) {
  std::memcpy(record, lineStart.data(), lineStart.size());
  std::size_t size = lineStart.size();
  for (std::size_t i = 5; i-- > 0; number /= 10) {
    record[size + i] = static_cast<char>('0' + number % 10);
  }
  size += 5;
  record[size++] = '\r';
  record[size++] = '\n';
  if (!secondLine.empty()) {
    std::memcpy(record + size, secondLine.data(), secondLine.size());
    size += secondLine.size();
    record[size++] = '\r';
    record[size++] = '\n';
  }
  return size;
}

// The placeholder records for the numbers from `first` up to `end`. A file that jumps to a
// high number has tens of thousands of them, so whole hundreds are written from a block of
// a hundred records whose last two digits run from 00 to 99, with only the three digits
// above them set again for each hundred. The first pass only counts them, as it counts
// every line it hands on.
void WritePlaceholders(std::string_view lineStart, std::string_view secondLine, std::uint16_t first,
                       std::uint16_t end) {
  const std::uint32_t lines = (end - first) * (secondLine.empty() ? 1u : 2u);
  Import.kinLinesHanded += lines;
  if (Import.firstPass) {
    return;
  }
  Import.linesWritten = static_cast<std::uint16_t>(Import.linesWritten + lines);
  char hundred[100 * LongestPlaceholder];
  std::size_t size = 0;  // of one record; 0 until the hundred is made
  std::uint32_t number = first;
  while (number < end) {
    if (number % 100 != 0 || end - number < 100) {
      char record[LongestPlaceholder];
      const std::size_t length = FormatPlaceholder(record, lineStart, secondLine, number);
      WriteTextBytes(Files.output, std::string_view(record, length));
      ++number;
      continue;
    }
    if (size == 0) {
      for (std::uint32_t last = 0; last < 100; ++last) {
        size = FormatPlaceholder(hundred + last * size, lineStart, secondLine, last);
      }
    }
    const std::uint32_t above = number / 100;
    const char digits[3] = {static_cast<char>('0' + above / 100),
                            static_cast<char>('0' + above / 10 % 10),
                            static_cast<char>('0' + above % 10)};
    for (char* at = hundred + lineStart.size(); at < hundred + 100 * size; at += size) {
      at[0] = digits[0];
      at[1] = digits[1];
      at[2] = digits[2];
    }
    WriteTextBytes(Files.output, std::string_view(hundred, 100 * size));
    number += 100;
  }
}

// A note-bearing line whose value goes to the text file behind a marker of its own.
void WriteMarkedTextLine(std::string_view marker) {
  if (Import.lineageLinked) {
    // The whole value, CONC lines joined; what a line cannot hold goes on in note lines.
    WriteLongTextLine(TaggedLine(Import.level, Import.tag.View()), marker, Import.wholeValue);
    return;
  }
  WriteRecordTextPieces({std::string_view(&Import.level, 1), " ", Import.tag.View(), " ", marker,
                         Import.value.View()});
}

// A tag of four characters as one number, so that the current tag is told from a table of
// tags by comparing numbers; any other length gives 0, which no such tag gives.
constexpr std::uint32_t TagWord(std::string_view tag) {
  if (tag.size() != 4) {
    return 0;
  }
  return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
}

std::uint32_t CurrentTagWord() {
  return TagWord(Import.tag.View());
}

// A record of a kind not converted (a source, a note record): its lines up to the next
// level-0 line are passed over, so none of them lands in the record before.
void DropRecord() {
  // A note record (0 @N1@ NOTE): only /G reads its text.
  const std::string_view kind = Import.tag.View().substr(0, Import.tag.View().find(' '));
  Import.noteRecordsSeen = Import.noteRecordsSeen || kind == "NOTE";
  ShowIllegalTag('0');
  Import.dropRecord = true;
  if (Import.lineageLinked) {
    KeepRecordLine();
  }
}

// /G: a link names its record by identifier, and its value becomes that record's number. A
// pointer to no record (@VOID@, or an identifier no record of the kind has) is no link: it is
// counted, and no line is written for it.
bool LinkResolved(RecordKind kind) {
  if (!Import.lineageLinked) {
    return true;
  }
  std::uint16_t number = 0;
  if (!FindRecordNumber(kind, Import.value.View(), number)) {
    // No KIN line: the link is kept as it stands (@VOID@ says so in GEDCOM 7), with what
    // is told of it.
    ++Import.lineagePass.linksToNoRecord;
    KeepBranch(DroppedKind::EventDetails);
    return false;
  }
  PutFiveDigits(Import.value.chars, number);
  Import.value.length = 5;
  return true;
}

// The GEDCOM events, their KIN tags, the carried fields of their notes and the markers of
// those fields.
struct Event {
  std::string_view kinTag;
  CarriedField note;
  std::string_view noteMarker;
};
constexpr Event EventOf(std::string_view kinTag, CarriedField note) {
  return {kinTag, note, CarriedMarkerOf(note)};
}
constexpr Event Births = EventOf(BirthOrMarriageTag, CarriedField::Birt);
constexpr Event Christenings = EventOf(ChristeningTag, CarriedField::Chr);
constexpr Event Deaths = EventOf(DeathOrDivorceTag, CarriedField::Deat);
constexpr Event Burials = EventOf(BurialTag, CarriedField::Buri);
constexpr Event Marriages = EventOf(BirthOrMarriageTag, CarriedField::Marr);
constexpr Event Divorces = EventOf(DeathOrDivorceTag, CarriedField::Div);

// The event line of a level-1 tag, with the marker its notes take.
void ConvertEvent(const Event& event) {
  Import.eventNoteMarker = event.noteMarker;
  WriteEventLine(event.kinTag, event.note);
  if (Import.lineageLinked) {
    KeepEventOriginal();
  }
}

// A title line: under /G, the title a name's suffix gave the record already holds the same
// title, so that a name and title written back from a KIN file come back to it as they were.
void ConvertTitle() {
  if (Import.lineageLinked && !Import.titleFromName.Empty() &&
      Import.value.View() == Import.titleFromName.View()) {
    Import.titleFromName.Clear();
    return;
  }
  EchoLine();
  if (Import.lineageLinked) {
    KeepEchoedOriginal();
  }
}

// One switch tells the events and the other tags, so that a tag is looked for once.
void ConvertLevelOneTag(std::uint32_t tag) {
  switch (tag) {
    case TagWord("BIRT"):
      ConvertEvent(Births);
      return;
    case TagWord("CHR "):
      ConvertEvent(Christenings);
      return;
    case TagWord("DEAT"):
      ConvertEvent(Deaths);
      return;
    case TagWord("BURI"):
      ConvertEvent(Burials);
      return;
    case TagWord("MARR"):
      ConvertEvent(Marriages);
      return;
    case TagWord("DIV "):
      ConvertEvent(Divorces);
      return;
    case TagWord("NAME"):
      ConvertName();
      return;
    case TagWord("OCCU"):
      WriteMarkedTextLine(CarriedMarkerOf(CarriedField::Foot));
      return;
    case TagWord("REFN"):
      if (Import.value.Size() <= ReferenceNumberLimit) {
        EchoWithTag(ReferenceNumberTag);
      } else {
        WriteMarkedTextLine(CarriedMarkerOf(CarriedField::Note));
      }
      return;
    case TagWord("NOTE"):
      WriteTextLine();
      return;
    case TagWord("FAMS"):
      if (LinkResolved(RecordKind::Family)) {
        EchoWithTag(SpouseInTag);
      }
      return;
    case TagWord("FAMC"):
      if (LinkResolved(RecordKind::Family)) {
        EchoWithTag(ChildInTag);
      }
      return;
    case TagWord("HUSB"):
    case TagWord("WIFE"):
    case TagWord("CHIL"):
      if (LinkResolved(RecordKind::Individual)) {
        EchoLine();
      }
      return;
    case TagWord("SEX "):
      EchoLine();
      if (Import.lineageLinked) {
        KeepEchoedOriginal();
      }
      return;
    case TagWord("TITL"):
      ConvertTitle();
      return;
    default:
      break;
  }
  if (Import.inHeader) {
    if (tag == TagWord("SOUR")) {
      WriteHeaderBlock();
    }
  } else {
    ShowIllegalTag('1');
    Import.levelOneIllegal = true;
  }
}

// What a record of a kind that /G numbers writes, and what it counts.
struct NumberedKindLines {
  std::string_view recordLine;
  std::string_view placeholderLine;
  std::string_view placeholderSecondLine;  // empty: a placeholder of one line
  std::string_view repeatMessage;
};
constexpr NumberedKindLines IndividualLines{
    IndividualRecordLine, IndividualRecordLine, PlaceholderSurnameLine,
    "An earlier individual has this identifier: links name that one"};
constexpr NumberedKindLines FamilyLines{
    FamilyRecordLine,
    PlaceholderFamilyLine,
    {},
    "An earlier family has this identifier: links name that one"};

struct NumberedKindCounts {
  std::uint32_t& records;  // against the limit
  std::uint16_t& shown;    // in the summary
  NumberedKind& numbered;
};

NumberedKindCounts CountsOf(RecordKind kind) {
  if (kind == RecordKind::Individual) {
    return {Import.individualRecords, Import.persons, Import.lineagePass.individuals};
  }
  return {Import.familyRecords, Import.marriages, Import.lineagePass.families};
}

void CountRecords(const NumberedKindCounts& counts, std::uint32_t records) {
  counts.records += records;
  counts.shown = static_cast<std::uint16_t>(counts.shown + records);
}

// The placeholders of the gaps below a record's number that have none yet, in runs of
// numbers no record took.
void FillGapsBelow(RecordKind kind, const NumberedKindLines& lines,
                   const NumberedKindCounts& counts, std::uint32_t number) {
  std::uint32_t& filled = counts.numbered.gapsFilled;
  while (filled < number) {
    if (NumberTaken(kind, filled)) {
      ++filled;
      continue;
    }
    std::uint32_t end = filled;
    while (end < number && !NumberTaken(kind, end)) {
      ++end;
    }
    WritePlaceholders(lines.placeholderLine, lines.placeholderSecondLine,
                      static_cast<std::uint16_t>(filled), static_cast<std::uint16_t>(end));
    CountRecords(counts, end - filled);
    filled = end;
  }
  filled = std::max(filled, number + 1);
}

// /G: a record takes the number the look through the file gave it, whatever its identifier.
// A second record with the identifier of an earlier one is a data error, named once; it has a
// number of its own, and links name the earlier one.
void StartNumberedRecord(RecordKind kind) {
  const NumberedKindLines& lines = kind == RecordKind::Individual ? IndividualLines : FamilyLines;
  const NumberedKindCounts counts = CountsOf(kind);
  const std::uint32_t order = counts.numbered.met++;
  const std::uint16_t number = NumberInFileOrder(kind, order);
  if (Import.firstPass && RepeatsIdentifier(kind, order)) {
    ShowLineError(lines.repeatMessage);
  }
  FillGapsBelow(kind, lines, counts, number);
  CountRecords(counts, 1);
  WriteRecordLine(lines.recordLine, number);
  UseRecordTextFile(kind, number);
  LoadCarriedFields();
}

// /G: a date or a place below a line that is no event is kept as it stands, with the lines
// below it.
void KeepDetailLine() {
  KeepBranch(DroppedKind::EventDetails);
  CountDroppedLines(DroppedKind::EventDetails, Import.joinedLine.physicalLines);
}

}  // namespace

void ImportLevel0() {
  switch (CurrentTagWord()) {
    case TagWord("HEAD"):
      EchoLine();
      Import.inHeader = true;
      return;
    case TagWord("INDI"):
      StartIndividual();
      return;
    case TagWord("FAM "):
      StartFamily();
      return;
    case TagWord("SUBM"):
    case TagWord("SUBN"):
      if (Import.lineageLinked) {
        // Numbered in file order, as a file with identifiers from @U1@ on numbers them. The
        // output of kinexpt /G names one submitter and no submission: the other submitters
        // and the submissions stay in the records file.
        const bool submitter = CurrentTagWord() == TagWord("SUBM");
        if (!submitter || Import.lineagePass.submitterMet) {
          KeepRecordLine();
        }
        Import.lineagePass.submitterMet = Import.lineagePass.submitterMet || submitter;
        Import.value.Assign(
            FiveDigitText(static_cast<std::uint16_t>(Import.lineagePass.submittersMet++)).View());
      }
      EchoLine();
      Import.skipRecord = true;
      return;
    case TagWord("TRLR"):
      Import.done = true;
      WriteKinLine(TrailerLine);
      return;
    default:
      DropRecord();
      return;
  }
}

void ImportLevel1() {
  const std::uint32_t handedBefore = Import.kinLinesHanded;
  Import.levelOneIllegal = false;
  const std::uint32_t tag = CurrentTagWord();
  Import.levelOneName = tag == TagWord("NAME");
  Import.eventNoteMarker = {};  // an event's line sets its own
  ConvertLevelOneTag(tag);
  Import.levelOneWrote = Import.kinLinesHanded != handedBefore;
  // A line that was neither kept nor passed over is held by the KIN file: it anchors the kept
  // lines after it.
  if (Import.lineageLinked && Import.droppedLevel == 0 && !Import.inHeader) {
    NoteHeldLine();
  }
}

void ImportLevel2() {
  const std::uint32_t tag = CurrentTagWord();
  // Dates and places belong to the KIN line of their level-1 line; under a line that
  // gave none they would land on some other line of the record.
  const bool belongs = Import.levelOneWrote || Import.inHeader;
  // Dates and places give KIN lines only and no messages: the first pass, which writes
  // none, need not convert them.
  const bool converted = belongs && !Import.firstPass;
  // /G: a date or a place of anything but an event is kept as it stands.
  const bool heldByEvent = Import.inHeader || !Import.eventNoteMarker.empty();
  switch (tag) {
    case TagWord("DATE"):
      if (Import.lineageLinked && !heldByEvent) {
        KeepDetailLine();
        return;
      }
      if (converted) {
        WriteDateLine();
      }
      if (Import.lineageLinked) {
        KeepDateOriginal();
        NoteHeldLine();
      }
      return;
    case TagWord("PLAC"):
      if (Import.lineageLinked && !heldByEvent) {
        KeepDetailLine();
        return;
      }
      if (converted) {
        WritePlaceLines();
      }
      if (Import.lineageLinked) {
        KeepPlaceOriginal();
        NoteHeldLine();
      }
      return;
    case TagWord("CONT"):
      if (!Import.levelOneIllegal) {
        WriteRecordNoteLine({}, Import.value.View());
      }
      return;
    case TagWord("TYPE"):
      if (Import.lineageLinked && Import.levelOneName) {
        // The kind of a name (aka, birth, married): kept, as the KIN name has no field for it.
        KeepBranch(DroppedKind::NameParts);
        CountDroppedLines(DroppedKind::NameParts, Import.joinedLine.physicalLines);
        return;
      }
      break;
    default:
      break;
  }
  if (!Import.inHeader) {
    ShowIllegalTag('2');
  }
}

// One more record line of a kind would repeat a number: the pass stops there.
bool BeyondRecordLimit(std::uint32_t records, RecordKind kind) {
  if (records < RecordLimit) {
    return false;
  }
  Import.limitKind = kind;
  Import.done = true;
  return true;
}

void StartIndividual() {
  Import.isIndividual = true;
  if (BeyondRecordLimit(Import.individualRecords, RecordKind::Individual)) {
    return;
  }
  if (Import.lineageLinked) {
    StartNumberedRecord(RecordKind::Individual);
    return;
  }
  const std::uint16_t number = RecordNumber();
  if (Import.persons < number) {
    WritePlaceholders(IndividualRecordLine, PlaceholderSurnameLine, Import.persons, number);
    Import.individualRecords += number - Import.persons;
    Import.persons = number;
  }
  ++Import.individualRecords;
  WriteRecordLine(IndividualRecordLine, Import.persons);
  UseRecordTextFile(RecordKind::Individual, Import.persons);
  LoadCarriedFields();
  ++Import.persons;
}

void StartFamily() {
  if (BeyondRecordLimit(Import.familyRecords, RecordKind::Family)) {
    return;
  }
  if (Import.lineageLinked) {
    StartNumberedRecord(RecordKind::Family);
    return;
  }
  const std::uint16_t number = RecordNumber();
  if (Import.marriages < number) {
    WritePlaceholders(PlaceholderFamilyLine, {}, Import.marriages, number);
    Import.familyRecords += number - Import.marriages;
    Import.marriages = number;
  }
  ++Import.familyRecords;
  // The family's own number, which differs from the count when families repeat.
  WriteRecordLine(FamilyRecordLine, number);
  UseRecordTextFile(RecordKind::Family, Import.marriages);
  LoadCarriedFields();
  ++Import.marriages;
}

void WriteHeaderBlock() {
  const Text today = TodayText();
  const std::string_view header[][2] = {
      {HeaderSourceLine, Import.value.View()},
      {HeaderDestinationLine, {}},
      {HeaderInputLine, Import.inputName.View()},
      {HeaderOutputLine, Import.outputName.View()},
      {HeaderCreationLine, {}},
      {HeaderProgramLine, {}},
      {HeaderDateLine, today.View()},
      {HeaderVersionLine, {}},
  };
  for (const auto& [lineStart, value] : header) {
    WriteKinLine(FieldLine(lineStart, value));
  }
}

void WriteEventLine(std::string_view kinTag, CarriedField noteField) {
  EchoWithTag(kinTag);
  WriteFieldLine(EventNoteLine, Carried(noteField).View());
  Import.eventNotesWritten |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(noteField));
}

}  // namespace kin::make
