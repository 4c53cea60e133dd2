/*
 * Writes the header once and reduces the submitter records of the KIN file to a single one.
 * StartSubmitter opens it, ConvertSubmitterLine filters its lines and EndSubmitter closes it, all
 * sharing flags in Export. The header points to the submitter's identifier before any such record
 * is read, so WriteMissingSubmitter has to supply one if none came.
 */
#include "kinexpt/lineage_header.h"

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/records_file.h"
#include "kinformat/ged_dates.h"

namespace kin::expt {

namespace {

// What a submitter record keeps: its name and how to reach the submitter.
constexpr std::string_view SubmitterTags[] = {"NAME", "ADDR", "PHON", "EMAIL", "FAX", "WWW"};
// The parts of an address below ADDR.
constexpr std::string_view AddressTags[] = {"CONT", "ADR1", "ADR2", "ADR3",
                                            "CITY", "STAE", "POST", "CTRY"};

template <std::size_t N>
bool Holds(const std::string_view (&tags)[N], std::string_view tag) {
  for (std::string_view each : tags) {
    if (each == tag) {
      return true;
    }
  }
  return false;
}

// The name of the output without its folder.
std::string_view OutputFileName() {
  const std::string_view name = Export.outputName.View();
  // With C:\OUT\A.GED the last backslash is at 6, and A.GED is left.
  const std::size_t slash = name.find_last_of('\\');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

void WriteSubmitterName(std::string_view name) {
  WriteGedLine({"1 NAME ", name});
  Export.submitterNamed = true;
}

}  // namespace

void WriteLineageHeader() {
  if (Export.headerWritten) {
    return;
  }
  Export.headerWritten = true;
  for (std::string_view line : HeaderSourceLines) {
    WriteFixedGedLine(line);
  }
  WriteGedLine({"1 DATE ", GedcomToday().View()});
  WriteGedLine({"1 SUBM ", SubmitterId});
  WriteGedLine({"1 FILE ", OutputFileName()});
  for (std::string_view line : HeaderFormLines) {
    WriteFixedGedLine(line);
  }
  WriteRecordsFileHeader();
}

// The record before must have been ended: inSubmitter is then false, and the lines of a second
// submitter are dropped.
void StartSubmitter() {
  // A second submitter record has no identifier to be named by.
  if (Export.submitterWritten) {
    return;
  }
  Export.submitterWritten = true;
  Export.inSubmitter = true;
  Export.submitterNamed = false;
  Export.keepSubmitterSubLines = false;
  WriteGedLine(SubmitterRecordLine);
}

void ConvertSubmitterLine() {
  if (!Export.inSubmitter) {
    return;
  }
  if (Export.level == '1') {
    Export.keepSubmitterSubLines = false;
    if (!Holds(SubmitterTags, Export.tag)) {
      return;
    }
    // One name; a later NAME line is dropped.
    if (Export.tag == "NAME") {
      // An empty name does not count, so a later NAME line can still give it.
      if (!Export.submitterNamed && !Export.value.empty()) {
        WriteSubmitterName(Export.value);
      }
      return;
    }
    // Only ADDR lets sub-lines through; a CONT below PHON, for example, is dropped.
    Export.keepSubmitterSubLines = Export.tag == "ADDR";
    EchoLine();
    return;
  }
  if (Export.keepSubmitterSubLines && Holds(AddressTags, Export.tag)) {
    EchoLine();
  }
}

void EndSubmitter() {
  if (!Export.inSubmitter) {
    return;
  }
  Export.inSubmitter = false;
  // Known only now, because NAME may stand after the other lines.
  if (!Export.submitterNamed) {
    WriteSubmitterName(NeutralSubmitterName);
  }
}

// Call after the whole file is read, or a submitter that follows would be ignored as a second one.
void WriteMissingSubmitter() {
  if (Export.submitterWritten) {
    return;
  }
  StartSubmitter();
  EndSubmitter();
}

}  // namespace kin::expt
