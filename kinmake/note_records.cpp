#include "kinmake/note_records.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/joined_lines.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

// A note record: a hash of its identifier and where its level-0 line starts in the input.
struct NoteIndexEntry {
  std::uint32_t hash;
  std::uint32_t offset;
};

struct NoteIndex {
  std::array<NoteIndexEntry, NoteRecordLimit> entries;
  std::size_t count = 0;
  bool full = false;                  // a note record found no room, or stands beyond 4 GiB
  std::bitset<NoteRecordLimit> used;  // pointed to by a line that was converted
};

NoteIndex Index;
GedcomCharSet IndexCharSet = GedcomCharSet::Cp437;

// The note records are read through a reader of their own on the input's handle.
TextInput NoteReader;
JoinedLineSource NoteSource;
JoinedLine NoteRecordLine;

std::uint32_t HashOf(std::string_view identifier) {
  std::uint32_t hash = 2166136261u;
  for (char c : identifier) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

std::string_view WordAt(std::string_view line, std::size_t& at) {
  while (at < line.size() && IsBlank(line[at])) {
    ++at;
  }
  const std::size_t start = at;
  while (at < line.size() && !IsBlank(line[at])) {
    ++at;
  }
  return line.substr(start, at - start);
}

void AddNoteRecord(std::string_view identifier, std::uint64_t offset) {
  if (Index.count == Index.entries.size() || offset > UINT32_MAX) {
    Index.full = true;
    return;
  }
  Index.entries[Index.count++] = {HashOf(identifier), static_cast<std::uint32_t>(offset)};
}

// One line of the input as the survey sees it (its first piece only).
void SurveyLine(std::string_view line, std::uint64_t offset, bool& inHeader, InputSurvey& survey) {
  std::size_t at = 0;
  const std::string_view level = WordAt(line, at);
  if (level == "0") {
    const std::string_view first = WordAt(line, at);
    inHeader = first == "HEAD";
    if (!first.empty() && first[0] == '@' && WordAt(line, at) == "NOTE") {
      ++survey.noteRecords;
      AddNoteRecord(first, offset);
    }
    return;
  }
  if (inHeader && level == "1" && WordAt(line, at) == "CHAR" && !survey.namedCharSet) {
    survey.namedCharSet = CharSetOfName(TrimmedView(line.substr(at)), survey.charSet);
  }
}

// The entries of one hash, as a range of the sorted index.
std::pair<const NoteIndexEntry*, const NoteIndexEntry*> EntriesOf(std::uint32_t hash) {
  const NoteIndexEntry* begin = Index.entries.data();
  const NoteIndexEntry* end = begin + Index.count;
  return std::equal_range(
      begin, end, NoteIndexEntry{hash, 0},
      [](const NoteIndexEntry& a, const NoteIndexEntry& b) { return a.hash < b.hash; });
}

// The entry of the identifier, its first line read into NoteRecordLine; null when there is none.
const NoteIndexEntry* FindNoteRecord(std::string_view identifier) {
  const auto [first, last] = EntriesOf(HashOf(identifier));
  for (const NoteIndexEntry* entry = first; entry != last; ++entry) {
    SeekTextInput(NoteReader, entry->offset);
    StartJoinedLines(NoteSource, NoteReader, IndexCharSet);
    if (!ReadJoinedLine(NoteSource, NoteRecordLine)) {
      continue;
    }
    std::size_t at = 0;
    const std::string_view line = NoteRecordLine.View();
    WordAt(line, at);
    if (WordAt(line, at) == identifier) {
      return entry;  // else another identifier of the same hash
    }
  }
  return nullptr;
}

}  // namespace

InputSurvey SurveyInput() {
  ResetNoteRecords();
  InputSurvey survey;
  Utf8Scan utf8;
  bool inHeader = false;
  bool lineStart = true;
  TextInput& input = Files.input;
  input.longLinesInPieces = true;
  for (;;) {
    const std::uint64_t offset = TextOffset(input);
    std::string_view piece;
    if (!ReadTextLineView(input, piece)) {
      break;
    }
    if (lineStart) {
      SurveyLine(piece, offset, inHeader, survey);
    }
    ScanUtf8(utf8, piece, input.lineGoesOn);
    lineStart = !input.lineGoesOn;
  }
  CheckIo(RewindTextInput(input));
  if (!survey.namedCharSet) {
    survey.charSet = utf8.valid ? GedcomCharSet::Utf8 : GedcomCharSet::Cp437;
  }
  survey.tooManyNoteRecords = Index.full;
  std::sort(Index.entries.begin(), Index.entries.begin() + static_cast<std::ptrdiff_t>(Index.count),
            [](const NoteIndexEntry& a, const NoteIndexEntry& b) {
              return a.hash < b.hash || (a.hash == b.hash && a.offset < b.offset);
            });
  IndexCharSet = survey.charSet;
  ShareTextInput(NoteReader, input);
  return survey;
}

NoteFound ReadNoteRecord(std::string_view identifier,
                         void (*sink)(std::string_view text, bool first)) {
  const NoteIndexEntry* entry = FindNoteRecord(identifier);
  if (entry == nullptr) {
    return Index.full ? NoteFound::BeyondLimit : NoteFound::Missing;
  }
  Index.used.set(static_cast<std::size_t>(entry - Index.entries.data()));
  sink(JoinedValue(NoteRecordLine.View()), true);
  // The CONT lines up to the next record; other lines of the record (its sources, its
  // change date) are no text of the note.
  while (ReadJoinedLine(NoteSource, NoteRecordLine)) {
    const std::string_view line = NoteRecordLine.View();
    if (line.empty()) {
      continue;
    }
    if (line[0] == '0') {
      break;
    }
    std::size_t at = 0;
    WordAt(line, at);
    const std::string_view tag = WordAt(line, at);
    if (tag == "CONT" || tag == "CONC") {
      sink(JoinedValue(line), false);
    }
  }
  return NoteFound::Found;
}

bool NoteRecordUsed(std::string_view identifier) {
  const auto [first, last] = EntriesOf(HashOf(identifier));
  if (last - first == 1) {
    return Index.used.test(static_cast<std::size_t>(first - Index.entries.data()));
  }
  const NoteIndexEntry* entry = FindNoteRecord(identifier);
  return entry != nullptr &&
         Index.used.test(static_cast<std::size_t>(entry - Index.entries.data()));
}

void ResetNoteRecords() {
  Index.count = 0;
  Index.full = false;
  Index.used.reset();
  IndexCharSet = GedcomCharSet::Cp437;
  NoteReader.handle = -1;
  NoteReader.sharesHandle = false;
}

}  // namespace kin::make
