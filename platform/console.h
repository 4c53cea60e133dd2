// The text console: standard output, where a line end is LF, and the keyboard,
// standard input. Output is buffered; it is shown before every keyboard read, after
// every line end, at exit, and for the live line counter at least every tenth of a second.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

namespace kin {

// Zero bytes are left out: the console never writes one.
void ConsoleWrite(std::string_view text);
void ConsoleWrite(char c);
// A decimal number, right-aligned in a field of `width` characters (0: no field).
void ConsoleWriteNumber(std::uint32_t number, int width = 0);
// A line end; the pending output is shown at once.
void ConsoleNewLine();
void ConsoleWriteLine(std::string_view text);
// Shows the pending output at once.
void ConsoleFlush();
// A carriage return without a line feed, so the next output overwrites the line; shown
// at most every tenth of a second so that the live line counter never slows a run.
void ConsoleReturn();

// The live line counter: the prefix, the number in decimal and a carriage return, so the
// next count overwrites it. A count one above the last is formed by stepping the digits of
// the last, and, like ConsoleReturn, it is shown at most every tenth of a second.
void ConsoleCounter(std::string_view prefix, std::uint32_t number);

// Reads one line from the keyboard (up to 255 characters kept). At the end of the input
// it returns an empty line at once, so a batch run never waits.
Text KeyboardReadLine();
// The last line read from the keyboard was longer than 255 characters and came back cut.
bool KeyboardLineCut();

// The box-drawing character of the banner (code 196 of code page 437) in UTF-8.
inline constexpr std::string_view BoxHorizontal = "\xE2\x94\x80";

// Where console output goes: standard output by default. The fuzzers send it nowhere, and
// the lines of standard error with it.
void ConsoleSetSilent(bool silent);

// One line on standard error, after the console has shown what it holds. Standard output
// keeps the console text alone.
void ErrorWriteLine(std::string_view text);

}  // namespace kin
