#include "kinmake/kin_writer.h"

#include "common/bounded_text.h"
#include "kinmake/import_state.h"

namespace kin::make {

Text TaggedLine(char level, std::string_view tag, std::string_view value) {
  Text line;
  line.Append(level);
  line.Append(' ');
  line.Append(tag);
  line.Append(' ');
  line.Append(value);
  return line;
}

Text FieldLine(std::string_view lineStart, std::string_view value) {
  Text line(lineStart);
  line.Append(value);
  return line;
}

void WriteKinLine(std::string_view line) {
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  // Every line the writer builds is cut at 255 characters.
  WriteTextLine(Files.output, line.substr(0, Text::Capacity));
  ++Import.linesWritten;
}

void WriteFieldLine(std::string_view lineStart, std::string_view value) {
  if (!value.empty()) {
    WriteKinLine(FieldLine(lineStart, value));
  }
}

void EchoLine() {
  EchoWithTag(Import.tag.View());
}

void EchoWithTag(std::string_view tag) {
  WriteKinLine(TaggedLine(Import.level, tag, Import.value.View()));
}

void CopyUncountedLine(std::string_view line) {
  if (!Import.firstPass) {
    WriteTextLine(Files.output, line);
  }
}

}  // namespace kin::make
