/*
 * Checks ConvertPlace and WritePlaceLines in two ways: against tables of expected texts, and
 * against a plain reference conversion written here as a chain of split, search and join steps.
 * ExpectSameAsInSteps joins the two sides: it converts a value both ways, compares the five
 * fields, then has ExpectWrittenAsInSteps compare the bytes and counters that WritePlaceLines
 * leaves. That last check works on the global Import and Files.output, so it sets them up anew for
 * every value. The later tests only supply values: odd ones picked by hand, every region with its
 * near misses, and generated mixtures.
 */
#include "kinmake/places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/words.h"
#include "platform/files.h"

namespace kin::make {
namespace {

// The place conversion in the steps that define it, with the region table searched row by
// row: ConvertPlace must give what this gives for every value.
struct StepWords {
  // Views into the text that was split, so that text must outlive them. An empty view marks a word
  // that has been taken as region or county.
  std::string_view words[10];
  int count = 1;
};

// At most ten words are kept. A text without words still counts as one, the empty view from the
// initialisation, which equals no table entry and is skipped when joining.
void SplitStepWords(std::string_view text, const CharSet& delimiters, StepWords& place) {
  const int found = SplitWords(text, delimiters, place.words, 10);
  place.count = found > 0 ? found : 1;
}

// Takes the first word in word order that equals a table entry, whatever its row, and stores it as
// it is spelled in the place. False means either no match or that USA came first. After the comma
// parts, both lead to a second search among the single words: "Texas Town,USA" stops at USA as a
// part, then yields Texas as a word.
bool FindRegionInSteps(StepWords& place, PlaceLines& lines) {
  for (int index = 0; index < place.count; ++index) {
    std::string_view& word = place.words[index];
    // The row order matters for "xx", which six rows share: ENGLAND is met before USA, so "Paris,
    // xx" gives the region "xx" instead of ending the search.
    for (std::size_t row = 0; row < RegionTable.size(); ++row) {
      if (!EqualIgnoringCase(word, RegionTable[row].name) &&
          !EqualIgnoringCase(word, RegionTable[row].abbreviation)) {
        continue;
      }
      if (RegionTable[row].name == "USA") {
        return false;
      }
      lines.region.Assign(word);
      // The word is emptied and not removed, so its neighbours do not become adjacent in this
      // list. In "Virginia County, Virginia" the first word is the region, and County then finds
      // an empty name before it.
      word = {};
      return true;
    }
  }
  return false;
}

// Runs after the region search, so a county name that is also a region is already gone:
// "Washington Co., Ohio" gives the region Washington and no county. The first keyword that has a
// word before it decides; if its name is empty or the pair too long, later keywords are not tried.
void FindCountyInSteps(StepWords& place, PlaceLines& lines) {
  for (int index = 1; index < place.count; ++index) {
    const std::string_view keyword = place.words[index];
    if (!EqualIgnoringCase(keyword, "COUNTY") && !EqualIgnoringCase(keyword, "CO.")) {
      continue;
    }
    std::string_view& name = place.words[index - 1];
    // With "County" a name of 17 characters just passes, 17 + 1 + 6 = 24, and one of 18 does not.
    // A pair that fails stays in the detail.
    if (name.empty() || name.size() + 1 + keyword.size() > AddressWordLimit) {
      return;
    }
    // The texts are stored before the words are emptied, since name refers to the entry itself.
    lines.county.Assign(name);
    lines.county.Append(' ');
    lines.county.Append(keyword);
    name = {};
    place.words[index] = {};
    return;
  }
}

BoundedText<PlaceCapacity> JoinInSteps(const StepWords& place, char separator) {
  BoundedText<PlaceCapacity> text;
  for (int index = 0; index < place.count; ++index) {
    if (!place.words[index].empty()) {
      text.Append(place.words[index]);
      text.Append(separator);
    }
  }
  // A separator is appended after every word, so one is left over at the end. In a full text it
  // may not have fitted, hence the look at the last character: words never contain the separator
  // they were split at, so a match is the surplus one.
  if (!text.Empty() && text.Back() == separator) {
    text.Truncate(text.Size() - 1);
  }
  return text;
}

// In "Springfield, Sangamon, Illinois, USA" the parts after the first begin with a blank and match
// nothing, so Illinois is found only among the words. "Albany,New York" matches as a whole part,
// while "Albany, New York" falls into New and York and has no region.
PlaceLines ConvertPlaceInSteps(std::string_view value) {
  PlaceLines lines;
  const BoundedText<PlaceCapacity> placeText(value);
  StepWords parts;
  SplitStepWords(placeText.View(), CharSet(","), parts);
  bool regionFound = FindRegionInSteps(parts, lines);
  // Joining closes the gap a region part leaves: "Fairfax,Ohio,County" becomes "Fairfax,County",
  // which then reads as a county pair. The new text must stay alive as long as the words that view
  // it.
  const BoundedText<PlaceCapacity> rebuilt = JoinInSteps(parts, ',');
  StepWords words;
  SplitStepWords(rebuilt.View(), CharSet(" ,"), words);
  if (!regionFound) {
    regionFound = FindRegionInSteps(words, lines);
  }
  FindCountyInSteps(words, lines);
  lines.detail = JoinInSteps(words, ' ');
  return lines;
}

// WritePlaceLines leaves in the output's buffer the field lines of the steps' texts, the
// empty ones left out, and counts them.
void ExpectWrittenAsInSteps(std::string_view value, const PlaceLines& steps) {
  std::string defined;
  const std::pair<std::string_view, std::string_view> fields[] = {
      {PlaceDetailLine, steps.detail.View()},
      {Address1Line, steps.street.View()},
      {Address2Line, steps.city.View()},
      {Address3Line, steps.county.View()},
      {Address4Line, steps.region.View()}};
  int lines = 0;
  for (const auto& [lineStart, field] : fields) {
    if (!field.empty()) {
      defined += std::string(lineStart) + std::string(field) + "\r\n";
      ++lines;
    }
  }
  // The counters have to start at zero and the buffer empty, or lines of the previous value would
  // be compared too.
  ResetImportState();
  Import.firstPass = false;
  Import.value.Assign(value);
  Files.output.filled = 0;
  WritePlaceLines();
  EXPECT_EQ(std::string_view(Files.output.buffer, Files.output.filled), defined);
  EXPECT_EQ(Import.kinLinesHanded, lines);
  EXPECT_EQ(Import.linesWritten, lines);
  Files.output.filled = 0;
  // The first pass counts them and writes none.
  Import.firstPass = true;
  // The state is not reset between the two calls, so the handed count doubles while the written
  // count stays.
  WritePlaceLines();
  EXPECT_EQ(Files.output.filled, 0U);
  EXPECT_EQ(Import.kinLinesHanded, 2 * lines);
  EXPECT_EQ(Import.linesWritten, lines);
}

void ExpectSameAsInSteps(std::string_view value) {
  SCOPED_TRACE(value);
  const PlaceLines fast = ConvertPlace(value);
  const PlaceLines steps = ConvertPlaceInSteps(value);
  EXPECT_EQ(fast.detail.View(), steps.detail.View());
  EXPECT_EQ(fast.street.View(), steps.street.View());
  EXPECT_EQ(fast.city.View(), steps.city.View());
  EXPECT_EQ(fast.county.View(), steps.county.View());
  EXPECT_EQ(fast.region.View(), steps.region.View());
  ExpectWrittenAsInSteps(value, steps);
}

TEST(ConvertPlace, TakesRegionAndCountyAndKeepsTheRestAsDetail) {
  struct Case {
    std::string_view value, detail, county, region;
  };
  // Several results look odd but are the rule: KY is not in the table, which has KT; "Co" without
  // a full stop is Colorado's abbreviation; after ", " West Virginia is two words, of which only
  // Virginia is a region.
  const Case cases[] = {
      {"Springfield, Sangamon, Illinois, USA", "Springfield Sangamon USA", "", "Illinois"},
      {"Fairfax County, Virginia", "", "Fairfax County", "Virginia"},
      {"Boston, MA", "Boston", "", "MA"},
      {"Ohio", "", "", "Ohio"},
      {"Albany, New York", "Albany New York", "", ""},
      {"Albany,New York", "Albany", "", "New York"},
      {"London, England", "London", "", "England"},
      {"Lexington, Fayette Co., KY", "Lexington KY", "Fayette Co.", ""},
      {"Lexington, Fayette Co., Kentucky", "Lexington", "Fayette Co.", "Kentucky"},
      {"Lexington, KT", "Lexington", "", "KT"},
      {"Rural Route 2, Elm Grove, Marshall County, West Virginia", "Rural Route 2 Elm Grove West",
       "Marshall County", "Virginia"},
      {"USA", "USA", "", ""},
      {"USA, Ohio", "USA Ohio", "", ""},
      {"", "", "", ""},
      {"De Soto, Mississippi", "Soto Mississippi", "", "De"},
      {"Fairfax Co, VA", "Fairfax VA", "", "Co"},
      {"Washington Co., Ohio", "Co. Ohio", "", "Washington"},
      {"Virginia County, Virginia", "County Virginia", "", "Virginia"},
      {"Paris, xx", "Paris", "", "xx"},
      {"County, Paris", "County Paris", "", ""},
      {"Abcdefghijklmnopq County, Ohio", "", "Abcdefghijklmnopq Count", "Ohio"},
      {"Abcdefghijklmnopqr County, Ohio", "Abcdefghijklmnopqr County", "", "Ohio"},
      {"A,B,C,D,E,F,G,H,I,J,K,L", "A B C D E F G H I J", "", ""},
      {"M\xFCnchen, Germany", "M\xFCnchen", "", "Germany"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const PlaceLines lines = ConvertPlace(c.value);
    EXPECT_EQ(lines.detail.View(), c.detail);
    EXPECT_EQ(lines.street.View(), "");
    EXPECT_EQ(lines.city.View(), "");
    EXPECT_EQ(lines.county.View(), c.county);
    EXPECT_EQ(lines.region.View(), c.region);
  }
}

TEST(ConvertPlace, CutsTheValueAndTheRebuiltTextsAtSixtyThreeCharacters) {
  // 30 + 1 + 32 = 63 characters, exactly the capacity. In the second value "CDEF, Ohio" lies
  // beyond it, so no region is left to find.
  const std::string as(30, 'A');
  const std::string bs(32, 'B');
  EXPECT_EQ(ConvertPlace(as + "," + bs).detail.View(), as + " " + bs);
  // Beyond 63 characters the value is lost before it is split.
  EXPECT_EQ(ConvertPlace(as + "," + bs + "CDEF, Ohio").detail.View(), as + " " + bs);
}

TEST(ConvertPlace, GivesWhatTheStepsGiveForOddPlaces) {
  // The letter rows probe the limit of ten: Ohio is found as the tenth part or word but not as the
  // eleventh. In "Ohio,A B C D E F G H I J K" the region's part leaves before the words are
  // counted, so A to J stay. The row of 32 single letters and 31 blanks has the most words that 63
  // characters can hold.
  const std::string_view values[] = {
      "",
      ",",
      ",,,",
      " ",
      " , , ",
      "ohio",
      "OHIO",
      "oHiO, usa",
      "Usa",
      "usa, ohio",
      "Ohio, USA",
      " Ohio",
      "Ohio ",
      "Ohio,",
      ",Ohio",
      "new york",
      "New  York",
      "New York,New York",
      "Albany, New York, NY",
      "xx",
      "XX",
      "Paris,Xx",
      "co",
      "Fayette co., ky",
      "Fayette CO.,KY",
      "Fayette cOuNtY",
      "Fayette County County",
      "County County",
      "Ohio County",
      "Ohio, Ohio County",
      "Ohio Co., Ohio",
      "Lake, Co.",
      "Abcdefghijklmnopq co.",
      "Abcdefghijklmnopqrstu co.",
      "Abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789, Ohio",
      "Abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789",
      "Springfield, Sangamon, Illinois, USA, Ohio, Texas, Utah, Iowa, Maine, Idaho, Alaska",
      "A,B,C,D,E,F,G,H,I,J,Ohio",
      "A,B,C,D,E,F,G,H,I,Ohio",
      "A B C D E F G H I J, Ohio",
      "A B C D E F G H I, Ohio",
      "Ohio,A B C D E F G H I J K",
      "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z a b c d e f",
      "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,a,b,c,d,e,f",
      "Tab\tTown, Ohio",
      "Rhode Island",
      "Rhode  Island, RI",
      "South Carolina, North Carolina",
      "West Virginia County, Virginia",
      "M\xFCnchen, Bayern, Germany",
      "\xC9"
      "cosse, SCOTLAND",
      "1 Main Street, 2nd Floor, Boston, MA 02108",
  };
  for (std::string_view value : values) {
    ExpectSameAsInSteps(value);
  }
  // A NUL code in the value is a character of its word, also at its beginning and end.
  using namespace std::string_view_literals;
  // The sv suffix takes the length from the literal; a view made from a plain character pointer
  // would end at the first NUL.
  for (std::string_view value :
       {"Ohio\0, Texas"sv, "\0Ohio, Texas\0"sv, "\0"sv, ",\0,"sv, "Oh\0io County, Ohio"sv}) {
    ExpectSameAsInSteps(value);
  }
}

// Every name and abbreviation of the region table in three cases, alone, as a comma part and
// as a word, and the near misses of each (a letter changed, left out or added, the case bit
// of a blank set): each converts as in the steps.
TEST(ConvertPlace, GivesWhatTheStepsGiveForEveryRegionAndItsNearMisses) {
  for (const Region& region : RegionTable) {
    for (std::string_view text : {region.name, region.abbreviation}) {
      std::vector<std::string> forms;
      const std::string upper(text);
      std::string lower = upper;
      std::string mixed = upper;
      for (std::size_t i = 0; i < upper.size(); ++i) {
        lower[i] = LowerChar(upper[i]);
        mixed[i] = i % 2 == 0 ? upper[i] : lower[i];
      }
      forms = {upper,       lower,      mixed, upper.substr(1), upper.substr(0, upper.size() - 1),
               upper + "S", "A" + upper};
      for (std::size_t i = 0; i < upper.size(); ++i) {
        std::string changed = mixed;
        changed[i] = static_cast<char>(changed[i] + 1);
        forms.push_back(changed);
        // Flipping 0x20 turns a letter into its small form, which must still match, and a blank
        // into NUL, which must not.
        changed[i] = static_cast<char>(upper[i] ^ 0x20);
        forms.push_back(changed);
        // The low five bits, the ones RegionSlot reads, stay the same, so a changed name still
        // leads to its own slot and has to be turned down by comparing the characters.
        changed[i] = static_cast<char>(upper[i] | 0x80);
        forms.push_back(changed);
      }
      // The form stands alone, then after a blank where only its single words can match, then as a
      // whole comma part with Ohio to fall back on, and last as words in front of a county pair.
      for (const std::string& form : forms) {
        ExpectSameAsInSteps(form);
        ExpectSameAsInSteps("Springfield, " + form);
        ExpectSameAsInSteps("Springfield," + form + ",Ohio");
        ExpectSameAsInSteps("Springfield " + form + " Fayette Co.");
      }
    }
  }
}

// Places put together from region names in odd case, county words, blanks and commas, as
// many as a small generator gives: every one converts as in the steps.
TEST(ConvertPlace, GivesWhatTheStepsGiveForGeneratedPlaces) {
  const std::string_view pieces[] = {"Springfield",
                                     "ohio",
                                     "OHIO",
                                     "New York",
                                     "new",
                                     "York",
                                     "county",
                                     "CO.",
                                     "co.",
                                     "Co",
                                     "USA",
                                     "usa",
                                     "De",
                                     "xx",
                                     "West",
                                     "Virginia",
                                     "KT",
                                     "Kentucky",
                                     "England",
                                     "Rhode Island",
                                     "",
                                     " ",
                                     "\t",
                                     "M\xFCnchen",
                                     "Fairfax",
                                     "Abcdefghijklmnopq",
                                     "Abcdefghijklmnopqrstuvwxyz0123456789"};
  const std::string_view separators[] = {", ", ",", " ", ",,", " , ", "  ", ""};
  // The fixed seed gives the same values in every run, so a failure can be repeated. The product
  // wraps at 32 bits, and the shift drops the lowest bits, which repeat after very few steps in
  // such a generator.
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    const std::uint32_t count = 1 + next(9);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k > 0) {
        value += separators[next(std::size(separators))];
      }
      value += pieces[next(std::size(pieces))];
    }
    ExpectSameAsInSteps(value);
    // EXPECT failures do not end a test, so without this one fault could be reported for thousands
    // of values.
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace kin::make
