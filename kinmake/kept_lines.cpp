#include "kinmake/kept_lines.h"

#include <algorithm>

#include "common/text_utils.h"
#include "kinformat/kept_lines.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/record_identifiers.h"
#include "kinmake/record_text_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

KeptLineState& Kept() {
  return Import.kept;
}

std::string_view TrimmedTag() {
  const std::string_view tag = Import.tag.View();
  return tag.substr(0, tag.find(' '));
}

bool IsPointer(std::string_view value) {
  return value.size() >= 3 && value.front() == '@' && value.back() == '@' &&
         value.find(' ') == std::string_view::npos && value[1] != '@';
}

// The identifier kinexpt /G gives a record of a KIN number: "@I5@" for individual 00004.
BoundedText<10> OutputIdentifier(char letter, std::uint16_t number) {
  BoundedText<10> identifier("@");
  identifier.Append(letter);
  identifier.Append(DecimalText(number + 1u).View());
  identifier.Append('@');
  return identifier;
}

// A pointer of a kept line: to an individual or a family, the identifier the record has in
// kinexpt's output; to any other record (in the records file), as it stands.
BoundedText<10> PointerText;

// An identifier of the form kinexpt /G gives its own records: "@U1@", "@I" or "@F" and digits.
bool OutputForm(std::string_view identifier) {
  if (identifier == "@U1@") {
    return true;
  }
  if (identifier.size() < 4 || (identifier[1] != 'I' && identifier[1] != 'F')) {
    return false;
  }
  for (const char c : identifier.substr(2, identifier.size() - 3)) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The identifier of a record the records file keeps: one of the form kinexpt /G gives its own
// records gets a "K" after its first "@" ("@U1@" is "@KU1@"), the same wherever it stands.
BoundedText<34> KeptIdentifierText;
std::string_view KeptIdentifier(std::string_view identifier) {
  if (!OutputForm(identifier)) {
    return identifier;
  }
  KeptIdentifierText.Assign("@K");
  KeptIdentifierText.Append(identifier.substr(1));
  return KeptIdentifierText.View();
}

std::string_view KeptPointer(std::string_view pointer) {
  std::uint16_t number = 0;
  if (FindRecordNumber(RecordKind::Individual, pointer, number)) {
    PointerText = OutputIdentifier('I', number);
    return PointerText.View();
  }
  if (FindRecordNumber(RecordKind::Family, pointer, number)) {
    PointerText = OutputIdentifier('F', number);
    return PointerText.View();
  }
  if (pointer == Kept().firstSubmitter.View()) {
    return "@U1@";
  }
  return KeptIdentifier(pointer);
}

// A kept text-file line: the start, the mark, a blank and the text.
void WriteMarkedLine(KeptMark mark, std::string_view text) {
  Text line(KeptLineStart);
  line.Append(static_cast<char>(mark));
  line.Append(' ');
  line.Append(text);
  WriteRecordTextLine(line.View());
}

// Where a text longer than the room of a line is split: between two characters that are not
// blanks, so that the trimming of a text-file line loses nothing; where the text has no such
// place within the room, where the line is full.
std::size_t SplitPoint(std::string_view text, std::size_t room) {
  for (std::size_t at = room; at > 1; --at) {
    if (text[at - 1] != ' ' && text[at] != ' ') {
      return at;
    }
  }
  return room;
}

// The line, and what a line cannot hold in continuation lines.
void WriteKeptText(KeptMark mark, std::string_view text) {
  while (text.size() > KeptTextRoom) {
    const std::size_t split = SplitPoint(text, KeptTextRoom);
    WriteMarkedLine(mark, text.substr(0, split));
    text.remove_prefix(split);
    mark = KeptMark::GoesOn;
  }
  WriteMarkedLine(mark, text);
}

// The anchors of the held lines before a kept line: every level-1 line since the last ones,
// and the level-2 line below the last when the kept line stands below it.
void WriteAnchors(char level) {
  KeptLineState& kept = Kept();
  for (std::uint32_t at = 0; at < std::min<std::uint32_t>(kept.heldCount, HeldLinesKept); ++at) {
    const HeldLine& held = kept.held[at];
    HeldLineText anchor("1 ");
    anchor.Append(held.tag.View());
    if (held.pointerLetter != 0) {
      anchor.Append(' ');
      anchor.Append(OutputIdentifier(held.pointerLetter, held.number).View());
    }
    WriteMarkedLine(KeptMark::Anchor, anchor.View());
  }
  kept.heldCount = 0;
  if (level == '3' && !kept.levelTwoAnchored) {
    WriteMarkedLine(KeptMark::Anchor, kept.heldLevelTwo.View());
    kept.levelTwoAnchored = true;
  }
}

// The current line as a GEDCOM line: level, tag and value, a pointer as KeptPointer gives
// it. Built in the joined line's room, as long as the line may be.
char KeptLineText[JoinedLineCapacity + 16];

// GEDCOM 7 doubles only an at sign that begins a text; the GEDCOM 5.5.1 that kinexpt /G
// writes doubles every at sign of a text. A line of a GEDCOM 7 file in that form: its text's
// at signs doubled, but for the one a leading "@@" stands for. Built in a room of its own.
char Gedcom5Line[2 * JoinedLineCapacity + 16];

std::string_view InGedcom5Form(std::string_view line) {
  const std::string_view value = JoinedValue(line);
  if (!Import.gedcom7 || value.find('@') == std::string_view::npos || IsPointer(value)) {
    return line;
  }
  std::size_t size = line.size() - value.size();
  std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(size), Gedcom5Line);
  std::string_view text = value;
  if (text.starts_with("@@")) {
    text.remove_prefix(1);
  }
  for (const char c : text) {
    Gedcom5Line[size++] = c;
    if (c == '@') {
      Gedcom5Line[size++] = '@';
    }
  }
  return {Gedcom5Line, size};
}

std::string_view CurrentLineText() {
  const std::string_view tag = TrimmedTag();
  std::string_view value = Import.wholeValue;
  if (!IsPointer(value)) {
    // As it stood, in UTF-8 where code page 437 fails.
    return InGedcom5Form(Import.joinedLine.Original());
  }
  value = KeptPointer(value);
  std::size_t size = 0;
  KeptLineText[size++] = Import.level;
  KeptLineText[size++] = ' ';
  std::copy(tag.begin(), tag.end(), KeptLineText + size);
  size += tag.size();
  if (!value.empty()) {
    const std::size_t room = sizeof KeptLineText - size - 1;
    value = value.substr(0, room);
    KeptLineText[size++] = ' ';
    std::copy(value.begin(), value.end(), KeptLineText + size);
    size += value.size();
  }
  return {KeptLineText, size};
}

// The tags of the header's level-1 lines that kinexpt /G writes itself, and the lines below
// them: the records file leaves them out. A TIME beside the DATE (as some programs write it)
// is the time of that date, which the run's own date replaces.
bool WrittenByKinexpt(std::string_view tag) {
  constexpr std::string_view Own[] = {"SOUR", "DEST", "DATE", "TIME",
                                      "FILE", "GEDC", "CHAR", "SUBM"};
  return std::find(std::begin(Own), std::end(Own), tag) != std::end(Own);
}

void WriteRecordsFileLine(std::string_view line) {
  KeptLineState& kept = Kept();
  if (!kept.recordsFileOpen) {
    return;
  }
  WriteTextLine(Files.recordsFile, line);
}

// The current line of a record or the header for the records file: as it stood, in UTF-8
// where code page 437 lacks a character of it, a pointer to a person or a family as kinexpt
// /G names the record.
void WriteCurrentRecordsFileLine() {
  // The lines of a record kept whole are not split: the value is read from the line itself.
  const std::string_view line = Import.joinedLine.Original();
  if (line.size() > 2 && line[0] == '0' && line[2] == '@') {
    // The record line: its identifier, which a pointer to it names the same way.
    const std::size_t end = line.find(' ', 2);
    const std::string_view identifier =
        line.substr(2, end == std::string_view::npos ? end : end - 2);
    if (KeptIdentifier(identifier) != identifier) {
      Text renamed("0 ");
      renamed.Append(KeptIdentifier(identifier));
      renamed.Append(line.substr(2 + identifier.size()));
      WriteRecordsFileLine(renamed.View());
      return;
    }
  }
  const std::string_view value = JoinedValue(line);
  if (line.empty() || line[0] == '0' || !IsPointer(value)) {
    WriteRecordsFileLine(InGedcom5Form(line));
    return;
  }
  Text translated(line.substr(0, line.size() - value.size()));
  translated.Append(KeptPointer(value));
  WriteRecordsFileLine(translated.View());
}

// The records file: the KIN file's name with its own extension.
Text RecordsFileName() {
  const std::string_view output = Import.outputName.View();
  const std::size_t folderEnd = output.find_last_of("\\:");
  const std::size_t dot = output.rfind('.');
  const bool hasExtension =
      dot != std::string_view::npos && (folderEnd == std::string_view::npos || dot > folderEnd);
  Text name(hasExtension ? output.substr(0, dot) : output);
  name.Append(RecordsFileExtension);
  return name;
}

}  // namespace

void ClearKeptLines() {
  KeptLineState& kept = Kept();
  kept.heldCount = 0;
  kept.levelTwoAnchored = true;
  kept.branchKept = false;
  kept.originalWritten = false;
  kept.recordToFile = false;
}

void NoteHeldLine() {
  if (!Import.firstPass) {
    return;
  }
  KeptLineState& kept = Kept();
  if (kept.originalWritten) {
    // The original stands for the line's anchor, written already.
    kept.originalWritten = false;
    if (Import.level == '1') {
      kept.heldLevelTwo.Clear();
    }
    kept.levelTwoAnchored = true;
    return;
  }
  const std::string_view tag = TrimmedTag();
  if (Import.level != '1') {
    kept.heldLevelTwo.Assign(std::string_view(&Import.level, 1));
    kept.heldLevelTwo.Append(' ');
    kept.heldLevelTwo.Append(tag);
    kept.levelTwoAnchored = false;
    return;
  }
  if (kept.heldCount < HeldLinesKept) {
    HeldLine& held = kept.held[kept.heldCount];
    held.tag.Assign(tag);
    held.pointerLetter = 0;
    // A link's value is the KIN number of the record it names by now.
    std::int32_t number = 0;
    const bool link =
        tag == "FAMS" || tag == "FAMC" || tag == "HUSB" || tag == "WIFE" || tag == "CHIL";
    if (link && ReadFiveDigits(Import.value.View(), number)) {
      held.pointerLetter = tag[0] == 'F' ? 'F' : 'I';
      held.number = static_cast<std::uint16_t>(number);
    }
  }
  ++kept.heldCount;
  kept.levelTwoAnchored = true;
  kept.heldLevelTwo.Clear();
}

void KeepLine() {
  if (!Import.firstPass) {
    return;
  }
  WriteAnchors(Import.level);
  WriteKeptText(KeptMark::Kept, CurrentLineText());
}

void KeepOriginal(std::uint32_t fingerprint, std::string_view line) {
  if (!Import.firstPass) {
    return;
  }
  WriteAnchors('1');
  char digits[FingerprintDigits];
  PutFingerprint(digits, fingerprint);
  Text start(std::string_view(digits, FingerprintDigits));
  start.Append(' ');
  // The digits and the line's first piece stand in the first line; the rest goes on.
  const std::size_t room = KeptTextRoom - start.Size();
  const std::size_t first = line.size() > room ? SplitPoint(line, room) : line.size();
  start.Append(line.substr(0, first));
  WriteMarkedLine(KeptMark::Original, start.View());
  if (first < line.size()) {
    WriteKeptText(KeptMark::GoesOn, line.substr(first));
  }
  Kept().originalWritten = true;
}

void ForgetOriginal() {
  Kept().originalWritten = false;
}

void KeepBranch(DroppedKind kind, bool kept) {
  Import.droppedLevel = Import.level;
  Import.droppedKind = kind;
  Kept().branchKept = kept && !Import.inHeader;
  if (Kept().branchKept) {
    KeepLine();
  }
}

void KeepBranchLine() {
  // Below the branch's first line, whose anchors are written: each line stands below a kept one.
  if (Kept().branchKept && Import.firstPass) {
    WriteKeptText(KeptMark::Kept, CurrentLineText());
  }
}

void KeepHeaderLine() {
  KeptLineState& kept = Kept();
  if (Import.level == '1') {
    kept.headerLineKept = !WrittenByKinexpt(TrimmedTag());
  }
  if (!kept.headerLineKept || Import.level < '1') {
    return;
  }
  if (Import.firstPass) {
    kept.recordsFileNeeded = true;
    return;
  }
  if (!kept.headerWritten) {
    kept.headerWritten = true;
    WriteRecordsFileLine("0 HEAD");
  }
  WriteCurrentRecordsFileLine();
}

void KeepRecordLine() {
  KeptLineState& kept = Kept();
  if (Import.level == '0') {
    kept.recordToFile = true;
    if (Import.firstPass) {
      kept.recordsFileNeeded = true;
    }
  }
  if (!kept.recordToFile || Import.level == ' ') {
    return;  // an empty line holds nothing
  }
  if (Import.firstPass) {
    return;
  }
  WriteCurrentRecordsFileLine();
}

void NameRecordsFile() {
  if (Import.firstPass || !Kept().recordsFileOpen) {
    return;
  }
  const Text name = RecordsFileName();
  const std::size_t folderEnd = name.View().find_last_of("\\:");
  Text line(RecordsFileLine);
  line.Append(folderEnd == std::string_view::npos ? name.View()
                                                  : name.View().substr(folderEnd + 1));
  CopyUncountedLine(line.View());
}

void CreateRecordsFile() {
  KeptLineState& kept = Kept();
  kept.headerWritten = false;
  if (!kept.recordsFileNeeded) {
    return;
  }
  const Text name = RecordsFileName();
  // A records file would never take the place of the input or of the KIN file.
  if (SameFile(name.View(), Import.inputName.View()) ||
      SameFile(name.View(), Import.outputName.View())) {
    ConsoleWrite(RecordsFileRefusedMessage);
    ConsoleWriteLine(name.View());
    kept.recordsFileNeeded = false;
    return;
  }
  CheckIo(CreateReplacingOutput(Files.recordsFile, name.View()));
  kept.recordsFileOpen = true;
}

int FlushRecordsFile() {
  return Kept().recordsFileOpen ? FlushTextOutput(Files.recordsFile) : 0;
}

int CommitRecordsFile() {
  if (!Kept().recordsFileOpen) {
    return 0;
  }
  Kept().recordsFileOpen = false;
  return CommitTextOutput(Files.recordsFile);
}

void DiscardRecordsFile() {
  if (Kept().recordsFileOpen) {
    Kept().recordsFileOpen = false;
    CloseTextOutput(Files.recordsFile);
  }
}

}  // namespace kin::make
