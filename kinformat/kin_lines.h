// The fixed texts of KIN files: record lines, header lines, field line beginnings,
// tags and the levels of lines that carry a tag. Both converters build and read their
// lines from these constants only.
#pragma once

#include <array>
#include <string_view>

namespace kin {

// Record lines. A family with fields has two blanks after FAM; a placeholder family one.
inline constexpr std::string_view IndividualRecordLine = "0 INDI ";
inline constexpr std::string_view FamilyRecordLine = "0 FAM  ";
inline constexpr std::string_view PlaceholderFamilyLine = "0 FAM ";
inline constexpr std::string_view PlaceholderSurnameLine = "1 LAST *****";
inline constexpr std::string_view TrailerLine = "0 TRLR";

// Header lines, in the order they are written after the echoed HEAD line.
inline constexpr std::string_view HeaderSourceLine = "1 SOUR ";
inline constexpr std::string_view HeaderDestinationLine = "1 DEST KP";
inline constexpr std::string_view HeaderInputLine = "1 IFIL ";
inline constexpr std::string_view HeaderOutputLine = "1 OFIL ";
inline constexpr std::string_view HeaderCreationLine = "1 CREA";
inline constexpr std::string_view HeaderProgramLine = "2 PROG KINMAKE.EXE";
inline constexpr std::string_view HeaderDateLine = "2 DATE ";
inline constexpr std::string_view HeaderVersionLine = "2 VERS 2.0a";

// Field line beginnings; the value follows directly.
inline constexpr std::string_view AliasLine = "1 AKA  ";
inline constexpr std::string_view GivenNameLine = "1 FIRS ";
inline constexpr std::string_view MiddleNameLine = "1 MIDD ";
inline constexpr std::string_view SurnameLine = "1 LAST ";
// The title, where kinmake /G also keeps a name's suffix (Jr., III).
inline constexpr std::string_view TitleLine = "1 TITL ";
inline constexpr std::string_view NoteLine = "1 NOTE ";
inline constexpr std::string_view FileLine = "1 FILE ";
inline constexpr std::string_view FootnoteLine = "1 FOOT ";
inline constexpr std::string_view EventNoteLine = "2 NOTE ";
// A note of the GEDCOM header: a comment line, which no reader takes for a field.
inline constexpr std::string_view HeaderNoteLine = "* NOTE ";
inline constexpr std::string_view PlaceDetailLine = "2 DETL ";
inline constexpr std::string_view Address1Line = "2 ADR1 ";
inline constexpr std::string_view Address2Line = "2 ADR2 ";
inline constexpr std::string_view Address3Line = "2 ADR3 ";
inline constexpr std::string_view Address4Line = "2 ADR4 ";

// The surname of a name of more parts than the name conversion takes.
inline constexpr std::string_view UnknownSurname = "*UNKNOWN";

// KIN tags of events and links.
inline constexpr std::string_view BirthOrMarriageTag = "EVT1";
inline constexpr std::string_view DeathOrDivorceTag = "EVT2";
inline constexpr std::string_view BurialTag = "EVT3";
inline constexpr std::string_view ChristeningTag = "EVT4";
inline constexpr std::string_view ReferenceNumberTag = "NUMB";
inline constexpr std::string_view SpouseInTag = "MREC";
inline constexpr std::string_view ChildInTag = "PREC";

// Levels of the lines that carry a tag; "*" marks a comment line.
inline constexpr char CommentLevel = '*';
constexpr bool IsTaggedLevel(char level) {
  return level == '0' || level == '1' || level == '2';
}

// Capacities of KIN values.
inline constexpr int NamePartCapacity = 23;
inline constexpr int AddressCapacity = 23;
inline constexpr int PlaceCapacity = 63;
inline constexpr int AliasFromNameCapacity = 63;
inline constexpr std::size_t ReferenceNumberLimit = 8;

}  // namespace kin
