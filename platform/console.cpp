#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/machine.h"

namespace kin {

namespace {

constexpr std::size_t ConsoleBufferSize = 1 << 16;
// The clock is asked at every sixteenth carriage return only.
constexpr unsigned ReturnsPerClockCheck = 16;
constexpr long ReturnFlushNanoseconds = 100'000'000;  // a tenth of a second

struct ConsoleState {
  char buffer[ConsoleBufferSize];
  std::size_t filled = 0;
  bool silent = false;
  timespec lastFlush{0, 0};
  unsigned returnsSinceCheck = 0;

  ~ConsoleState() { Flush(); }

  void Flush() {
    std::size_t written = 0;
    while (written < filled && !silent) {
      const ssize_t count = Host->write(STDOUT_FILENO, buffer + written, filled - written);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        break;  // a closed console loses its output, the conversion goes on
      }
      written += static_cast<std::size_t>(count);
    }
    filled = 0;
    Host->clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
  }

  void Put(std::string_view text) {
    if (silent) {
      return;
    }
    // A zero byte never reaches the console: a console log stays text.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) {
      for (std::size_t zero = text.find('\0'); zero != std::string_view::npos;
           zero = text.find('\0')) {
        Put(text.substr(0, zero));
        text.remove_prefix(zero + 1);
      }
    }
    while (!text.empty()) {
      if (filled == ConsoleBufferSize) {
        Flush();
      }
      const std::size_t count = std::min(text.size(), ConsoleBufferSize - filled);
      std::memcpy(buffer + filled, text.data(), count);
      filled += count;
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

// The last count shown with its prefix, ending at a fixed place in a block that a single
// fixed-size copy moves into the console buffer. The last digit is kept on its own and put
// into the copy: the block is then never read right after one of its bytes was changed,
// which would keep the processor from handing the fresh byte on to the wider read.
constexpr std::size_t CounterEnd = 32;
constexpr std::size_t CounterBlock = 32;

struct CounterState {
  char text[CounterEnd + CounterBlock] = {};  // the last digit in it may be out of date
  char lastDigit = '0';
  std::size_t start = CounterEnd;  // where the prefix begins
  std::size_t length = 0;          // prefix, digits and the carriage return
  std::size_t digits = 0;          // 0 until a first number is formed
  std::string_view prefix;
  std::uint32_t number = 0;
};

CounterState Counter;

void PlacePrefix(std::string_view prefix) {
  Counter.prefix = prefix;
  Counter.start = CounterEnd - Counter.digits - prefix.size();
  Counter.length = CounterEnd + 1 - Counter.start;
  if (!prefix.empty()) {
    std::memcpy(Counter.text + Counter.start, prefix.data(), prefix.size());
  }
}

void FormCounter(std::string_view prefix, std::uint32_t number) {
  Counter.text[CounterEnd] = '\r';
  Counter.digits = 0;
  std::uint32_t rest = number;
  do {
    Counter.text[CounterEnd - 1 - Counter.digits++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  Counter.lastDigit = Counter.text[CounterEnd - 1];
  Counter.number = number;
  PlacePrefix(prefix);
}

// Adds one to digits whose last is a 9: the nines become zeros and the digit before them
// goes up; a carry out of the first digit adds a digit in front.
void CarryCounter() {
  std::size_t position = CounterEnd - 1;
  Counter.text[position] = '9';
  Counter.lastDigit = '0';
  while (Counter.text[position] == '9') {
    Counter.text[position] = '0';
    if (position == CounterEnd - Counter.digits) {
      Counter.text[position - 1] = '1';
      ++Counter.digits;
      PlacePrefix(Counter.prefix);
      return;
    }
    --position;
  }
  ++Counter.text[position];
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  Console.Put(text);
}

void ConsoleWrite(char c) {
  Console.Put(std::string_view(&c, 1));
}

void ConsoleWriteNumber(std::uint32_t number, int width) {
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
  Console.Flush();
}

void ConsoleWriteLine(std::string_view text) {
  Console.Put(text);
  ConsoleNewLine();
}

void ConsoleFlush() {
  Console.Flush();
}

// Shows the pending output when a tenth of a second has passed since it was last shown.
void FlushWhenDue() {
  if (++Console.returnsSinceCheck < ReturnsPerClockCheck) {
    return;
  }
  Console.returnsSinceCheck = 0;
  timespec now{};
  Host->clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const long elapsed = (now.tv_sec - Console.lastFlush.tv_sec) * 1'000'000'000L +
                       (now.tv_nsec - Console.lastFlush.tv_nsec);
  if (elapsed >= ReturnFlushNanoseconds) {
    Console.Flush();
  }
}

void ConsoleReturn() {
  Console.Put("\r");
  FlushWhenDue();
}

void ConsoleCounter(std::string_view prefix, std::uint32_t number) {
  // Nearly every call counts one line more with the same prefix: only the last digit
  // changes, unless it was a 9. A number that wraps to 0 is formed anew.
  if (number - 1 == Counter.number && number != 0 && prefix.data() == Counter.prefix.data() &&
      prefix.size() == Counter.prefix.size() && Counter.digits != 0) {
    if (Counter.lastDigit != '9') {
      ++Counter.lastDigit;
    } else {
      CarryCounter();
    }
    Counter.number = number;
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
  if (ConsoleBufferSize - Console.filled < CounterBlock) {
    Counter.text[CounterEnd - 1] = Counter.lastDigit;
    Console.Put(std::string_view(Counter.text + Counter.start, Counter.length));
  } else {
    char* to = Console.buffer + Console.filled;
    std::memcpy(to, Counter.text + Counter.start, CounterBlock);
    to[Counter.length - 2] = Counter.lastDigit;
    Console.filled += Counter.length;
  }
  FlushWhenDue();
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
  Console.filled = 0;
  Console.silent = silent;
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
    if (count <= 0) {
      return;
    }
    written += static_cast<std::size_t>(count);
  }
}

}  // namespace kin
