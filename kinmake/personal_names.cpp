#include "kinmake/personal_names.h"

#include "kinformat/carried_fields.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/record_text_files.h"

namespace kin::make {

namespace {

constexpr int StoredWords = 8;

// The name with a blank before its first "/", single blanks, and no closing blank.
Text CleanedName(std::string_view name) {
  Text spaced;
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    spaced.Assign(name);
  } else {
    spaced.Assign(name.substr(0, slash));
    spaced.Append(' ');
    spaced.Append(name.substr(slash));
  }
  Text cleaned;
  for (std::size_t i = 0; i < spaced.Size(); ++i) {
    if (spaced[i] == ' ' && !cleaned.Empty() && cleaned.Back() == ' ') {
      continue;
    }
    cleaned.Append(spaced[i]);
  }
  if (!cleaned.Empty() && cleaned.Back() == ' ') {
    cleaned.Truncate(cleaned.Size() - 1);
  }
  return cleaned;
}

template <int N>
void Join(BoundedText<N>& part, std::string_view a, std::string_view b) {
  part.Assign(a);
  part.Append(' ');
  part.Append(b);
}

bool TooLong(std::string_view a, std::string_view b) {
  return a.size() + b.size() > NameWordLimit;
}

}  // namespace

NameParts SplitName(std::string_view name) {
  NameParts parts;
  const Text cleaned = CleanedName(name);
  const std::string_view text = cleaned.View();

  // Words are numbered from 1 at the blanks; a name that begins with a blank (as one
  // beginning with "/" does now) has an empty first word.
  std::string_view words[StoredWords + 1];
  int k = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      if (k <= StoredWords) {
        words[k] = text.substr(start, i - start);
      }
      if (i < text.size()) {
        ++k;
      }
      start = i + 1;
    }
  }

  const std::size_t lastBlank = text.rfind(' ');
  const std::string_view lastWord =
      lastBlank == std::string_view::npos ? text : text.substr(lastBlank + 1);
  if (!lastWord.empty() && lastWord.back() == '.') {
    parts.suffix.Assign(lastWord);
    --k;
  }

  switch (k) {
    case 1:
      parts.last.Assign(words[1]);
      parts.warning = true;
      break;
    case 2:
      parts.first.Assign(words[1]);
      parts.last.Assign(words[2]);
      break;
    case 3:
      parts.first.Assign(words[1]);
      parts.middle.Assign(words[2]);
      parts.last.Assign(words[3]);
      break;
    case 4:
      parts.first.Assign(words[1]);
      Join(parts.middle, words[2], words[3]);
      parts.last.Assign(words[4]);
      parts.warning = TooLong(words[2], words[3]);
      break;
    case 5:
      Join(parts.first, words[1], words[2]);
      Join(parts.middle, words[3], words[4]);
      parts.last.Assign(words[5]);
      parts.warning = TooLong(words[1], words[2]) || TooLong(words[3], words[4]);
      break;
    default:
      parts.last.Assign(UnknownSurname);
      parts.whole.Assign(text);
      parts.warning = true;
      break;
  }
  return parts;
}

void ConvertName() {
  if (!Import.isIndividual) {
    ShowLineError("NAME is invalid for MARR");
  }
  // A further NAME of the record is another name it is known by, as GEDCOM 5.5.1 and
  // kinexpt /G give an alias: it goes to the record text file as the carried alias.
  if (Import.lineageLinked && Import.nameSeen) {
    WriteRecordNoteLine(CarriedMarkerOf(CarriedField::Aka), Import.value.View());
    return;
  }
  Import.nameSeen = true;
  const NameParts parts = SplitName(Import.value.View());
  if (parts.warning) {
    ShowLineError("Possible invalid name");
  }
  BoundedText<NamePartCapacity> last;
  for (char c : parts.last.View()) {
    if (c != '/') {
      last.Append(c);
    }
  }
  WriteFieldLine(AliasLine, parts.whole.View());
  if (!parts.suffix.Empty()) {
    ShowLineError("Name error");
  }
  WriteFieldLine(GivenNameLine, parts.first.View());
  WriteFieldLine(MiddleNameLine, parts.middle.View());
  WriteFieldLine(SurnameLine, last.View());
}

}  // namespace kin::make
