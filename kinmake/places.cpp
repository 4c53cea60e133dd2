#include "kinmake/places.h"

#include <cstdint>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/words.h"

namespace kin::make {

namespace {

// The comma parts looked at, and the words kept for the county and the detail.
constexpr int PlaceWordCount = 10;
constexpr std::size_t UsaRow = RegionTable.size() - 1;

struct PlaceWords {
  std::string_view words[PlaceWordCount];
  int count = 1;  // the number of the last word found, at least 1
};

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

// EqualIgnoringCase, inline: a word is tried against a few region names.
bool SameLetters(std::string_view word, std::string_view name) {
  if (word.size() != name.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperChar(word[i]) != UpperChar(name[i])) {
      return false;
    }
  }
  return true;
}

// The first row whose name or abbreviation equals the word ignoring case, or -1.
int RegionRow(std::string_view word) {
  if (word.empty() || word.size() > LongestRegionWord || !IsLetter(word[0])) {
    return -1;
  }
  const RegionBucket& bucket = RegionLookup.buckets[word.size()][LetterIndex(word[0])];
  for (std::uint8_t i = 0; i < bucket.count; ++i) {
    const Region& region = RegionTable[bucket.rows[i]];
    if (SameLetters(word, region.name) || SameLetters(word, region.abbreviation)) {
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

// A word of the place: where it is and the comma part it is in.
struct FoundWord {
  std::uint8_t start;
  std::uint8_t length;
  std::uint8_t part;
};

// The words and the first PlaceWordCount comma parts of a place of at most PlaceCapacity
// characters, in one scan: the parts are the runs without commas, the words the runs without
// commas and blanks. Words after the last part looked at are not found.
struct PlaceScan {
  FoundWord words[PlaceCapacity / 2 + 1];
  std::uint8_t partStart[PlaceWordCount];
  std::uint8_t partLength[PlaceWordCount];
  int wordCount = 0;
  int partCount = 0;
};

void ScanPlace(std::string_view text, PlaceScan& scan) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (scan.partCount < PlaceWordCount) {
    while (i < size && text[i] == ',') {
      ++i;
    }
    if (i == size) {
      return;
    }
    const std::size_t partStart = i;
    while (i < size && text[i] != ',') {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      const std::size_t wordStart = i;
      while (i < size && text[i] != ',' && text[i] != ' ') {
        ++i;
      }
      scan.words[scan.wordCount++] = {static_cast<std::uint8_t>(wordStart),
                                      static_cast<std::uint8_t>(i - wordStart),
                                      static_cast<std::uint8_t>(scan.partCount)};
    }
    scan.partStart[scan.partCount] = static_cast<std::uint8_t>(partStart);
    scan.partLength[scan.partCount] = static_cast<std::uint8_t>(i - partStart);
    ++scan.partCount;
  }
}

}  // namespace

// The place is split at commas into at most ten parts; the first part that names a region
// (USA ends the search) is the region and leaves the place. The rest, rejoined, is split at
// commas and blanks into at most ten words; without a region so far the first word that
// names one is the region. A county pair leaves the words, and the others are the detail.
// One scan finds the parts and the words at once: the words of the rejoined parts are the
// words of the parts kept.
PlaceLines ConvertPlace(std::string_view value) {
  PlaceLines lines;
  const std::string_view text = value.substr(0, PlaceCapacity);
  PlaceScan scan;
  ScanPlace(text, scan);

  // Only a whole comma part without blanks around it can name a region here.
  int regionPart = -1;
  for (int part = 0; part < scan.partCount; ++part) {
    const std::string_view partText = text.substr(scan.partStart[part], scan.partLength[part]);
    const int row = RegionRow(partText);
    if (row < 0) {
      continue;
    }
    if (static_cast<std::size_t>(row) != UsaRow) {
      lines.region.Assign(partText);
      regionPart = part;
    }
    break;
  }

  PlaceWords words;
  int kept = 0;
  for (int index = 0; index < scan.wordCount && kept < PlaceWordCount; ++index) {
    const FoundWord& word = scan.words[index];
    if (word.part != regionPart) {
      words.words[kept++] = text.substr(word.start, word.length);
    }
  }
  words.count = kept > 0 ? kept : 1;
  if (regionPart < 0) {
    FindRegion(words, lines);
  }
  FindCounty(words, lines);

  for (int index = 0; index < words.count; ++index) {
    if (!words.words[index].empty()) {
      if (!lines.detail.Empty()) {
        lines.detail.Append(' ');
      }
      lines.detail.Append(words.words[index]);
    }
  }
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
