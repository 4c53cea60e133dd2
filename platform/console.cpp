#include "platform/console.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kin {

namespace {

constexpr std::size_t ConsoleBufferSize = 1 << 14;
constexpr long ReturnFlushNanoseconds = 100'000'000;  // a tenth of a second

struct ConsoleState {
  char buffer[ConsoleBufferSize];
  std::size_t filled = 0;
  bool silent = false;
  timespec lastFlush{0, 0};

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
    if (silent || text.empty()) {
      return;
    }
    if (filled + text.size() > ConsoleBufferSize) {
      Flush();
    }
    if (text.size() > ConsoleBufferSize) {
      filled = 0;
      ::write(STDOUT_FILENO, text.data(), text.size());
      return;
    }
    std::memcpy(buffer + filled, text.data(), text.size());
    filled += text.size();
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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const long elapsed = (now.tv_sec - Console.lastFlush.tv_sec) * 1'000'000'000L +
                       (now.tv_nsec - Console.lastFlush.tv_nsec);
  if (elapsed >= ReturnFlushNanoseconds) {
    Console.Flush();
  }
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
