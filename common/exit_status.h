// The exit status of a run that ends in order; a fatal file error exits with its DOS number.
#pragma once

namespace kin {

// The conversion ran to its summary (data errors reported on the way do not change it).
inline constexpr int ConvertedExit = 0;
// Nothing was converted because of the command line or a refusal; every file stays as it was.
inline constexpr int RefusedExit = 1;
// The input file does not exist.
inline constexpr int MissingInputExit = 2;
// kinexpt /G converted to its summary, but a record text file the KIN file names could not
// be read: its notes are missing from the output. No runtime error has this number.
inline constexpr int NotesMissingExit = 6;

}  // namespace kin
