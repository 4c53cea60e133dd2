#include "kinexpt/ged_writer.h"

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"
#include "platform/files.h"

namespace kin {

void WriteGedLine(std::string_view line) {
  WriteTextLine(Files.output, line);
  ++Export.linesWritten;
}

void WriteGedLine(std::initializer_list<std::string_view> pieces) {
  WriteTextLine(Files.output, pieces);
  ++Export.linesWritten;
}

void EchoLine() {
  const char start[2] = {Export.level, ' '};
  WriteTextLine(Files.output, {std::string_view(start, 2), Export.tag, " ", Export.value});
  ++Export.linesWritten;
}

}  // namespace kin
