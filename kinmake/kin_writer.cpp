#include "kinmake/kin_writer.h"

#include "common/bounded_text.h"
#include "kinmake/import_state.h"

namespace kin {

void WriteKinLine(std::string_view line) {
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  // Every line the writer builds is cut at 255 characters.
  WriteTextLine(Files.output, line.substr(0, Text::Capacity));
  ++Import.linesWritten;
}

void EchoLine() {
  EchoWithTag(Import.tag.View());
}

void EchoWithTag(std::string_view tag) {
  Text line;
  line.Append(Import.level);
  line.Append(' ');
  line.Append(tag);
  line.Append(' ');
  line.Append(Import.value.View());
  WriteKinLine(line.View());
}

void CopyUncountedLine(std::string_view line) {
  if (!Import.firstPass) {
    WriteTextLine(Files.output, line);
  }
}

}  // namespace kin
