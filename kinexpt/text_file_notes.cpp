#include "kinexpt/text_file_notes.h"

#include <array>

#include "common/bounded_text.h"
#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_record.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kept_lines.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

constexpr std::string_view OccupationLine = "1 OCCU ";
constexpr std::string_view ReferenceLine = "1 REFN ";
constexpr std::string_view OccupationMarker = CarriedMarkerOf(CarriedField::Foot);
constexpr std::string_view ReferenceMarker = CarriedMarkerOf(CarriedField::Note);

enum class LineKind : std::uint8_t { Carried, Occupation, Reference, Note, Kept };

// The value is a view into the line that was classified, so it must be written before the next
// line is read into the same buffer.
struct TextFileLine {
  LineKind kind = LineKind::Note;
  std::string_view value;
};

// The ten fields are numbered from 0 and fit in 16 bits: Chr is number 4 and gives 16, File is
// number 9 and gives 512.
std::uint16_t FieldBit(CarriedField field) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(field));
}

// Takes the marker off a value that has it: "1 OCCU FOOT - sailor" is written as "1 OCCU sailor".
// The comparison is case-sensitive, unlike that of the carried prefixes.
std::string_view Without(std::string_view text, std::string_view marker) {
  return text.starts_with(marker) ? text.substr(marker.size()) : text;
}

// As kinmake reads the file: the first line of each field within the first nine lines.
TextFileLine Classify(std::string_view line, int index, std::uint16_t& taken) {
  if (index < CarriedLinesReadBack && MayCarryField(line)) {
    for (const CarriedPrefix& prefix : CarriedPrefixes) {
      const std::uint16_t bit = FieldBit(prefix.field);
      std::string_view rest;
      if ((taken & bit) == 0 && MatchCarriedPrefix(line, prefix.prefix, rest)) {
        taken |= bit;
        if ((Export.carriedFieldsSeen & bit) != 0) {
          return {LineKind::Carried, {}};
        }
        break;
      }
    }
  }
  // Kept GEDCOM lines are no notes: they go back among the record's lines.
  KeptTextLine kept;
  if (line.starts_with(KeptLineStart) && ReadKeptTextLine(line, kept)) {
    return {LineKind::Kept, {}};
  }
  if (line.starts_with(OccupationLine)) {
    return {LineKind::Occupation, Without(line.substr(OccupationLine.size()), OccupationMarker)};
  }
  if (line.starts_with(ReferenceLine)) {
    return {LineKind::Reference, Without(line.substr(ReferenceLine.size()), ReferenceMarker)};
  }
  if (line.starts_with(GedcomNoteLine)) {
    return {LineKind::Note, line.substr(GedcomNoteLine.size())};
  }
  if (line == "1 NOTE") {
    return {LineKind::Note, {}};
  }
  return {LineKind::Note, line};
}

// A note that kinmake read from a note record stands in the text file behind the original
// of its pointer ("1 NOTE GED  * 1FDF964D 1 NOTE @N1@"), whose fingerprint is that of the
// note lines that follow it. While they are as kinmake wrote them, the record points to the
// note record again (which the records file holds) instead of holding its text.
// A note line whose characters code page 437 lacks stands so too, behind the original of
// its line ("1 NOTE GED  * 0A1B2C3D 2 CONT Łódź"): while its text-file lines are as kinmake
// wrote them, they are written as that original's text.
struct PointedNote {
  int first = 0;  // the note lines it stands for, by their index in the file
  int last = 0;
  bool pointer = false;  // a pointer to a note record, else the text of the lines
  Text original;         // the pointer line, or the text
};
inline constexpr std::size_t PointedNotesKept = 64;
struct PointedNotes {
  PointedNote notes[PointedNotesKept];
  std::size_t count = 0;
  // The carried fields that kinmake took from the lines of the notes pointed to again, with
  // their values: the note record holds them, so their KIN lines are not written too.
  std::uint16_t coveredFields = 0;
  std::array<Text, CarriedFieldCount> coveredValues;
  std::uint16_t candidateFields = 0;
  std::array<Text, CarriedFieldCount> candidateValues;
  // The pointer being matched: the lines after it are added to `fingerprint`.
  bool open = false;
  std::uint32_t wanted = 0;
  std::uint32_t fingerprint = 0;
  PointedNote candidate;
};
PointedNotes Pointed;

bool IsNotePointer(std::string_view value) {
  return value.size() >= 3 && value.front() == '@' && value.back() == '@' &&
         value.find(' ') == std::string_view::npos;
}

// The value of an original of a note line (NOTE, CONT or CONC, of any level), or false.
bool NoteOriginalValue(const KeptTextLine& kept, std::string_view& value) {
  if (kept.mark != KeptMark::Original) {
    return false;
  }
  const std::size_t tagStart = kept.text.find(' ');
  if (tagStart == std::string_view::npos) {
    return false;
  }
  const std::string_view rest = kept.text.substr(tagStart + 1);
  const std::size_t tagEnd = std::min(rest.find(' '), rest.size());
  const std::string_view tag = rest.substr(0, tagEnd);
  if (tag != "NOTE" && tag != "CONT" && tag != "CONC") {
    return false;
  }
  value = tagEnd < rest.size() ? rest.substr(tagEnd + 1) : std::string_view{};
  return true;
}

// The first reading: which note lines stand for a note record.
void FindPointedNote(std::string_view line, const TextFileLine& entry, int index) {
  KeptTextLine kept;
  std::string_view value;
  if (entry.kind == LineKind::Kept) {
    Pointed.open = ReadKeptTextLine(line, kept) && NoteOriginalValue(kept, value) &&
                   Pointed.count < PointedNotesKept && kept.text.size() <= Text::Capacity;
    if (Pointed.open) {
      Pointed.candidateFields = 0;
      Pointed.wanted = kept.fingerprint;
      Pointed.fingerprint = KeptFingerprintStart;
      Pointed.candidate.first = index + 1;
      Pointed.candidate.pointer = kept.text.starts_with(GedcomNoteLine) && IsNotePointer(value);
      Pointed.candidate.original.Assign(Pointed.candidate.pointer ? kept.text : value);
    }
    return;
  }
  if (!Pointed.open) {
    return;
  }
  if (entry.kind != LineKind::Note && entry.kind != LineKind::Carried) {
    Pointed.open = false;
    return;
  }
  const std::string_view noteText =
      line.starts_with(GedcomNoteLine) ? line.substr(GedcomNoteLine.size()) : std::string_view{};
  Pointed.fingerprint = AddToFingerprint(Pointed.fingerprint, noteText);
  if (Pointed.fingerprint == Pointed.wanted) {
    Pointed.candidate.last = index;
    Pointed.notes[Pointed.count++] = Pointed.candidate;
    Pointed.open = false;
    for (int field = 0; field < CarriedFieldCount && Pointed.candidate.pointer; ++field) {
      if ((Pointed.candidateFields & (1u << field)) != 0) {
        Pointed.coveredFields = static_cast<std::uint16_t>(Pointed.coveredFields | 1u << field);
        Pointed.coveredValues[static_cast<std::size_t>(field)] =
            Pointed.candidateValues[static_cast<std::size_t>(field)];
      }
    }
  }
}

// The carried field that kinmake took from the line, as the first of its field among the
// first note lines; `taken` holds the fields taken so far.
bool TakenField(std::string_view line, int noteIndex, std::uint16_t& taken, CarriedField& field,
                std::string_view& rest) {
  if (noteIndex >= CarriedLinesReadBack || !MayCarryField(line)) {
    return false;
  }
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    const std::uint16_t bit = FieldBit(prefix.field);
    if ((taken & bit) == 0 && MatchCarriedPrefix(line, prefix.prefix, rest)) {
      taken |= bit;
      field = prefix.field;
      return true;
    }
  }
  return false;
}

// The pointed note whose lines hold the line of that index, or null.
const PointedNote* PointedNoteAt(int index) {
  for (std::size_t at = 0; at < Pointed.count; ++at) {
    if (index >= Pointed.notes[at].first && index <= Pointed.notes[at].last) {
      return &Pointed.notes[at];
    }
  }
  return nullptr;
}

// A note line of the text file as a line of the record's one NOTE; the lines of a note kept
// as it stood give its original's text in place of the first, and a note read from a note
// record is its pointer (WritePointersToNotes).
void WriteRecordNoteLine(int at, std::string_view text, bool& first) {
  const PointedNote* pointed = PointedNoteAt(at);
  if (pointed != nullptr && (pointed->pointer || at != pointed->first)) {
    return;
  }
  const std::string_view value = pointed != nullptr ? pointed->original.View() : text;
  const std::string_view start = first ? "1 NOTE" : "2 CONT";
  first = false;
  if (value.empty()) {
    WriteGedLine(start);
  } else {
    WriteGedLine({start, " ", value});
  }
}

void WritePointersToNotes() {
  for (std::size_t each = 0; each < Pointed.count; ++each) {
    if (Pointed.notes[each].pointer) {
      WriteGedLine(Pointed.notes[each].original.View());
    }
  }
  Pointed.count = 0;
}

// The first reading writes the occupations and references, the second the notes, so
// that the notes stay one NOTE with its CONT lines; the notes of note records, pointers
// again, follow it. Gives the number of kept lines.
std::uint32_t ReadOnce(TextInput& file, bool notes) {
  std::uint16_t taken = 0;
  bool first = true;
  int index = 0;
  std::uint32_t keptLines = 0;
  if (!notes) {
    Pointed.count = 0;
    Pointed.open = false;
    Pointed.candidateFields = 0;
  }
  int at = -1;  // every line's index; `index` counts the note lines, as kinmake reads them
  std::string_view line;
  while (ReadTextLineView(file, line)) {
    ++at;
    const bool kept = line.starts_with(KeptLineStart);
    const TextFileLine entry = Classify(line, kept ? CarriedLinesReadBack : index, taken);
    index += kept ? 0 : 1;
    keptLines += entry.kind == LineKind::Kept ? 1 : 0;
    if (!notes && Export.keptPointedNotes) {
      FindPointedNote(line, entry, at);
    }
    if (!notes && entry.kind == LineKind::Occupation) {
      WriteGedLine({OccupationLine, entry.value});
    } else if (!notes && entry.kind == LineKind::Reference) {
      WriteGedLine({ReferenceLine, entry.value});
    } else if (notes && entry.kind == LineKind::Note) {
      WriteRecordNoteLine(at, entry.value, first);
    }
  }
  if (notes) {
    WritePointersToNotes();
  }
  return keptLines;
}

void ReportUnreadable(std::string_view fileName) {
  ConsoleWrite(CouldNotReadMessage);
  ConsoleWriteLine(fileName);
  ++Export.unreadTextFiles;
}

// The last part of a DOS name: the file name without its drive and folders.
std::string_view BareFileName(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\:");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// A file name of the form kinmake gives record text files (PER or MAR, five digits, .TXT)
// that is not the current record's own names another record's notes: a FILE line that an
// earlier conversion carried from elsewhere. Such a name is not looked for elsewhere.
bool OtherRecordsName(std::string_view bareName) {
  if (bareName.size() != 12 || !EqualIgnoringCase(bareName.substr(8), ".TXT")) {
    return false;
  }
  const std::string_view kind = bareName.substr(0, 3);
  const bool individual = EqualIgnoringCase(kind, "PER");
  if (!individual && !EqualIgnoringCase(kind, "MAR")) {
    return false;
  }
  std::int32_t number = 0;
  for (const char digit : bareName.substr(3, 5)) {
    if (digit < '0' || digit > '9') {
      return false;
    }
    number = number * 10 + (digit - '0');
  }
  return individual != Export.isIndividual || number != Export.numberRead;
}

// Opens the text file at its name, or else by its file name beside the KIN file, then in the
// current folder; 0, or the DOS number of the first name when none could be opened.
int OpenTextFile(TextInput& file, std::string_view fileName) {
  const Text named = FullPath(fileName);
  const int number = OpenTextInput(file, named.View());
  if (number != FileNotFound && number != PathNotFound) {
    return number;
  }
  const std::string_view bareName = BareFileName(fileName);
  if (bareName.empty() || OtherRecordsName(bareName)) {
    return number;
  }
  Text besideKin = FolderOf(Export.inputName);
  if (!besideKin.Empty() && besideKin.Back() != '\\') {
    besideKin.Append('\\');
  }
  besideKin.Append(bareName);
  const Text candidates[] = {FullPath(besideKin.View()), FullPath(bareName)};
  for (const Text& candidate : candidates) {
    if (candidate.View() == named.View() || OpenTextInput(file, candidate.View()) != 0) {
      continue;
    }
    ConsoleWrite(ReadInPlaceMessage);
    ConsoleWrite(candidate);
    ConsoleWrite(InPlaceOfMessage);
    ConsoleWriteLine(named);
    return 0;
  }
  return number;
}

}  // namespace

void FindPointedNotesAhead(TextInput& file) {
  Pointed.count = 0;
  Pointed.open = false;
  Pointed.coveredFields = 0;
  Pointed.candidateFields = 0;
  std::uint16_t taken = 0;
  int noteIndex = 0;
  int at = -1;
  std::string_view line;
  while (ReadTextLineView(file, line)) {
    ++at;
    const bool kept = line.starts_with(KeptLineStart);
    CarriedField field = CarriedField::Aka;
    std::string_view rest;
    const bool carried = !kept && TakenField(line, noteIndex, taken, field, rest);
    noteIndex += kept ? 0 : 1;
    if (carried && Pointed.open) {
      Pointed.candidateFields =
          static_cast<std::uint16_t>(Pointed.candidateFields | FieldBit(field));
      Pointed.candidateValues[static_cast<std::size_t>(field)].Assign(TrimmedView(rest));
    }
    const LineKind kind = kept                               ? LineKind::Kept
                          : line.starts_with(OccupationLine) ? LineKind::Occupation
                          : line.starts_with(ReferenceLine)  ? LineKind::Reference
                                                             : LineKind::Note;
    FindPointedNote(line, {kind, {}}, at);
  }
  // The notes themselves are found again when the record's notes are written.
  Pointed.count = 0;
}

void ClearPointedNotes() {
  Pointed.coveredFields = 0;
}

bool FieldInPointedNote(CarriedField field, std::string_view value) {
  return (Pointed.coveredFields & FieldBit(field)) != 0 &&
         Pointed.coveredValues[static_cast<std::size_t>(field)].View() == TrimmedView(value);
}

void NoteCarriedField(CarriedField field) {
  Export.carriedFieldsSeen |= FieldBit(field);
}

bool EventCarriedField(std::string_view eventTag, CarriedField& field) {
  struct EventField {
    std::string_view tag;
    CarriedField field;
  };
  // The tags are compared whole, so "DIV " needs its blank, as in the table of family events.
  constexpr EventField EventFields[] = {
      {"BIRT", CarriedField::Birt}, {"DEAT", CarriedField::Deat}, {"BURI", CarriedField::Buri},
      {"CHR", CarriedField::Chr},   {"MARR", CarriedField::Marr}, {"DIV ", CarriedField::Div},
  };
  for (const EventField& each : EventFields) {
    if (each.tag == eventTag) {
      field = each.field;
      return true;
    }
  }
  return false;
}

bool OpenTextFileToRead(TextInput& file, std::string_view fileName) {
  if (OpenTextFile(file, fileName) != 0) {
    ReportUnreadable(fileName);
    return false;
  }
  if (!IsRegularFile(file)) {
    CloseTextInput(file);
    ReportUnreadable(fileName);
    return false;
  }
  return true;
}

void WriteTextFileNotes(std::string_view fileName) {
  // The record's text file read at its start is read again from memory, not opened again;
  // kinexpt closes it at the record's end.
  if (TextInput* ahead = TextFileReadAhead(fileName)) {
    ReadOnce(*ahead, false);
    CheckIo(RewindTextInput(*ahead));
    ReadOnce(*ahead, true);
    return;
  }
  if (TextFileUnreadAhead(fileName) || !OpenTextFileToRead(Files.textFile, fileName)) {
    return;
  }
  ReadOnce(Files.textFile, false);
  CheckIo(RewindTextInput(Files.textFile));
  // Kept lines of a file not read at the record's start have no place among its lines.
  if (ReadOnce(Files.textFile, true) > 0 && WritingLineage()) {
    ConsoleWrite(KeptLinesAtEndMessage);
    ConsoleWriteLine(Export.recordId);
    WriteKeptLinesLeftInFile(Files.textFile, 0);
  }
  CheckIo(CloseTextInput(Files.textFile));
}

}  // namespace kin::expt
