// One whole kinexpt run: banner, switches, file names, the conversion of the KIN file
// line by line, and the summary.
#pragma once

#include <string_view>

namespace kin {

inline constexpr std::string_view CommandLineTooLongMessage = "Command line too long";
inline constexpr std::string_view UnknownSwitchMessage = "Unknown switch ";
inline constexpr std::string_view UsageMessage = "USE ==> KINEXPT KINfile GEDfile";
inline constexpr std::string_view InputPrompt = " Input file (.KIN): ";
inline constexpr std::string_view OutputPrompt = "Output file (.GED): ";
inline constexpr std::string_view CouldNotFindMessage = "Could not find: ";
inline constexpr std::string_view KinExtension = ".KIN";
inline constexpr std::string_view GedExtension = ".GED";

// Runs the program on the command line split before (SplitCommandLine) and gives the exit
// code. Every run starts from the start values, so one process may run it again and again.
int RunKinexpt();

}  // namespace kin
