#include "kinmake/lineage_lines.h"

#include <string_view>

#include "common/bounded_text.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kept_lines.h"
#include "kinformat/kin_lines.h"
#include "kinmake/dropped_lines.h"
#include "kinmake/import_state.h"
#include "kinmake/kept_lines.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/note_records.h"
#include "kinmake/record_text_files.h"

namespace kin::make {

namespace {

// Header notes go to the KIN file, written in the second pass; record notes to the record
// text file, written in the first.
bool TargetWritesInThisPass(NoteTarget target) {
  return target == NoteTarget::Header ? !Import.firstPass : Import.firstPass;
}

// GEDCOM 5 doubles an at sign in a text ("jo@@example.org"): the note keeps one. GEDCOM 7
// doubles only an at sign that begins a value ("@@me"), and keeps every other as it is.
char UnescapedText[JoinedLineCapacity];

std::string_view WithSingleAtSigns(std::string_view text) {
  if (Import.gedcom7) {
    return text.starts_with("@@") ? text.substr(1) : text;
  }
  if (text.find("@@") == std::string_view::npos) {
    return text;
  }
  std::size_t size = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    UnescapedText[size++] = text[at];
    if (text[at] == '@' && at + 1 < text.size() && text[at + 1] == '@') {
      ++at;
    }
  }
  return {UnescapedText, size};
}

// While a note record's lines are only looked at: the fingerprint of the record text file
// lines they would give, which are then not written.
std::uint32_t* NoteFingerprint = nullptr;

// Lines that begin with `lineStart` and the marker and hold the text; a text longer than a
// line holds goes on in note lines, split at a blank (or, in a word longer than a line,
// where the line is full), so that no character is lost.
void WriteSplitText(NoteTarget target, std::string_view lineStart, std::string_view marker,
                    std::string_view text) {
  text = WithSingleAtSigns(text);
  bool more = true;
  while (more) {
    const std::size_t room = Text::Capacity - lineStart.size() - marker.size();
    std::string_view piece = text;
    more = text.size() > room;
    if (more) {
      const std::size_t blank = text.rfind(' ', room);
      const bool atBlank = blank != std::string_view::npos && blank > 0;
      piece = text.substr(0, atBlank ? blank : room);
      text.remove_prefix(atBlank ? blank + 1 : room);
    }
    Text line(lineStart);
    line.Append(marker);
    line.Append(piece);
    if (NoteFingerprint != nullptr) {
      *NoteFingerprint =
          AddToFingerprint(*NoteFingerprint, line.View().substr(GedcomNoteLine.size()));
    } else if (target == NoteTarget::Header) {
      CopyUncountedLine(line.View());
    } else {
      WriteRecordTextLine(line.View());
    }
    lineStart = target == NoteTarget::Header ? HeaderNoteLine : GedcomNoteLine;
    marker = {};
  }
}

// One line of note text, after the marker of an event note.
void WriteNoteText(NoteTarget target, std::string_view marker, std::string_view text) {
  if (TargetWritesInThisPass(target)) {
    WriteSplitText(target, target == NoteTarget::Header ? HeaderNoteLine : GedcomNoteLine, marker,
                   text);
  }
}

bool IsNotePointer(std::string_view value) {
  return value.size() >= 3 && value.front() == '@' && value.back() == '@' &&
         value.find(' ') == std::string_view::npos;
}

std::string_view MarkerOf(NoteTarget target) {
  return target == NoteTarget::Event ? Import.eventNoteMarker : std::string_view{};
}

// The current line's note text. Where code page 437 lacks a character of a record's note,
// the line as it stood goes before its text-file lines, with their fingerprint, so that
// kinexpt /G writes it so again while those lines are unchanged.
void WriteCurrentNoteText(NoteTarget target, std::string_view marker) {
  const bool original = Import.firstPass && Import.joinedLine.HasRawOriginal() &&
                        (target == NoteTarget::Record || target == NoteTarget::Event);
  if (original && marker.empty()) {
    std::uint32_t fingerprint = KeptFingerprintStart;
    NoteFingerprint = &fingerprint;
    WriteNoteText(target, marker, Import.wholeValue);
    NoteFingerprint = nullptr;
    KeepOriginal(fingerprint, Import.joinedLine.Original());
  } else if (original) {
    // An event's note: its first text-file line, behind the event's marker, becomes the KIN
    // note of the event, the field the original's fingerprint is of.
    const std::string_view text = WithSingleAtSigns(Import.wholeValue);
    if (text.size() <= Text::Capacity - GedcomNoteLine.size() - marker.size()) {
      KeepOriginal(AddToFingerprint(KeptFingerprintStart, text), Import.joinedLine.Original());
    }
  }
  WriteNoteText(target, marker, Import.wholeValue);
}

// A line of a note record goes where the pointer to it stands, the open note; the event's
// marker comes before the first line.
void WriteNoteRecordLine(std::string_view text, bool first) {
  WriteNoteText(Import.noteTarget, first ? MarkerOf(Import.noteTarget) : std::string_view{}, text);
}

// A pointer to a note record, the open note's text: the record's text, read from the input
// where it stands.
void WritePointedNote(NoteTarget target, std::string_view identifier) {
  // A header note is written in the second pass, but is looked for in the first too, where
  // a missing record is reported, as every data error under /G is.
  if (!TargetWritesInThisPass(target) && target != NoteTarget::Header) {
    return;
  }
  // A note of the record itself keeps its pointer too: the record text file lines of its
  // text stand behind the pointer's original, with their fingerprint, so that kinexpt /G
  // points to the note record again while they are unchanged.
  if (target == NoteTarget::Record && Import.noteLevel == '1' && Import.firstPass) {
    std::uint32_t fingerprint = KeptFingerprintStart;
    NoteFingerprint = &fingerprint;
    const NoteFound looked = ReadNoteRecord(identifier, WriteNoteRecordLine);
    NoteFingerprint = nullptr;
    if (looked == NoteFound::Found) {
      KeepOriginal(fingerprint, Import.joinedLine.Original());
    }
  }
  const NoteFound found = ReadNoteRecord(identifier, WriteNoteRecordLine);
  if (found == NoteFound::Found) {
    return;
  }
  ShowLineError(found == NoteFound::Missing ? "No note record of this identifier"
                                            : "Beyond the note records that a run can find");
  // The pointer itself is kept, so that the note can be found again by hand.
  WriteNoteText(target, MarkerOf(target), identifier);
}

// A NOTE line: its text and its CONT lines go to the header's comments, to the event's note,
// or to the record text file.
void OpenNote(char level) {
  NoteTarget target = NoteTarget::Record;
  if (Import.inHeader) {
    target = NoteTarget::Header;
  } else if (level == '1') {
    // A level-1 line of its own: the lines below it belong to no other line.
    Import.levelOneIllegal = false;
    Import.levelOneWrote = false;
    Import.levelOneName = false;
    Import.eventNoteMarker = {};
  } else if (level == '2' && !Import.eventNoteMarker.empty()) {
    target = NoteTarget::Event;
  }
  Import.noteLevel = level;
  Import.noteTarget = target;
  if (IsNotePointer(Import.wholeValue)) {
    WritePointedNote(target, Import.wholeValue);
  } else {
    WriteCurrentNoteText(target, MarkerOf(target));
  }
  if (target == NoteTarget::Event || (level == '1' && target == NoteTarget::Record)) {
    NoteHeldLine();  // a kept line below the note stands below it again
  }
  ForgetOriginal();  // a note below another line has no anchor of its own
}

// A CONT or CONC line of the open note: below it, or beside it as some programs write it.
bool ContinuesNote(char level) {
  const bool continuation = Import.tag.View() == "CONT" || Import.tag.View() == "CONC";
  return continuation && Import.noteTarget != NoteTarget::None &&
         (level == Import.noteLevel + 1 || level == Import.noteLevel);
}

// The identifier of a level-0 line (@N1@), or empty.
std::string_view IdentifierWord(std::string_view line) {
  if (line.size() < 3 || line[2] != '@') {
    return {};
  }
  const std::size_t blank = line.find(' ', 2);
  return line.substr(2, blank == std::string_view::npos ? std::string_view::npos : blank - 2);
}

// The word after a level-0 line's identifier: the kind of its record.
std::string_view RecordKindWord(std::string_view line) {
  std::size_t at = line.size() < 2 ? line.size() : 2;
  if (at < line.size() && line[at] == '@') {
    const std::size_t blank = line.find(' ', at);
    at = blank == std::string_view::npos ? line.size() : blank + 1;
  }
  const std::size_t end = line.find(' ', at);
  return line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

}  // namespace

bool TakeLineageRecordLine() {
  const DroppedKind kind = DroppedRecordKind(RecordKindWord(Import.lineText.View()));
  if (kind == DroppedKind::None) {
    return false;
  }
  Import.dropRecord = true;
  Import.droppedRecordKind = kind;
  CountDroppedLines(kind, Import.joinedLine.physicalLines);
  // The record goes whole to the records file; a note record too, whose text also stands
  // where a converted line points to it.
  KeepRecordLine();
  if (kind == DroppedKind::NoteRecords && !Import.firstPass &&
      !NoteRecordUsed(IdentifierWord(Import.lineText.View()))) {
    // A note no converted line points to: its text stays in the KIN file as comment lines.
    Import.noteLevel = '0';
    Import.noteTarget = NoteTarget::Header;
    WriteNoteText(NoteTarget::Header, {}, Import.wholeValue);
  }
  return true;
}

bool TakeLineageLine() {
  const char level = Import.level;
  if (level < '1' || level > '9') {
    return false;
  }
  if (PassOverLevelJump(level)) {
    return true;
  }
  const std::uint32_t lines = Import.joinedLine.physicalLines;
  if (Import.droppedLevel != 0) {
    if (level <= Import.droppedLevel) {
      Import.droppedLevel = 0;
    } else {
      // Every line below a kept line is kept with it, its notes too: they come back there.
      Import.noteTarget = NoteTarget::None;
      KeepBranchLine();
      CountDroppedLines(Import.droppedKind, lines);
      return true;
    }
  }
  if (ContinuesNote(level)) {
    WriteCurrentNoteText(Import.noteTarget, {});
    ForgetOriginal();  // a continuation has no anchor of its own
    return true;
  }
  Import.noteTarget = NoteTarget::None;
  const std::string_view tag = Import.tag.View();
  const DroppedKind kind = DroppedBranchKind(level, tag, Import.inHeader);
  if (kind != DroppedKind::None) {
    KeepBranch(kind);
    CountDroppedLines(kind, lines);
    return true;
  }
  if (tag == "NOTE" || tag == "SNOTE") {
    // GEDCOM 7 points to a shared note with SNOTE, as GEDCOM 5 does with NOTE.
    OpenNote(level);
    return true;
  }
  if (tag == "CONT" && level == '2') {
    // A CONT line below any other level-1 line is a note line, as without /G.
    if (!Import.levelOneIllegal && !Import.inHeader) {
      WriteCurrentNoteText(NoteTarget::Record, {});
      ForgetOriginal();
    }
    return true;
  }
  if (tag == "CONC") {
    // Text that continues a line no note opened: kept as a note of its own.
    WriteNoteText(Import.inHeader ? NoteTarget::Header : NoteTarget::Record, {}, Import.wholeValue);
    return true;
  }
  if (level >= '3') {
    KeepBranch(DroppedKind::DeepLevels);
    CountDroppedLines(DroppedKind::DeepLevels, lines);
    return true;
  }
  return false;
}

void CountDroppedRecordLine() {
  KeepRecordLine();
  if (Import.droppedRecordKind != DroppedKind::None) {
    CountDroppedLines(Import.droppedRecordKind, Import.joinedLine.physicalLines);
  }
  const std::string_view line = Import.lineText.View();
  const bool continuation = line.size() >= 6 && line[0] == '1' &&
                            (line.substr(2, 4) == "CONT" || line.substr(2, 4) == "CONC") &&
                            (line.size() == 6 || line[6] == ' ');
  if (Import.noteTarget == NoteTarget::Header && Import.noteLevel == '0' && continuation) {
    WriteNoteText(NoteTarget::Header, {}, Import.wholeValue);
  }
}

void WriteLongTextLine(std::string_view lineStart, std::string_view marker, std::string_view text) {
  if (TargetWritesInThisPass(NoteTarget::Record)) {
    WriteSplitText(NoteTarget::Record, lineStart, marker, text);
  }
}

void ClearLineageState() {
  Import.levelBefore = '0';
  Import.noteLevel = 0;
  Import.noteTarget = NoteTarget::None;
  Import.droppedLevel = 0;
  Import.droppedKind = DroppedKind::None;
  Import.droppedRecordKind = DroppedKind::None;
}

}  // namespace kin::make
