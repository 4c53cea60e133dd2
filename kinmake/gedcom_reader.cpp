#include "kinmake/gedcom_reader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/line_errors.h"
#include "platform/console.h"

namespace kin::make {

namespace {

// The record number of the common cross-reference "@I12@": a kind letter and one to five
// digits between at signs, for a number from 1 to 65535. Any other value gives false and
// is read the general way, which gives the same for these.
bool ReadPlainCrossReference(std::string_view value, std::uint16_t& recordNumber) {
  if (value.size() < 4 || value.size() > 8 || value.back() != '@') {
    return false;
  }
  std::uint32_t number = 0;
  for (const char c : value.substr(2, value.size() - 3)) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit > 9) {
      return false;
    }
    number = number * 10 + digit;
  }
  if (number == 0 || number > 0xFFFF) {
    return false;
  }
  recordNumber = static_cast<std::uint16_t>(number - 1);
  return true;
}

// A value such as @I12@: the kind letter and the closing "@" go, the number is read, and
// the value becomes the record number one lower in five digits.
void ReadCrossReference() {
  std::uint16_t plainNumber = 0;
  if (ReadPlainCrossReference(Import.value.View(), plainNumber)) {
    Import.referenceNumber = static_cast<std::int16_t>(plainNumber);
    PutFiveDigits(Import.value.chars, plainNumber);
    Import.value.length = 5;
    return;
  }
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
  // Only the low 16 bits of the number count.
  const auto recordNumber = static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole) - 1);
  if (recordNumber == 0xFFFF) {
    ShowLineError("Invalid number");
    Import.value = number;
    return;
  }
  Import.referenceNumber = static_cast<std::int16_t>(recordNumber);
  Import.value.Assign(FiveDigitText(recordNumber).View());
}

// The tag, padded with blanks to four characters; a longer tag stays whole.
void SetTag(std::string_view tag) {
  if (tag.size() == 4) {
    std::memcpy(Import.tag.chars, tag.data(), 4);
    Import.tag.length = 4;
    return;
  }
  Import.tag.Assign(tag);
  while (Import.tag.Size() < 4) {
    Import.tag.Append(' ');
  }
}

// Where the first blank of the line after its level is, or its size. Nearly every line has
// a tag of four characters and a blank after it: the four are tested together, as one word
// in which a blank shows as a zero byte. Other lines (an identifier, a short tag) are looked
// at a character at a time.
std::size_t FirstBlank(std::string_view line) {
  if (line.size() > 4 && line[4] == ' ') {
    std::uint32_t word;
    std::memcpy(&word, line.data(), sizeof word);
    const std::uint32_t blanks = word ^ 0x20202020u;
    if (((blanks - 0x01010101u) & ~blanks & 0x80808080u) == 0) {
      return 4;
    }
  }
  std::size_t blank = 0;
  while (blank < line.size() && line[blank] != ' ') {
    ++blank;
  }
  return blank;
}

// A value of one of the tags whose at signs /G reads as text (a note record's identifier,
// a source or multimedia link, a tag of a program's own): it keeps them.
bool KeepsAtSigns(std::string_view tagWords) {
  if (!Import.lineageLinked) {
    return false;
  }
  const std::string_view tag = tagWords.substr(0, tagWords.find(' '));
  return tag == "NOTE" || tag == "SOUR" || tag == "OBJE" || tag == "REPO" ||
         (!tag.empty() && tag[0] == '_');
}

// The next line and the number of lines it was read from.
bool ReadNextLine(std::string_view& line) {
  if (Import.lineageLinked) {
    if (!ReadJoinedLine(Import.joinedSource, Import.joinedLine)) {
      return false;
    }
    line = Import.joinedLine.View();
    Import.lineNumber = static_cast<std::uint16_t>(Import.linesRead + 1);
    Import.linesRead =
        static_cast<std::uint16_t>(Import.linesRead + Import.joinedLine.physicalLines);
    return true;
  }
  std::string_view lineRead;
  if (!ReadTextLineView(Files.input, lineRead)) {
    return false;
  }
  line = TrimmedView(lineRead);
  ++Import.linesRead;
  Import.lineNumber = Import.linesRead;
  return true;
}

}  // namespace

bool ReadGedcomLine() {
  std::string_view line;
  if (!ReadNextLine(line)) {
    return false;
  }
  Import.lineText.Assign(line);
  const bool passedOver =
      Import.dropRecord && !Import.lineText.Empty() && Import.lineText[0] != '0';
  if (passedOver) {
    Import.level = Import.lineText[0];
  } else {
    SplitGedcomLine();
  }
  if (Import.lineageLinked) {
    Import.wholeValue = JoinedValue(line);
  }
  ConsoleCounter({}, Import.linesRead);
  return true;
}

void SplitGedcomLine() {
  std::string_view line = Import.lineText.View();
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
  if (!value.empty() && value[0] == '@' && !KeepsAtSigns(tag)) {
    ReadCrossReference();
  }
}

}  // namespace kin::make
