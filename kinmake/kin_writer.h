// The one writer of KIN lines, and the builders of the lines that KIN files and record text
// files share. The writer writes only in the second pass; the first pass runs the same
// steps with the output held back, so both passes number records alike.
#pragma once

#include <string_view>

#include "common/bounded_text.h"

namespace kin::make {

// Level, blank, tag, blank and value ("1 SEX  M"), cut at 255 characters; with no value the
// beginning of such a line ("1 OCCU ").
Text TaggedLine(char level, std::string_view tag, std::string_view value = {});
// A line beginning of kinformat/kin_lines.h ("1 FIRS ") and the value, cut at 255 characters.
Text FieldLine(std::string_view lineStart, std::string_view value);

// The line and a line end, counted in the Wrote figure (second pass only).
void WriteKinLine(std::string_view line);
// The field line of a value; an empty value gives no line.
void WriteFieldLine(std::string_view lineStart, std::string_view value);
// The current line as level, blank, tag, blank and value.
void EchoLine();
// The current line with another tag: level, blank, the tag, blank and value.
void EchoWithTag(std::string_view tag);
// An empty or comment line, copied to the KIN file (second pass only) and not counted.
void CopyUncountedLine(std::string_view line);

}  // namespace kin::make
