// The header and the one submitter record of a lineage-linked GEDCOM 5.5.1 output (/G).
#pragma once

#include <string_view>

namespace kin::expt {

inline constexpr std::string_view SubmitterId = "@U1@";
inline constexpr std::string_view SubmitterRecordLine = "0 @U1@ SUBM";
// The fixed lines of the header before its date, and after the file's name: ASCII, and
// each within the lineage-linked line limit.
inline constexpr std::string_view HeaderSourceLines[] = {"0 HEAD", "1 SOUR KINEXPT", "2 VERS 2.1a",
                                                         "2 NAME KIN to GED File Converter"};
inline constexpr std::string_view HeaderFormLines[] = {"1 GEDC", "2 VERS 5.5.1",
                                                       "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"};
// The submitter's name when the KIN file names none.
inline constexpr std::string_view NeutralSubmitterName = "Unknown submitter";

// The whole header, once: source with version and name, today's date, the submitter, the
// file's name, the GEDCOM version and form, and the character set.
void WriteLineageHeader();
// A submitter record of the KIN file: the first one becomes the output's submitter record.
void StartSubmitter();
// One level-1 or level-2 line of that record: its name and address lines are kept.
void ConvertSubmitterLine();
// Closes the submitter record, naming it when the KIN record gave no name.
void EndSubmitter();
// A file without a submitter record of its own gets one with the neutral name.
void WriteMissingSubmitter();

}  // namespace kin::expt
