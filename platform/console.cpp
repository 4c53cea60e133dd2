#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
      const ssize_t count = ::write(STDOUT_FILENO, buffer + written, filled - written);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count <= 0) {
        break;  // a closed console loses its output, the conversion goes on
      }
      written += static_cast<std::size_t>(count);
    }
    filled = 0;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
  }

  void Put(std::string_view text) {
    if (silent) {
      return;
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

  // The next byte, or -1 at the end of the input.
  int Next() {
    if (position == filled) {
      if (atEnd) {
        return -1;
      }
      ssize_t count = 0;
      do {
        count = ::read(STDIN_FILENO, buffer, sizeof buffer);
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

// The digits of the last count shown, right-aligned in the buffer.
struct CounterState {
  char digits[10];
  std::size_t count = 0;  // 0 until a first number is formed
  std::uint32_t number = 0;
};

CounterState Counter;

void FormCounter(std::uint32_t number) {
  Counter.count = 0;
  std::uint32_t rest = number;
  do {
    Counter.digits[9 - Counter.count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  Counter.number = number;
}

void StepCounter() {
  std::size_t position = 9;
  for (;;) {
    char& digit = Counter.digits[position];
    if (digit != '9') {
      ++digit;
      break;
    }
    digit = '0';
    if (position == 10 - Counter.count) {
      Counter.digits[position - 1] = '1';
      ++Counter.count;
      break;
    }
    --position;
  }
  ++Counter.number;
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

void ConsoleReturn() {
  Console.Put("\r");
  if (++Console.returnsSinceCheck < ReturnsPerClockCheck) {
    return;
  }
  Console.returnsSinceCheck = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const long elapsed = (now.tv_sec - Console.lastFlush.tv_sec) * 1'000'000'000L +
                       (now.tv_nsec - Console.lastFlush.tv_nsec);
  if (elapsed >= ReturnFlushNanoseconds) {
    Console.Flush();
  }
}

void ConsoleCounter(std::string_view prefix, std::uint32_t number) {
  if (Counter.count != 0 && number == Counter.number + 1 && Counter.number != 0xFFFFFFFFu) {
    StepCounter();
  } else {
    FormCounter(number);
  }
  const std::size_t length = prefix.size() + Counter.count;
  if (Console.silent) {
    return;
  }
  if (length > 64 || ConsoleBufferSize - Console.filled < length) {
    Console.Put(prefix);
    Console.Put(std::string_view(Counter.digits + 10 - Counter.count, Counter.count));
  } else {
    char* end = Console.buffer + Console.filled;
    if (!prefix.empty()) {
      std::memcpy(end, prefix.data(), prefix.size());
    }
    std::memcpy(end + prefix.size(), Counter.digits + 10 - Counter.count, Counter.count);
    Console.filled += length;
  }
  ConsoleReturn();
}

Text KeyboardReadLine() {
  Console.Flush();
  Text line;
  for (int c = Keyboard.Next(); c >= 0 && c != '\n'; c = Keyboard.Next()) {
    line.Append(static_cast<char>(c));
  }
  if (!line.Empty() && line.Back() == '\r') {
    line.Truncate(line.Size() - 1);
  }
  return line;
}

void ConsoleSetSilent(bool silent) {
  Console.filled = 0;
  Console.silent = silent;
}

}  // namespace kin
