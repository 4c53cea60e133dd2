// The kinds of line that kinmake /G passes over without a data-error stop: GEDCOM of today
// holds them, a KIN file has no field for them. Each is counted, and the summary names the
// count of each kind, so that nothing is dropped unseen.
#pragma once

#include <cstdint>
#include <string_view>

namespace kin::make {

enum class DroppedKind : std::uint8_t {
  None,
  DeepLevels,  // lines of level 3 and more that are no note
  SourceCitations,
  SourceRecords,
  RepositoryRecords,
  Multimedia,
  CustomTags,
  NoteRecords,  // consumed: their text stands where they are pointed to
  Count,
};

inline constexpr std::size_t DroppedKindCount = static_cast<std::size_t>(DroppedKind::Count);

// The kind of a level-0 record dropped whole: a source, repository, multimedia or note record,
// or a record whose kind begins with "_"; None for any other kind.
DroppedKind DroppedRecordKind(std::string_view recordKind);
// The kind of a line that is dropped with the lines below it: a source citation (levels 1
// and 2, outside the header), a multimedia link, a tag that begins with "_"; None otherwise.
DroppedKind DroppedBranchKind(char level, std::string_view tag, bool inHeader);

void CountDroppedLines(DroppedKind kind, std::uint32_t lines);
// "Dropped: 1,769 lines of source citations", a line for each kind met.
void WriteDroppedSummary();

}  // namespace kin::make
