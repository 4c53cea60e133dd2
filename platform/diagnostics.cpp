#include "platform/diagnostics.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/host_names.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"

namespace kin {

namespace {

std::string Program = "kin";
std::string FailedFileName;

std::string_view RuntimeErrorCause(int number) {
  switch (number) {
    case FileNotFound:
      return "file not found";
    case PathNotFound:
      return "path not found";
    case TooManyOpenFiles:
      return "too many open files";
    case AccessDenied:
      return "access denied";
    case DiskReadError:
      return "disk read error";
    case DiskWriteError:
      return "disk write error";
    default:
      return "file error";
  }
}

// Why a DOS name has no host path.
std::string Unmapped(std::string_view fullName) {
  // A name without a drive, such as the empty one ReportRuntimeError passes, becomes '?', which
  // skips the mapped test. For D:\A.TXT with D unmapped and a current drive present, the result is
  // "drive D: is not mapped (KIN_DRIVE_D)".
  const char drive = fullName.size() >= 2 && fullName[1] == ':' ? fullName[0] : '?';
  if (drive != '?' && DriveMapped(drive)) {
    return "the path is too long";
  }
  if (!HasCurrentDrive()) {
    char here[PATH_MAX];
    const char* mappedC = Host->getenv("KIN_DRIVE_C");
    std::string why = "the working directory ";
    why += Host->getcwd(here, sizeof here) != nullptr ? here : "?";
    why += " lies outside every mapped drive (KIN_DRIVE_C=";
    why += mappedC != nullptr ? mappedC : "";
    why += ")";
    return why;
  }
  std::string why = "drive ";
  why += drive;
  why += ": is not mapped (KIN_DRIVE_";
  why += drive;
  why += ")";
  return why;
}

// The line as one line of plain text: a control code (below 32, and 127) stands as an escape,
// "\n", "\r", "\t" or "\xNN", so a name holding a line end or a zero byte cannot split the
// line or cut it short. A backslash stays as it is, so DOS names read as typed (C:\GEN).
std::string OneLine(std::string_view text) {
  constexpr std::string_view HexDigits = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code != 127) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      line += "\\x";
      line += HexDigits[code >> 4];
      line += HexDigits[code & 15];
    }
  }
  return line;
}

}  // namespace

void SetProgramName(std::string_view name) {
  Program = name;
}

void ReportFailure(std::string_view cause) {
  std::string line = Program;
  line += ": ";
  line += cause;
  ErrorWriteLine(OneLine(line));
}

void ReportFileFailure(std::string_view dosName, std::string_view cause) {
  const Text fullName = ExpandDosName(dosName);
  std::string line = Program;
  line += ": ";
  line += fullName.View();
  line += " (";
  const std::string host = HostPath(fullName.View());
  line += host.empty() ? Unmapped(fullName.View()) : host;
  line += "): ";
  line += cause;
  ErrorWriteLine(OneLine(line));
}

void NoteFailedFile(std::string_view dosName) {
  FailedFileName = dosName;
}

void ReportRuntimeError(int number) {
  if (FailedFileName.empty()) {
    std::string cause(RuntimeErrorCause(number));
    if (!HasCurrentDrive()) {
      cause += ": ";
      cause += Unmapped({});
    }
    ReportFailure(cause);
  } else {
    ReportFileFailure(FailedFileName, RuntimeErrorCause(number));
  }
  // Cleared only after the line is written, since ReportFileFailure gets a view of this string;
  // left in place, the name would be blamed for a later, unrelated error.
  FailedFileName.clear();
}

}  // namespace kin
