// The one line on standard error that every unsuccessful end writes, for scripts and logs:
// the program's name, the file concerned as its DOS name and its host path, and the cause,
// as in "kinmake: C:\GEN\FAMILY.KIN (/srv/gen/GEN/FAMILY.KIN): access denied".
#pragma once

#include <string_view>

namespace kin {

// The name the line begins with; set once by the program.
void SetProgramName(std::string_view name);

// "<program>: <cause>".
void ReportFailure(std::string_view cause);
// "<program>: <DOS name> (<host path>): <cause>". A name that has no host path says why: the
// drive is not mapped, or the working directory lies outside every mapped drive.
void ReportFileFailure(std::string_view dosName, std::string_view cause);

// The file of the last file step that failed, which a runtime error then names.
void NoteFailedFile(std::string_view dosName);
// The line of a runtime error: the failed file, if one is known, and the meaning of N.
void ReportRuntimeError(int number);

}  // namespace kin
