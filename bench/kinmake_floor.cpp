// The floor of kinmake: the work a run of kinmake cannot leave out, done with plain POSIX
// calls and large buffers, and nothing else.
//   kinmake_floor GEDFILE KINFILE KINBYTES LIST
// - The first pass reads GEDFILE and creates the record text files of LIST (NAME BYTES
//   FLAGS a line, as floor.h reads it), each with one write, spread over the pass.
// - The second pass reads GEDFILE again from its start and writes KINBYTES bytes to
//   KINFILE through a large buffer, spread over the pass; it reads back whole the files
//   marked R and deletes those marked D, also spread over the pass.
// - Both passes show the live line counter on standard output: the line number as a
//   16-bit count (it starts again at 0 after 65535) and a CR for every line, each pass
//   counting from 1, flushed when the buffer is full and otherwise at most every tenth of
//   a second.
// bench/run learns LIST and KINBYTES from a real run of kinmake on the same file. Files of
// LIST are named from the current folder; an existing file is written over in place and
// cut to its size, which frees none of its blocks (the cheapest way to replace it). KINFILE
// replaces an existing one as kinmake's does, keeping it as a backup (floor.h).
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "floor.h"

namespace {

floors::Output Kin;
char InputBuffer[floors::BufferSize];
floors::Console Screen;

// Lines of KIN records to fill the KIN file with.
constexpr std::string_view KinLines =
    "0 INDI 00000\r\n1 FIRS Anna\r\n1 LAST Weber\r\n1 EVT1 \r\n2 DATE 000 12-25-1900\r\n"
    "2 PLAC Springfield\r\n1 MREC 00000\r\n";

// Reads the input once from its start, showing the counter, and calls `progress(done)`
// after each block with the bytes read so far.
template <typename Progress>
void Pass(int input, Progress&& progress) {
  if (::lseek(input, 0, SEEK_SET) != 0) {
    floors::Fail("kinmake_floor: seek");
  }
  floors::LineScan scan;
  floors::Counter counter({}, 65536);
  const auto onLine = [&](const char*, std::size_t, bool ended) {
    if (ended) {
      Screen.Show(counter.Next());
    }
  };
  std::uint64_t done = 0;
  for (;;) {
    const ssize_t got = ::read(input, InputBuffer, floors::BufferSize);
    if (got < 0) {
      floors::Fail("kinmake_floor: read");
    }
    if (got == 0) {
      break;
    }
    scan.Block(InputBuffer, InputBuffer + got, onLine);
    done += static_cast<std::uint64_t>(got);
    progress(done);
  }
  scan.Finish(onLine);
  Screen.Flush();
}

// Puts KIN lines into the KIN file until it holds `bytes`.
void FillKin(std::uint64_t& written, std::uint64_t bytes) {
  while (written < bytes) {
    const std::uint64_t left = bytes - written;
    const std::size_t part =
        left < KinLines.size() ? static_cast<std::size_t>(left) : KinLines.size();
    Kin.Put(KinLines.data(), part);
    written += part;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: kinmake_floor GEDFILE KINFILE KINBYTES LIST\n", stderr);
    return 2;
  }
  char* end = nullptr;
  const std::uint64_t kinBytes = std::strtoull(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0') {
    std::fputs("kinmake_floor: KINBYTES must be a number\n", stderr);
    return 2;
  }
  const std::vector<floors::SmallFile> files = floors::ReadFileList(argv[4]);
  const int input = ::open(argv[1], O_RDONLY);
  if (input < 0) {
    floors::Fail(argv[1]);
  }
  struct stat status {};
  if (::fstat(input, &status) != 0) {
    floors::Fail(argv[1]);
  }
  const auto inputBytes = static_cast<std::uint64_t>(status.st_size);

  std::size_t created = 0;
  Pass(input, [&](std::uint64_t done) {
    for (const std::size_t due = floors::DueCount(files.size(), done, inputBytes); created < due;
         ++created) {
      floors::WriteSmallFile(files[created]);
    }
  });
  for (; created < files.size(); ++created) {
    floors::WriteSmallFile(files[created]);
  }

  Kin.Open(argv[2]);
  std::uint64_t kinWritten = 0;
  std::size_t settled = 0;
  const auto settle = [&](std::size_t due) {
    for (; settled < due; ++settled) {
      const floors::SmallFile& file = files[settled];
      if (file.readBack) {
        floors::ReadSmallFile(file);
      }
      if (file.deleted) {
        floors::DeleteSmallFile(file);
      }
    }
  };
  Pass(input, [&](std::uint64_t done) {
    FillKin(kinWritten, inputBytes == 0 ? kinBytes : kinBytes * done / inputBytes);
    settle(floors::DueCount(files.size(), done, inputBytes));
  });
  FillKin(kinWritten, kinBytes);
  settle(files.size());
  Kin.Close();
  if (::close(input) != 0) {
    floors::Fail("kinmake_floor: close");
  }
  return 0;
}
