// Conversion of level-0 and level-1 KIN lines: header and trailer, record lines with their
// GEDCOM identifiers, submitter records, name pieces, links, events and the header's own
// lines; the lines that become notes go to the note collection.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"

namespace kin::expt {

inline constexpr std::string_view SourceLine = "1 SOUR KINEXPT Ver 2.1a";
inline constexpr std::string_view DestinationLine = "1 DEST ";
inline constexpr std::string_view GedFileLine = "1 FILE ";
inline constexpr std::string_view GedDateLine = "1 DATE ";
inline constexpr std::string_view GedNameLine = "1 NAME ";

// GEDCOM events by the fourth character of an EVTn tag ("1" to "4"); empty for none.
inline constexpr std::string_view IndividualEvents[4] = {"BIRT", "DEAT", "BURI", "CHR"};
inline constexpr std::string_view FamilyEvents[4] = {"MARR", "DIV ", "", ""};

// A record line: header, trailer, submitter record, individual or family.
void ConvertLevel0();
// One field of the current record, by its tag.
void ConvertLevel1();

// A record number without its leading zeros and blanks; "0" when nothing is left.
std::string_view StrippedNumber(std::string_view text);
// The whole decimal number of a record number text; 0 for no number ("$1F" is none).
std::int32_t RecordNumberValue(std::string_view text);
// The numbers a record identifier can be made of.
constexpr bool RecordNumberInRange(std::int32_t number) {
  return number >= -1 && number <= 65535;
}
// The number plus one: the number in a record's identifier, 0 to 65536 for the numbers in
// range.
std::uint32_t NextNumber(std::int32_t number);
// The same for a text, as decimal text: 4 gives 5, X7 gives 1, 65535 gives 65536.
BoundedText<11> NextNumberText(std::string_view text);
// False, and the run stops, when the number has no identifier of its own: below -1, beyond
// 65535, or a number too long to be read (which would otherwise count as 0, as text that is
// no number does). `text` is the number as the KIN file has it, for the message.
bool RecordNumberFits(std::int32_t number, std::string_view text);
// The message of a number below -1, followed by the number.
inline constexpr std::string_view RecordNumberBelowMessage =
    "A record number below -1 has no GEDCOM identifier: ";

// A link line: the gedTag and "@", the letter, the record number plus one, "@".
void WriteCrossReference(char letter, std::string_view gedTag);
// Appends a piece to the pending NAME value, after a blank when it is not the first.
void AddNamePiece(std::string_view piece);
// Writes the pending NAME line, if any, and clears it, then a held alias. Nearly every line
// asks, so the question is answered here and only the writing is a call.
void WritePendingNameLines();
inline void WritePendingName() {
  if (Export.namePending || Export.aliasHeld) {
    WritePendingNameLines();
  }
}
// The GEDCOM event line of an EVTn line; remembers its tag for the event notes below it.
void ConvertEvent();
// The header's FILE line with the GEDCOM file's full name and DATE line with today's date.
void WriteHeaderFileLines();

}  // namespace kin::expt
