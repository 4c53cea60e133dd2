#include "kinmake/gedcom_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/line_errors.h"
#include "platform/console.h"
#include "platform/files.h"

namespace kin::make {

namespace {

// The tag, padded with blanks to four characters; a longer tag stays whole.
void SetTag(std::string_view tag) {
  Import.tag.Assign(tag);
  while (Import.tag.Size() < 4) {
    Import.tag.Append(' ');
  }
}

// Where the first blank of the line after its level is, or its size. The common lines never
// come here (SplitCommonLine splits them), so a walk a character at a time does.
std::size_t FirstBlank(std::string_view line) {
  std::size_t blank = 0;
  while (blank < line.size() && line[blank] != ' ') {
    ++blank;
  }
  return blank;
}

// The next line, trimmed, read any way but the common one, with the number of lines it was
// read from; no characters at the end of the input. It keeps the caller free of a view
// whose place is handed on.
[[gnu::noinline]] std::string_view ReadOtherLine() {
  if (Import.lineageLinked) {
    // /G: CONC lines joined.
    if (!ReadJoinedLine(Import.joinedSource, Import.joinedLine)) {
      return {};
    }
    Import.lineNumber = static_cast<std::uint16_t>(Import.linesRead + 1);
    Import.linesRead =
        static_cast<std::uint16_t>(Import.linesRead + Import.joinedLine.physicalLines);
    return Import.joinedLine.View();
  }
  std::string_view lineRead;
  if (!ReadAnyTextLineView(Files.input, lineRead)) {
    return {};
  }
  ++Import.linesRead;
  Import.lineNumber = Import.linesRead;
  return TrimmedView(lineRead);
}

}  // namespace

// A value such as @I12@ that is not of the plain form: the kind letter and the closing "@"
// go, the number is read, and the value becomes the record number one lower in five digits.
void ReadAnyCrossReference() {
  std::string_view rest = Import.value.View();
  rest.remove_prefix(rest.size() < 2 ? rest.size() : 2);
  Text number;
  const std::size_t closing = rest.find('@');
  if (closing == std::string_view::npos) {
    number.Assign(rest);
    ShowLineError("Invalid number");
  } else {
    number.Assign(rest.substr(0, closing));
    number.Append(rest.substr(closing + 1));
  }
  std::int32_t whole = 0;
  if (!ReadWholeNumber(number.View(), whole)) {
    ShowLineError("Invalid number");
    whole = 0;
  }
  // Only the low 16 bits of the number count; 65536 is the last record number, 65535.
  const auto recordNumber = static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole) - 1);
  if (recordNumber == 0xFFFF && whole != static_cast<std::int32_t>(RecordLimit)) {
    ShowLineError("Invalid number");
    Import.value = number;
    return;
  }
  Import.referenceNumber = recordNumber;
  Import.value.Assign(FiveDigitText(recordNumber).View());
}

// Splits any line, the current line's text: see SplitGedcomLine.
void SplitAnyLine(std::string_view line) {
  if (line.empty()) {
    // Tag, value and reference keep what the line before gave them.
    Import.level = ' ';
    return;
  }
  Import.referenceNumber = -1;
  Import.level = line[0];
  line.remove_prefix(line.size() < 2 ? line.size() : 2);
  const std::size_t blank = FirstBlank(line);
  if (blank == line.size()) {
    SetTag(line);
    Import.value.Clear();
    return;
  }
  std::string_view tag = line.substr(0, blank);
  std::string_view value = line.substr(blank + 1);
  if (Import.level == '0') {
    // 0 @I1@ INDI: the record kind is the tag, the identifier the value.
    std::swap(tag, value);
  }
  SetTag(tag);
  Import.value.Assign(value);
  // Only a value that begins with "@" is a cross-reference; "jo@example.org" is text.
  if (!value.empty() && value[0] == '@' && !KeepsAtSigns()) {
    ReadCrossReference();
  }
}

bool ReadOtherGedcomLine() {
  // A line read, even an empty one, is a view into a text or a buffer: it has a place.
  const std::string_view line = ReadOtherLine();
  if (line.data() == nullptr) {
    return false;
  }
  TakeLineText(line, nullptr);
  SplitUnlessPassedOver(line);
  if (Import.lineageLinked) {
    Import.wholeValue = JoinedValue(line);
  }
  ConsoleCounter({}, Import.linesRead);
  return true;
}

void SplitGedcomLine() {
  SplitLine();
}

}  // namespace kin::make
