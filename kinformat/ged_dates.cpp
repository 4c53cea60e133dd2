#include "kinformat/ged_dates.h"

#include "common/packed_date.h"
#include "common/program_env.h"
#include "common/text_utils.h"

namespace kin {

namespace {

inline constexpr std::size_t KinDateLength = 14;

enum class QualifierKind : std::uint8_t { Plain, About, Before, After, Kept };

// How each qualifier code reads in GEDCOM: circa is about; the codes without a word, and
// the code of an unrecognised qualifier, are plain dates.
constexpr QualifierKind QualifierKinds[16] = {
    QualifierKind::Plain, QualifierKind::Kept,   QualifierKind::Kept,  QualifierKind::Kept,
    QualifierKind::Kept,  QualifierKind::Before, QualifierKind::After, QualifierKind::About,
    QualifierKind::About, QualifierKind::Kept,   QualifierKind::Kept,  QualifierKind::Kept,
    QualifierKind::Kept,  QualifierKind::Kept,   QualifierKind::Plain, QualifierKind::Plain};

// One two-character part: unknown (blanks or question marks), or a number.
struct DatePart {
  bool known = false;
  std::uint8_t number = 0;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool ReadPart(std::string_view slice, DatePart& part) {
  if (slice == "  " || slice == "??") {
    part = {};
    return true;
  }
  if ((IsDigit(slice[0]) || slice[0] == ' ') && IsDigit(slice[1])) {
    part.known = true;
    part.number =
        static_cast<std::uint8_t>((slice[0] == ' ' ? 0 : slice[0] - '0') * 10 + (slice[1] - '0'));
    return true;
  }
  return false;
}

bool ReadQualifier(std::string_view slice, DateQualifier& code) {
  if (slice == "   " || slice == "???") {
    code = 0;
    return true;
  }
  for (std::size_t i = 0; i < QualifierWords.size(); ++i) {
    if ((QualifierWords[i] != "   " && EqualIgnoringCase(slice, QualifierWords[i])) ||
        slice == QualifierCodes[i]) {
      code = static_cast<DateQualifier>(i);
      return true;
    }
  }
  return false;
}

struct KinDate {
  DateQualifier qualifier = 0;
  DatePart month, day, century, yearInCentury;
};

// False when the text is not a KIN date field. The reader trims a line, so the blanks of
// unknown parts at the end may be gone.
bool ReadKinDate(std::string_view text, KinDate& date) {
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  if (text.size() > KinDateLength) {
    return false;
  }
  char padded[KinDateLength];
  for (std::size_t i = 0; i < KinDateLength; ++i) {
    padded[i] = i < text.size() ? text[i] : ' ';
  }
  const std::string_view field(padded, KinDateLength);
  return field[3] == ' ' && field[6] == '-' && field[9] == '-' &&
         ReadQualifier(field.substr(0, 3), date.qualifier) &&
         ReadPart(field.substr(4, 2), date.month) && ReadPart(field.substr(7, 2), date.day) &&
         ReadPart(field.substr(10, 2), date.century) &&
         ReadPart(field.substr(12, 2), date.yearInCentury);
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year) {
  constexpr int Days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year > 0 && !IsLeapYear(year)) {
    return 28;
  }
  return Days[month - 1];
}

void AppendNumber(Text& out, std::uint32_t number, std::uint8_t digits) {
  const BoundedText<11> decimal = DecimalText(number);
  for (std::size_t i = decimal.Size(); i < digits; ++i) {
    out.Append('0');
  }
  out.Append(decimal.View());
}

void AppendWord(Text& out, std::string_view word) {
  if (!out.Empty()) {
    out.Append(' ');
  }
  out.Append(word);
}

// What is known of the date, GEDCOM-like, for a phrase: "3 MAR 18??", "MAR", "3 ???".
Text KnownParts(const KinDate& date) {
  Text out;
  if (date.day.known) {
    AppendNumber(out, date.day.number, 1);
  }
  if (date.month.known) {
    AppendWord(out, GedcomMonths[date.month.number - 1]);
  } else if (date.day.known) {
    AppendWord(out, "???");
  }
  if (date.century.known || date.yearInCentury.known) {
    Text year;
    if (date.century.known) {
      AppendNumber(year, date.century.number, 2);
    } else {
      year.Append("??");
    }
    if (date.yearInCentury.known) {
      AppendNumber(year, date.yearInCentury.number, 2);
    } else {
      year.Append("??");
    }
    AppendWord(out, year);
  }
  return out;
}

Text Phrase(std::string_view text) {
  Text out("(");
  out.Append(text);
  out.Append(')');
  return out;
}

// A qualifier word as the KIN file names it, in lower case ("pro").
std::string_view KeptWord(DateQualifier code) {
  return QualifierWords[code];
}

}  // namespace

Text GedcomDate(std::string_view kinDate) {
  const std::string_view trimmed = TrimmedView(kinDate);
  KinDate date;
  if (!ReadKinDate(kinDate, date)) {
    return trimmed.empty() ? Text() : Phrase(trimmed);
  }
  // A month of 00 is no month; a day of 00 no day.
  if (date.month.known && date.month.number == 0) {
    date.month = {};
  }
  if (date.day.known && date.day.number == 0) {
    date.day = {};
  }
  const bool yearKnown = date.century.known && date.yearInCentury.known;
  const int year = date.century.number * 100 + date.yearInCentury.number;
  if ((date.month.known && date.month.number > 12) || (yearKnown && year == 0)) {
    return Phrase(trimmed);
  }
  const int dayLimit = date.month.known ? DaysInMonth(date.month.number, year) : 31;
  if (date.day.known && date.day.number > dayLimit) {
    return Phrase(trimmed);
  }
  const QualifierKind kind = QualifierKinds[date.qualifier];
  const Text known = KnownParts(date);
  // Without a whole year no GEDCOM date holds it: a phrase of what is known, or nothing.
  if (!yearKnown) {
    Text phrase;
    if (kind != QualifierKind::Plain) {
      phrase.Append(KeptWord(date.qualifier));
    }
    if (!known.Empty()) {
      AppendWord(phrase, known);
    }
    return phrase.Empty() ? Text() : Phrase(phrase);
  }
  Text simple;
  // A day without its month: the year alone is a GEDCOM date, the rest stays in the phrase.
  const bool dayLost = date.day.known && !date.month.known;
  if (date.day.known && date.month.known) {
    AppendNumber(simple, date.day.number, 1);
    simple.Append(' ');
  }
  if (date.month.known) {
    simple.Append(GedcomMonths[date.month.number - 1]);
    simple.Append(' ');
  }
  // Four digits always: a year of three could read as a qualifier code (010) elsewhere.
  AppendNumber(simple, static_cast<std::uint32_t>(year), 4);
  Text out;
  if (dayLost) {
    out.Append("INT ");
    out.Append(simple);
    out.Append(" (");
    if (kind != QualifierKind::Plain) {
      out.Append(KeptWord(date.qualifier));
      out.Append(' ');
    }
    out.Append(known);
    out.Append(')');
    return out;
  }
  switch (kind) {
    case QualifierKind::Plain:
      return simple;
    case QualifierKind::About:
      out.Append("ABT ");
      break;
    case QualifierKind::Before:
      out.Append("BEF ");
      break;
    case QualifierKind::After:
      out.Append("AFT ");
      break;
    case QualifierKind::Kept:
      out.Append("INT ");
      out.Append(simple);
      out.Append(" (");
      out.Append(KeptWord(date.qualifier));
      out.Append(')');
      return out;
  }
  out.Append(simple);
  return out;
}

BoundedText<16> GedcomDayText(std::uint16_t year, std::uint8_t month, std::uint8_t day) {
  Text out;
  AppendNumber(out, day, 1);
  out.Append(' ');
  if (month >= 1 && month <= 12) {
    out.Append(GedcomMonths[month - 1]);
  }
  out.Append(' ');
  AppendNumber(out, year, 1);
  return BoundedText<16>(out.View());
}

BoundedText<16> GedcomToday() {
  const BoundedText<10> today = TodayText();
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t year = 0;
  ReadDecimalNumber(today.View().substr(0, 2), month);
  ReadDecimalNumber(today.View().substr(3, 2), day);
  ReadDecimalNumber(today.View().substr(6), year);
  return GedcomDayText(static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                       static_cast<std::uint8_t>(day));
}

}  // namespace kin
