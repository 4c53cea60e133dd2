#include "kinexpt/records.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/program_env.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_record.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/left_out.h"
#include "kinexpt/lineage_header.h"
#include "kinexpt/note_files.h"
#include "kinexpt/records_file.h"
#include "kinexpt/skipped.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kept_lines.h"
#include "kinformat/kin_lines.h"
#include "platform/files.h"

namespace kin::expt {

namespace {

enum class FieldAction : std::uint8_t {
  GivenName,
  MiddleName,
  Surname,
  SpouseIn,
  ChildIn,
  Child,
  Husband,
  Wife,
  Source,
  Destination,
  FileName,
  Echo,
  OutputFile,
  Dropped,
  Note,
  Event,
  Footnote,
  ReferenceNumber,
  Deleted,
  Alias,
  Unknown,
};

struct FieldRow {
  std::string_view tag;
  FieldAction action;
};

constexpr FieldRow FieldTable[] = {
    {"FIRS", FieldAction::GivenName},
    {"MIDD", FieldAction::MiddleName},
    {"LAST", FieldAction::Surname},
    {SpouseInTag, FieldAction::SpouseIn},
    {ChildInTag, FieldAction::ChildIn},
    {"CHIL", FieldAction::Child},
    {"HUSB", FieldAction::Husband},
    {"WIFE", FieldAction::Wife},
    {"SOUR", FieldAction::Source},
    {"DEST", FieldAction::Destination},
    {FileMarker, FieldAction::FileName},
    {"CHAR", FieldAction::Echo},
    {"TITL", FieldAction::Echo},
    {"SEX", FieldAction::Echo},
    {"OFIL", FieldAction::OutputFile},
    {"IFIL", FieldAction::Dropped},
    {NoteMarker, FieldAction::Note},
    {FootnoteMarker, FieldAction::Footnote},
    {ReferenceNumberTag, FieldAction::ReferenceNumber},
    {PathMarker, FieldAction::FileName},
    {DeletedMarker, FieldAction::Deleted},
    {"AKA", FieldAction::Alias},
    {"CREA", FieldAction::Dropped},
};

// A tag of up to four characters as one number, so the table is searched by comparing
// numbers; a longer tag has no key and names no field.
constexpr std::uint32_t TagKey(std::string_view tag) {
  std::uint32_t key = static_cast<std::uint32_t>(tag.size());
  for (char c : tag) {
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

// The field table as a hash table of its keys: the slot function gives every tag of the
// table a slot of its own, so a tag is found with one look at its slot.
constexpr std::size_t FieldSlots = 64;

constexpr std::size_t FieldSlot(std::uint32_t key) {
  return static_cast<std::uint32_t>(key * 0x21A3u) >> 26;
}

struct FieldIndex {
  std::uint32_t keys[FieldSlots] = {};
  FieldAction actions[FieldSlots] = {};
  bool slotsShared = false;  // two tags of the table fall into one slot
};

constexpr FieldIndex BuildFieldIndex() {
  FieldIndex index{};
  for (FieldAction& action : index.actions) {
    action = FieldAction::Unknown;
  }
  for (const FieldRow& row : FieldTable) {
    const std::uint32_t key = TagKey(row.tag);
    const std::size_t slot = FieldSlot(key);
    index.slotsShared = index.slotsShared || index.actions[slot] != FieldAction::Unknown;
    index.keys[slot] = key;
    index.actions[slot] = row.action;
  }
  return index;
}

constexpr FieldIndex FieldTableIndex = BuildFieldIndex();
static_assert(TagKey("FIRS") == __builtin_bswap32(HeadOf("FIRS")));
static_assert(!FieldTableIndex.slotsShared, "the field table needs another slot function");

FieldAction FindFieldAction(std::string_view tag) {
  std::uint32_t key = 0;
  if (tag.size() >= 4) {
    // Every tag that starts with EVT is an event.
    const std::uint32_t head = TagHead(tag);
    if ((head & 0xFFFFFFu) == HeadOf("EVT")) {
      return FieldAction::Event;
    }
    if (tag.size() > 4) {
      return FieldAction::Unknown;
    }
    // The key of four characters is the four in reverse order, the first highest.
    key = __builtin_bswap32(head);
  } else {
    if (tag == "EVT") {
      return FieldAction::Event;
    }
    key = TagKey(tag);
  }
  // A slot no tag of the table has holds Unknown, whatever key it holds.
  const std::size_t slot = FieldSlot(key);
  return FieldTableIndex.keys[slot] == key ? FieldTableIndex.actions[slot] : FieldAction::Unknown;
}

// Only the values of link lines are record numbers; every other value keeps its zeros
// and loses only the blanks in front of it, such as the one that pads a three-letter tag.
bool HoldsRecordNumber(FieldAction action) {
  return action == FieldAction::SpouseIn || action == FieldAction::ChildIn ||
         action == FieldAction::Child || action == FieldAction::Husband ||
         action == FieldAction::Wife;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) {
    ++start;
  }
  return text.substr(start);
}

// The name pieces that form one NAME, for its fingerprint.
void AddNameValue() {
  if (!Export.namePending) {
    Export.nameFingerprint = KeptFingerprintStart;
  }
  Export.nameFingerprint = AddFieldValue(Export.nameFingerprint, Export.value);
}

// Out of line, as it builds the surname piece in a text of its own.
[[gnu::noinline]] void AddSurname() {
  Text piece;
  if (WritingLineage() && Export.value == UnknownSurname && Export.aliasHeld &&
      !Export.namePending) {
    // The alias and the surname that kinmake made of one name it could not split.
    Export.nameFingerprint =
        AddFieldValue(AddFieldValue(KeptFingerprintStart, Export.heldAlias.View()), Export.value);
    Export.aliasHeld = false;
    Export.nameText = Export.heldAlias;
    Export.namePending = true;
    return;
  }
  // GEDCOM 5.5.1 names have one blank between their pieces.
  if (WritingLineage()) {
    piece.Append('/');
    piece.Append(Export.value);
    piece.Append('/');
    AddNamePiece(piece);
    return;
  }
  if (!Export.firstSeen) {
    piece.Append(' ');
  }
  if (!Export.middleSeen) {
    piece.Append(' ');
  }
  piece.Append('/');
  piece.Append(Export.value);
  piece.Append('/');
  AddNamePiece(piece);
}

void ReportField(std::string_view message, std::string_view detail) {
  ReportSkipped(message, detail);
  Export.invalidField = true;
}

// The header lines that name the files, the programs and the character set of the KIN
// file: a lineage-linked header says all of it in its own lines.
bool ReplacedByLineageHeader(FieldAction action) {
  return action == FieldAction::Source || action == FieldAction::Destination ||
         action == FieldAction::OutputFile || action == FieldAction::Dropped ||
         (action == FieldAction::Echo && Export.tag == "CHAR");
}

// A field of a lineage-linked output; false when it is written as for the other programs.
// Out of line, as it holds texts of its own.
[[gnu::noinline]] bool ConvertLineageField(FieldAction action) {
  if (ReplacedByLineageHeader(action)) {
    return true;
  }
  switch (action) {
    case FieldAction::Note:
      NoteCarriedField(CarriedField::Note);
      if (!FieldInPointedNote(CarriedField::Note, Export.value)) {
        WriteGedLine({GedcomNoteLine, Export.value});
      }
      return true;
    case FieldAction::Footnote:
      NoteCarriedField(CarriedField::Foot);
      if (!FieldInPointedNote(CarriedField::Foot, Export.value)) {
        WriteGedLine({GedcomNoteLine, Export.value});
      }
      return true;
    case FieldAction::Alias:
      NoteCarriedField(CarriedField::Aka);
      // The note record that held the alias is pointed to again: it holds it.
      if (FieldInPointedNote(CarriedField::Aka, Export.value)) {
        return true;
      }
      if (Export.isIndividual && !Export.namePending && !Export.nameWritten && !Export.aliasHeld) {
        Export.aliasHeld = true;
        Export.heldAlias = Export.value;
        return true;
      }
      WritePendingName();
      // A family has no NAME: its alias stays a marked note, which kinmake reads back.
      if (Export.isFamily) {
        WriteGedLine({GedcomNoteLine, CarriedNoteText(AliasMarker, Export.value, true).View()});
        return true;
      }
      OfferFingerprint(AddFieldValue(KeptFingerprintStart, Export.value));
      WriteGedLine({GedNameLine, Export.value});
      if (!NameKeepsItsKind()) {
        WriteGedLine("2 TYPE aka");
      }
      return true;
    case FieldAction::FileName:
      if (Export.tag != FileMarker) {
        return false;  // a path is carried as a marked note
      }
      NoteCarriedField(CarriedField::File);
      // An empty FILE line names no file.
      if (TrimmedView(Export.value).empty()) {
        return true;
      }
      if (Export.textFilePending) {
        WriteTextFileNotes(Export.textFileName);
      }
      Export.textFileName = Export.value;
      Export.textFilePending = true;
      return true;
    default:
      return false;
  }
}

// The two digits of every number below 100, the first in the lower byte.
struct DigitPairTable {
  std::uint16_t pairs[100];
};

constexpr DigitPairTable BuildDigitPairs() {
  DigitPairTable table{};
  for (unsigned number = 0; number < 100; ++number) {
    table.pairs[number] =
        static_cast<std::uint16_t>(('0' + number / 10) | ('0' + number % 10) << 8);
  }
  return table;
}

constexpr DigitPairTable DigitPairs = BuildDigitPairs();

// A record's identifier: "@", the letter, the number in decimal (at most 65536), "@". It has
// at most eight characters, so it is formed in one word, two digits at a time, and stored at once:
// its characters are read as words right after, and a read that takes bytes of several smaller
// stores must wait for them. In line: a call would cost a link line a third more.
template <int N>
[[gnu::always_inline]] inline void SetIdentifier(BoundedText<N>& identifier, char letter,
                                                 std::uint32_t number) {
  static_assert(N >= 8);
  // The first character goes in the lowest byte, which comes first in memory.
  static_assert(std::endian::native == std::endian::little);
  const unsigned digits =
      1u + (number >= 10) + (number >= 100) + (number >= 1000) + (number >= 10000);
  const unsigned hundreds = number / 100u;
  // All five digits, leading zeros too; those in front of the number are shifted out.
  const std::uint64_t five = std::uint64_t{'0' + hundreds / 100u} |
                             std::uint64_t{DigitPairs.pairs[hundreds % 100u]} << 8 |
                             std::uint64_t{DigitPairs.pairs[number % 100u]} << 24;
  const std::uint64_t word =
      std::uint64_t{'@'} | std::uint64_t{static_cast<unsigned char>(letter)} << 8 |
      (five >> (8 * (5 - digits))) << 16 | std::uint64_t{'@'} << (8 * (2 + digits));
  std::memcpy(identifier.chars, &word, sizeof word);
  identifier.length = static_cast<std::uint8_t>(3 + digits);
}

// The GEDCOM events of a kind of record, as texts and as words to store a line at once.
struct EventTable {
  std::string_view tags[4];
  std::uint32_t words[4];
  bool tagsFit = true;  // every tag has at most four characters
};

constexpr EventTable BuildEventTable(const std::string_view (&tags)[4]) {
  EventTable table{};
  for (std::size_t k = 0; k < 4; ++k) {
    table.tagsFit = table.tagsFit && tags[k].size() <= 4;
    table.tags[k] = tags[k];
    table.words[k] = HeadOf(tags[k]);
  }
  return table;
}

constexpr EventTable IndividualEventTable = BuildEventTable(IndividualEvents);
constexpr EventTable FamilyEventTable = BuildEventTable(FamilyEvents);
static_assert(IndividualEventTable.tagsFit && FamilyEventTable.tagsFit);

// A record number read by the general reader, which takes signs and long numbers; out of
// line, as the number it reads into stands on the stack.
[[gnu::noinline]] std::int32_t GeneralRecordNumberValue(std::string_view text) {
  std::int32_t number = 0;
  if (!ReadDecimalNumber(text, number)) {
    number = 0;
  }
  return number;
}

// A record number as kinmake writes it in record lines and links: five digits, leading
// zeros too. The first four are checked and read as one word, with no stripping and no walk
// over them; -1 for any other value. In line, as nearly every record line and link asks.
[[gnu::always_inline]] inline std::int32_t FiveDigitNumber(std::string_view text) {
  if (text.size() != 5) {
    return -1;
  }
  std::uint32_t word;
  std::memcpy(&word, text.data(), sizeof word);
  // A byte below '0' sets its top bit in the difference, one above '9' in the sum; a carry
  // or borrow between bytes starts only at such a byte.
  const std::uint32_t values = word - 0x30303030u;
  const unsigned fifth = static_cast<unsigned char>(text[4]) - unsigned{'0'};
  if (((values | (word + 0x46464646u)) & 0x80808080u) != 0 || fifth > 9) {
    return -1;
  }
  // The first character is the lowest byte: pairs of digits, then the four as one number.
  const std::uint32_t pairs = (values * 10 + (values >> 8)) & 0x00FF00FFu;
  const std::uint32_t four = (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
  return static_cast<std::int32_t>(four * 10 + fifth);
}

// What a number that does not fit is read as: out of range.
constexpr std::int32_t NumberThatDoesNotFit = -2;
static_assert(!RecordNumberInRange(NumberThatDoesNotFit));

// A link's number read the general way: blanks and leading zeros stripped, signs and long
// numbers taken. One that does not fit stops the run, as RecordNumberFits says.
[[gnu::noinline]] std::int32_t GeneralLinkNumber() {
  const std::string_view numberText = StrippedNumber(Export.value);
  const std::int32_t number = RecordNumberValue(numberText);
  return RecordNumberFits(number, numberText) ? number : NumberThatDoesNotFit;
}

// The number of a record line. One of an individual or a family that does not fit stops
// the run, as RecordNumberFits says; the numbers of other records are not checked.
std::int32_t RecordLineNumber(std::string_view kind) {
  const std::int32_t number = FiveDigitNumber(Export.value);
  if (number >= 0 && number <= 65535) {
    return number;
  }
  const std::string_view numberText = StrippedNumber(Export.value);
  const std::int32_t general = RecordNumberValue(numberText);
  if ((kind == "INDI" || kind == "FAM") && !RecordNumberFits(general, numberText)) {
    return NumberThatDoesNotFit;
  }
  return general;
}

// A link to a record that is left out, or one that names no record number, would point
// nowhere or to the wrong record in a lineage-linked output. Out of line, as the number it
// reads into stands on the stack.
[[gnu::noinline]] bool LinkPointsNowhere(char letter, std::string_view numberText,
                                         std::int32_t number) {
  std::int32_t checked = 0;
  return !ReadDecimalNumber(numberText, checked) || IsLeftOut(letter, NextNumber(number));
}

// The rarer steps that hold a text of their own are kept out of line: the conversions that
// nearly every line calls then need no text on the stack, and no check of it.
[[gnu::noinline]] void WriteDestinationLine() {
  Text line(DestinationLine);
  line.Append(DestinationNames[Export.destination]);
  WriteGedLine(line);
}

// A record line of no kind, or of another kind than an individual or a family with a number
// out of range: "@", the letter if any, the number plus one with its sign, "@". Such a
// record is reported and left out.
[[gnu::noinline]] void SetAnyIdentifier(std::string_view kind, std::int32_t number) {
  const std::int64_t identifierNumber = std::int64_t{number} + 1;
  Export.recordId.Clear();
  Export.recordId.Append('@');
  if (!kind.empty()) {
    Export.recordId.Append(kind[0]);
  }
  if (identifierNumber < 0) {
    Export.recordId.Append('-');
  }
  Export.recordId.Append(DecimalText(
      static_cast<std::uint32_t>(identifierNumber < 0 ? -identifierNumber : identifierNumber)));
  Export.recordId.Append('@');
}

// A whole decimal number (blanks, a sign, digits) that does not fit in 32 bits: the reader
// takes it for no number, but it is one, and it names no record.
[[gnu::noinline]] bool TooLongToRead(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  if (at == text.size()) {
    return false;
  }
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') {
      return false;
    }
  }
  std::int32_t value = 0;
  return !ReadDecimalNumber(text, value);
}

// Kept apart from WritePendingName, which nearly every field line calls and which then
// writes nothing.
[[gnu::noinline]] void WriteHeldAlias() {
  Export.aliasHeld = false;
  OfferFingerprint(AddFieldValue(KeptFingerprintStart, Export.heldAlias.View()));
  WriteGedLine({GedNameLine, Export.heldAlias.View()});
  if (Export.nameWritten && !NameKeepsItsKind()) {
    WriteGedLine("2 TYPE aka");
  }
  Export.nameWritten = true;
}

}  // namespace

std::string_view StrippedNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '0' || IsBlank(text[start]))) {
    ++start;
  }
  return start < text.size() ? text.substr(start) : std::string_view("0");
}

std::int32_t RecordNumberValue(std::string_view text) {
  // Nearly every record number is a short run of digits, which cannot overflow: it is read
  // here without the general reader.
  if (!text.empty() && text.size() <= 9) {
    std::uint32_t number = 0;
    std::size_t k = 0;
    for (; k < text.size(); ++k) {
      const unsigned digit = static_cast<unsigned char>(text[k]) - unsigned{'0'};
      if (digit > 9) {
        break;
      }
      number = number * 10 + digit;
    }
    if (k == text.size()) {
      return static_cast<std::int32_t>(number);
    }
  }
  return GeneralRecordNumberValue(text);
}

bool RecordNumberFits(std::int32_t number, std::string_view text) {
  // A number too long to be read is read as 0.
  if (RecordNumberInRange(number) && (number != 0 || !TooLongToRead(text))) {
    return true;
  }
  const std::size_t start = text.find_first_not_of(' ');
  Export.beyondLimit = true;
  Export.belowLimit = start != std::string_view::npos && text[start] == '-';
  Export.done = true;
  Export.limitNumber = text;
  return false;
}

std::uint32_t NextNumber(std::int32_t number) {
  return static_cast<std::uint32_t>(number) + 1;
}

BoundedText<11> NextNumberText(std::string_view text) {
  return DecimalText(NextNumber(RecordNumberValue(text)));
}

void ConvertLevel0() {
  if (WritingLineage()) {
    Export.carriedFieldsSeen = 0;
    if (Export.tag == "HEAD") {
      Export.inHeader = true;
      WriteLineageHeader();
      return;
    }
    // A file without a header line still gets one before its first record.
    WriteLineageHeader();
    if (Export.tag == "TRLR") {
      Export.inHeader = true;
      // The submitter first, so that the records follow it wherever the KIN file holds it.
      WriteMissingSubmitter();
      WriteRecordsFileRecords();
      WriteGedLine("0 TRLR");
      return;
    }
    // The output has one submitter record, named by the header; submission records of
    // other programs have no place in it.
    if (Export.tag == "SUBN" || Export.tag == "SUBM" || Export.value == "SUBM") {
      Export.skipRecord = true;
      if (Export.tag != "SUBN") {
        StartSubmitter();
      }
      return;
    }
  }
  if (Export.tag == "TRLR" || Export.tag == "HEAD") {
    Export.inHeader = true;
    EchoLine();
    return;
  }
  // SUBN and SUBM name a submitter record as the kind word; GEDCOM-style lines put SUBM
  // after an identifier.
  if (Export.tag == "SUBN" || Export.tag == "SUBM" || Export.value == "SUBM") {
    EchoLine();
    Export.skipRecord = true;
    return;
  }
  // A record line is level, kind, number: the GEDCOM line is level, identifier, kind.
  const std::string_view kind = Export.tag;
  const std::int32_t number = RecordLineNumber(kind);
  const bool inRange = RecordNumberInRange(number);
  if ((kind == "INDI" || kind == "FAM") && !inRange) {
    return;
  }
  Export.recordNumber = inRange ? NextNumber(number) : 0;
  Export.numberRead = number;
  if (!kind.empty() && inRange) {
    SetIdentifier(Export.recordId, kind[0], Export.recordNumber);
  } else {
    SetAnyIdentifier(kind, number);
  }
  Export.tag = Export.recordId;
  Export.value = kind;
  // A placeholder or deleted record leaves nothing in a lineage-linked output; it still
  // counts as a person or marriage read.
  if (WritingLineage() && (kind == "INDI" || kind == "FAM") &&
      IsLeftOut(kind[0], Export.recordNumber)) {
    Export.leftOutRecord = true;
    Export.isIndividual = kind == "INDI";
    Export.isFamily = !Export.isIndividual;
    Export.inHeader = false;
    if (Export.isIndividual) {
      ++Export.persons;
      ++Export.leftOutPersons;
    } else {
      ++Export.marriages;
      ++Export.leftOutMarriages;
    }
    return;
  }
  if (WritingLineage() && (kind == "INDI" || kind == "FAM")) {
    const std::uint32_t unique = UniqueIdentifierNumber(kind[0], Export.recordNumber);
    if (unique != Export.recordNumber) {
      Export.recordNumber = unique;
      SetIdentifier(Export.recordId, kind[0], unique);
      Export.tag = Export.recordId;
    }
  }
  if (kind == "INDI") {
    Export.isIndividual = true;
    Export.isFamily = false;
    Export.inHeader = false;
    Export.middleSeen = false;
    Export.firstSeen = false;
    Export.aliasHeld = false;
    Export.nameWritten = false;
    ++Export.persons;
    StartKeptRecord();
    EchoLine();
  } else if (kind == "FAM") {
    Export.isIndividual = false;
    Export.isFamily = true;
    Export.inHeader = false;
    ++Export.marriages;
    StartKeptRecord();
    EchoLine();
  } else {
    ReportSkipped(InvalidIdMessage, Export.recordId);
    Export.invalidRecord = true;
  }
}

void ConvertLevel1() {
  const FieldAction action = FindFieldAction(Export.tag);
  // A link's value is stripped of its zeros as WriteCrossReference reads it.
  if (!HoldsRecordNumber(action)) {
    Export.value = WithoutLeadingBlanks(Export.value);
  }
  Export.invalidField = false;
  switch (action) {
    case FieldAction::GivenName:
      AddNameValue();
      AddNamePiece(Export.value);
      Export.firstSeen = true;
      return;
    case FieldAction::MiddleName:
      Export.middleSeen = true;
      AddNameValue();
      AddNamePiece(Export.value);
      return;
    case FieldAction::Surname:
      if (!(WritingLineage() && Export.value == UnknownSurname && Export.aliasHeld &&
            !Export.namePending)) {
        AddNameValue();
      }
      AddSurname();
      return;
    default:
      break;
  }
  // An alias held for the name pieces is not written before the name it stands beside.
  if (!(WritingLineage() && action == FieldAction::Alias)) {
    WritePendingName();
  }
  Export.eventOpen = false;
  if (WritingLineage() && ConvertLineageField(action)) {
    return;
  }
  switch (action) {
    case FieldAction::SpouseIn:
      WriteCrossReference('F', "FAMS");
      break;
    case FieldAction::ChildIn:
      WriteCrossReference('F', "FAMC");
      break;
    case FieldAction::Child:
      WriteCrossReference('I', "CHIL");
      break;
    case FieldAction::Husband:
      WriteCrossReference('I', "HUSB");
      break;
    case FieldAction::Wife:
      WriteCrossReference('I', "WIFE");
      break;
    case FieldAction::Source:
      WriteGedLine(SourceLine);
      break;
    case FieldAction::Destination:
      WriteDestinationLine();
      break;
    case FieldAction::FileName:
      WriteFileNote();
      break;
    case FieldAction::Echo:
      EchoLine();
      break;
    case FieldAction::OutputFile:
      WriteHeaderFileLines();
      break;
    case FieldAction::Note:
      WriteNoteLine(NoteMarker);
      break;
    case FieldAction::Event:
      ConvertEvent();
      break;
    case FieldAction::Footnote:
      WriteNoteLine(FootnoteMarker);
      break;
    case FieldAction::ReferenceNumber:
      Export.tag = "REFN";
      EchoLine();
      break;
    case FieldAction::Deleted:
      WriteDeletedNote();
      break;
    case FieldAction::Alias:
      WriteNoteLine(AliasMarker);
      break;
    case FieldAction::Unknown:
      ReportField(InvalidIdMessage, Export.tag);
      break;
    default:  // IFIL and CREA do not reach GEDCOM
      break;
  }
}

void WriteCrossReference(char letter, std::string_view gedTag) {
  std::int32_t number = FiveDigitNumber(Export.value);
  if (number < 0 || number > 65535) {
    number = GeneralLinkNumber();
    if (!RecordNumberInRange(number)) {
      return;
    }
  }
  if (WritingLineage() && LinkPointsNowhere(letter, StrippedNumber(Export.value), number)) {
    return;
  }
  SetIdentifier(Export.linkText, letter, NextNumber(number));
  Export.tag = gedTag;
  Export.value = Export.linkText;
  if (WritingLineage() || gedTag.size() != 4) {
    EchoLine();
    return;
  }
  // The line EchoLine writes, built from its known parts: level, blank, the four characters
  // of the tag, blank, and the identifier as the one word it was formed in.
  char* end = StartTextLine(Files.output);
  end[0] = Export.level;
  end[1] = ' ';
  std::memcpy(end + 2, gedTag.data(), 4);
  end[6] = ' ';
  std::memcpy(end + 7, Export.linkText.chars, 8);
  EndTextLine(Files.output, end + 7 + Export.linkText.Size());
  ++Export.linesWritten;
}

void AddNamePiece(std::string_view piece) {
  Export.namePending = true;
  if (!Export.nameText.Empty()) {
    Export.nameText.Append(' ');
  }
  Export.nameText.Append(piece);
}

void WritePendingNameLines() {
  if (Export.namePending) {
    OfferFingerprint(Export.nameFingerprint);
    WriteJoinedGedLine(GedNameLine, Export.nameText);
    Export.nameText.Clear();
    Export.namePending = false;
    Export.nameWritten = true;
  }
  // A held alias follows the name; without a name it is the name.
  if (Export.aliasHeld) {
    WriteHeldAlias();
  }
}

void ConvertEvent() {
  const char number = Export.tag.size() >= 4 ? Export.tag[3] : '\0';
  const int index = number - '1';
  const bool known = index >= 0 && index < 4;
  const EventTable* table = nullptr;
  if (Export.isIndividual) {
    table = &IndividualEventTable;
  } else if (Export.isFamily) {
    table = &FamilyEventTable;
  } else {
    ReportField(InvalidEventMessage, {});
    return;
  }
  const std::string_view gedTag = known ? table->tags[index] : std::string_view{};
  if (gedTag.empty()) {
    ReportField(CannotConvertMessage, {});
    Export.lastEventTag.Clear();
    return;
  }
  if (WritingLineage()) {
    // A lineage-linked event line has no blank at its end ("DIV "). Its original may have
    // the value that the EVT line holds.
    OfferFingerprint(AddFieldValue(KeptFingerprintStart, Export.value));
    WriteLevelLine(TrimmedView(gedTag));
  } else {
    // The line WriteLevelLine writes, stored as one word: level, blank, the tag.
    char* end = StartTextLine(Files.output, 6);
    const std::uint64_t line = static_cast<unsigned char>(Export.level) | std::uint64_t{' '} << 8 |
                               std::uint64_t{table->words[index]} << 16;
    std::memcpy(end, &line, sizeof line);
    EndTextLine(Files.output, end + 2 + gedTag.size());
    ++Export.linesWritten;
  }
  Export.lastEventTag.Assign(gedTag);
  Export.eventOpen = true;
}

void WriteHeaderFileLines() {
  Text fileLine(GedFileLine);
  fileLine.Append(Export.outputName);
  WriteGedLine(fileLine);
  Text dateLine(GedDateLine);
  dateLine.Append(TodayText());
  WriteGedLine(dateLine);
}

}  // namespace kin::expt
