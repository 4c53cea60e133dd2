#include "platform/runtime_error.h"

#include <cerrno>
#include <cstdlib>

#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"

namespace kin {

namespace {

RuntimeErrorHandler errorHandler = nullptr;

}  // namespace

int OpenErrorNumber(int hostError) {
  switch (hostError) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PathNotFound;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DiskWriteError;
    case EIO:
      return DiskReadError;
    default:
      return AccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and the rest
  }
}

int ReadErrorNumber(int hostError) {
  return hostError == EISDIR ? AccessDenied : DiskReadError;
}

int WriteErrorNumber(int hostError) {
  switch (hostError) {
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied;
    default:
      return DiskWriteError;  // ENOSPC, EFBIG, EDQUOT, EIO and the rest
  }
}

void SetRuntimeErrorHandler(RuntimeErrorHandler handler) {
  errorHandler = handler;
}

void RuntimeError(int number) {
  // What the converters wrote so far stays in their record and note files; an output being
  // written under a temporary name is removed, so the file it replaces stays whole.
  SettleOpenOutputs();
  ConsoleWrite("Runtime error ");
  ConsoleWriteNumber(static_cast<std::uint32_t>(number));
  ConsoleNewLine();
  ReportRuntimeError(number);
  if (errorHandler != nullptr) {
    errorHandler(number);
  }
  std::exit(number);
}

}  // namespace kin
