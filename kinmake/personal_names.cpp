#include "kinmake/personal_names.h"

#include <algorithm>
#include <cstdint>

#include "kinformat/carried_fields.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/record_text_files.h"

namespace kin::make {

namespace {

// The words kept of a name: five and the suffix after them.
constexpr int StoredWords = 6;

// The name with a blank before its first "/", single blanks, and no closing blank. Only a
// name of more than five words is written out in full, as the alias.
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

// The words of the cleaned name, found in the name itself. They are the runs of the name
// without blanks, with the run that holds the first "/" split there, within the 255 characters
// that the cleaned name keeps of the name and its added blank. They are numbered from 1 at the
// blanks of the cleaned name: one that begins with a blank has an empty first word, and an
// empty one has one empty word.
struct NameWords {
  std::string_view words[StoredWords + 1];  // the first ones, from words[1]
  std::string_view lastWord;
  int count = 0;
};

void AddWords(std::string_view text, NameWords& found) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (true) {
    while (i < size && text[i] == ' ') {
      ++i;
    }
    if (i == size) {
      return;
    }
    const std::size_t start = i;
    while (i < size && text[i] != ' ') {
      ++i;
    }
    const std::string_view word(text.data() + start, i - start);
    if (++found.count <= StoredWords) {
      found.words[found.count] = word;
    }
    found.lastWord = word;
  }
}

void FindNameWords(std::string_view name, NameWords& found) {
  const std::size_t slash = name.find('/');
  std::string_view before = name.substr(0, std::min<std::size_t>(name.size(), Text::Capacity));
  std::string_view after;
  // The blank goes before the "/" only when the "/" is within the first 255 characters; the
  // blank then pushes the 255th character out.
  const bool spaced = slash < Text::Capacity;
  if (spaced) {
    before = name.substr(0, slash);
    after = name.substr(slash, std::min<std::size_t>(name.size(), Text::Capacity - 1) - slash);
  }
  const bool leadingBlank = before.empty() ? spaced : before[0] == ' ';
  if (leadingBlank) {
    found.count = 1;
  }
  AddWords(before, found);
  AddWords(after, found);
  if (found.count == (leadingBlank ? 1 : 0)) {
    found.count = 1;  // nothing but blanks
  }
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
  NameWords found;
  FindNameWords(name, found);
  const std::string_view* const words = found.words;
  int k = found.count;

  const std::string_view lastWord = found.lastWord;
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
      parts.whole.Assign(CleanedName(name).View());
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
  std::uint8_t length = 0;
  for (char c : parts.last.View()) {
    last.chars[length] = c;
    length = static_cast<std::uint8_t>(length + (c != '/'));
  }
  last.length = length;
  WriteFieldLine(AliasLine, parts.whole.View());
  if (!parts.suffix.Empty()) {
    ShowLineError("Name error");
  }
  WriteFieldLine(GivenNameLine, parts.first.View());
  WriteFieldLine(MiddleNameLine, parts.middle.View());
  WriteFieldLine(SurnameLine, last.View());
}

}  // namespace kin::make
