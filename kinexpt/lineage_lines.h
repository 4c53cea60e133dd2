// The lines of a lineage-linked GEDCOM 5.5.1 output: each in valid UTF-8 (a line that is
// not is read as code page 437) and within the line limit, a long note continued on CONC
// lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace kin::expt {

// Bytes of a line without its line end: 255 with CR LF.
inline constexpr std::size_t LineageLineLimit = 253;

// Receives each line to be written.
using LineSink = void (*)(std::string_view line, void* context);

// Turns one line into the lines that carry it: the line in UTF-8 when it fits; a NOTE,
// CONT or CONC line that does not fit goes on in CONC lines (one level below a NOTE, at
// the level of a CONT or CONC), split between two characters that are not blanks; any
// other line is cut between two characters.
void SplitLineageLine(std::string_view line, LineSink sink, void* context);

// The same for a line of any length written as it stood in a GEDCOM file (a kept line, a
// line of the records file): a line that does not fit goes on in CONC lines whatever its
// tag, one level below it (beside a CONT or CONC line), split between two characters that
// are not blanks. A line that fits is written as SplitLineageLine writes it.
void SplitKeptLine(std::string_view line, LineSink sink, void* context);

}  // namespace kin::expt
