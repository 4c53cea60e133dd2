// Writes GEDCOM files for measuring and for round-trip checks, the same bytes for the
// same seed on every machine:
//   gedcom_gen --bench N [--seed S] [--families F] [--family-notes P] [--kept-lines]
//              [--ids SCHEME] [-o FILE]
//     a large family file of N individuals and F families (N / 2 unless given; each at
//     most 65536): names of one to five words, SEX, the four events with dates and places of
//     every form the converter reads, notes with continuation lines for about a third of
//     the individuals, OCCU, REFN and links; families with HUSB, WIFE, CHIL, MARR, DIV.
//     With --family-notes, P percent of the families also end in notes: half of them a
//     carried marriage note (1 NOTE MARR - ...), half a plain note with up to two
//     continuation lines. Those lines are drawn apart from the rest, so taking them out
//     gives the file without the option byte for byte.
//     With --kept-lines, every individual and family also has the lines that today's
//     programs write and the KIN file has no field for: GIVN and SURN below the name, a
//     source citation (SOUR with PAGE) below the birth or marriage, a residence (RESI with
//     DATE, ADDR and CITY) for each individual, a _UID and a CHAN with DATE and TIME; and
//     the file ends in the SOUR and REPO records they point to. They too are drawn apart,
//     so taking them out gives the file without the option byte for byte.
//     Lines end in CR LF.
//   gedcom_gen --corpus SEED [--line-ends crlf|lf|cr|mixed] [-o FILE]
//     a small file that uses every tag, date form, place form and carried note line the
//     converter reads, names of one to eight words and letters of codes 128-255; its lines
//     end in CR LF, LF or CR, or in a mix of them, by the seed unless --line-ends says.
//     The line ends never change the lines themselves.
//   --ids SCHEME, with --bench or --corpus, names the individuals and families as today's
//     programs do; the records and every link (FAMS, FAMC, HUSB, WIFE, CHIL) stay those of the
//     plain file, only their identifiers or their order change:
//       plain     @I1@ @I2@ ... @F1@ ..., in order (the default)
//       zero      @I0000@ @I0001@ ... @F0000@ ...: from 0, at least four digits
//       large     @I282853372@: 6 to 12 digits drawn from the seed, in no order
//       letters   @KWCJ-QN7@: four letters or digits, a dash and three more, drawn from
//                 the seed
//       shuffled  @I1@ ... as plain, each kind's records in an order drawn from the seed
//     Identifiers never repeat in a file; the submitter records keep @U1@ and @S1@.
// Without -o the file goes to standard output.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// SplitMix64: small, fast and the same on every platform.
struct Random {
  std::uint64_t state = 0;
};

std::uint64_t NextRandom(Random& random) {
  random.state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = random.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A number from 0 to count - 1.
std::uint32_t Below(Random& random, std::uint32_t count) {
  return static_cast<std::uint32_t>(NextRandom(random) % count);
}

bool Chance(Random& random, std::uint32_t percent) {
  return Below(random, 100) < percent;
}

template <typename Table>
std::string_view Pick(Random& random, const Table& table) {
  return table[Below(random, static_cast<std::uint32_t>(std::size(table)))];
}

// ---- Output --------------------------------------------------------------------------

enum class LineEnds { CrLf, Lf, Cr, Mixed };

struct Output {
  std::FILE* file = nullptr;
  LineEnds lineEnds = LineEnds::CrLf;
  Random endRandom;  // its own stream, so the line ends do not change the content
  bool lastEndedInCr = false;
  std::string buffer;
  // While set, each line goes to the last record there instead, one '\n' after each, to be
  // written later in another order.
  std::vector<std::string>* heldRecords = nullptr;
};

void Flush(Output& out) {
  if (!out.buffer.empty() &&
      std::fwrite(out.buffer.data(), 1, out.buffer.size(), out.file) != out.buffer.size()) {
    std::perror("gedcom_gen: write");
    std::exit(1);
  }
  out.buffer.clear();
}

void Line(Output& out, std::string_view text) {
  if (out.heldRecords != nullptr) {
    out.heldRecords->back().append(text).push_back('\n');
    return;
  }
  out.buffer.append(text);
  LineEnds end = out.lineEnds;
  if (end == LineEnds::Mixed) {
    end = static_cast<LineEnds>(Below(out.endRandom, 3));
    // A LF right after a CR belongs to that line end, so an empty line there keeps a CR.
    if (end == LineEnds::Lf && out.lastEndedInCr && text.empty()) {
      end = LineEnds::Cr;
    }
  }
  out.lastEndedInCr = end == LineEnds::Cr;
  switch (end) {
    case LineEnds::Lf:
      out.buffer.push_back('\n');
      break;
    case LineEnds::Cr:
      out.buffer.push_back('\r');
      break;
    default:
      out.buffer.append("\r\n");
      break;
  }
  if (out.buffer.size() >= (1u << 20)) {
    Flush(out);
  }
}

void Line(Output& out, std::string_view head, std::string_view value) {
  std::string text(head);
  text.append(value);
  Line(out, text);
}

// ---- Identifiers ---------------------------------------------------------------------

// The identifiers of individuals and families as today's programs write them. Every scheme
// names the same records, so each link points at the same record in all of them.
enum class IdScheme {
  Plain,     // @I1@, @F1@, in order
  Zero,      // @I0000@, @F0000@: zero-based, four digits or more
  Large,     // @I282853372@: 6 to 12 digits, in no order
  Letters,   // @KWCJ-QN7@: letters, digits and a dash
  Shuffled,  // @I1@, @F1@, the records of each kind written in a shuffled order
};

constexpr std::string_view IdSchemeNames[] = {"plain", "zero", "large", "letters", "shuffled"};

// Drawn identifiers come from streams of their own, one per kind, so the content of the
// file is that of the plain one and the individuals' identifiers do not depend on the
// number of families.
struct Identifiers {
  IdScheme scheme = IdScheme::Plain;
  Random kindRandom[2];                  // individuals, families
  std::vector<std::string> drawn[2];     // the identifiers of numbers 1 up, drawn so far
  std::unordered_set<std::string> used;  // every one drawn, so none comes twice in a file
  Random orderRandom;                    // the order of shuffled records
};

Identifiers MakeIdentifiers(IdScheme scheme, std::uint64_t seed) {
  Identifiers ids;
  ids.scheme = scheme;
  ids.kindRandom[0].state = seed ^ 0x6A09E667F3BCC908ull;
  ids.kindRandom[1].state = seed ^ 0xBB67AE8584CAA73Bull;
  ids.orderRandom.state = seed ^ 0x3C6EF372FE94F82Bull;
  return ids;
}

std::string LargeIdentifier(Random& random, char kind) {
  const std::uint32_t digits = 6 + Below(random, 7);
  std::uint64_t lowest = 1;
  for (std::uint32_t k = 1; k < digits; ++k) {
    lowest *= 10;
  }
  return kind + std::to_string(lowest + NextRandom(random) % (9 * lowest));
}

// Four letters or digits, a dash and three more; no vowels, so no words come out.
std::string LetterIdentifier(Random& random) {
  constexpr std::string_view Signs = "0123456789BCDFGHJKLMNPQRSTVWXYZ";
  std::string id;
  for (std::uint32_t k = 0; k < 7; ++k) {
    if (k == 4) {
      id.push_back('-');
    }
    id.push_back(Signs[Below(random, static_cast<std::uint32_t>(Signs.size()))]);
  }
  return id;
}

// The identifier of individual ('I') or family ('F') number `number`, from 1.
std::string Identifier(Identifiers& ids, char kind, std::uint32_t number) {
  if (ids.scheme == IdScheme::Zero) {
    std::string digits = std::to_string(number - 1);
    return kind + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  }
  if (ids.scheme != IdScheme::Large && ids.scheme != IdScheme::Letters) {
    return kind + std::to_string(number);
  }
  // Drawn in the order of the numbers, whichever number is asked for first.
  const int k = kind == 'I' ? 0 : 1;
  std::vector<std::string>& drawn = ids.drawn[k];
  while (drawn.size() < number) {
    std::string id = ids.scheme == IdScheme::Large ? LargeIdentifier(ids.kindRandom[k], kind)
                                                   : LetterIdentifier(ids.kindRandom[k]);
    if (ids.used.insert(id).second) {
      drawn.push_back(std::move(id));
    }
  }
  return drawn[number - 1];
}

std::string Reference(Identifiers& ids, char kind, std::uint32_t number) {
  return "@" + Identifier(ids, kind, number) + "@";
}

// Records of one kind go out as they are made, or with shuffled identifiers are kept back
// until all of that kind are made, then written in a shuffled order.
void StartRecord(Output& out, const Identifiers& ids, std::vector<std::string>& held) {
  if (ids.scheme == IdScheme::Shuffled) {
    held.emplace_back();
    out.heldRecords = &held;
  }
}

void WriteHeldRecords(Output& out, Identifiers& ids, std::vector<std::string>& held) {
  out.heldRecords = nullptr;
  for (std::size_t k = held.size(); k > 1; --k) {
    const std::uint32_t other = Below(ids.orderRandom, static_cast<std::uint32_t>(k));
    std::swap(held[k - 1], held[other]);
  }
  for (const std::string& record : held) {
    for (std::size_t start = 0; start < record.size();) {
      const std::size_t end = record.find('\n', start);
      Line(out, std::string_view(record).substr(start, end - start));
      start = end + 1;
    }
  }
  held.clear();
}

// ---- Word tables ---------------------------------------------------------------------

// Given names are short, so that two of them never pass the converter's word limit.
constexpr std::string_view GivenNames[] = {
    "John",  "Mary",    "William", "Anna",   "James",   "Sarah",  "George", "Emma",
    "Karl",  "Martha",  "Henry",   "Louise", "Thomas",  "Ellen",  "Peter",  "Grace",
    "Carl",  "Rose",    "Samuel",  "Helen",  "Joseph",  "Alice",  "Jacob",  "Clara",
    "David", "Frances", "Robert",  "Ida",    "Charles", "Agnes",  "Walter", "Edith",
    "Hans",  "Greta",   "Pierre",  "Marie",  "Sean",    "Bridget"};
constexpr std::string_view HighByteGivenNames[] = {
    "J\xF6rg", "\xC9lise", "Bj\xF8rn", "Ren\xE9", "\xC5sa", "Fran\xE7ois", "Zo\xEB", "\xD8yvind"};
constexpr std::string_view Surnames[] = {
    "Smith",   "Weber",  "Miller",  "Johnson",     "Brown",  "Fischer",  "Taylor", "Schmidt",
    "Wilson",  "Moore",  "Meyer",   "Anderson",    "Clark",  "Hoffmann", "Walker", "Young",
    "Baker",   "Becker", "Nelson",  "Carter",      "Murphy", "Schulz",   "Dupont", "Martin",
    "O'Brien", "Kelly",  "Jackson", "Smith-Jones", "Lewis",  "Hall",     "Wagner", "Allen"};
constexpr std::string_view HighByteSurnames[] = {"M\xFCller",
                                                 "Ca\xF1"
                                                 "ada",
                                                 "Gr\xE4"
                                                 "f",
                                                 "L\xF8vland",
                                                 "\xC5str\xF6m",
                                                 "Bront\xEB"};
constexpr std::string_view Cities[] = {
    "Springfield", "Albany",   "Boston",     "Lexington", "Elm Grove", "Rural Route 2",
    "Salem",       "Franklin", "Greenville", "Clinton",   "Madison",   "Georgetown",
    "Dover",       "Bristol",  "London",     "Dublin",    "Hamburg",   "Lyon",
    "Oakdale",     "Fairview", "Riverside",  "Ashland",   "Milton",    "Chester"};
constexpr std::string_view HighByteCities[] = {"M\xFCnchen", "Z\xFCrich", "K\xF6ln", "Malm\xF6",
                                               "Cura\xE7"
                                               "ao"};
constexpr std::string_view CountyNames[] = {"Fairfax", "Fayette",   "Marshall",   "Sangamon",
                                            "Orange",  "Jefferson", "Washington", "Greene",
                                            "Lincoln", "Monroe"};
constexpr std::string_view StateNames[] = {
    "Alabama",       "Alaska",      "Arizona",        "Arkansas",      "California",
    "Colorado",      "Connecticut", "Delaware",       "Florida",       "Georgia",
    "Hawaii",        "Idaho",       "Illinois",       "Indiana",       "Iowa",
    "Kansas",        "Kentucky",    "Louisiana",      "Maine",         "Maryland",
    "Massachusetts", "Michigan",    "Minnesota",      "Mississippi",   "Missouri",
    "Montana",       "Nebraska",    "Nevada",         "New Hampshire", "New Jersey",
    "New Mexico",    "New York",    "North Carolina", "North Dakota",  "Ohio",
    "Oklahoma",      "Oregon",      "Pennsylvania",   "Rhode Island",  "South Carolina",
    "South Dakota",  "Tennessee",   "Texas",          "Utah",          "Vermont",
    "Virginia",      "Washington",  "West Virginia",  "Wisconsin",     "Wyoming"};
constexpr std::string_view StateAbbreviations[] = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL",
    "IN", "IA", "KS", "KT", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI",
    "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "KY"};
constexpr std::string_view Countries[] = {"England", "France",   "Germany",
                                          "Ireland", "Scotland", "xx"};
constexpr std::string_view Occupations[] = {"Farmer",    "Blacksmith", "Teacher", "Miller",
                                            "Carpenter", "Merchant",   "Weaver",  "Clerk",
                                            "Shoemaker", "Minister",   "Sailor",  "Laborer"};
constexpr std::string_view NoteWords[] = {
    "born",   "at",      "home",   "the",    "family",    "moved", "to",       "in",
    "farm",   "church",  "record", "letter", "from",      "his",   "her",      "brother",
    "sister", "census",  "lists",  "him",    "as",        "a",     "widow",    "served",
    "during", "war",     "buried", "near",   "old",       "mill",  "parish",   "register",
    "says",   "married", "twice",  "later",  "emigrated", "with",  "children", "land"};
constexpr std::string_view MonthAbbreviations[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view MonthFullNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                               "MAY",       "JUNE",     "JULY",     "AUGUST",
                                               "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
constexpr std::string_view QualifierWords[] = {"ABS", "DEF", "PRO", "DUR", "BEF", "AFT", "CIR",
                                               "ABT", "HAP", "US1", "US2", "US3", "UNK"};

std::string TwoDigits(std::uint32_t number) {
  std::string text = std::to_string(number);
  return number < 10 ? "0" + text : text;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return lower;
}

std::string Capitalized(std::string_view text) {
  std::string word = LowerCase(text);
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') {
    word[0] = static_cast<char>(word[0] - 32);
  }
  return word;
}

// ---- Dates ---------------------------------------------------------------------------

// Every form the date conversion reads, or meets in real files and drops in part.
enum DateForm {
  DayMonthYear,        // 25 DEC 1900
  MonthYear,           // DEC 1900
  YearOnly,            // 1900
  AboutYear,           // ABT 1900
  LowerAboutDotted,    // abt. 3 feb 1777
  BeforeDate,          // BEF 12 MAR 1850
  AfterFullMonth,      // AFT 1 JANUARY 1900
  CircaYear,           // CIRCA 1850
  FullMonthDayComma,   // JUNE 5, 1901
  SlashedNumbers,      // 12/25/1900
  AboutWord,           // ABOUT 1900 (no qualifier)
  BetweenYears,        // BET 1900 AND 1910
  UnknownWord,         // UNKNOWN
  TwoDigitYear,        // 5 JAN 85
  KinFieldQualified,   // Abt 12-25-1900
  KinFieldCode,        // 015 12-  -1900
  DottedDayFirst,      // 25.12.1900
  OtherQualifier,      // DUR 1900, hap 3 MAR 1900, Us2 ...
  QualifierCode,       // 007 1850
  EstimatedYear,       // EST 1850 (no qualifier)
  CalculatedYear,      // CAL 1850 (no qualifier)
  FromTo,              // FROM 1850 TO 1860
  BeforeLong,          // BEFORE 1850
  AfterLong,           // AFTER 1850
  SeptemberShort,      // 3 SEPT 1850 (SEPT names no month)
  MonthNameMixedCase,  // 3 December 1850
  DashedNumbers,       // 1-2-1850
  ManyWords,           // 1 2 3 4 5 1900 (the sixth word is dropped)
  QuestionYear,        // 1900?
  ParenthesisYear,     // (1900)
  EmptyDate,           // nothing after DATE
  BlankQualifier,      // four blanks, then 12-25-1900
  DateFormCount
};

std::string MakeDate(Random& random, DateForm form, std::uint32_t year) {
  const std::uint32_t month = 1 + Below(random, 12);
  const std::uint32_t day = 1 + Below(random, 28);
  std::string y = std::to_string(year);
  const std::string d = std::to_string(day);
  const std::string_view mon = MonthAbbreviations[month - 1];
  const std::string_view full = MonthFullNames[month - 1];
  switch (form) {
    case DayMonthYear:
      return d + " " + std::string(mon) + " " + y;
    case MonthYear:
      return std::string(mon) + " " + y;
    case YearOnly:
      return y;
    case AboutYear:
      return "ABT " + y;
    case LowerAboutDotted:
      return "abt. " + d + " " + LowerCase(mon) + " " + y;
    case BeforeDate:
      return "BEF " + d + " " + std::string(mon) + " " + y;
    case AfterFullMonth:
      return "AFT " + d + " " + std::string(full) + " " + y;
    case CircaYear:
      return "CIRCA " + y;
    case FullMonthDayComma:
      return std::string(full) + " " + d + ", " + y;
    case SlashedNumbers:
      return std::to_string(month) + "/" + d + "/" + y;
    case AboutWord:
      return "ABOUT " + y;
    case BetweenYears:
      return "BET " + y + " AND " + std::to_string(year + 1 + Below(random, 10));
    case UnknownWord:
      return Chance(random, 50) ? "UNKNOWN" : "unk";
    case TwoDigitYear:
      return d + " " + std::string(mon) + " " + TwoDigits(year % 100);
    case KinFieldQualified:
      return Capitalized(Pick(random, QualifierWords)) + " " + TwoDigits(month) + "-" +
             TwoDigits(day) + "-" + y;
    case KinFieldCode:
      return "015 " + TwoDigits(month) + "-  -" + y;
    case DottedDayFirst:
      return TwoDigits(day) + "." + TwoDigits(month) + "." + y;
    case OtherQualifier: {
      std::string word(Pick(random, QualifierWords));
      if (Chance(random, 50)) {
        word = Capitalized(word);
      }
      return word + " " + d + " " + std::string(mon) + " " + y;
    }
    case QualifierCode:
      return TwoDigits(Below(random, 16)).insert(0, "0") + " " + y;
    case EstimatedYear:
      return "EST " + y;
    case CalculatedYear:
      return "CAL " + y;
    case FromTo:
      return "FROM " + y + " TO " + std::to_string(year + 5);
    case BeforeLong:
      return "BEFORE " + y;
    case AfterLong:
      return "AFTER " + d + " " + std::string(mon) + " " + y;
    case SeptemberShort:
      return d + " SEPT " + y;
    case MonthNameMixedCase:
      return d + " " + Capitalized(full) + " " + y;
    case DashedNumbers:
      return std::to_string(month) + "-" + d + "-" + y;
    case ManyWords:
      return "1 2 3 4 5 " + y;
    case QuestionYear:
      return y + "?";
    case ParenthesisYear:
      return "(" + y + ")";
    case EmptyDate:
      return "";
    case BlankQualifier:
      return "   " + TwoDigits(month) + "-" + TwoDigits(day) + "-" + y;
    default:
      return y;
  }
}

// The mix of forms in a large file: mostly the plain GEDCOM form, every other form too.
DateForm BenchDateForm(Random& random) {
  const std::uint32_t roll = Below(random, 100);
  if (roll < 45) {
    return DayMonthYear;
  }
  if (roll < 53) {
    return MonthYear;
  }
  if (roll < 60) {
    return YearOnly;
  }
  if (roll < 67) {
    return AboutYear;
  }
  if (roll < 71) {
    return BeforeDate;
  }
  if (roll < 74) {
    return AfterFullMonth;
  }
  if (roll < 76) {
    return CircaYear;
  }
  if (roll < 78) {
    return FullMonthDayComma;
  }
  if (roll < 81) {
    return SlashedNumbers;
  }
  if (roll < 83) {
    return KinFieldQualified;
  }
  if (roll < 85) {
    return LowerAboutDotted;
  }
  // The rest spread over the remaining forms, the empty one and the odd blank one aside.
  return static_cast<DateForm>(AboutWord + Below(random, EmptyDate - AboutWord));
}

// ---- Places --------------------------------------------------------------------------

std::string Region(Random& random) {
  const std::uint32_t roll = Below(random, 10);
  if (roll < 5) {
    std::string name(Pick(random, StateNames));
    return Chance(random, 20) ? LowerCase(name) : name;
  }
  if (roll < 8) {
    return std::string(Pick(random, StateAbbreviations));
  }
  return std::string(Pick(random, Countries));
}

std::string County(Random& random) {
  const std::uint32_t roll = Below(random, 10);
  std::string name(Pick(random, CountyNames));
  if (roll < 5) {
    return name + " County";
  }
  if (roll < 8) {
    return name + " Co.";
  }
  if (roll < 9) {
    return name + " Co";  // no county keyword without its period
  }
  return name;
}

// Each random draw is a statement of its own: the order in which a compiler evaluates
// the operands of one expression is not fixed, and the bytes must not depend on it.
std::string MakePlace(Random& random, std::string_view city, std::uint32_t form) {
  std::string c(city);
  const std::string county = County(random);
  const std::string countyName(Pick(random, CountyNames));
  std::string region = Region(random);
  const std::string state(Pick(random, StateNames));
  switch (form) {
    case 0:
      return c;
    case 1:
      return c + ", " + region;
    case 2:
      return c + ", " + county + ", " + region;
    case 3:
      return c + ", " + county + ", " + region + ", USA";
    case 4:
      return c + "," + region;  // a region part without blanks around it
    case 5:
      return county + ", " + region;
    case 6:
      return region;
    case 7:
      return c + ", " + countyName + ", " + region + ", USA";
    case 8:
      return c + ", England";
    case 9:
      return "USA";
    case 10:  // longer than a place holds
      return c + " Township, " + countyName + " County, Commonwealth of " + state +
             ", United States of America";
    case 11:  // more parts than the conversion takes
      return "A,B,C,D,E,F,G,H,I,J,K,L";
    default:
      return c + ", " + county;
  }
}
constexpr std::uint32_t PlaceFormCount = 13;

std::uint32_t BenchPlaceForm(Random& random) {
  const std::uint32_t roll = Below(random, 100);
  if (roll < 20) {
    return 0;
  }
  if (roll < 45) {
    return 1;
  }
  if (roll < 65) {
    return 2;
  }
  if (roll < 75) {
    return 3;
  }
  if (roll < 80) {
    return 4;
  }
  if (roll < 85) {
    return 5;
  }
  if (roll < 89) {
    return 6;
  }
  if (roll < 93) {
    return 7;
  }
  if (roll < 96) {
    return 8;
  }
  if (roll < 97) {
    return 9;
  }
  if (roll < 98) {
    return 10;
  }
  return 12;
}

// ---- Names and notes -----------------------------------------------------------------

// A name of the given number of words, the surname last between slashes.
std::string MakeName(Random& random, std::uint32_t words, bool highBytes) {
  std::string name;
  for (std::uint32_t k = 1; k < words; ++k) {
    name.append(highBytes && Chance(random, 30) ? Pick(random, HighByteGivenNames)
                                                : Pick(random, GivenNames));
    name.push_back(' ');
  }
  const std::string_view surname =
      highBytes && Chance(random, 30) ? Pick(random, HighByteSurnames) : Pick(random, Surnames);
  name.append("/").append(surname).append("/");
  return name;
}

std::string NoteText(Random& random, std::uint32_t words) {
  std::string text;
  for (std::uint32_t k = 0; k < words; ++k) {
    if (k > 0) {
      text.push_back(' ');
    }
    text.append(Pick(random, NoteWords));
  }
  return text;
}

std::string ReferenceValue(Random& random, bool longOne) {
  std::string value = std::to_string(1 + Below(random, 9));
  value.append(std::to_string(Below(random, 100000)));
  if (longOne) {
    value.insert(0, "REF-");
    value.append("-").append(std::to_string(Below(random, 1000)));
  }
  return value;
}

void EventLines(Output& out, std::string_view tag, const std::string& date,
                const std::string& place) {
  Line(out, "1 ", tag);
  Line(out, "2 DATE ", date);
  if (!place.empty()) {
    Line(out, "2 PLAC ", place);
  }
}

// ---- The large file ------------------------------------------------------------------

struct Links {
  std::vector<std::vector<std::uint32_t>> spouseIn;  // per individual, families
  std::vector<std::uint32_t> childIn;                // per individual, 0 for none
  std::vector<std::vector<std::uint32_t>> children;  // per family
  std::vector<std::uint32_t> husband, wife;          // per family, 0 for none
};

// Couples in order (individuals 1 and 2 in family 1, 3 and 4 in family 2, ...), and each
// individual a child of some other family, four out of five.
Links MakeLinks(Random& random, std::uint32_t individuals, std::uint32_t families) {
  Links links;
  links.spouseIn.resize(individuals + 1);
  links.childIn.assign(individuals + 1, 0);
  links.children.resize(families + 1);
  links.husband.assign(families + 1, 0);
  links.wife.assign(families + 1, 0);
  for (std::uint32_t f = 1; f <= families; ++f) {
    const std::uint32_t husband = (2 * (f - 1)) % individuals + 1;
    const std::uint32_t wife = (2 * (f - 1) + 1) % individuals + 1;
    links.husband[f] = husband;
    links.spouseIn[husband].push_back(f);
    if (wife != husband && !Chance(random, 5)) {
      links.wife[f] = wife;
      links.spouseIn[wife].push_back(f);
    }
  }
  if (families == 0) {
    return links;
  }
  for (std::uint32_t i = 1; i <= individuals; ++i) {
    if (!Chance(random, 80)) {
      continue;
    }
    std::uint32_t f = 1 + Below(random, families);
    if (links.husband[f] == i || links.wife[f] == i) {
      f = f % families + 1;
    }
    links.childIn[i] = f;
    links.children[f].push_back(i);
  }
  return links;
}

void WriteHeader(Output& out, std::string_view source) {
  Line(out, "0 HEAD");
  Line(out, "1 SOUR ", source);
  Line(out, "2 VERS 1.0");
  Line(out, "1 DEST ANY");
  Line(out, "1 DATE 9 DEC 1996");
  Line(out, "1 CHAR ASCII");
  Line(out, "1 GEDC");
  Line(out, "2 VERS 5.5");
  Line(out, "2 FORM LINEAGE-LINKED");
}

// An event with its date, and a place in the given town (none when the town is empty).
void BenchEvent(Output& out, Random& random, std::string_view tag, std::uint32_t year,
                std::string_view town) {
  const std::string date = MakeDate(random, BenchDateForm(random), year);
  std::string place;
  if (!town.empty()) {
    const std::uint32_t form = BenchPlaceForm(random);
    place = MakePlace(random, town, form);
  }
  EventLines(out, tag, date, place);
}

// The lines --kept-lines adds, from a random stream of their own.
struct KeptLines {
  bool on = false;
  Random random;
};

constexpr std::uint32_t KeptSourceCount = 6;
constexpr std::uint32_t KeptRepositoryCount = 2;
constexpr std::string_view StreetNames[] = {"Main Street", "Elm Street",  "Church Lane",
                                            "Mill Road",   "High Street", "Oak Avenue"};

// GIVN and SURN below a name of the form MakeName gives (given names, then /surname/).
void KeptNameParts(Output& out, KeptLines& kept, std::string_view name) {
  if (!kept.on) {
    return;
  }
  const std::size_t slash = name.find('/');
  if (slash > 1) {
    Line(out, "2 GIVN ", name.substr(0, slash - 1));
  }
  const std::string_view surname = name.substr(slash + 1);
  Line(out, "2 SURN ", surname.substr(0, surname.find('/')));
}

// A source citation below an event: SOUR with the page cited.
void KeptCitation(Output& out, KeptLines& kept) {
  if (!kept.on) {
    return;
  }
  Line(out, "2 SOUR @S" + std::to_string(1 + Below(kept.random, KeptSourceCount)) + "@");
  Line(out, "3 PAGE p. ", std::to_string(1 + Below(kept.random, 400)));
}

void KeptResidence(Output& out, KeptLines& kept, std::uint32_t born) {
  if (!kept.on) {
    return;
  }
  Line(out, "1 RESI");
  Line(out, "2 DATE ABT ", std::to_string(born + 20 + Below(kept.random, 20)));
  Line(out, "2 ADDR " + std::to_string(1 + Below(kept.random, 200)) + " " +
                std::string(Pick(kept.random, StreetNames)));
  Line(out, "3 CITY ", Pick(kept.random, Cities));
}

// The record's _UID and its last change, as today's programs end a record.
void KeptRecordEnd(Output& out, KeptLines& kept) {
  if (!kept.on) {
    return;
  }
  std::string uid;
  for (int k = 0; k < 2; ++k) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llX",
                  static_cast<unsigned long long>(NextRandom(kept.random)));
    uid.append(digits);
  }
  Line(out, "1 _UID ", uid);
  Line(out, "1 CHAN");
  Line(out, "2 DATE " + std::to_string(1 + Below(kept.random, 28)) + " " +
                std::string(Pick(kept.random, MonthAbbreviations)) + " " +
                std::to_string(2005 + Below(kept.random, 20)));
  Line(out, "3 TIME " + TwoDigits(Below(kept.random, 24)) + ":" +
                TwoDigits(Below(kept.random, 60)) + ":" + TwoDigits(Below(kept.random, 60)));
}

// The SOUR and REPO records that the citations point to, at the end of the file.
void KeptRecords(Output& out, KeptLines& kept) {
  if (!kept.on) {
    return;
  }
  for (std::uint32_t s = 1; s <= KeptSourceCount; ++s) {
    const std::string_view city = Pick(kept.random, Cities);
    Line(out, "0 @S" + std::to_string(s) + "@ SOUR");
    Line(out, "1 TITL Parish register of ", city);
    Line(out, "1 AUTH ", Pick(kept.random, Surnames));
    Line(out, "1 PUBL ", city);
    Line(out, "1 REPO @R" + std::to_string(1 + (s - 1) % KeptRepositoryCount) + "@");
    Line(out, "2 CALN ", ReferenceValue(kept.random, false));
  }
  for (std::uint32_t r = 1; r <= KeptRepositoryCount; ++r) {
    Line(out, "0 @R" + std::to_string(r) + "@ REPO");
    Line(out, "1 NAME County archive of ", Pick(kept.random, Cities));
    Line(out, "1 ADDR " + std::to_string(1 + Below(kept.random, 200)) + " " +
                  std::string(Pick(kept.random, StreetNames)));
    Line(out, "2 CITY ", Pick(kept.random, Cities));
  }
}

void WriteBenchIndividual(Output& out, Random& random, const Links& links, Identifiers& ids,
                          std::uint32_t i, KeptLines& kept) {
  Line(out, "0 " + Reference(ids, 'I', i) + " INDI");
  const std::uint32_t words = 1 + Below(random, 5);
  const std::string name = MakeName(random, words, false);
  Line(out, "1 NAME ", name);
  KeptNameParts(out, kept, name);
  Line(out, "1 SEX ", i % 2 == 1 ? "M" : "F");
  const std::uint32_t born = 1700 + Below(random, 280);
  const std::uint32_t died = born + 1 + Below(random, 90);
  const std::string_view home = Pick(random, Cities);
  BenchEvent(out, random, "BIRT", born, home);
  KeptCitation(out, kept);
  if (Chance(random, 60)) {
    BenchEvent(out, random, "CHR", born, home);
  }
  if (Chance(random, 70)) {
    BenchEvent(out, random, "DEAT", died, Pick(random, Cities));
  }
  if (Chance(random, 50)) {
    BenchEvent(out, random, "BURI", died, Pick(random, Cities));
  }
  KeptResidence(out, kept, born);
  if (Chance(random, 30)) {
    Line(out, "1 OCCU ", Pick(random, Occupations));
  }
  if (Chance(random, 50)) {
    Line(out, "1 REFN ", ReferenceValue(random, Chance(random, 10)));
  }
  for (const std::uint32_t f : links.spouseIn[i]) {
    Line(out, "1 FAMS ", Reference(ids, 'F', f));
  }
  if (links.childIn[i] != 0) {
    Line(out, "1 FAMC ", Reference(ids, 'F', links.childIn[i]));
  }
  if (Below(random, 3) == 0) {
    // Some records come from an earlier export and carry KIN fields in their notes; a
    // few carry nothing else, so their text files go again in the second pass.
    const std::uint32_t kind = Below(random, 10);
    if (kind == 0) {
      Line(out, "1 NOTE BIRT - ", NoteText(random, 3));
    } else {
      if (kind == 1) {
        Line(out, "1 NOTE AKA  - ", Pick(random, GivenNames));
      }
      Line(out, "1 NOTE ", NoteText(random, 8 + Below(random, 12)));
      const std::uint32_t continued = Below(random, 5);
      for (std::uint32_t k = 0; k < continued; ++k) {
        Line(out, "2 CONT ", NoteText(random, 6 + Below(random, 12)));
      }
    }
  }
  KeptRecordEnd(out, kept);
}

// The notes --family-notes gives a family, from a random stream of their own.
struct FamilyNotes {
  std::uint32_t percent = 0;
  Random random;
};

void BenchFamilyNotes(Output& out, FamilyNotes& notes) {
  if (notes.percent == 0 || !Chance(notes.random, notes.percent)) {
    return;
  }
  if (Chance(notes.random, 50)) {
    Line(out, "1 NOTE MARR - ", NoteText(notes.random, 3 + Below(notes.random, 6)));
    return;
  }
  Line(out, "1 NOTE ", NoteText(notes.random, 6 + Below(notes.random, 10)));
  const std::uint32_t continued = Below(notes.random, 3);
  for (std::uint32_t k = 0; k < continued; ++k) {
    Line(out, "2 CONT ", NoteText(notes.random, 6 + Below(notes.random, 10)));
  }
}

void WriteBenchFamily(Output& out, Random& random, const Links& links, Identifiers& ids,
                      std::uint32_t f, FamilyNotes& notes, KeptLines& kept) {
  Line(out, "0 " + Reference(ids, 'F', f) + " FAM");
  if (links.husband[f] != 0) {
    Line(out, "1 HUSB ", Reference(ids, 'I', links.husband[f]));
  }
  if (links.wife[f] != 0) {
    Line(out, "1 WIFE ", Reference(ids, 'I', links.wife[f]));
  }
  for (const std::uint32_t child : links.children[f]) {
    Line(out, "1 CHIL ", Reference(ids, 'I', child));
  }
  const std::uint32_t married = 1720 + Below(random, 270);
  BenchEvent(out, random, "MARR", married, Chance(random, 80) ? Pick(random, Cities) : "");
  KeptCitation(out, kept);
  if (Chance(random, 10)) {
    BenchEvent(out, random, "DIV", married + 5, "");
  }
  BenchFamilyNotes(out, notes);
  KeptRecordEnd(out, kept);
}

void WriteBenchFile(Output& out, std::uint64_t seed, std::uint32_t individuals,
                    std::uint32_t families, std::uint32_t familyNotePercent, bool keptLines,
                    IdScheme scheme) {
  Random random{seed};
  FamilyNotes notes{familyNotePercent, Random{seed ^ 0xA0761D6478BD642Full}};
  KeptLines kept{keptLines, Random{seed ^ 0xE7037ED1A0B428DBull}};
  Identifiers ids = MakeIdentifiers(scheme, seed);
  const Links links = MakeLinks(random, individuals, families);
  WriteHeader(out, "GEDGEN");
  std::vector<std::string> held;
  for (std::uint32_t i = 1; i <= individuals; ++i) {
    StartRecord(out, ids, held);
    WriteBenchIndividual(out, random, links, ids, i, kept);
  }
  WriteHeldRecords(out, ids, held);
  for (std::uint32_t f = 1; f <= families; ++f) {
    StartRecord(out, ids, held);
    WriteBenchFamily(out, random, links, ids, f, notes, kept);
  }
  WriteHeldRecords(out, ids, held);
  KeptRecords(out, kept);
  Line(out, "0 TRLR");
}

// ---- The corpus file -----------------------------------------------------------------

// Walks a list of forms so that each one comes once before any comes twice, starting at a
// place chosen by the seed; after a full round the choice is free.
struct Cycle {
  std::uint32_t next = 0;
  std::uint32_t used = 0;
  std::uint32_t count = 0;
};

std::uint32_t NextForm(Cycle& cycle, Random& random) {
  if (cycle.used < cycle.count) {
    ++cycle.used;
    const std::uint32_t form = cycle.next;
    cycle.next = (cycle.next + 1) % cycle.count;
    return form;
  }
  return Below(random, cycle.count);
}

// The carried note lines of every kind, as kinexpt writes them and as users retype them.
enum CarriedKind {
  CarriedAlias,
  CarriedNote,
  CarriedFootnote,
  CarriedBirth,
  CarriedDeath,
  CarriedBurial,
  CarriedChristeningTwoBlanks,
  CarriedChristeningOneBlank,
  CarriedFile,
  CarriedPath,
  CarriedFileForm,
  CarriedFileFormEmpty,
  CarriedLowerCase,
  CarriedKindCount
};

std::string CarriedLine(Random& random, CarriedKind kind, std::uint32_t record) {
  switch (kind) {
    case CarriedAlias: {
      const std::string given(Pick(random, GivenNames));
      return "1 NOTE AKA  - " + given + " " + std::string(Pick(random, Surnames));
    }
    case CarriedNote:
      return "1 NOTE NOTE - " + NoteText(random, 4);
    case CarriedFootnote:
      return "1 NOTE FOOT - " + NoteText(random, 3);
    case CarriedBirth:
      return "1 NOTE BIRT - born at home";
    case CarriedDeath:
      return "1 NOTE DEAT - " + NoteText(random, 3);
    case CarriedBurial:
      return "1 NOTE BURI - " + NoteText(random, 3);
    case CarriedChristeningTwoBlanks:
      return "1 NOTE CHR  - " + NoteText(random, 3);
    case CarriedChristeningOneBlank:
      return "1 NOTE CHR - " + NoteText(random, 3);
    case CarriedFile:
      return "1 NOTE FILE - C:\\OLD\\PER" + TwoDigits(record % 100).insert(0, "000") + ".TXT";
    case CarriedPath:
      return "1 NOTE PATH - C:\\KIN\\DATA";
    case CarriedFileForm:
      return "1 NOTE $$C:\\GEN\\PER" + TwoDigits(record % 100).insert(0, "000") + ".TXT";
    case CarriedFileFormEmpty:
      return "1 NOTE $$";
    case CarriedLowerCase:
      return "1 NOTE aka  - " + std::string(Pick(random, GivenNames));
    default:
      return "1 NOTE " + NoteText(random, 3);
  }
}

std::string FamilyCarriedLine(Random& random, std::uint32_t kind) {
  switch (kind % 6) {
    case 0:
      return "1 NOTE MARR - " + NoteText(random, 4);
    case 1:
      return "1 NOTE DIV  - " + NoteText(random, 3);
    case 2:
      return "1 NOTE AKA  - " + std::string(Pick(random, Surnames)) + " family";
    case 3:
      return "1 NOTE NOTE - " + NoteText(random, 4);
    case 4:
      return "1 NOTE FOOT - " + NoteText(random, 3);
    default:
      return "1 NOTE FILE - MAR00001.TXT";
  }
}

// Names the name conversion treats apart: one to eight words, joined or spaced slashes,
// a suffix, a surname only, no slashes, nothing.
std::string CorpusName(Random& random, std::uint32_t form) {
  if (form < 8) {
    return MakeName(random, form + 1, true);
  }
  const std::string given(Pick(random, GivenNames));
  std::string surname(Pick(random, Surnames));
  switch (form) {
    case 8:
      return given + "/" + surname + "/";
    case 9:
      return given + " /" + surname + "/ Jr.";
    case 10:
      return surname;
    case 11:
      return "Christopherson Maximilianus Bartholomew /" + surname + "/";
    case 12:
      return "";
    default:
      return given + "  /" + surname + "/";  // two blanks
  }
}
constexpr std::uint32_t CorpusNameFormCount = 14;

// The forms still to come, and the tags met so far: a corpus file goes on with more
// records until it holds every one of them.
struct CorpusCycles {
  Cycle dates{0, 0, DateFormCount};
  Cycle places{0, 0, PlaceFormCount};
  Cycle names{0, 0, CorpusNameFormCount};
  Cycle carried{0, 0, CarriedKindCount};
  Cycle familyCarried{0, 0, 6};
  bool title = false, occupation = false, shortReference = false, longReference = false;
  bool spouseLink = false, childLink = false, continued = false;
  bool marriage = false, divorce = false, familyNote = false;
};

bool Complete(const Cycle& cycle) {
  return cycle.used >= cycle.count;
}

bool IndividualsComplete(const CorpusCycles& c) {
  return Complete(c.dates) && Complete(c.places) && Complete(c.names) && Complete(c.carried) &&
         c.title && c.occupation && c.shortReference && c.longReference && c.spouseLink &&
         c.childLink && c.continued;
}

bool FamiliesComplete(const CorpusCycles& c) {
  return Complete(c.familyCarried) && c.marriage && c.divorce && c.familyNote;
}

std::string CorpusPlace(Random& random, CorpusCycles& cycles) {
  const std::string_view city =
      Chance(random, 25) ? Pick(random, HighByteCities) : Pick(random, Cities);
  return MakePlace(random, city, NextForm(cycles.places, random));
}

void CorpusEvent(Output& out, Random& random, CorpusCycles& cycles, std::string_view tag) {
  Line(out, "1 ", tag);
  const std::uint32_t year = 1750 + Below(random, 240);
  const auto form = static_cast<DateForm>(NextForm(cycles.dates, random));
  if (form == EmptyDate) {
    Line(out, "2 DATE");
  } else {
    Line(out, "2 DATE ", MakeDate(random, form, year));
  }
  if (Chance(random, 85)) {
    Line(out, "2 PLAC ", CorpusPlace(random, cycles));
  }
}

void CorpusNotes(Output& out, Random& random, CorpusCycles& cycles, std::uint32_t record) {
  const std::uint32_t roll = Below(random, 10);
  if (roll < 3) {
    return;
  }
  // Carried lines first, where the converter looks for them; sometimes only those, so
  // the text file goes again; sometimes a plain note first; now and then a tenth line.
  const std::uint32_t carried = 1 + Below(random, 3);
  if (roll == 3) {
    Line(out, "1 NOTE ", NoteText(random, 5));
  }
  for (std::uint32_t k = 0; k < carried; ++k) {
    Line(out,
         CarriedLine(random, static_cast<CarriedKind>(NextForm(cycles.carried, random)), record));
  }
  if (roll >= 6) {
    Line(out, "1 NOTE ", NoteText(random, 4 + Below(random, 8)) + " caf\xE9");
    const std::uint32_t continued = Below(random, 3);
    for (std::uint32_t k = 0; k < continued; ++k) {
      Line(out, "2 CONT ", "\xC9t\xE9 " + NoteText(random, 5));
      cycles.continued = true;
    }
  }
  if (roll == 9) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      Line(out, "1 NOTE ", NoteText(random, 3));
    }
    Line(out, "1 NOTE FOOT - on the tenth line");
  }
}

void WriteCorpusIndividual(Output& out, Random& random, CorpusCycles& cycles, Identifiers& ids,
                           std::uint32_t number, std::uint32_t families) {
  Line(out, "0 " + Reference(ids, 'I', number) + " INDI");
  const std::uint32_t nameForm = NextForm(cycles.names, random);
  const std::string name = CorpusName(random, nameForm);
  Line(out, name.empty() ? "1 NAME" : "1 NAME " + name);
  if (Chance(random, 20)) {
    Line(out, "1 TITL ", Chance(random, 50) ? "Dr." : "Rev. Fr\xE8re");
    cycles.title = true;
  }
  Line(out, "1 SEX ", Chance(random, 50) ? "M" : "F");
  // The events in a varied order; each one now and then left out.
  constexpr std::string_view Events[] = {"BIRT", "CHR", "DEAT", "BURI"};
  const std::uint32_t first = Below(random, 4);
  for (std::uint32_t k = 0; k < 4; ++k) {
    if (Chance(random, 80)) {
      CorpusEvent(out, random, cycles, Events[(first + k) % 4]);
    }
  }
  if (Chance(random, 40)) {
    Line(out, "1 OCCU ", Pick(random, Occupations));
    cycles.occupation = true;
  }
  if (Chance(random, 60)) {
    const bool longOne = Chance(random, 30);
    Line(out, "1 REFN ", ReferenceValue(random, longOne));
    (longOne ? cycles.longReference : cycles.shortReference) = true;
  }
  if (Chance(random, 60)) {
    Line(out, "1 FAMS ", Reference(ids, 'F', 1 + Below(random, families)));
    cycles.spouseLink = true;
  }
  if (Chance(random, 60)) {
    Line(out, "1 FAMC ", Reference(ids, 'F', 1 + Below(random, families)));
    cycles.childLink = true;
  }
  CorpusNotes(out, random, cycles, number);
}

void WriteCorpusFamily(Output& out, Random& random, CorpusCycles& cycles, Identifiers& ids,
                       std::uint32_t number, std::uint32_t individuals) {
  Line(out, "0 " + Reference(ids, 'F', number) + " FAM");
  if (Chance(random, 90)) {
    Line(out, "1 HUSB ", Reference(ids, 'I', 1 + Below(random, individuals)));
  }
  if (Chance(random, 90)) {
    Line(out, "1 WIFE ", Reference(ids, 'I', 1 + Below(random, individuals)));
  }
  const std::uint32_t children = Below(random, 4);
  for (std::uint32_t k = 0; k < children; ++k) {
    Line(out, "1 CHIL ", Reference(ids, 'I', 1 + Below(random, individuals)));
  }
  if (Chance(random, 85)) {
    CorpusEvent(out, random, cycles, "MARR");
    cycles.marriage = true;
  }
  if (Chance(random, 30)) {
    CorpusEvent(out, random, cycles, "DIV");
    cycles.divorce = true;
  }
  if (Chance(random, 50)) {
    const std::uint32_t lines = 1 + Below(random, 3);
    for (std::uint32_t k = 0; k < lines; ++k) {
      Line(out, FamilyCarriedLine(random, NextForm(cycles.familyCarried, random)));
    }
    if (Chance(random, 50)) {
      Line(out, "1 NOTE ", NoteText(random, 6));
      Line(out, "2 CONT ", NoteText(random, 4));
      cycles.familyNote = true;
    }
  }
}

void WriteSubmitter(Output& out, Random& random, bool submission) {
  if (submission) {
    Line(out, "0 @S1@ SUBN");
    Line(out, "1 SUBM @U1@");
    Line(out, "1 FAMF ", NoteText(random, 2));
    return;
  }
  Line(out, "0 @U1@ SUBM");
  Line(out, "1 NAME ", MakeName(random, 2, true));
  Line(out, "1 ADDR 12 Elm Street");
  Line(out, "2 CONT Springfield");
}

void WriteCorpusFile(Output& out, std::uint64_t seed, IdScheme scheme) {
  Random random{seed * 0x2545F4914F6CDD1Dull + 17};
  Identifiers ids = MakeIdentifiers(scheme, seed);
  CorpusCycles cycles;
  cycles.dates.next = Below(random, DateFormCount);
  cycles.places.next = Below(random, PlaceFormCount);
  cycles.names.next = Below(random, CorpusNameFormCount);
  cycles.carried.next = Below(random, CarriedKindCount);
  cycles.familyCarried.next = Below(random, 6);
  const std::uint32_t individuals = 12 + Below(random, 12);
  const std::uint32_t families = 4 + Below(random, 6);  // the range of the links
  WriteHeader(out, Chance(random, 50) ? "PAF" : "GEDGEN");
  if (Chance(random, 50)) {
    WriteSubmitter(out, random, Chance(random, 50));
  }
  // Identifiers with gaps now and then, so placeholders fill them.
  std::uint32_t number = 0;
  std::vector<std::string> held;
  for (std::uint32_t k = 0; k < individuals || !IndividualsComplete(cycles); ++k) {
    number += Chance(random, 15) ? 2 + Below(random, 2) : 1;
    StartRecord(out, ids, held);
    WriteCorpusIndividual(out, random, cycles, ids, number, families);
    if (Chance(random, 5)) {
      Line(out, "");
    }
  }
  WriteHeldRecords(out, ids, held);
  std::uint32_t family = 0;
  for (std::uint32_t k = 0; k < families || !FamiliesComplete(cycles); ++k) {
    family += Chance(random, 15) ? 2 : 1;
    StartRecord(out, ids, held);
    WriteCorpusFamily(out, random, cycles, ids, family, number);
  }
  WriteHeldRecords(out, ids, held);
  Line(out, "0 TRLR");
}

// ---- Command line --------------------------------------------------------------------

[[noreturn]] void Usage() {
  std::fputs(
      "usage: gedcom_gen --bench N [--seed S] [--families F] [--family-notes P] [--kept-lines]\n"
      "                  [--ids SCHEME] [-o FILE]\n"
      "       gedcom_gen --corpus SEED [--line-ends crlf|lf|cr|mixed] [--ids SCHEME] [-o FILE]\n"
      "       SCHEME: plain (the default), zero, large, letters or shuffled\n",
      stderr);
  std::exit(2);
}

std::uint64_t NumberArgument(const char* text, std::uint64_t limit) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || value > limit) {
    Usage();
  }
  return value;
}

// The place of a name in its table.
template <typename Table>
int NameArgument(std::string_view text, const Table& names) {
  for (int k = 0; k < static_cast<int>(std::size(names)); ++k) {
    if (text == names[k]) {
      return k;
    }
  }
  Usage();
}

constexpr std::string_view LineEndsNames[] = {"crlf", "lf", "cr", "mixed"};

}  // namespace

int main(int argc, char** argv) {
  bool bench = false;
  bool corpus = false;
  std::uint64_t size = 0;
  std::uint64_t seed = 1;
  std::int64_t families = -1;
  std::uint64_t familyNotePercent = 0;
  bool keptLines = false;
  const char* outputName = nullptr;
  int lineEnds = -1;
  auto scheme = IdScheme::Plain;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    const bool hasValue = k + 1 < argc;
    if (argument == "--bench" && hasValue) {
      bench = true;
      size = NumberArgument(argv[++k], 65536);
    } else if (argument == "--corpus" && hasValue) {
      corpus = true;
      seed = NumberArgument(argv[++k], UINT64_MAX);
    } else if (argument == "--seed" && hasValue) {
      seed = NumberArgument(argv[++k], UINT64_MAX);
    } else if (argument == "--families" && hasValue) {
      families = static_cast<std::int64_t>(NumberArgument(argv[++k], 65536));
    } else if (argument == "--family-notes" && hasValue) {
      familyNotePercent = NumberArgument(argv[++k], 100);
    } else if (argument == "--kept-lines") {
      keptLines = true;
    } else if (argument == "--line-ends" && hasValue) {
      lineEnds = NameArgument(argv[++k], LineEndsNames);
    } else if (argument == "--ids" && hasValue) {
      scheme = static_cast<IdScheme>(NameArgument(argv[++k], IdSchemeNames));
    } else if (argument == "-o" && hasValue) {
      outputName = argv[++k];
    } else {
      Usage();
    }
  }
  if (bench == corpus || (bench && size == 0)) {
    Usage();
  }
  Output out;
  out.file = outputName == nullptr ? stdout : std::fopen(outputName, "wb");
  if (out.file == nullptr) {
    std::perror(outputName);
    return 1;
  }
  if (bench) {
    const auto individuals = static_cast<std::uint32_t>(size);
    const auto familyCount = static_cast<std::uint32_t>(families < 0 ? individuals / 2 : families);
    WriteBenchFile(out, seed, individuals, familyCount,
                   static_cast<std::uint32_t>(familyNotePercent), keptLines, scheme);
  } else {
    out.lineEnds = static_cast<LineEnds>(lineEnds < 0 ? static_cast<int>(seed % 4) : lineEnds);
    out.endRandom.state = seed ^ 0x5DEECE66Dull;
    WriteCorpusFile(out, seed, scheme);
  }
  Flush(out);
  if (std::fclose(out.file) != 0) {
    std::perror("gedcom_gen: close");
    return 1;
  }
  return 0;
}
