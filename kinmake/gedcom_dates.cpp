#include "kinmake/gedcom_dates.h"

#include <cstdint>
#include <utility>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/words.h"

namespace kin::make {

namespace {

constexpr CharSet DateDelimiters(" ,-./");
constexpr int DateWordCount = 5;
constexpr std::string_view DatePattern = "Ff. MM-DD-YYYY";
constexpr std::string_view UnknownQualifierText = "???";

using DateWords = std::string_view[DateWordCount];

// A word of three letters in parentheses is read without them: GEDCOM 5.5.1 keeps a
// qualifier it has no word for in the phrase of an interpreted date, as kinexpt /G writes
// "INT 3 MAR 1798 (pro)".
std::string_view WithoutParentheses(std::string_view word) {
  if (word.size() == 5 && word.front() == '(' && word.back() == ')') {
    return word.substr(1, 3);
  }
  return word;
}

BoundedText<3> FindQualifier(DateWords& words) {
  for (std::string_view& word : words) {
    if (word.empty()) {
      continue;
    }
    const std::string_view bare = Import.lineageLinked ? WithoutParentheses(word) : word;
    for (std::size_t code = 0; code < QualifierWords.size(); ++code) {
      if (SameWord(bare.substr(0, 3), QualifierWords[code]) ||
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

bool AllDigits(std::string_view word) {
  for (char c : word) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The month of a three-letter name in upper case (JAN .. DEC), 0 for any other word.
std::size_t MonthOfAbbreviation(std::string_view word) {
  if (word.size() != 3) {
    return 0;
  }
  for (std::size_t month = 1; month < MonthNames.size(); ++month) {
    const std::string_view name = MonthNames[month];
    if (word[0] == UpperChar(name[0]) && word[1] == UpperChar(name[1]) &&
        word[2] == UpperChar(name[2])) {
      return month;
    }
  }
  return 0;
}

// The most common form, "25 DEC 1900": a day of one or two digits, a month abbreviation and
// a year of four digits, nothing else. No qualifier can match any of its words, so the text
// is the one the general search gives: "??? 12-25-1900".
bool DayMonthYearText(const DateWords& words, int count, DateText& text) {
  if (count != 3 || words[0].size() > 2 || !AllDigits(words[0]) || words[2].size() != 4 ||
      !AllDigits(words[2])) {
    return false;
  }
  const std::size_t month = MonthOfAbbreviation(words[1]);
  if (month == 0) {
    return false;
  }
  text.Append(UnknownQualifierText);
  text.Append(' ');
  text.Append(static_cast<char>('0' + month / 10));
  text.Append(static_cast<char>('0' + month % 10));
  text.Append('-');
  if (words[0].size() == 1) {
    text.Append('0');
  }
  text.Append(words[0]);
  text.Append('-');
  text.Append(words[2]);
  return true;
}

// The field of a date in the common form whose day is 1 to 31 and year not 0: packing and
// formatting give "000 MM-DD-YYYY" for every such date, so the text is the field.
bool CommonDateField(const DateText& text, Text& field) {
  const std::string_view view = text.View();
  const int day = (view[7] - '0') * 10 + (view[8] - '0');
  if (day < 1 || day > 31 || view.substr(10) == "0000") {
    return false;
  }
  field.Assign(QualifierCodes[0]);
  field.Append(view.substr(3));
  return true;
}

// The words of the date text in upper case; a date text that begins with three blanks
// keeps them as "???".
int SplitDateWords(std::string_view value, Text& upper, DateWords& words) {
  upper = UpperText(value);
  if (upper.View().substr(0, 3) == "   ") {
    upper.chars[0] = upper.chars[1] = upper.chars[2] = '?';
  }
  return SplitWords(upper.View(), DateDelimiters, words, DateWordCount);
}

DateText TextOfWords(DateWords& words, int count) {
  DateText text;
  if (DayMonthYearText(words, count, text)) {
    return text;
  }
  const BoundedText<3> qualifier = FindQualifier(words);
  BoundedText<2> month = FindMonthName(words);
  const BoundedText<4> year = FindYear(words);
  BoundedText<2> day;
  FindSmallNumbers(words, month, day);

  text.Append(PadRight(qualifier.View(), 3).View());
  text.Append(' ');
  text.Append(PadRight(month.View(), 2).View());
  text.Append('-');
  text.Append(PadRight(day.View(), 2).View());
  text.Append('-');
  text.Append(PadRight(year.View(), 4).View());
  return text;
}

}  // namespace

DateText GedcomDateToText(std::string_view value) {
  Text upper;
  DateWords words;
  const int count = SplitDateWords(value, upper, words);
  return TextOfWords(words, count);
}

Text GedcomDateToField(std::string_view value) {
  Text upper;
  DateWords words;
  const int count = SplitDateWords(value, upper, words);
  DateText text;
  Text field;
  if (DayMonthYearText(words, count, text) && CommonDateField(text, field)) {
    return field;
  }
  return FormatDate(ParseDateText(TextOfWords(words, count).View()), DatePattern);
}

void WriteDateLine() {
  WriteKinLine(TaggedLine(Import.level, Import.tag.View(), GedcomDateToField(Import.value.View())));
}

}  // namespace kin::make
