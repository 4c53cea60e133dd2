// A whole kinmake run: banner, switches, file names, the two passes and the summary.
#pragma once

#include <string_view>

namespace kin::make {

// The text of kinmake --help.
inline constexpr std::string_view KinmakeUsage =
    "Usage: kinmake [GEDfile [KINfile]] [/N] [/B] [/P] [/G]\n"
    "Converts a GEDCOM file into a KIN file (KIN Standard 2.0a) and a record text file\n"
    "for each individual (PERnnnnn.TXT, beside the GEDCOM file) and family (MARnnnnn.TXT,\n"
    "in the current folder) with notes.\n"
    "\n"
    "  GEDfile    the GEDCOM file; .GED is added to a name without a dot\n"
    "  KINfile    the KIN file; by default the GEDCOM file's name with .KIN\n"
    "  /N /B /P   accepted (they are kinexpt's switches) and change nothing\n"
    "  /G         read GEDCOM as today's programs write it: note records, CONC lines,\n"
    "             the header's CHAR; lines the KIN file cannot hold are counted\n"
    "  --help     this text; --version: the version\n"
    "With no names the program asks for them.\n"
    "\n"
    "Names are DOS names (FAMILY, C:\\GEN\\FAMILY.GED) or host paths (gen/family.ged,\n"
    "/home/ann/gen/family.ged). KIN_DRIVE_A .. KIN_DRIVE_Z map drive letters to folders;\n"
    "C: is / when KIN_DRIVE_C is unset.\n"
    "A KIN file that is replaced is kept with ~ appended (FAMILY.KIN~).\n"
    "Exit status: 0 converted, 1 refused, 2 input not found, N Runtime error N.\n";

// Runs the program on the command line already split by SplitCommandLine, from the start
// values every time; returns the exit code of an orderly end, 0.
int RunKinmake();
// One pass over the input from its first line, each line dispatched by its level.
void ConvertPass();

}  // namespace kin::make
