// The text console: standard output, where a line end is LF, and the keyboard,
// standard input. Output is buffered, so that a message of many pieces and lines (a data
// error with its prompt) reaches the console in one write; it is shown before every keyboard
// read and every line on standard error, when the buffer is full, on ConsoleFlush (at the
// end of a run) and at exit, and with the live line counter at least every tenth of a second.
// A console whose reader is gone (a closed pipe) ends the run as SIGPIPE does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/bounded_text.h"

namespace kin {

// Zero bytes are left out: the console never writes one.
void ConsoleWrite(std::string_view text);
void ConsoleWrite(char c);
// A decimal number, right-aligned in a field of `width` characters (0: no field).
void ConsoleWriteNumber(std::uint32_t number, int width = 0);
// A line end. It is shown with the output after it, at the next of the times above.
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
inline void ConsoleCounter(std::string_view prefix, std::uint32_t number);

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
// True when console output goes nowhere: a report made only of console text may be left out.
bool ConsoleSilent();

// One line on standard error, after the console has shown what it holds. Standard output
// keeps the console text alone.
void ErrorWriteLine(std::string_view text);

// What the console and the line counter keep, open here so that the counter's plain step, a
// count one above the last with the same prefix, is taken where the counter is called, once
// for every line of a file. Only console.cpp and that step use these.

inline constexpr std::size_t ConsoleBufferSize = 1 << 16;
// The clock is asked at every sixteenth carriage return only.
inline constexpr unsigned ReturnsPerClockCheck = 16;

// The output not yet shown.
struct ConsoleOutput {
  char buffer[ConsoleBufferSize];
  std::size_t filled = 0;
  unsigned returnsSinceCheck = 0;
};
extern ConsoleOutput PendingOutput;

// The last count written with its prefix, ending at a fixed place in a block that a single
// fixed-size copy moves into the console buffer. The last digit is kept on its own and put
// into the copy: the block is then never read right after one of its bytes was changed,
// which would keep the processor from handing the fresh byte on to the wider read.
inline constexpr std::size_t CounterEnd = 32;
inline constexpr std::size_t CounterBlock = 32;

inline constexpr std::uint64_t NoPlainStep = ~std::uint64_t{0};
// The most counts a run of plain steps holds back.
inline constexpr std::uint64_t HeldCountLimit = 64;

// A plain step only takes its count: the counts of a run of plain steps, each one above the
// one before, are held back and written into the console buffer together, before any other
// output and when the run ends. The buffer was left room for all of them when the run began.
struct LineCounterState {
  char text[CounterEnd + CounterBlock] = {};  // the last digit in it may be out of date
  char lastDigit = '0';
  std::size_t start = CounterEnd;  // where the prefix begins
  std::size_t length = 0;          // prefix, digits and the carriage return
  std::size_t digits = 0;          // 0 until a first number is formed
  std::string_view prefix;
  std::uint32_t number = 0;  // the last count written
  // The count a plain step takes next; the counts from one above `number` up to the one
  // below it are held back. NoPlainStep, which no count matches, while none are held and
  // the next count goes the general way (no run begun, a console that is silent).
  std::uint64_t plainNext = NoPlainStep;
  // The last count the run takes.
  std::uint64_t plainLast = 0;
};
extern LineCounterState LineCounter;

// The counter the general way: the held counts written, then a count formed anew, a carry,
// a console buffer near full, and the next run begun.
void StepConsoleCounter(std::string_view prefix, std::uint32_t number);

inline void ConsoleCounter(std::string_view prefix, std::uint32_t number) {
  LineCounterState& counter = LineCounter;
  // Any empty prefix is the same as another: the test of its place goes when it is known empty.
  if (number != counter.plainNext || number > counter.plainLast ||
      prefix.size() != counter.prefix.size() ||
      (!prefix.empty() && prefix.data() != counter.prefix.data())) {
    StepConsoleCounter(prefix, number);
    return;
  }
  counter.plainNext = std::uint64_t{number} + 1;
}

}  // namespace kin
