// Fatal file errors: "Runtime error N" on the console and N as the exit code,
// with the classic DOS numbers.
#pragma once

namespace kin {

inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskReadError = 100;
inline constexpr int DiskWriteError = 101;

// The DOS number for a failed open or create of a file (errno as the host gave it).
int OpenErrorNumber(int hostError);
// The DOS number for a failed read, write or close.
int ReadErrorNumber(int hostError);
int WriteErrorNumber(int hostError);

// Flushes the console, writes "Runtime error N" and ends the program with exit code N.
[[noreturn]] void RuntimeError(int number);
// Ends with RuntimeError when the status of a file step is not 0.
inline void CheckIo(int status) {
  if (status != 0) {
    RuntimeError(status);
  }
}

// A harness that runs conversions inside one process (the fuzzers) replaces the exit:
// the handler is called with the number instead and must not return.
using RuntimeErrorHandler = void (*)(int number);
void SetRuntimeErrorHandler(RuntimeErrorHandler handler);

}  // namespace kin
