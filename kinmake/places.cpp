#include "kinmake/places.h"

#include <cstdint>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/words.h"

namespace kin::make {

namespace {

constexpr int PlaceWordCount = 10;
constexpr CharSet PartDelimiters(",");
constexpr CharSet WordDelimiters(" ,");
constexpr std::size_t UsaRow = RegionTable.size() - 1;

using PlaceText = BoundedText<PlaceCapacity>;

struct PlaceWords {
  std::string_view words[PlaceWordCount];
  int count = 1;  // the number of the last word found, at least 1
};

void SplitPlaceWords(std::string_view text, const CharSet& delimiters, PlaceWords& place) {
  const int found = SplitWords(text, delimiters, place.words, PlaceWordCount);
  place.count = found > 0 ? found : 1;
}

// The rows of RegionTable by the length and first letter of their names and abbreviations,
// each list in the order of the table, so that a word is compared with the few names it
// can equal and still finds the first row that names it.
constexpr std::size_t LongestRegionWord = 14;
constexpr std::size_t RowsPerBucket = 8;

struct RegionBucket {
  std::uint8_t count = 0;
  std::uint8_t rows[RowsPerBucket] = {};
};

struct RegionIndex {
  RegionBucket buckets[LongestRegionWord + 1][26];
};

constexpr std::size_t LetterIndex(char c) {
  return static_cast<std::size_t>(UpperChar(c) - 'A');
}

constexpr bool IsLetter(char c) {
  return UpperChar(c) >= 'A' && UpperChar(c) <= 'Z';
}

constexpr RegionIndex BuildRegionIndex() {
  RegionIndex index;
  for (std::size_t row = 0; row < RegionTable.size(); ++row) {
    for (std::string_view word : {RegionTable[row].name, RegionTable[row].abbreviation}) {
      RegionBucket& bucket = index.buckets[word.size()][LetterIndex(word[0])];
      if (bucket.count == 0 || bucket.rows[bucket.count - 1] != row) {
        bucket.rows[bucket.count++] = static_cast<std::uint8_t>(row);
      }
    }
  }
  return index;
}

constexpr RegionIndex RegionLookup = BuildRegionIndex();

// The first row whose name or abbreviation equals the word ignoring case, or -1.
int RegionRow(std::string_view word) {
  if (word.empty() || word.size() > LongestRegionWord || !IsLetter(word[0])) {
    return -1;
  }
  const RegionBucket& bucket = RegionLookup.buckets[word.size()][LetterIndex(word[0])];
  for (std::uint8_t i = 0; i < bucket.count; ++i) {
    const Region& region = RegionTable[bucket.rows[i]];
    if (EqualIgnoringCase(word, region.name) || EqualIgnoringCase(word, region.abbreviation)) {
      return bucket.rows[i];
    }
  }
  return -1;
}

// The first word, in word order, that names a region; USA is left where it stands.
bool FindRegion(PlaceWords& place, PlaceLines& lines) {
  for (int index = 0; index < place.count; ++index) {
    std::string_view& word = place.words[index];
    const int row = RegionRow(word);
    if (row < 0) {
      continue;
    }
    if (static_cast<std::size_t>(row) == UsaRow) {
      return false;
    }
    lines.region.Assign(word);
    word = {};
    return true;
  }
  return false;
}

// A word followed by COUNTY or CO. is the county, when the pair is short enough.
void FindCounty(PlaceWords& place, PlaceLines& lines) {
  for (int index = 1; index < place.count; ++index) {
    const std::string_view keyword = place.words[index];
    if (!SameWord(keyword, "COUNTY") && !SameWord(keyword, "CO.")) {
      continue;
    }
    std::string_view& name = place.words[index - 1];
    if (name.empty() || name.size() + 1 + keyword.size() > AddressWordLimit) {
      return;
    }
    lines.county.Assign(name);
    lines.county.Append(' ');
    lines.county.Append(keyword);
    name = {};
    place.words[index] = {};
    return;
  }
}

// The non-empty words, each followed by the separator, without the closing separator.
PlaceText JoinWords(const PlaceWords& place, char separator) {
  PlaceText text;
  for (int index = 0; index < place.count; ++index) {
    if (!place.words[index].empty()) {
      text.Append(place.words[index]);
      text.Append(separator);
    }
  }
  if (!text.Empty() && text.Back() == separator) {
    text.Truncate(text.Size() - 1);
  }
  return text;
}

}  // namespace

PlaceLines ConvertPlace(std::string_view value) {
  PlaceLines lines;
  const PlaceText placeText(value);
  PlaceWords parts;
  SplitPlaceWords(placeText.View(), PartDelimiters, parts);
  // Only a whole comma part without blanks around it can name a region here.
  bool regionFound = FindRegion(parts, lines);
  const PlaceText rebuilt = JoinWords(parts, ',');
  PlaceWords words;
  SplitPlaceWords(rebuilt.View(), WordDelimiters, words);
  if (!regionFound) {
    regionFound = FindRegion(words, lines);
  }
  FindCounty(words, lines);
  lines.detail = JoinWords(words, ' ');
  return lines;
}

void WritePlaceLines() {
  const PlaceLines lines = ConvertPlace(Import.value.View());
  WriteFieldLine(PlaceDetailLine, lines.detail.View());
  WriteFieldLine(Address1Line, lines.street.View());
  WriteFieldLine(Address2Line, lines.city.View());
  WriteFieldLine(Address3Line, lines.county.View());
  WriteFieldLine(Address4Line, lines.region.View());
}

}  // namespace kin::make
