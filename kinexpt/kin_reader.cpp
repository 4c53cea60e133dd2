#include "kinexpt/kin_reader.h"

#include "kinexpt/export_state.h"
#include "kinformat/kin_lines.h"

namespace kin {

void SplitKinLine(std::string_view trimmedLine) {
  Export.tag = {};
  Export.value = {};
  Export.level = trimmedLine.empty() ? '\0' : trimmedLine[0];
  // The character after the level is dropped whatever it is.
  Export.rest = trimmedLine.size() > 2 ? trimmedLine.substr(2) : std::string_view{};
  if (!IsTaggedLevel(Export.level)) {
    return;
  }
  // Tags are short: a plain walk finds the blank after them sooner than a library search.
  std::size_t blank = 0;
  while (blank < Export.rest.size() && Export.rest[blank] != ' ') {
    ++blank;
  }
  if (blank == Export.rest.size()) {
    Export.tag = Export.rest;
  } else {
    Export.tag = Export.rest.substr(0, blank);
    Export.value = Export.rest.substr(blank + 1);
  }
}

}  // namespace kin
