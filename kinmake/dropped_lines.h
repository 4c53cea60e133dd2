// The kinds of line that kinmake /G reads without a data-error stop although the KIN file has
// no field for them: GEDCOM of today holds them. They are kept (kept_lines.h), each kind is
// counted, and the summary names the count of each kind.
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
  OtherRecords,  // level-0 records of any other kind that is not converted
  // Lines of a standard tag, or of a well-formed tag of no standard, where the KIN file has
  // no field for them; under /G they are kept with the lines below them, notes too.
  OtherEvents,
  EventDetails,
  NameParts,
  Addresses,
  ChangeDates,
  Identifiers,
  Associations,
  OtherTags,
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

// The kind of a tag that the KIN file has no field for where it stands: the standard tags
// of GEDCOM 5.5, 5.5.1 and 7.0 by what they hold, any other well-formed tag (a capital
// letter, then capital letters, digits and underscores) of other tags, one that begins with
// "_" of custom tags. None for a tag that is not well formed: its line is no GEDCOM.
DroppedKind UnheldTagKind(std::string_view tag);
// The current line, of the level, has a tag the KIN file has no field for there: when it
// is a line of GEDCOM, it is dropped with the lines below it (a level-0 line with its whole
// record) and counted, and true is returned; false for a line that is no GEDCOM.
bool DropUnheldLine(char level);

// Every dropped line comes here, the current line with the `lines` of the file it was joined
// from, so that the lines of each kind are taken in one place.
void CountDroppedLines(DroppedKind kind, std::uint32_t lines);
// A count of the summary, when it is not 0: the label, the count with its thousands grouped
// and the noun of one or of more ("  Dropped: 3 links to no record").
void WriteSummaryCount(std::string_view label, std::uint32_t count, std::string_view one,
                       std::string_view more);
// "Kept: 1,769 lines of source citations", a line for each kind met.
void WriteDroppedSummary();

}  // namespace kin::make
