#include "kinmake/kept_lines.h"

#include <algorithm>

#include "common/text_utils.h"
#include "kinformat/kept_lines.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/note_records.h"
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
// kinexpt's output; to a note record, which then stays whole in the records file, and to
// any other record, as it stands.
BoundedText<10> PointerText;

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
  MarkNoteRecordKept(pointer);
  return pointer;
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
std::size_t SplitPoint(std::string_view text) {
  for (std::size_t at = KeptTextRoom; at > 1; --at) {
    if (text[at - 1] != ' ' && text[at] != ' ') {
      return at;
    }
  }
  return KeptTextRoom;
}

// The line, and what a line cannot hold in continuation lines.
void WriteKeptText(KeptMark mark, std::string_view text) {
  while (text.size() > KeptTextRoom) {
    const std::size_t split = SplitPoint(text);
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

std::string_view CurrentLineText() {
  const std::string_view tag = TrimmedTag();
  std::string_view value = Import.wholeValue;
  if (!IsPointer(value)) {
    return Import.joinedLine.Original();  // as it stood, in UTF-8 where code page 437 fails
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
// them: the records file leaves them out.
bool WrittenByKinexpt(std::string_view tag) {
  constexpr std::string_view Own[] = {"SOUR", "DEST", "DATE", "FILE", "GEDC",
                                      "CHAR", "SUBM", "SUBN", "TRLR"};
  return std::find(std::begin(Own), std::end(Own), tag) != std::end(Own);
}

void WriteRecordsFileLine(std::string_view line) {
  KeptLineState& kept = Kept();
  if (!kept.recordsFileOpen) {
    return;
  }
  WriteTextLine(Files.recordsFile, line);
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
  std::size_t first = line.size();
  if (first > room) {
    first = room;
    while (first > 1 && (line[first - 1] == ' ' || line[first] == ' ')) {
      --first;
    }
  }
  start.Append(line.substr(0, first));
  WriteMarkedLine(KeptMark::Original, start.View());
  if (first < line.size()) {
    WriteKeptText(KeptMark::GoesOn, line.substr(first));
  }
  Kept().originalWritten = true;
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
  WriteRecordsFileLine(Import.joinedLine.View());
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
    // A note record that a kept record points to stays whole beside it.
    if (Import.level != '0' && IsPointer(Import.wholeValue)) {
      MarkNoteRecordKept(Import.wholeValue);
    }
    return;
  }
  WriteRecordsFileLine(Import.joinedLine.View());
}

bool NoteRecordKept(std::string_view identifier) {
  return NoteRecordKeptWhole(identifier);
}

bool RecordsFileNeeded() {
  return Kept().recordsFileNeeded || AnyNoteRecordKeptWhole();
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
  kept.recordsFileNeeded = RecordsFileNeeded();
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
