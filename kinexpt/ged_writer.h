// The writer of the GEDCOM output: every GEDCOM line goes through WriteGedLine.
#pragma once

#include <string_view>

namespace kin {

// Writes the line and a line end to the output and counts it.
void WriteGedLine(std::string_view line);
// Writes the current line back: level, blank, tag, blank, value (cut at 255 characters).
// A line without a value therefore ends with a blank.
void EchoLine();

}  // namespace kin
