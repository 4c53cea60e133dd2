/*
 * Sorts GEDCOM lines that the KIN file has no field for into kinds, marks them as dropped and
 * reports how many of each kind were met. Three classifiers answer for a record, for a branch of
 * lines and for a single tag, and give None when they make no claim. DropUnheldLine puts the last
 * of them to work on the current line: it takes line and tag from the shared Import state and
 * writes there what is being dropped. The totals grow in Import.droppedLines through
 * CountDroppedLines, so WriteDroppedSummary has its full figures only after the input has been
 * read.
 */
#include "kinmake/dropped_lines.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "platform/console.h"

namespace kin::make {

namespace {

// Ties a kind to its wording in the summary. Rows are matched by `kind` and not by position, so
// their order decides only the order of the printed lines.
struct DroppedKindRow {
  DroppedKind kind;
  std::string_view what;  // after the count of lines in the summary; empty: not named there
};
// A new DroppedKind needs a row here: without one its lines are still counted, but the summary
// leaves them out and nothing reports the gap.
constexpr DroppedKindRow DroppedKindRows[] = {
    {DroppedKind::DeepLevels, "of level 3 and more"},
    {DroppedKind::SourceCitations, "of source citations"},
    {DroppedKind::SourceRecords, "of source records"},
    {DroppedKind::RepositoryRecords, "of repository records"},
    {DroppedKind::Multimedia, "of multimedia"},
    {DroppedKind::OtherRecords, "of other records"},
    {DroppedKind::OtherEvents, "of other events and attributes"},
    {DroppedKind::EventDetails, "of details below events and links"},
    {DroppedKind::NameParts, "of name parts"},
    {DroppedKind::Addresses, "of addresses"},
    {DroppedKind::ChangeDates, "of change dates"},
    {DroppedKind::Identifiers, "of identifiers"},
    {DroppedKind::Associations, "of associations and aliases"},
    {DroppedKind::OtherTags, "of other tags"},
    {DroppedKind::CustomTags, "of tags that begin with _"},
    {DroppedKind::NoteRecords, {}},
};

// The record kind is compared whole, so it must be spelled here without the blanks that pad a tag.
struct RecordKindRow {
  std::string_view recordKind;
  DroppedKind kind;
};
constexpr RecordKindRow DroppedRecords[] = {
    {"SOUR", DroppedKind::SourceRecords}, {"REPO", DroppedKind::RepositoryRecords},
    {"OBJE", DroppedKind::Multimedia},    {"NOTE", DroppedKind::NoteRecords},
    {"SNOTE", DroppedKind::NoteRecords},
};

// A tag may stand in one row only. The sort does not keep equal tags in their listed order, so
// with two rows it would be open which kind is found.
struct TagKindRow {
  std::string_view tag;
  DroppedKind kind;
};
// The standard tags of GEDCOM 5.5, 5.5.1 and 7.0 by what their lines hold. The others (HEAD,
// GEDC, CHAR, LANG, MIME, TRAN, SCHMA, NAME, SEX, NOTE, SNOTE, CONT, REPO, SUBM, ANCI, DESI,
// SUBN and the rest) are of other tags, as a well-formed tag of no standard is.
constexpr TagKindRow UnheldTags[] = {
    // Events, attributes and ordinances of individuals and families.
    {"ADOP", DroppedKind::OtherEvents},
    {"ANUL", DroppedKind::OtherEvents},
    {"BAPL", DroppedKind::OtherEvents},
    {"BAPM", DroppedKind::OtherEvents},
    {"BARM", DroppedKind::OtherEvents},
    {"BASM", DroppedKind::OtherEvents},
    {"BIRT", DroppedKind::OtherEvents},
    {"BLES", DroppedKind::OtherEvents},
    {"BURI", DroppedKind::OtherEvents},
    {"CAST", DroppedKind::OtherEvents},
    {"CENS", DroppedKind::OtherEvents},
    {"CHR", DroppedKind::OtherEvents},
    {"CHRA", DroppedKind::OtherEvents},
    {"CONF", DroppedKind::OtherEvents},
    {"CONL", DroppedKind::OtherEvents},
    {"CREM", DroppedKind::OtherEvents},
    {"DEAT", DroppedKind::OtherEvents},
    {"DIV", DroppedKind::OtherEvents},
    {"DIVF", DroppedKind::OtherEvents},
    {"DSCR", DroppedKind::OtherEvents},
    {"EDUC", DroppedKind::OtherEvents},
    {"EMIG", DroppedKind::OtherEvents},
    {"ENDL", DroppedKind::OtherEvents},
    {"ENGA", DroppedKind::OtherEvents},
    {"EVEN", DroppedKind::OtherEvents},
    {"FACT", DroppedKind::OtherEvents},
    {"FCOM", DroppedKind::OtherEvents},
    {"GRAD", DroppedKind::OtherEvents},
    {"IDNO", DroppedKind::OtherEvents},
    {"IMMI", DroppedKind::OtherEvents},
    {"INIL", DroppedKind::OtherEvents},
    {"MARB", DroppedKind::OtherEvents},
    {"MARC", DroppedKind::OtherEvents},
    {"MARL", DroppedKind::OtherEvents},
    {"MARR", DroppedKind::OtherEvents},
    {"MARS", DroppedKind::OtherEvents},
    {"NATI", DroppedKind::OtherEvents},
    {"NATU", DroppedKind::OtherEvents},
    {"NCHI", DroppedKind::OtherEvents},
    {"NMR", DroppedKind::OtherEvents},
    {"NO", DroppedKind::OtherEvents},  // an event that did not happen
    {"OCCU", DroppedKind::OtherEvents},
    {"ORDI", DroppedKind::OtherEvents},
    {"ORDN", DroppedKind::OtherEvents},
    {"PROB", DroppedKind::OtherEvents},
    {"PROP", DroppedKind::OtherEvents},
    {"RELI", DroppedKind::OtherEvents},
    {"RESI", DroppedKind::OtherEvents},
    {"RETI", DroppedKind::OtherEvents},
    {"SLGC", DroppedKind::OtherEvents},
    {"SLGS", DroppedKind::OtherEvents},
    {"SSN", DroppedKind::OtherEvents},
    {"TITL", DroppedKind::OtherEvents},
    {"WILL", DroppedKind::OtherEvents},
    // What is told of an event, and of a link to a family.
    {"AGE", DroppedKind::EventDetails},
    {"AGNC", DroppedKind::EventDetails},
    {"CAUS", DroppedKind::EventDetails},
    {"CHIL", DroppedKind::EventDetails},
    {"DATE", DroppedKind::EventDetails},
    {"FAMC", DroppedKind::EventDetails},
    {"FAMS", DroppedKind::EventDetails},
    {"HUSB", DroppedKind::EventDetails},
    {"LATI", DroppedKind::EventDetails},
    {"LONG", DroppedKind::EventDetails},
    {"MAP", DroppedKind::EventDetails},
    {"PEDI", DroppedKind::EventDetails},
    {"PHRASE", DroppedKind::EventDetails},
    {"PLAC", DroppedKind::EventDetails},
    {"RESN", DroppedKind::EventDetails},
    {"SDATE", DroppedKind::EventDetails},
    {"STAT", DroppedKind::EventDetails},
    {"TEMP", DroppedKind::EventDetails},
    {"TIME", DroppedKind::EventDetails},
    {"TYPE", DroppedKind::EventDetails},
    {"WIFE", DroppedKind::EventDetails},
    // The pieces of a name, which the NAME line holds whole.
    {"FONE", DroppedKind::NameParts},
    {"GIVN", DroppedKind::NameParts},
    {"NICK", DroppedKind::NameParts},
    {"NPFX", DroppedKind::NameParts},
    {"NSFX", DroppedKind::NameParts},
    {"ROMN", DroppedKind::NameParts},
    {"SPFX", DroppedKind::NameParts},
    {"SURN", DroppedKind::NameParts},
    {"ADDR", DroppedKind::Addresses},
    {"ADR1", DroppedKind::Addresses},
    {"ADR2", DroppedKind::Addresses},
    {"ADR3", DroppedKind::Addresses},
    {"CITY", DroppedKind::Addresses},
    {"CTRY", DroppedKind::Addresses},
    {"EMAIL", DroppedKind::Addresses},
    {"FAX", DroppedKind::Addresses},
    {"PHON", DroppedKind::Addresses},
    {"POST", DroppedKind::Addresses},
    {"STAE", DroppedKind::Addresses},
    {"WWW", DroppedKind::Addresses},
    {"CHAN", DroppedKind::ChangeDates},
    {"CREA", DroppedKind::ChangeDates},
    {"AFN", DroppedKind::Identifiers},
    {"EXID", DroppedKind::Identifiers},
    {"REFN", DroppedKind::Identifiers},
    {"RFN", DroppedKind::Identifiers},
    {"RIN", DroppedKind::Identifiers},
    {"UID", DroppedKind::Identifiers},
    {"ALIA", DroppedKind::Associations},
    {"ASSO", DroppedKind::Associations},
    {"RELA", DroppedKind::Associations},
    {"ROLE", DroppedKind::Associations},
    // The parts of a source citation or a source, and of a multimedia link or file.
    {"ABBR", DroppedKind::SourceCitations},
    {"AUTH", DroppedKind::SourceCitations},
    {"CALN", DroppedKind::SourceCitations},
    {"DATA", DroppedKind::SourceCitations},
    {"PAGE", DroppedKind::SourceCitations},
    {"PUBL", DroppedKind::SourceCitations},
    {"QUAY", DroppedKind::SourceCitations},
    {"SOUR", DroppedKind::SourceCitations},
    {"TEXT", DroppedKind::SourceCitations},
    {"BLOB", DroppedKind::Multimedia},
    {"CROP", DroppedKind::Multimedia},
    {"FILE", DroppedKind::Multimedia},
    {"FORM", DroppedKind::Multimedia},
    {"HEIGHT", DroppedKind::Multimedia},
    {"LEFT", DroppedKind::Multimedia},
    {"MEDI", DroppedKind::Multimedia},
    {"OBJE", DroppedKind::Multimedia},
    {"TOP", DroppedKind::Multimedia},
    {"WIDTH", DroppedKind::Multimedia},
};

// The same rows in the order of their tags, for a search that halves them: a file of today
// has thousands of such lines.
constexpr auto TagsInOrder = [] {
  // The size comes from UnheldTags itself, so a new tag is added there alone, in the group where
  // it reads best, and is put in order when the program is compiled.
  std::array<TagKindRow, std::size(UnheldTags)> rows{};
  std::copy(std::begin(UnheldTags), std::end(UnheldTags), rows.begin());
  // UnheldTagKind searches with the same comparison of tags; if one changes, the other must too,
  // or the search misses tags that are listed. A shorter tag comes before a longer one that begins
  // with it: CHR, then CHRA.
  std::sort(rows.begin(), rows.end(),
            [](const TagKindRow& a, const TagKindRow& b) { return a.tag < b.tag; });
  return rows;
}();

// Plain comparisons keep the locale out of it, and a byte above 127 is no capital whether char is
// signed or not.
bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool IsTagChar(char c) {
  return IsCapital(c) || (c >= '0' && c <= '9') || c == '_';
}

// A capital letter or "_", then capital letters, digits and underscores ("_" alone is none).
bool WellFormedTag(std::string_view tag) {
  // The test for an empty tag must come first, as the others read tag[0].
  if (tag.empty() || (!IsCapital(tag[0]) && (tag[0] != '_' || tag.size() == 1))) {
    return false;
  }
  for (const char c : tag) {
    if (!IsTagChar(c)) {
      return false;
    }
  }
  return true;
}

// Gives a reference, so the same lookup serves for adding and for reading. The enum value is the
// index, so Import.droppedLines needs an element for each kind up to NoteRecords.
std::uint32_t& CountOf(DroppedKind kind) {
  return Import.droppedLines[static_cast<std::size_t>(kind)];
}

}  // namespace

// The underscore is looked at before the table, so a custom record needs no row. INDI, for
// example, is in neither and gives None.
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

// `level` is the digit as a character, not a number. SOUR and OBJE stand in UnheldTags with the
// same kinds as here, so such a line is counted alike whichever function classifies it.
DroppedKind DroppedBranchKind(char level, std::string_view tag, bool inHeader) {
  if (!tag.empty() && tag[0] == '_') {
    return DroppedKind::CustomTags;
  }
  if (tag == "OBJE") {
    return DroppedKind::Multimedia;
  }
  // In the header SOUR names the program that wrote the file and is no citation. At level 0 it is
  // a record, which DroppedRecordKind answers for.
  if (tag == "SOUR" && !inHeader && (level == '1' || level == '2')) {
    return DroppedKind::SourceCitations;
  }
  return DroppedKind::None;
}

DroppedKind UnheldTagKind(std::string_view tag) {
  // Must stay first: it also makes sure that the tag is not empty before tag[0] is read.
  if (!WellFormedTag(tag)) {
    return DroppedKind::None;
  }
  if (tag[0] == '_') {
    return DroppedKind::CustomTags;
  }
  // Finds the first row whose tag is not less than the wanted one, which need not be equal. NUMB
  // lands on OBJE, the next tag in order.
  const auto row = std::lower_bound(
      TagsInOrder.begin(), TagsInOrder.end(), tag,
      [](const TagKindRow& entry, std::string_view wanted) { return entry.tag < wanted; });
  // A tag after the last row, such as ZZZ, gives end(), so that is tested before the row is read.
  // NUMB differs from OBJE and becomes OtherTags.
  return row != TagsInOrder.end() && row->tag == tag ? row->kind : DroppedKind::OtherTags;
}

bool DropUnheldLine(char level) {
  // The level is one character and a blank follows it ("1BIRT" is no GEDCOM line); the tag
  // is the first word after it, padded with blanks, and at level 0 the record's kind.
  const std::string_view line = Import.lineText.View();
  // Without a blank find gives npos, and substr then takes the whole tag.
  const std::string_view tag = Import.tag.View().substr(0, Import.tag.View().find(' '));
  DroppedKind kind = line.size() > 1 && line[1] == ' ' ? UnheldTagKind(tag) : DroppedKind::None;
  // Nothing in Import has been changed yet, so after false the caller still has the line as it
  // was.
  if (kind == DroppedKind::None) {
    return false;
  }
  // At level 0 the tag's own kind has served only to show that the line is GEDCOM. A SUBM record,
  // OtherTags by its tag, is counted under OtherRecords.
  if (level == '0') {
    kind = DroppedKind::OtherRecords;
    Import.droppedRecordKind = kind;
  } else {
    // Level and kind are set together, as they describe one branch. No further line is read here;
    // the lines below are counted by later calls.
    Import.droppedLevel = level;
    Import.droppedKind = kind;
  }
  // A line joined from three lines of the file adds 3, so joinedLine must still belong to the
  // current line.
  CountDroppedLines(kind, Import.joinedLine.physicalLines);
  return true;
}

void CountDroppedLines(DroppedKind kind, std::uint32_t lines) {
  CountOf(kind) += lines;
}

// No blank is put after the count, so `one` and `more` must begin with their own.
void WriteSummaryCount(std::string_view label, std::uint32_t count, std::string_view one,
                       std::string_view more) {
  if (count == 0) {
    return;
  }
  ConsoleWrite(label);
  // The grouped text is a temporary that lasts until the end of this statement, so its view must
  // be used here and not stored.
  ConsoleWrite(GroupedDecimalText(count).View());
  ConsoleWriteLine(count == 1 ? one : more);
}

void WriteDroppedSummary() {
  for (const DroppedKindRow& row : DroppedKindRows) {
    // NoteRecords has no wording and is passed over even when its count is above 0. The test for 0
    // saves building both texts for a line that WriteSummaryCount would not write.
    if (row.what.empty() || CountOf(row.kind) == 0) {
      continue;
    }
    // Both forms are built before the count is looked at. One multimedia line gives "Kept: 1 line
    // of multimedia", two give "Kept: 2 lines of multimedia".
    Text one(" line ");
    one.Append(row.what);
    Text more(" lines ");
    more.Append(row.what);
    WriteSummaryCount("     Kept: ", CountOf(row.kind), one.View(), more.View());
  }
}

}  // namespace kin::make
