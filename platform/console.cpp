#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/interrupts.h"
#include "platform/machine.h"

namespace kin {

ConsoleOutput PendingOutput;
LineCounterState LineCounter;

namespace {

void PlacePrefix(std::string_view prefix) {
  LineCounter.prefix = prefix;
  LineCounter.start = CounterEnd - LineCounter.digits - prefix.size();
  LineCounter.length = CounterEnd + 1 - LineCounter.start;
  if (!prefix.empty()) {
    std::memcpy(LineCounter.text + LineCounter.start, prefix.data(), prefix.size());
  }
}

void FormCounter(std::string_view prefix, std::uint32_t number) {
  LineCounter.text[CounterEnd] = '\r';
  LineCounter.digits = 0;
  std::uint32_t rest = number;
  do {
    LineCounter.text[CounterEnd - 1 - LineCounter.digits++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  LineCounter.lastDigit = LineCounter.text[CounterEnd - 1];
  LineCounter.number = number;
  PlacePrefix(prefix);
}

// Adds one to digits whose last is a 9: the nines become zeros and the digit before them
// goes up; a carry out of the first digit adds a digit in front.
void CarryCounter() {
  std::size_t position = CounterEnd - 1;
  LineCounter.text[position] = '9';
  LineCounter.lastDigit = '0';
  while (LineCounter.text[position] == '9') {
    LineCounter.text[position] = '0';
    if (position == CounterEnd - LineCounter.digits) {
      LineCounter.text[position - 1] = '1';
      ++LineCounter.digits;
      PlacePrefix(LineCounter.prefix);
      return;
    }
    --position;
  }
  ++LineCounter.text[position];
}

// Writes the counts the plain steps held back, each as the count before it stepped by one,
// and ends their run; the buffer has room for them (see BeginRun). Between two carries the
// block stays the same: it is read once, and only the last digit changes.
void WriteHeldCounts() {
  if (LineCounter.plainNext == NoPlainStep) {
    return;
  }
  const auto last = static_cast<std::uint32_t>(LineCounter.plainNext - 1);
  LineCounter.plainNext = NoPlainStep;
  char* to = PendingOutput.buffer + PendingOutput.filled;
  PendingOutput.returnsSinceCheck += last - LineCounter.number;
  std::uint32_t count = LineCounter.number;
  while (count != last) {
    if (LineCounter.lastDigit == '9') {
      CarryCounter();
      --LineCounter.lastDigit;  // stepped to '0' below
    }
    const std::uint32_t steps = std::min<std::uint32_t>(last - count, '9' - LineCounter.lastDigit);
    char block[CounterBlock];
    std::memcpy(block, LineCounter.text + LineCounter.start, CounterBlock);
    const std::size_t length = LineCounter.length;
    char digit = LineCounter.lastDigit;
    std::uint32_t step = 0;
    // Two counts a turn: the second block goes over what the first wrote after its count.
    for (; step + 1 < steps; step += 2) {
      std::memcpy(to, block, CounterBlock);
      to[length - 2] = static_cast<char>(digit + 1);
      std::memcpy(to + length, block, CounterBlock);
      to[2 * length - 2] = static_cast<char>(digit + 2);
      digit = static_cast<char>(digit + 2);
      to += 2 * length;
    }
    if (step < steps) {
      ++digit;
      std::memcpy(to, block, CounterBlock);
      to[length - 2] = digit;
      to += length;
    }
    LineCounter.lastDigit = digit;
    count += steps;
  }
  LineCounter.number = last;
  PendingOutput.filled = static_cast<std::size_t>(to - PendingOutput.buffer);
}

// Lets the plain steps take the counts after `number`, as many as the buffer has room for
// in whole blocks, each with a digit more than now should a carry add one.
void BeginRun(std::uint32_t number) {
  const std::size_t free = ConsoleBufferSize - PendingOutput.filled;
  const std::size_t room =
      free < CounterBlock ? 0 : (free - CounterBlock) / (LineCounter.length + 1);
  const std::uint64_t run = std::min<std::uint64_t>(room, HeldCountLimit);
  if (run == 0) {
    return;
  }
  LineCounter.plainNext = std::uint64_t{number} + 1;
  LineCounter.plainLast = std::uint64_t{number} + run;
}

constexpr long ReturnFlushNanoseconds = 100'000'000;  // a tenth of a second

// The console's settings and the time output was last shown; the output itself waits in
// PendingOutput.
struct ConsoleState {
  bool silent = false;
  timespec lastFlush{0, 0};

  ~ConsoleState() { Flush(); }

  void Flush() {
    WriteHeldCounts();
    if (silent) {
      // Nothing is shown, so no time of showing is kept either.
      PendingOutput.filled = 0;
      return;
    }
    std::size_t written = 0;
    while (written < PendingOutput.filled && !silent) {
      const ssize_t count = Host->write(STDOUT_FILENO, PendingOutput.buffer + written,
                                        PendingOutput.filled - written);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0 && errno == EPIPE) {
        EndForLostConsole();
      }
      if (count <= 0) {
        break;  // a console closed before the run loses its output, the conversion goes on
      }
      written += static_cast<std::size_t>(count);
    }
    PendingOutput.filled = 0;
    Host->clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
  }

  void Put(std::string_view text) {
    if (silent) {
      return;
    }
    WriteHeldCounts();
    // A zero byte never reaches the console: a console log stays text.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
      for (std::size_t zero = text.find('\0'); zero != std::string_view::npos;
           zero = text.find('\0')) {
        Put(text.substr(0, zero));
        text.remove_prefix(zero + 1);
      }
    }
    while (!text.empty()) {
      if (PendingOutput.filled == ConsoleBufferSize) {
        Flush();
      }
      const std::size_t count = std::min(text.size(), ConsoleBufferSize - PendingOutput.filled);
      std::memcpy(PendingOutput.buffer + PendingOutput.filled, text.data(), count);
      PendingOutput.filled += count;
      text.remove_prefix(count);
    }
  }
};

ConsoleState Console;

struct KeyboardState {
  char buffer[4096];
  std::size_t position = 0;
  std::size_t filled = 0;
  bool atEnd = false;
  bool lastLineCut = false;  // the last line read was longer than a text holds

  // The next byte, or -1 at the end of the input.
  int Next() {
    if (position == filled) {
      if (atEnd) {
        return -1;
      }
      ssize_t count = 0;
      do {
        count = Host->read(STDIN_FILENO, buffer, sizeof buffer);
      } while (count < 0 && errno == EINTR);
      if (count <= 0) {
        atEnd = true;
        return -1;
      }
      position = 0;
      filled = static_cast<std::size_t>(count);
    }
    return static_cast<unsigned char>(buffer[position++]);
  }
};

KeyboardState Keyboard;

}  // namespace

void ConsoleWrite(std::string_view text) {
  Console.Put(text);
}

void ConsoleWrite(char c) {
  Console.Put(std::string_view(&c, 1));
}

void ConsoleWriteNumber(std::uint32_t number, int width) {
  if (Console.silent) {
    return;
  }
  char digits[16];
  int count = 0;
  do {
    digits[15 - count] = static_cast<char>('0' + number % 10);
    number /= 10;
    ++count;
  } while (number != 0);
  for (int pad = count; pad < width; ++pad) {
    ConsoleWrite(' ');
  }
  Console.Put(std::string_view(digits + 16 - count, static_cast<std::size_t>(count)));
}

void ConsoleNewLine() {
  Console.Put("\n");
}

void ConsoleWriteLine(std::string_view text) {
  if (Console.silent) {
    return;
  }
  Console.Put(text);
  ConsoleNewLine();
}

void ConsoleFlush() {
  Console.Flush();
}

namespace {

// Shows the pending output when a tenth of a second has passed since it was last shown; the
// clock was due to be asked.
void FlushWhenTenthPassed() {
  PendingOutput.returnsSinceCheck = 0;
  timespec now{};
  Host->clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const long elapsed = (now.tv_sec - Console.lastFlush.tv_sec) * 1'000'000'000L +
                       (now.tv_nsec - Console.lastFlush.tv_nsec);
  if (elapsed >= ReturnFlushNanoseconds) {
    Console.Flush();
  }
}

// Shows the pending output when a tenth of a second has passed since it was last shown.
void FlushWhenDue() {
  if (++PendingOutput.returnsSinceCheck >= ReturnsPerClockCheck) {
    FlushWhenTenthPassed();
  }
}

}  // namespace

void ConsoleReturn() {
  Console.Put("\r");
  FlushWhenDue();
}

void StepConsoleCounter(std::string_view prefix, std::uint32_t number) {
  WriteHeldCounts();
  // Nearly every call counts one line more with the same prefix: only the last digit
  // changes, unless it was a 9. A number that wraps to 0 is formed anew.
  if (number - 1 == LineCounter.number && number != 0 &&
      prefix.data() == LineCounter.prefix.data() && prefix.size() == LineCounter.prefix.size() &&
      LineCounter.digits != 0) {
    if (LineCounter.lastDigit != '9') {
      ++LineCounter.lastDigit;
    } else {
      CarryCounter();
    }
    LineCounter.number = number;
  } else if (prefix.size() <= CounterEnd - 10) {
    FormCounter(prefix, number);
  } else {
    ConsoleWrite(prefix);
    ConsoleWriteNumber(number);
    ConsoleReturn();
    return;
  }
  if (Console.silent) {
    return;
  }
  // The text ends with the carriage return that lets the next count overwrite it.
  if (ConsoleBufferSize - PendingOutput.filled < CounterBlock) {
    LineCounter.text[CounterEnd - 1] = LineCounter.lastDigit;
    Console.Put(std::string_view(LineCounter.text + LineCounter.start, LineCounter.length));
  } else {
    char* to = PendingOutput.buffer + PendingOutput.filled;
    std::memcpy(to, LineCounter.text + LineCounter.start, CounterBlock);
    to[LineCounter.length - 2] = LineCounter.lastDigit;
    PendingOutput.filled += LineCounter.length;
  }
  FlushWhenDue();
  BeginRun(number);
}

Text KeyboardReadLine() {
  Console.Flush();
  Text line;
  std::size_t typed = 0;
  bool endsInReturn = false;
  for (int c = Keyboard.Next(); c >= 0 && c != '\n'; c = Keyboard.Next()) {
    line.Append(static_cast<char>(c));
    ++typed;
    endsInReturn = c == '\r';
  }
  if (endsInReturn) {
    --typed;
    if (typed < Text::Capacity) {
      line.Truncate(line.Size() - 1);
    }
  }
  Keyboard.lastLineCut = typed > Text::Capacity;
  return line;
}

bool KeyboardLineCut() {
  return Keyboard.lastLineCut;
}

void ConsoleSetSilent(bool silent) {
  PendingOutput.filled = 0;
  Console.silent = silent;
  LineCounter.plainNext = NoPlainStep;
}

bool ConsoleSilent() {
  return Console.silent;
}

void ErrorWriteLine(std::string_view text) {
  if (Console.silent) {
    return;
  }
  Console.Flush();
  char line[1024];
  const std::size_t length = std::min(text.size(), sizeof line - 1);
  std::memcpy(line, text.data(), length);
  line[length] = '\n';
  std::size_t written = 0;
  while (written < length + 1) {
    const ssize_t count = Host->write(STDERR_FILENO, line + written, length + 1 - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0 && errno == EPIPE) {
      EndForLostConsole();
    }
    if (count <= 0) {
      return;
    }
    written += static_cast<std::size_t>(count);
  }
}

}  // namespace kin
