#include "kinmake/gedcom_dates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
constexpr std::size_t DateFieldLength = DatePattern.size();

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

// The words of the date text in upper case; a date text that begins with three blanks
// keeps them as "???".
void SplitDateWords(std::string_view value, Text& upper, DateWords& words) {
  upper = UpperText(value);
  if (upper.View().substr(0, 3) == "   ") {
    upper.chars[0] = upper.chars[1] = upper.chars[2] = '?';
  }
  SplitWords(upper.View(), DateDelimiters, words, DateWordCount);
}

DateText TextOfWords(DateWords& words) {
  DateText text;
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

// The scan: the searches above in one pass over the words, with the value left as it is.
// Each search takes the first word of its kind, and no word is of two kinds (a qualifier
// begins with a letter or is a code of three digits, a month name is letters only, a year
// four digits, a small number one or two), so taking every kind's first word in one pass
// finds what the searches find one after another. A word that does not begin with "+" or
// "$" is a whole number exactly when it is all digits, as words hold no blanks and no "-".

// What the scan makes of each character: a digit, a character that parts the words (one of
// DateDelimiters) or any other.
enum DateCharKind : std::uint8_t { DigitChar = 0, OtherChar = 1, DelimiterChar = 2 };

constexpr std::array<DateCharKind, 256> DateCharKinds = [] {
  std::array<DateCharKind, 256> kinds{};
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    kinds[code] = DateDelimiters.Contains(c) ? DelimiterChar
                  : (c >= '0' && c <= '9')   ? DigitChar
                                             : OtherChar;
  }
  return kinds;
}();

DateCharKind KindOf(char c) {
  return DateCharKinds[static_cast<unsigned char>(c)];
}

// Three characters in capitals as one number, so a word's first three are compared at once.
constexpr std::uint32_t KeyOf(std::string_view word) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(UpperChar(word[0]))) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(UpperChar(word[1]))) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(UpperChar(word[2])));
}

// The qualifier words (codes 1 to 13; 0, 14 and 15 have none) and the three-letter month
// names by their keys, each in its own row of a table of 64: the row of a key is the top six
// bits of its product with a multiplier chosen so that no two of them share a row.
struct KeyRow {
  std::uint32_t key = 0;
  std::uint8_t qualifier = 0;
  std::uint8_t month = 0;
};
constexpr int KeyRowBits = 6;
constexpr std::size_t FirstQualifierWord = 1;
constexpr std::size_t LastQualifierWord = 13;

constexpr std::uint32_t RowOf(std::uint32_t key, std::uint32_t multiplier) {
  return (key * multiplier) >> (32 - KeyRowBits);
}

constexpr std::uint32_t KeyMultiplier = 0x9E3783FBu;

constexpr bool KeysHaveTheirOwnRows() {
  bool used[1 << KeyRowBits] = {};
  bool shared = false;
  auto place = [&](std::string_view word) {
    const std::uint32_t row = RowOf(KeyOf(word), KeyMultiplier);
    shared = shared || used[row];
    used[row] = true;
  };
  for (std::size_t code = FirstQualifierWord; code <= LastQualifierWord; ++code) {
    place(QualifierWords[code]);
  }
  for (std::size_t month = 1; month < MonthNames.size(); ++month) {
    place(MonthNames[month]);
  }
  return !shared;
}
static_assert(KeysHaveTheirOwnRows());

struct KeyTable {
  KeyRow rows[1 << KeyRowBits];
};

constexpr KeyTable KeyRows = [] {
  KeyTable table;
  for (std::size_t code = FirstQualifierWord; code <= LastQualifierWord; ++code) {
    const std::uint32_t key = KeyOf(QualifierWords[code]);
    table.rows[RowOf(key, KeyMultiplier)] = {key, static_cast<std::uint8_t>(code), 0};
  }
  for (std::size_t month = 1; month < MonthNames.size(); ++month) {
    const std::uint32_t key = KeyOf(MonthNames[month]);
    table.rows[RowOf(key, KeyMultiplier)] = {key, 0, static_cast<std::uint8_t>(month)};
  }
  return table;
}();

// The row of the word's first three letters; a row of no qualifier and no month when they
// begin no qualifier word and no month name. The word has three characters or more.
[[gnu::always_inline]] inline const KeyRow& RowOfWord(std::string_view word) {
  static constexpr KeyRow None;
  const std::uint32_t key = KeyOf(word);
  const KeyRow& row = KeyRows.rows[RowOf(key, KeyMultiplier)];
  return row.key == key ? row : None;
}

// The qualifier of the field: the word with a capital first, or the code of one without a word.
struct QualifierFieldTable {
  char texts[16][3];
};

constexpr QualifierFieldTable MakeQualifierFieldTable() {
  QualifierFieldTable table{};
  for (std::size_t code = 0; code < 16; ++code) {
    const std::string_view word = QualifierWords[code];
    const bool hasWord = word != "   ";
    for (std::size_t i = 0; i < 3; ++i) {
      table.texts[code][i] = !hasWord ? QualifierCodes[code][i]
                             : i == 0 ? UpperChar(word[i])
                                      : LowerChar(word[i]);
    }
  }
  return table;
}

constexpr QualifierFieldTable QualifierFields = MakeQualifierFieldTable();

// What the scan found: -1 for a part not found. A month or day is the value of its number
// (0 to 99) or the month of its name; the year its four digits.
struct DateParts {
  int qualifier = -1;
  int month = -1;
  int day = -1;
  std::string_view year;
};

// What the scan has found so far.
struct DateScan {
  DateParts parts;
  bool monthNamed = false;
  // The first two small numbers, not an array: the scan keeps them in registers.
  int firstSmall = -1;
  int secondSmall = -1;
};

// A word of digits: a small number (a month or day), a qualifier code or the year.
void TakeDigits(std::string_view word, unsigned number, DateScan& scan) {
  if (word.size() <= 2) {
    if (scan.firstSmall < 0) {
      scan.firstSmall = static_cast<int>(number);
    } else if (scan.secondSmall < 0) {
      scan.secondSmall = static_cast<int>(number);
    }
  } else if (word.size() == 3) {
    if (number <= 15 && scan.parts.qualifier < 0) {
      scan.parts.qualifier = static_cast<int>(number);
    }
  } else if (word.size() == 4 && scan.parts.year.empty()) {
    scan.parts.year = word;
  }
}

// A word that begins with neither a digit nor "+" or "$": a qualifier word or a month name.
// A key is a qualifier's or a month's, never both, so the row of the word's key is looked up
// once for both; a word in parentheses has its own key for the qualifier.
void TakeLetters(std::string_view word, DateScan& scan) {
  if (word.size() < 3) {
    return;
  }
  const std::string_view bare = Import.lineageLinked ? WithoutParentheses(word) : word;
  const KeyRow& row = RowOfWord(bare);
  if (row.qualifier != 0 && scan.parts.qualifier < 0) {
    scan.parts.qualifier = row.qualifier;
    return;
  }
  if (scan.monthNamed) {
    return;
  }
  const int month = bare.data() == word.data() ? row.month : RowOfWord(word).month;
  if (month != 0 && (word.size() == 3 || SameWord(word, MonthNames[month]))) {
    scan.parts.month = month;
    scan.monthNamed = true;
  }
}

// The small numbers as the searches place them: the day after a month name, else the month
// and the day, turned round in a day-first date such as 25.12.1900.
void PlaceSmallNumbers(DateScan& scan) {
  DateParts& parts = scan.parts;
  if (scan.monthNamed) {
    parts.day = scan.firstSmall;
    return;
  }
  parts.month = scan.firstSmall;
  parts.day = scan.secondSmall;
  if (parts.month > 12 && parts.day >= 1 && parts.day <= 12) {
    std::swap(parts.month, parts.day);
  }
}

bool IsDelimiter(char c) {
  return KindOf(c) == DelimiterChar;
}

// The value of a digit, above 9 for any other character.
unsigned DigitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

bool IsDigit(char c) {
  return DigitValue(c) <= 9;
}

// The forms most dates take, read without the word loop: "1900", "DEC 1900" or "ABT 1900",
// and "25 DEC 1900" or "5 DEC 1900", the words between single blanks. The parts are those the
// word loop finds; false for any other value, and for a qualifier after a number, which the
// loop reads as a month and a qualifier.
bool ReadCommonDate(std::string_view value, DateParts& parts) {
  const std::size_t size = value.size();
  if (size < 4 || size > 11) {
    return false;
  }
  const char* const year = value.data() + size - 4;
  if (!IsDigit(year[0]) || !IsDigit(year[1]) || !IsDigit(year[2]) || !IsDigit(year[3])) {
    return false;
  }
  DateParts found;
  found.year = {year, 4};
  if (size == 4) {
    parts = found;
    return true;
  }
  if (size < 8 || year[-1] != ' ') {
    return false;
  }
  // The word of three letters before the year, and the day in front of it.
  const char* const word = year - 4;
  const std::size_t front = size - 8;
  const char* const day = value.data();
  if (front == 2 || front == 3) {
    if (word[-1] != ' ' || !IsDigit(day[0]) || (front == 3 && !IsDigit(day[1]))) {
      return false;
    }
    found.day = front == 2 ? static_cast<int>(DigitValue(day[0]))
                           : static_cast<int>(DigitValue(day[0]) * 10 + DigitValue(day[1]));
  } else if (front != 0) {
    return false;
  }
  const KeyRow& row = RowOfWord({word, 3});
  if (row.qualifier != 0 && front == 0) {
    found.qualifier = row.qualifier;
  } else if (row.month != 0) {
    found.month = row.month;
  } else {
    return false;
  }
  parts = found;
  return true;
}

// The parts of the first five words; false for a date the scan leaves to the searches.
bool ScanDateParts(std::string_view value, DateParts& parts) {
  const std::size_t size = value.size();
  if (size > Text::Capacity ||
      (size >= 3 && value[0] == ' ' && value[1] == ' ' && value[2] == ' ')) {
    return false;
  }
  if (ReadCommonDate(value, parts)) {
    return true;
  }
  DateScan scan;
  const char* at = value.data();
  const char* const end = at + size;
  for (int count = 0; count < DateWordCount; ++count) {
    while (at < end && IsDelimiter(*at)) {
      ++at;
    }
    if (at == end) {
      break;
    }
    const char* const start = at;
    unsigned number = DigitValue(*at);
    if (number <= 9) {
      // Digits up to the first other character: the word is a number when that ends it.
      unsigned digit = 0;
      while (++at < end && (digit = DigitValue(*at)) <= 9) {
        number = number * 10 + digit;
      }
      if (at == end || IsDelimiter(*at)) {
        TakeDigits({start, static_cast<std::size_t>(at - start)}, number, scan);
        continue;
      }
      // A word that begins with a digit and holds another character is no number, and no
      // word of the lists begins with a digit.
      while (++at < end && !IsDelimiter(*at)) {
      }
      continue;
    }
    if (*at == '+' || *at == '$') {
      return false;
    }
    while (++at < end && !IsDelimiter(*at)) {
    }
    TakeLetters({start, static_cast<std::size_t>(at - start)}, scan);
  }
  PlaceSmallNumbers(scan);
  parts = scan.parts;
  return true;
}

// The numbers 0 to 99 in two digits each.
struct TwoDigitTable {
  char digits[100][2];
};

constexpr TwoDigitTable TwoDigits = [] {
  TwoDigitTable table{};
  for (int value = 0; value < 100; ++value) {
    table.digits[value][0] = static_cast<char>('0' + value / 10);
    table.digits[value][1] = static_cast<char>('0' + value % 10);
  }
  return table;
}();

// The value (0 to 99) in two digits.
void AppendTwoDigits(char* at, int value) {
  std::memcpy(at, TwoDigits.digits[value], 2);
}

// The date text of the parts, as the searches lay it out.
DateText TextOfParts(const DateParts& parts) {
  DateText text("???   -  -    ");
  if (parts.qualifier >= 0) {
    std::copy_n(QualifierCodes[parts.qualifier].data(), 3, text.chars);
  }
  if (parts.month >= 0) {
    AppendTwoDigits(text.chars + 4, parts.month);
  }
  if (parts.day >= 0) {
    AppendTwoDigits(text.chars + 7, parts.day);
  }
  std::copy(parts.year.begin(), parts.year.end(), text.chars + 10);
  return text;
}

// The field of the parts as packing and formatting their date text gives it: a month above
// 12 or a day outside 1 to 31 is unknown, and a date without a qualifier has code 0 when
// every part is known, else 15. Puts the DateFieldLength characters at `to`.
[[gnu::always_inline]] inline void PutFieldOfParts(const DateParts& parts, char* to) {
  const bool monthKnown = parts.month >= 0 && parts.month <= 12;
  const bool dayKnown = parts.day >= 1 && parts.day <= 31;
  const bool yearKnown = !parts.year.empty();
  const int code = parts.qualifier >= 0                    ? parts.qualifier
                   : (monthKnown && dayKnown && yearKnown) ? 0
                                                           : UnknownQualifier;
  std::memcpy(to, "???   -  -    ", DateFieldLength);
  std::memcpy(to, QualifierFields.texts[code], 3);
  if (monthKnown) {
    AppendTwoDigits(to + 4, parts.month);
  }
  if (dayKnown) {
    AppendTwoDigits(to + 7, parts.day);
  }
  if (yearKnown) {
    std::memcpy(to + 10, parts.year.data(), 4);
  }
}

Text FieldOfParts(const DateParts& parts) {
  Text field;
  PutFieldOfParts(parts, field.chars);
  field.length = DateFieldLength;
  return field;
}

}  // namespace

DateText SearchedDateText(std::string_view value) {
  Text upper;
  DateWords words;
  SplitDateWords(value, upper, words);
  return TextOfWords(words);
}

DateText GedcomDateToText(std::string_view value) {
  DateParts parts;
  if (ScanDateParts(value, parts)) {
    return TextOfParts(parts);
  }
  return SearchedDateText(value);
}

bool ScannedDateText(std::string_view value, DateText& text) {
  DateParts parts;
  if (!ScanDateParts(value, parts)) {
    return false;
  }
  text = TextOfParts(parts);
  return true;
}

bool ScannedDateField(std::string_view value, Text& field) {
  DateParts parts;
  if (!ScanDateParts(value, parts)) {
    return false;
  }
  field = FieldOfParts(parts);
  return true;
}

Text GedcomDateToField(std::string_view value) {
  DateParts parts;
  if (ScanDateParts(value, parts)) {
    return FieldOfParts(parts);
  }
  return FormatDate(ParseDateText(SearchedDateText(value).View()), DatePattern);
}

void WriteDateLine() {
  // WriteKinLine(TaggedLine(level, tag, field)), built in place when the line is not cut.
  const std::string_view tag = Import.tag.View();
  const std::string_view value = Import.value.View();
  const std::size_t length = 3 + tag.size() + DateFieldLength;
  DateParts parts;
  if (length > Text::Capacity || !ScanDateParts(value, parts)) {
    WriteKinLine(TaggedLine(Import.level, tag, GedcomDateToField(value)));
    return;
  }
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  char* end = StartTextLine(Files.output, length);
  end[0] = Import.level;
  end[1] = ' ';
  end = PutLinePiece(end + 2, tag);
  *end++ = ' ';
  PutFieldOfParts(parts, end);
  EndTextLine(Files.output, end + DateFieldLength);
  ++Import.linesWritten;
}

}  // namespace kin::make
