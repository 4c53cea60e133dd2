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
  constexpr std::size_t MarkerStart = GedcomNoteLine.size();
  if (line.size() <= MarkerStart || line[0] != GedcomNoteLine[0] || line[1] != ' ' ||
      line[MarkerStart - 1] != ' ') {
    return false;
  }
  // "NOTE" in either case: a letter or'ed with 32 is its lower case, and no other code is.
  for (std::size_t i = 2; i < MarkerStart - 1; ++i) {
    if ((line[i] | 0x20) != (GedcomNoteLine[i] | 0x20)) {
      return false;
    }
  }
  return MarkerLetters.find(UpperChar(line[MarkerStart])) != std::string_view::npos;
}

bool CarriesField(std::string_view line) {
  if (!MayCarryField(line)) {
    return false;
  }
  // Past "1 NOTE " and the marker's first letter, only the prefixes of that letter are
  // compared, from their second letter on.
  constexpr std::size_t MarkerStart = GedcomNoteLine.size();
  const char first = UpperChar(line[MarkerStart]);
  for (const CarriedPrefix& each : CarriedPrefixes) {
    const std::string_view prefix = each.prefix;
    if (prefix[MarkerStart] != first || line.size() < prefix.size()) {
      continue;
    }
    std::size_t i = MarkerStart + 1;
    while (i < prefix.size() && UpperChar(line[i]) == prefix[i]) {
      ++i;
    }
    if (i == prefix.size()) {
      return true;
    }
  }
  return false;
}

}  // namespace kin
