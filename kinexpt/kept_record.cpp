#include "kinexpt/kept_record.h"

#include "common/bounded_text.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_store.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

KeptStore KeptLines;

void WriteKeptSink(std::string_view line, void*) {
  WriteKeptGedLine(line);
}

// One line of the record looked through: true when it is the next record's line. The value
// of a FILE line is taken as the conversion takes it: the line trimmed, the character after
// the level dropped, the tag up to the first blank, the blanks in front of the value gone.
[[gnu::noinline]] bool LookAtAnyLine(std::string_view line, Text& fileName) {
  const std::string_view trimmed = TrimmedView(line);
  if (trimmed.empty()) {
    return false;
  }
  if (trimmed[0] == '0') {
    return true;
  }
  if (trimmed[0] != '1' || trimmed.size() <= 2) {
    return false;
  }
  const std::string_view rest = trimmed.substr(2);
  const std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || rest.substr(0, blank) != FileMarker) {
    return false;
  }
  std::string_view value = rest.substr(blank + 1);
  while (!value.empty() && IsBlank(value[0])) {
    value.remove_prefix(1);
  }
  if (!value.empty()) {
    fileName = value;
  }
  return false;
}

// Nearly every line begins with its level, and nearly every one of them is neither a record
// line nor a FILE line: told by its first characters, with no trimming.
bool LookAtLine(std::string_view line, Text& fileName) {
  if (!line.empty() && !IsBlank(line[0]) && line[0] != '0' &&
      !(line[0] == '1' && line.size() > 6 && line.substr(2, 4) == FileMarker)) {
    return false;
  }
  return LookAtAnyLine(line, fileName);
}

// The record's lines among the bytes, each ended by a line feed; true when the next record
// line is among them, or when they are the last of the file. (A file whose lines end in a
// carriage return alone reads as one long line here: its text files are read at the record's
// end, and their kept lines written there.)
bool LookThroughBytes(std::string_view bytes, bool last, Text& fileName) {
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      if (!last) {
        return false;
      }
      end = bytes.size();
    }
    if (LookAtLine(bytes.substr(0, end), fileName)) {
      return true;
    }
    bytes.remove_prefix(end < bytes.size() ? end + 1 : end);
  }
  return last;
}

// The text file the record's last FILE line names, found by looking ahead from where the
// input stands: in the bytes its buffer holds when the record ends there, as nearly every
// record does, else with a second reader of the input.
bool FindRecordTextFile(Text& fileName) {
  TextInput& input = Files.input;
  const std::string_view held(input.buffer + input.position, input.filled - input.position);
  if (input.position <= input.filled && LookThroughBytes(held, input.endOfData, fileName)) {
    return !fileName.Empty();
  }
  fileName.Clear();
  ShareTextInput(Files.keptFile, input);
  SeekTextInput(Files.keptFile, TextOffset(input));
  std::string_view line;
  while (ReadTextLineView(Files.keptFile, line) && !LookAtLine(line, fileName)) {
  }
  CheckIo(CloseTextInput(Files.keptFile));
  return !fileName.Empty();
}

// The original of a note line (NOTE, CONT or CONC).
bool IsNoteLineOriginal(std::string_view text) {
  const std::size_t tag = text.find(' ');
  if (tag == std::string_view::npos) {
    return false;
  }
  const std::string_view rest = text.substr(tag + 1);
  return rest.starts_with("NOTE") || rest.starts_with("CONT") || rest.starts_with("CONC");
}

void ReadKeptLines(TextInput& file) {
  ClearKeptStore(KeptLines);
  std::string_view line;
  KeptTextLine kept;
  Export.keptPointedNotes = false;
  while (ReadTextLineView(file, line)) {
    if (ReadKeptTextLine(line, kept)) {
      AddKeptTextLine(KeptLines, kept);
      // A note read from a note record, or one of letters code page 437 lacks: the
      // original of its line stands before it.
      Export.keptPointedNotes = Export.keptPointedNotes ||
                                (kept.mark == KeptMark::Original && IsNoteLineOriginal(kept.text));
    }
  }
  Export.keptLinesActive = KeptLines.count > 0 || KeptLines.full;
}

void ReportKeptLinesAtEnd() {
  ConsoleWrite(KeptLinesAtEndMessage);
  ConsoleWriteLine(Export.recordId);
}

}  // namespace

void StartKeptRecord() {
  ClearPointedNotes();
  Export.keptPointedNotes = false;
  Text fileName;
  if (!WritingLineage() || !FindRecordTextFile(fileName)) {
    return;
  }
  Export.aheadFileName = fileName;
  if (!OpenTextFileToRead(Files.keptFile, fileName.View())) {
    Export.textFileAheadUnread = true;
    return;
  }
  Export.textFileAhead = true;
  ReadKeptLines(Files.keptFile);
  if (Export.keptPointedNotes) {
    CheckIo(RewindTextInput(Files.keptFile));
    FindPointedNotesAhead(Files.keptFile);
  }
}

void EndKeptRecord() {
  if (Export.keptLinesActive) {
    Export.keptLinesActive = false;
    Export.fingerprintOffered = false;
    WriteRecordEnd(KeptLines, WriteKeptSink, nullptr);
    if (KeptLines.full) {
      ReportKeptLinesAtEnd();
      WriteKeptLinesLeftInFile(Files.keptFile, KeptLines.roomEndedAt);
    }
  }
  if (Export.textFileAhead) {
    CheckIo(CloseTextInput(Files.keptFile));
  }
  Export.textFileAhead = false;
  Export.textFileAheadUnread = false;
}

void WriteOriginalOnly(std::string_view levelAndTag) {
  if (!Export.keptLinesActive) {
    return;
  }
  const std::uint32_t* fingerprint = Export.fingerprintOffered ? &Export.lineFingerprint : nullptr;
  Export.fingerprintOffered = false;
  const std::string_view original =
      TrackWrittenLine(KeptLines, levelAndTag, fingerprint, WriteKeptSink, nullptr, false);
  if (!original.empty()) {
    WriteKeptGedLine(original);
  }
}

void WriteTrackedLine(std::string_view line) {
  const std::uint32_t* fingerprint = Export.fingerprintOffered ? &Export.lineFingerprint : nullptr;
  Export.fingerprintOffered = false;
  const std::string_view original =
      TrackWrittenLine(KeptLines, line, fingerprint, WriteKeptSink, nullptr, true);
  if (original.empty()) {
    WriteUntrackedGedLine(line);
  } else {
    WriteKeptGedLine(original);
  }
  if (line.starts_with("0 ")) {
    WriteRecordStart(KeptLines, WriteKeptSink, nullptr);
  }
}

bool NameKeepsItsKind() {
  return Export.keptLinesActive && OpenLineKeeps(KeptLines, 1, "TYPE");
}

TextInput* TextFileReadAhead(std::string_view fileName) {
  if (!Export.textFileAhead || Export.aheadFileName.View() != fileName) {
    return nullptr;
  }
  CheckIo(RewindTextInput(Files.keptFile));
  return &Files.keptFile;
}

bool TextFileUnreadAhead(std::string_view fileName) {
  return Export.textFileAheadUnread && Export.aheadFileName.View() == fileName;
}

void WriteKeptLinesLeftInFile(TextInput& file, std::uint32_t skip) {
  CheckIo(RewindTextInput(file));
  std::string_view line;
  KeptTextLine kept;
  std::uint32_t index = 0;
  bool goesOnto = false;  // the last line taken was a kept line, written
  Text concHead;
  while (ReadTextLineView(file, line)) {
    if (!ReadKeptTextLine(line, kept) || index++ < skip) {
      continue;
    }
    if (kept.mark == KeptMark::GoesOn) {
      if (goesOnto) {
        Text conc(concHead);
        conc.Append(kept.text);
        WriteKeptGedLine(conc.View());
      }
      continue;
    }
    goesOnto = kept.mark == KeptMark::Kept;
    if (!goesOnto) {
      continue;
    }
    WriteKeptGedLine(kept.text);
    // A continuation stands one level below the line, beside a CONT or CONC line.
    std::size_t digits = 0;
    std::uint32_t level = 0;
    while (digits < kept.text.size() && digits < 2 && kept.text[digits] >= '0' &&
           kept.text[digits] <= '9') {
      level = level * 10 + static_cast<std::uint32_t>(kept.text[digits++] - '0');
    }
    const std::string_view tag = kept.text.substr(std::min(digits + 1, kept.text.size()), 4);
    concHead = DecimalText(tag == "CONT" || tag == "CONC" ? level : level + 1).View();
    concHead.Append(" CONC ");
  }
}

}  // namespace kin::expt
