#include "kinformat/carried_fields.h"

#include "common/text_utils.h"

namespace kin {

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
  if (!StartsWithIgnoringCase(line, prefix)) {
    return false;
  }
  rest = line.substr(prefix.size());
  return true;
}

}  // namespace kin
