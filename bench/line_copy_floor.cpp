// The floor of a line-by-line conversion: reads a file with plain POSIX reads into a large
// buffer, splits it into lines (a line ends at CR, CR LF or LF) and writes every line with
// CR LF to the output through a large buffer, in one pass. No converter that reads and
// writes every line can be faster on this machine.
//   line_copy_floor INPUT OUTPUT
// Prints the number of lines copied.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t BufferSize = 1 << 20;

char inputBuffer[BufferSize];
char outputBuffer[BufferSize + 2];
std::size_t outputFilled = 0;
int outputHandle = -1;

void FlushOutput() {
  std::size_t done = 0;
  while (done < outputFilled) {
    const ssize_t written = ::write(outputHandle, outputBuffer + done, outputFilled - done);
    if (written <= 0) {
      std::perror("line_copy_floor: write");
      ::_exit(1);
    }
    done += static_cast<std::size_t>(written);
  }
  outputFilled = 0;
}

void Put(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (outputFilled == BufferSize) {
      FlushOutput();
    }
    const std::size_t room = BufferSize - outputFilled;
    const std::size_t part = count < room ? count : room;
    std::memcpy(outputBuffer + outputFilled, bytes, part);
    outputFilled += part;
    bytes += part;
    count -= part;
  }
}

void EndLine() {
  Put("\r\n", 2);
}

// The first `c` from `from` on, or `end`.
const char* NextOf(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found == nullptr ? end : static_cast<const char*>(found);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: line_copy_floor INPUT OUTPUT\n", stderr);
    return 2;
  }
  const int input = ::open(argv[1], O_RDONLY);
  if (input < 0) {
    std::perror(argv[1]);
    return 1;
  }
  outputHandle = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outputHandle < 0) {
    std::perror(argv[2]);
    return 1;
  }
  unsigned long lines = 0;
  bool openLine = false;  // bytes of a line are out, its end is still to come
  bool afterCr = false;   // the last byte was a CR: a LF right after it belongs to it
  for (;;) {
    const ssize_t got = ::read(input, inputBuffer, BufferSize);
    if (got < 0) {
      std::perror("line_copy_floor: read");
      return 1;
    }
    if (got == 0) {
      break;
    }
    const char* position = inputBuffer;
    const char* const end = inputBuffer + got;
    if (afterCr && *position == '\n') {
      ++position;
    }
    afterCr = false;
    // The next CR and the next LF, each found with one memchr scan that is only repeated
    // once the copy has passed it.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    while (position < end) {
      if (nextCr == nullptr || nextCr < position) {
        nextCr = NextOf(position, end, '\r');
      }
      if (nextLf == nullptr || nextLf < position) {
        nextLf = NextOf(position, end, '\n');
      }
      const char* const stop = nextCr < nextLf ? nextCr : nextLf;
      Put(position, static_cast<std::size_t>(stop - position));
      if (stop == end) {
        openLine = true;
        break;
      }
      EndLine();
      ++lines;
      openLine = false;
      position = stop + 1;
      if (*stop == '\r') {
        if (position == end) {
          afterCr = true;
        } else if (*position == '\n') {
          ++position;
        }
      }
    }
  }
  if (openLine) {
    EndLine();
    ++lines;
  }
  FlushOutput();
  if (::close(outputHandle) != 0 || ::close(input) != 0) {
    std::perror("line_copy_floor: close");
    return 1;
  }
  std::printf("%lu\n", lines);
  return 0;
}
