#include "kinmake/gedcom_dates.h"

#include <cstdint>
#include <utility>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/words.h"

namespace kin {

namespace {

constexpr CharSet DateDelimiters(" ,-./");
constexpr int DateWordCount = 5;
constexpr std::string_view DatePattern = "Ff. MM-DD-YYYY";
constexpr std::string_view UnknownQualifierText = "???";

using DateWords = std::string_view[DateWordCount];

BoundedText<3> FindQualifier(DateWords& words) {
  for (std::string_view& word : words) {
    if (word.empty()) {
      continue;
    }
    for (std::size_t code = 0; code < QualifierWords.size(); ++code) {
      if (SameWord(word.substr(0, 3), QualifierWords[code]) ||
          SameWord(word, QualifierCodes[code])) {
        word = {};
        return BoundedText<3>(QualifierCodes[code]);
      }
    }
  }
  return BoundedText<3>(UnknownQualifierText);
}

BoundedText<2> FindMonthName(DateWords& words) {
  for (std::string_view& word : words) {
    if (word.empty()) {
      continue;
    }
    for (std::size_t month = 1; month < MonthNames.size(); ++month) {
      const std::string_view name = MonthNames[month];
      if (SameWord(word, name) || SameWord(word, name.substr(0, 3))) {
        word = {};
        return PadLeftWith(DecimalText(static_cast<std::uint32_t>(month)).View(), '0', 2);
      }
    }
  }
  return {};
}

BoundedText<4> FindYear(DateWords& words) {
  for (std::string_view& word : words) {
    std::int32_t value = 0;
    if (word.size() == 4 && ReadWholeNumber(word, value)) {
      const BoundedText<4> year(word);
      word = {};
      return year;
    }
  }
  return {};
}

// Small numbers: the month when no month name was found, then the day.
void FindSmallNumbers(DateWords& words, BoundedText<2>& month, BoundedText<2>& day) {
  const bool monthFromNumber = month.Empty();
  for (std::string_view& word : words) {
    std::int32_t value = 0;
    if (word.empty() || word.size() > 2 || !ReadWholeNumber(word, value)) {
      continue;
    }
    const BoundedText<2> padded = PadLeftWith(word, '0', 2);
    word = {};
    if (month.Empty()) {
      month = padded;
      continue;
    }
    if (day.Empty()) {
      day = padded;
    }
    break;
  }
  // A day-first date such as 25.12.1900: the first number cannot be a month, the
  // second can, so the two change places.
  std::int32_t monthValue = 0;
  std::int32_t dayValue = 0;
  if (monthFromNumber && !day.Empty() && ReadWholeNumber(month.View(), monthValue) &&
      ReadWholeNumber(day.View(), dayValue) && monthValue > 12 && dayValue >= 1 && dayValue <= 12) {
    std::swap(month, day);
  }
}

}  // namespace

DateText GedcomDateToText(std::string_view value) {
  Text upper = UpperText(value);
  if (upper.View().substr(0, 3) == "   ") {
    upper.chars[0] = upper.chars[1] = upper.chars[2] = '?';
  }
  DateWords words;
  SplitWords(upper.View(), DateDelimiters, words, DateWordCount);
  const BoundedText<3> qualifier = FindQualifier(words);
  BoundedText<2> month = FindMonthName(words);
  const BoundedText<4> year = FindYear(words);
  BoundedText<2> day;
  FindSmallNumbers(words, month, day);

  DateText text;
  text.Append(PadRight(qualifier.View(), 3).View());
  text.Append(' ');
  text.Append(PadRight(month.View(), 2).View());
  text.Append('-');
  text.Append(PadRight(day.View(), 2).View());
  text.Append('-');
  text.Append(PadRight(year.View(), 4).View());
  return text;
}

void WriteDateLine() {
  const DateText text = GedcomDateToText(Import.value.View());
  const Text field = FormatDate(ParseDateText(text.View()), DatePattern);
  Text line;
  line.Append(Import.level);
  line.Append(' ');
  line.Append(Import.tag.View());
  line.Append(' ');
  line.Append(field.View());
  WriteKinLine(line.View());
}

}  // namespace kin
