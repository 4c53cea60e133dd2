#include "kinmake/dropped_lines.h"

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "platform/console.h"

namespace kin::make {

namespace {

struct DroppedKindRow {
  DroppedKind kind;
  std::string_view what;  // after the count of lines in the summary; empty: not named there
};
constexpr DroppedKindRow DroppedKindRows[] = {
    {DroppedKind::DeepLevels, "of level 3 and more"},
    {DroppedKind::SourceCitations, "of source citations"},
    {DroppedKind::SourceRecords, "of source records"},
    {DroppedKind::RepositoryRecords, "of repository records"},
    {DroppedKind::Multimedia, "of multimedia"},
    {DroppedKind::CustomTags, "of tags that begin with _"},
    {DroppedKind::NoteRecords, {}},
};

struct RecordKindRow {
  std::string_view recordKind;
  DroppedKind kind;
};
constexpr RecordKindRow DroppedRecords[] = {
    {"SOUR", DroppedKind::SourceRecords}, {"REPO", DroppedKind::RepositoryRecords},
    {"OBJE", DroppedKind::Multimedia},    {"NOTE", DroppedKind::NoteRecords},
    {"SNOTE", DroppedKind::NoteRecords},
};

std::uint32_t& CountOf(DroppedKind kind) {
  return Import.droppedLines[static_cast<std::size_t>(kind)];
}

}  // namespace

DroppedKind DroppedRecordKind(std::string_view recordKind) {
  if (!recordKind.empty() && recordKind[0] == '_') {
    return DroppedKind::CustomTags;
  }
  for (const RecordKindRow& row : DroppedRecords) {
    if (row.recordKind == recordKind) {
      return row.kind;
    }
  }
  return DroppedKind::None;
}

DroppedKind DroppedBranchKind(char level, std::string_view tag, bool inHeader) {
  if (!tag.empty() && tag[0] == '_') {
    return DroppedKind::CustomTags;
  }
  if (tag == "OBJE") {
    return DroppedKind::Multimedia;
  }
  if (tag == "SOUR" && !inHeader && (level == '1' || level == '2')) {
    return DroppedKind::SourceCitations;
  }
  return DroppedKind::None;
}

void CountDroppedLines(DroppedKind kind, std::uint32_t lines) {
  CountOf(kind) += lines;
}

void WriteDroppedSummary() {
  for (const DroppedKindRow& row : DroppedKindRows) {
    if (row.what.empty() || CountOf(row.kind) == 0) {
      continue;
    }
    ConsoleWrite("  Dropped: ");
    ConsoleWrite(GroupedDecimalText(CountOf(row.kind)).View());
    ConsoleWrite(CountOf(row.kind) == 1 ? " line " : " lines ");
    ConsoleWriteLine(row.what);
  }
}

}  // namespace kin::make
