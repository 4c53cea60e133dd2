#include "common/packed_date.h"

#include "common/text_utils.h"

namespace kin {

namespace {

// A two-character date part: a whole number, or unknown. Two digits, the part of nearly every
// date text, are read without the general reading of numbers.
bool ReadDatePart(std::string_view slice, std::uint8_t& value) {
  if (slice.size() == 2 && slice[0] >= '0' && slice[0] <= '9' && slice[1] >= '0' &&
      slice[1] <= '9') {
    value = static_cast<std::uint8_t>((slice[0] - '0') * 10 + (slice[1] - '0'));
    return true;
  }
  std::int32_t number = 0;
  const bool known = ReadWholeNumber(slice, number);
  value = static_cast<std::uint8_t>(number & 0xFF);
  return known;
}

std::string_view Slice(std::string_view text, std::size_t position, std::size_t length) {
  if (position >= text.size()) {
    return {};
  }
  return text.substr(position, length);
}

// The two-character part of the date text at `position`; 0 and its unknown flag when it is no
// number or lies outside smallest to largest.
std::uint8_t DatePart(std::string_view dateText, std::size_t position, std::uint8_t smallest,
                      std::uint8_t largest, std::uint8_t unknownFlag, std::uint8_t& flags) {
  std::uint8_t value = 0;
  if (!ReadDatePart(Slice(dateText, position, 2), value) || value < smallest || value > largest) {
    flags |= unknownFlag;
    return 0;
  }
  return value;
}

// The code of a qualifier word (any case) or of a qualifier code; UnknownQualifier for any
// other text.
std::uint8_t QualifierCode(std::string_view qualifier) {
  for (std::uint8_t code = 0; code < 16; ++code) {
    if (EqualIgnoringCase(qualifier, QualifierWords[code])) {
      return code;
    }
  }
  for (std::uint8_t code = 0; code < 16; ++code) {
    if (qualifier == QualifierCodes[code]) {
      return code;
    }
  }
  return UnknownQualifier;
}

// A day or month in two digits, as PadLeftWith(DecimalText(value), '0', 2) gives it: an
// unpacked day has 5 bits and a month 4, so neither reaches 100.
BoundedText<2> TwoDigits(std::uint8_t value) {
  BoundedText<2> digits;
  digits.Append(static_cast<char>('0' + value / 10));
  digits.Append(static_cast<char>('0' + value % 10));
  return digits;
}

bool IsPatternChar(char c, std::string_view members) {
  return members.find(c) != std::string_view::npos;
}

// The run of a field: the characters from `start` on that belong to `members`.
std::size_t RunEnd(std::string_view pattern, std::size_t start, std::string_view members) {
  std::size_t end = start + 1;
  while (end < pattern.size() && IsPatternChar(pattern[end], members)) {
    ++end;
  }
  return end;
}

char At(std::string_view pattern, std::size_t start, std::size_t end, std::size_t offset) {
  return start + offset < end ? pattern[start + offset] : ' ';
}

void AppendYear(Text& out, const UnpackedDate& date, std::string_view pattern, std::size_t start) {
  Text digits = PadLeftWith(DecimalText(date.year).View(), '0', 4);
  digits.Truncate(4);
  const bool centuryUnknown = (date.flags & CenturyUnknown) != 0;
  const bool yearUnknown = (date.flags & YearUnknown) != 0;
  const bool a = pattern[start] == 'y';
  const bool b = start + 2 < pattern.size() && pattern[start + 2] == 'y';
  auto replace = [&digits](std::size_t from, char fill) {
    digits.chars[from] = fill;
    digits.chars[from + 1] = fill;
  };
  if (centuryUnknown && yearUnknown) {
    const char fill = (a && b) ? '?' : ' ';
    replace(0, fill);
    replace(2, fill);
  } else if (centuryUnknown) {
    if (a) {
      replace(0, '?');
    } else if (!b) {
      replace(0, ' ');
    }
  } else if (yearUnknown) {
    if (b) {
      replace(2, '?');
    } else if (!a) {
      replace(2, ' ');
    }
  }
  out.Append(digits.View());
}

std::string_view MonthName(std::uint8_t month) {
  // Months 13 to 15 can come from a month slice of 13 to 15; they have no name.
  return month < MonthNames.size() ? MonthNames[month] : MonthNames[0];
}

enum class LetterCase { AsWritten, Capitals, CapitalFirst, Small };

// The word appended in the case, letter by letter, as much of it as fits.
void AppendInCase(Text& out, std::string_view word, LetterCase letterCase) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    switch (letterCase) {
      case LetterCase::AsWritten:
        out.Append(c);
        break;
      case LetterCase::Capitals:
        out.Append(UpperChar(c));
        break;
      case LetterCase::CapitalFirst:
        out.Append(i == 0 ? UpperChar(c) : LowerChar(c));
        break;
      case LetterCase::Small:
        out.Append(LowerChar(c));
        break;
    }
  }
}

void AppendMonth(Text& out, const UnpackedDate& date, std::string_view pattern, std::size_t start,
                 std::size_t end) {
  const char c1 = At(pattern, start, end, 0);
  const char c2 = At(pattern, start, end, 1);
  char c3 = At(pattern, start, end, 2);
  const bool padded = c3 == '_';
  if (padded) {
    c3 = '.';
  }
  const bool fullName = c3 == '.';
  const bool abbreviation = c3 == 'M' || c3 == 'm';
  const bool unknown = (date.flags & MonthUnknown) != 0;
  if (unknown) {
    if (fullName) {
      out.Append(padded ? "        " : " ");
    } else if (abbreviation) {
      out.Append("   ");
    } else {
      out.Append(c1 == 'M' ? "  " : " ");
    }
    return;
  }
  if (!fullName && !abbreviation) {
    out.Append(c1 == 'M' ? TwoDigits(date.month).View() : DecimalText(date.month).View());
    return;
  }
  std::string_view name = MonthName(date.month);
  if (abbreviation) {
    name = name.substr(0, 3);
  }
  const LetterCase letterCase = c2 == 'M'   ? LetterCase::Capitals
                                : c1 != 'M' ? LetterCase::Small
                                            : LetterCase::AsWritten;
  AppendInCase(out, name, letterCase);
  for (std::size_t length = name.size(); padded && length < 8; ++length) {
    out.Append(' ');
  }
}

void AppendDay(Text& out, const UnpackedDate& date, char first) {
  const bool unknown = (date.flags & DayUnknown) != 0;
  if (first == 'D') {
    out.Append(unknown ? "  " : TwoDigits(date.day).View());
  } else {
    out.Append(unknown ? " " : DecimalText(date.day).View());
  }
}

void AppendQualifier(Text& out, const UnpackedDate& date, std::string_view pattern,
                     std::size_t start, std::size_t end) {
  const char c1 = At(pattern, start, end, 0);
  const char c2 = At(pattern, start, end, 1);
  const char c3 = At(pattern, start, end, 2);
  const std::uint8_t code = date.flags & 15;
  // Only a word of blanks is blanks in any case.
  const std::string_view word = QualifierWords[code];
  if (c3 == '.' && word == "   ") {
    out.Append(QualifierCodes[code]);
    return;
  }
  const LetterCase letterCase = c2 == 'F'   ? LetterCase::Capitals
                                : c1 == 'F' ? LetterCase::CapitalFirst
                                            : LetterCase::Small;
  AppendInCase(out, word, letterCase);
}

}  // namespace

PackedDate PackDate(std::int16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t flags) {
  // Summed without masking: a day above 31 carries into the month, a month into the year.
  return static_cast<std::uint32_t>(year) * (1u << 17) +
         static_cast<std::uint32_t>(month) * (1u << 13) +
         static_cast<std::uint32_t>(day) * (1u << 8) + flags;
}

UnpackedDate UnpackDate(PackedDate date) {
  UnpackedDate result;
  result.year = static_cast<std::uint16_t>(date >> 17);
  result.month = static_cast<std::uint8_t>((date >> 13) & 15);
  result.day = static_cast<std::uint8_t>((date >> 8) & 31);
  result.flags = static_cast<std::uint8_t>(date & 255);
  return result;
}

PackedDate ParseDateText(std::string_view dateText) {
  const std::string_view qualifier = Slice(dateText, 0, 3);
  const bool qualifierAbsent = qualifier == "   " || qualifier == "???";
  std::uint8_t flags = qualifierAbsent ? 0 : QualifierCode(qualifier);
  // A month above 12 or a day above 31 is no date part: it would carry into the next one.
  const std::uint8_t day = DatePart(dateText, 7, 1, 31, DayUnknown, flags);
  const std::uint8_t month = DatePart(dateText, 4, 0, 12, MonthUnknown, flags);
  const std::uint8_t century = DatePart(dateText, 10, 0, 255, CenturyUnknown, flags);
  const std::uint8_t yearInCentury = DatePart(dateText, 12, 0, 255, YearUnknown, flags);
  if (qualifierAbsent && (flags & (DayUnknown | MonthUnknown | CenturyUnknown | YearUnknown))) {
    flags |= UnknownQualifier;
  }
  const int year = century * 100 + yearInCentury;
  return PackDate(static_cast<std::int16_t>(year), month, day, flags);
}

Text FormatDate(PackedDate date, std::string_view pattern) {
  const UnpackedDate parts = UnpackDate(date);
  Text out;
  std::size_t position = 0;
  while (position < pattern.size()) {
    const char c = pattern[position];
    const char upper = UpperChar(c);
    if (upper == 'Y') {
      AppendYear(out, parts, pattern, position);
      position = RunEnd(pattern, position, "Yy");
    } else if (upper == 'M') {
      const std::size_t end = RunEnd(pattern, position, ".M_m");
      AppendMonth(out, parts, pattern, position, end);
      position = end;
    } else if (upper == 'D') {
      AppendDay(out, parts, c);
      position = RunEnd(pattern, position, "Dd");
    } else if (upper == 'F') {
      const std::size_t end = RunEnd(pattern, position, ".Ff");
      AppendQualifier(out, parts, pattern, position, end);
      position = end;
    } else {
      out.Append(c);
      ++position;
    }
  }
  return out;
}

}  // namespace kin
