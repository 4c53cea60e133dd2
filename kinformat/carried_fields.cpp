#include "kinformat/carried_fields.h"

#include "common/text_utils.h"

namespace kin {

namespace {

// The first letters of the markers after "1 NOTE ", in upper case.
constexpr std::string_view MarkerLetters = "ANFBDCMP$";

}  // namespace

Text CarriedNoteText(std::string_view marker, std::string_view value, bool markersOn) {
  Text text;
  if (markersOn && !marker.empty()) {
    text.Append(marker);
    text.Append(MarkerSeparator);
  }
  text.Append(value);
  return text;
}

Text FileFormValue(std::string_view fileName) {
  Text value(FileFormMarker);
  value.Append(fileName);
  return value;
}

bool MatchCarriedPrefix(std::string_view line, std::string_view prefix, std::string_view& rest) {
  // The marker's first letter tells the prefixes apart: it is compared first.
  constexpr std::size_t MarkerStart = GedcomNoteLine.size();
  if (line.size() < prefix.size() ||
      (prefix.size() > MarkerStart &&
       UpperChar(line[MarkerStart]) != UpperChar(prefix[MarkerStart]))) {
    return false;
  }
  if (!StartsWithIgnoringCase(line, prefix)) {
    return false;
  }
  rest = line.substr(prefix.size());
  return true;
}

bool MayCarryField(std::string_view line) {
  if (line.size() <= GedcomNoteLine.size() || !StartsWithIgnoringCase(line, GedcomNoteLine)) {
    return false;
  }
  const char first = UpperChar(line[GedcomNoteLine.size()]);
  return MarkerLetters.find(first) != std::string_view::npos;
}

bool CarriesField(std::string_view line) {
  if (!MayCarryField(line)) {
    return false;
  }
  std::string_view rest;
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    if (MatchCarriedPrefix(line, prefix.prefix, rest)) {
      return true;
    }
  }
  return false;
}

}  // namespace kin
