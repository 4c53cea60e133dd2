#include "kinmake/note_records.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/joined_lines.h"
#include "kinmake/record_identifiers.h"
#include "kinmake/record_lines.h"
#include "kinmake/words.h"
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

void AddNoteRecord(std::string_view identifier, std::uint64_t offset) {
  if (Index.count == Index.entries.size() || offset > UINT32_MAX) {
    Index.full = true;
    return;
  }
  Index.entries[Index.count++] = {HashOf(identifier), static_cast<std::uint32_t>(offset)};
}

// Where in the header the survey is: the GEDC structure names the version.
struct SurveyPlace {
  bool inHeader = false;
  bool inFormat = false;      // below 1 GEDC
  bool recordsBegun = false;  // a level-0 line other than HEAD was met
};

// A level-0 line: a record of a kind numbered (its identifier noted) or a note record (its
// place indexed); "0 INDI" without an identifier is a record too.
void SurveyRecordLine(std::string_view line, std::size_t at, std::uint64_t offset,
                      SurveyPlace& place, InputSurvey& survey) {
  const auto [identifier, kind] = ReadRecordLineWords(line, at);
  place.inHeader = kind == "HEAD";
  place.inFormat = false;
  place.recordsBegun = place.recordsBegun || !place.inHeader;
  if (kind == "INDI") {
    NoteRecordIdentifier(RecordKind::Individual, identifier);
  } else if (kind == "FAM") {
    NoteRecordIdentifier(RecordKind::Family, identifier);
  } else if (kind == "SUBM" && survey.firstSubmitter.Empty()) {
    survey.firstSubmitter.Assign(identifier);
  } else if (!identifier.empty() && (kind == "NOTE" || kind == "SNOTE")) {
    ++survey.noteRecords;
    AddNoteRecord(identifier, offset);
  }
}

// One line of the input as the survey sees it (its first piece only).
void SurveyLine(std::string_view line, std::uint64_t offset, SurveyPlace& place,
                InputSurvey& survey) {
  std::size_t at = 0;
  const std::string_view level = NextBlankWord(line, at);
  if (level == "0") {
    SurveyRecordLine(line, at, offset, place, survey);
    return;
  }
  if (!place.inHeader) {
    return;
  }
  const std::string_view tag = NextBlankWord(line, at);
  if (level == "1") {
    place.inFormat = tag == "GEDC";
    if (tag == "CHAR" && !survey.namedCharSet) {
      survey.namedCharSet = CharSetOfName(TrimmedView(line.substr(at)), survey.charSet);
    }
  } else if (level == "2" && place.inFormat && tag == "VERS") {
    survey.gedcom7 = NextBlankWord(line, at).starts_with('7');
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
    NextBlankWord(line, at);
    if (NextBlankWord(line, at) == identifier) {
      return entry;  // else another identifier of the same hash
    }
  }
  return nullptr;
}

// The look through the file once its records have begun: only their first lines, and the
// bytes when the header named no character set.
struct RecordsSurvey {
  SurveyPlace& place;
  InputSurvey& survey;
  Utf8Scan& utf8;
};

bool SurveyRecordLineOf(void* context, std::string_view line, std::uint64_t offset) {
  auto& records = *static_cast<RecordsSurvey*>(context);
  SurveyLine(line, offset, records.place, records.survey);
  return true;
}

void ScanBlockForUtf8(void* context, std::string_view bytes) {
  ScanUtf8(static_cast<RecordsSurvey*>(context)->utf8, bytes, true);
}

}  // namespace

InputSurvey SurveyInput() {
  ResetNoteRecords();
  ResetRecordIdentifiers();
  InputSurvey survey;
  Utf8Scan utf8;
  SurveyPlace place;
  bool lineStart = true;
  TextInput& input = Files.input;
  input.longLinesInPieces = true;
  // The header line by line, up to the first record.
  while (!(lineStart && place.recordsBegun)) {
    const std::uint64_t offset = TextOffset(input);
    std::string_view piece;
    if (!ReadTextLineView(input, piece)) {
      break;
    }
    if (lineStart) {
      SurveyLine(piece, offset, place, survey);
    }
    if (!survey.namedCharSet && !survey.gedcom7) {
      // Only a file whose header names no character set is read by what its bytes are.
      ScanUtf8(utf8, piece, input.lineGoesOn);
    }
    lineStart = !input.lineGoesOn;
  }
  const bool bytesCount = !survey.namedCharSet && !survey.gedcom7;
  RecordsSurvey records{place, survey, utf8};
  VisitRecordLines(input, {&records, SurveyRecordLineOf, bytesCount ? ScanBlockForUtf8 : nullptr});
  if (bytesCount) {
    ScanUtf8(utf8, {}, false);
  }
  CheckIo(RewindTextInput(input));
  if (survey.gedcom7) {
    // GEDCOM 7 is UTF-8 whatever the file holds; a byte that is no UTF-8 is read as
    // Windows-1252, as in any UTF-8 file.
    survey.charSet = GedcomCharSet::Utf8;
  } else if (!survey.namedCharSet) {
    survey.charSet = utf8.valid ? GedcomCharSet::Utf8 : GedcomCharSet::Cp437;
  }
  NumberRecords();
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
    NextBlankWord(line, at);
    const std::string_view tag = NextBlankWord(line, at);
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
