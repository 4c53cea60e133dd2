// Carried fields: KIN fields that travel through GEDCOM as note lines beginning with a
// marker that names the field ("1 NOTE AKA  - Bob"), written by kinexpt and recognised
// again by kinmake.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

// The ten fields, in the order of the record state that holds them.
enum class CarriedField : std::uint8_t { Aka, Note, Foot, Birt, Chr, Deat, Buri, Marr, Div, File };
inline constexpr int CarriedFieldCount = 10;

struct CarriedPrefix {
  std::string_view prefix;
  CarriedField field;
};

// kinmake looks for carried fields in the first lines of a record text file only.
inline constexpr int CarriedLinesReadBack = 9;

// The line beginnings in the order they are tried. After the christening marker with two
// blanks comes the one-blank form that kinexpt writes, so a christening note survives a
// round trip through GEDCOM.
inline constexpr std::array<CarriedPrefix, 13> CarriedPrefixes = {{
    {"1 NOTE AKA  - ", CarriedField::Aka},
    {"1 NOTE NOTE - ", CarriedField::Note},
    {"1 NOTE FOOT - ", CarriedField::Foot},
    {"1 NOTE BIRT - ", CarriedField::Birt},
    {"1 NOTE DEAT - ", CarriedField::Deat},
    {"1 NOTE BURI - ", CarriedField::Buri},
    {"1 NOTE CHR  - ", CarriedField::Chr},
    {"1 NOTE CHR - ", CarriedField::Chr},
    {"1 NOTE MARR - ", CarriedField::Marr},
    {"1 NOTE DIV  - ", CarriedField::Div},
    {"1 NOTE FILE - ", CarriedField::File},
    {"1 NOTE PATH - ", CarriedField::File},
    {"1 NOTE $$", CarriedField::File},
}};

// Marker tags that kinexpt writes in front of note values.
inline constexpr std::string_view NoteMarker = "NOTE";
inline constexpr std::string_view FootnoteMarker = "FOOT";
inline constexpr std::string_view AliasMarker = "AKA ";
inline constexpr std::string_view FileMarker = "FILE";
inline constexpr std::string_view PathMarker = "PATH";
inline constexpr std::string_view DeletedMarker = "FLAG";
inline constexpr std::string_view MarkerSeparator = " - ";
inline constexpr std::string_view FileFormMarker = "$$";
inline constexpr std::string_view DeletedRecordText = "THIS WAS A DELETED RECORD IN THE KIN FILE.";
// A note line of GEDCOM and of record text files; every carried prefix begins with it.
inline constexpr std::string_view GedcomNoteLine = "1 NOTE ";

// What stands after "1 NOTE " in front of a carried value in the form kinmake writes it: the
// field's first prefix without the note line ("AKA  - ", "CHR  - ").
constexpr std::string_view CarriedMarkerOf(CarriedField field) {
  for (const CarriedPrefix& each : CarriedPrefixes) {
    if (each.field == field) {
      return each.prefix.substr(GedcomNoteLine.size());
    }
  }
  return {};
}

// The text after "1 NOTE " of a carried note line: the marker and " - " when markers are
// on and the marker is not empty, then the value; cut at 255 characters.
Text CarriedNoteText(std::string_view marker, std::string_view value, bool markersOn);
// The value of a FILE or PATH line in the file form: "$$" and the name.
Text FileFormValue(std::string_view fileName);

// If the line begins with the prefix (ignoring ASCII case), the rest of the line after it.
bool MatchCarriedPrefix(std::string_view line, std::string_view prefix, std::string_view& rest);
// False when no prefix can match the line: it does not begin with "1 NOTE " and a letter
// that begins a marker (ignoring ASCII case). Most note lines are passed over by this alone.
bool MayCarryField(std::string_view line);
// True when some prefix matches the line: read back, it would carry a field.
bool CarriesField(std::string_view line);

}  // namespace kin
