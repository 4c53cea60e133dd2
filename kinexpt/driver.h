// One whole kinexpt run: banner, switches, file names, the conversion of the KIN file
// line by line, and the summary.
#pragma once

#include <string_view>

namespace kin::expt {

// The text of kinexpt --help.
inline constexpr std::string_view KinexptUsage =
    "Usage: kinexpt [KINfile [GEDfile]] [/N] [/B] [/P] [/G]\n"
    "Converts a KIN file into a GEDCOM file; the notes of each family go into a marriage\n"
    "note file (@F1@.TXT) in the current folder (with /G, into the GEDCOM file).\n"
    "\n"
    "  KINfile    the KIN file; .KIN is added to a name without a dot\n"
    "  GEDfile    the GEDCOM file; by default the KIN file's name with .GED\n"
    "  /N         note lines without field markers\n"
    "  /B /P /G   write for BROSKEEP, for PAF (the default), or lineage-linked GEDCOM 5.5.1\n"
    "             in UTF-8 for the programs of today, notes included; the later one wins\n"
    "  --help     this text; --version: the version\n"
    "With no names the program asks for them.\n"
    "\n"
    "Names are DOS names (FAMILY, C:\\GEN\\FAMILY.KIN) or host paths (gen/family.kin,\n"
    "/home/ann/gen/family.kin). KIN_DRIVE_A .. KIN_DRIVE_Z map drive letters to folders;\n"
    "C: is / when KIN_DRIVE_C is unset.\n"
    "A GEDCOM file that is replaced is kept with ~ appended (family.ged~).\n"
    "Exit status: 0 converted, 1 refused, 2 input not found, 6 converted but a record\n"
    "text file could not be read (/G), N Runtime error N.\n";
inline constexpr std::string_view UsageMessage = "USE ==> KINEXPT KINfile GEDfile";
inline constexpr std::string_view InputPrompt = " Input file (.KIN): ";
inline constexpr std::string_view OutputPrompt = "Output file (.GED): ";
inline constexpr std::string_view KinExtension = ".KIN";
inline constexpr std::string_view GedExtension = ".GED";

// Runs the program on the command line split before (SplitCommandLine) and gives the exit
// code. Every run starts from the start values, so one process may run it again and again.
int RunKinexpt();

}  // namespace kin::expt
