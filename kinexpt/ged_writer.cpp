#include "kinexpt/ged_writer.h"

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"
#include "platform/files.h"

namespace kin {

void WriteGedLine(std::string_view line) {
  WriteTextLine(Files.output, line);
  ++Export.linesWritten;
}

void EchoLine() {
  Text line;
  line.Append(Export.level);
  line.Append(' ');
  line.Append(Export.tag);
  line.Append(' ');
  line.Append(Export.value);
  WriteGedLine(line);
}

}  // namespace kin
