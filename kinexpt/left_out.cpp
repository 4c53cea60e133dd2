/*
 * Scans the KIN file once before conversion and records, in bit sets held by Export, which
 * individual and family numbers occur and which are to be left out. A record can be judged only
 * when the next level-0 line or the end of the file closes it, so the scan carries one Candidate
 * along. The later lookups and the renumbering of duplicates rest on these marks, so the scan has
 * to come first.
 */
#include "kinexpt/left_out.h"

#include <string_view>

#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/records.h"
#include "kinexpt/records_file.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kin_lines.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::expt {

namespace {

constexpr std::string_view PlaceholderSurname = "*****";

enum class RecordKind : std::uint8_t { Other, Individual, Family };

struct Candidate {
  RecordKind kind = RecordKind::Other;
  std::uint32_t number = 0;  // in its identifier
  // A placeholder individual has the placeholder surname and no other line, a placeholder
  // family no line at all; an individual without lines is a person of whom nothing is known.
  bool placeholderSurname = false;
  bool otherLine = false;
  bool deleted = false;
};

bool IsPlaceholder(const Candidate& record) {
  return !record.otherLine && (record.kind == RecordKind::Family || record.placeholderSurname);
}

// Marks the number as used even for a record that is left out, so that renumbering never hands it
// to another record.
void Close(const Candidate& record) {
  if (record.kind == RecordKind::Individual) {
    SetRecordMark(Export.usedIndividuals, record.number);
  } else if (record.kind == RecordKind::Family) {
    SetRecordMark(Export.usedFamilies, record.number);
  }
  if (record.kind == RecordKind::Other || !(IsPlaceholder(record) || record.deleted)) {
    return;
  }
  if (record.kind == RecordKind::Individual) {
    SetRecordMark(Export.leftOutIndividuals, record.number);
  } else {
    SetRecordMark(Export.leftOutFamilies, record.number);
  }
}

void ReadRecordLine(Candidate& record) {
  record = {};
  const bool individual = Export.tag == "INDI";
  if (!individual && Export.tag != "FAM") {
    return;
  }
  const std::int32_t number = RecordNumberValue(StrippedNumber(Export.value));
  // A number out of range stops the conversion when it comes to the record.
  if (!RecordNumberInRange(number)) {
    // The kind is still Other here, so Close sets no mark for this record.
    return;
  }
  record.kind = individual ? RecordKind::Individual : RecordKind::Family;
  record.number = NextNumber(number);
}

void ReadFieldLine(Candidate& record) {
  // The marker line also counts as another line below, which does no harm: Close tests the deleted
  // flag separately.
  if (Export.level == '1' && Export.tag == DeletedMarker) {
    record.deleted = true;
  }
  const bool placeholderSurname = record.kind == RecordKind::Individual && Export.level == '1' &&
                                  Export.tag == "LAST" &&
                                  TrimmedView(Export.value) == PlaceholderSurname;
  if (placeholderSurname) {
    record.placeholderSurname = true;
  } else {
    record.otherLine = true;
  }
}

}  // namespace

void FindLeftOutRecords() {
  ClearRecordMarks();
  Export.freeIndividual = 1;
  Export.freeFamily = 1;
  Candidate record;
  std::string_view lineRead;
  while (ReadTextLineView(Files.input, lineRead)) {
    const std::string_view line = TrimmedView(lineRead);
    if (line.empty()) {
      continue;
    }
    // Comment lines are passed on before the split and never reach the candidate, so a placeholder
    // with a comment stays a placeholder.
    if (line[0] == CommentLevel) {
      NoteRecordsFileLine(line);
      continue;
    }
    SplitKinLine(line);
    if (Export.level == '0') {
      // The finished record must be closed before ReadRecordLine resets the candidate.
      Close(record);
      ReadRecordLine(record);
      if (Export.tag == "TRLR") {
        break;
      }
    } else if (IsTaggedLevel(Export.level)) {
      ReadFieldLine(record);
    }
  }
  // Closes the last record of a file without a trailer; after a trailer the kind is Other and
  // nothing happens.
  Close(record);
  CheckIo(RewindTextInput(Files.input));
  // The scan used the same line fields as the conversion, so they are emptied. The level becomes
  // the null character, not the digit of a record line.
  Export.level = 0;
  Export.rest = {};
  Export.tag = {};
  Export.value = {};
}

bool IsLeftOut(char letter, std::uint32_t identifierNumber) {
  return letter == 'I' ? Export.leftOutIndividuals.test(identifierNumber)
                       : Export.leftOutFamilies.test(identifierNumber);
}

// Call once for each record written, since a second call with the same number sees it as a
// duplicate. With individuals 1, 2, 2 and 5 in the file, the second 2 becomes 3 and a further
// duplicate would get 4.
std::uint32_t UniqueIdentifierNumber(char letter, std::uint32_t identifierNumber) {
  const bool individual = letter == 'I';
  IdentifierMarks& used = individual ? Export.usedIndividuals : Export.usedFamilies;
  IdentifierMarks& written = individual ? Export.writtenIndividuals : Export.writtenFamilies;
  std::uint32_t& next = individual ? Export.freeIndividual : Export.freeFamily;
  std::uint32_t number = identifierNumber;
  if (written.test(number)) {
    // The search goes on from where the last one stopped, as marked numbers are not freed during
    // the conversion.
    while (next <= HighestIdentifierNumber && (used.test(next) || written.test(next))) {
      ++next;
    }
    // Every number taken: the record keeps its own.
    if (next <= HighestIdentifierNumber) {
      number = next;
      SetRecordMark(used, number);
    }
  }
  SetRecordMark(written, number);
  return number;
}

}  // namespace kin::expt
