#include "kinmake/places.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"
#include "kinmake/words.h"

namespace kin::make {

namespace {

// The comma parts looked at, and the words kept for the county and the detail.
constexpr int PlaceWordCount = 10;
// The most words a place can have: one-letter words between single delimiters.
constexpr int MostPlaceWords = PlaceCapacity / 2 + 1;
constexpr std::size_t UsaRow = RegionTable.size() - 1;

// The regions a word can name, found without comparing it with the whole table. All
// abbreviations have two letters and all names more, so a two-letter word is looked up by its
// letters and a longer one compared with the names of its length and first letter.
constexpr std::size_t LongestRegionName = 14;
constexpr std::size_t NamesPerBucket = 8;
constexpr std::uint8_t NoRegion = 0xFF;

struct RegionBucket {
  std::uint8_t count = 0;
  std::uint8_t rows[NamesPerBucket] = {};
};

struct RegionIndex {
  // The first row with each abbreviation, by its letters.
  std::uint8_t abbreviations[26][26] = {};
  // The rows of each name length and first letter, in table order.
  RegionBucket names[LongestRegionName + 1][26];
  // The names in capitals, so that only the word is changed to compare.
  char upperNames[RegionTable.size()][LongestRegionName] = {};
};

constexpr std::size_t LetterIndex(char c) {
  return static_cast<std::size_t>(UpperChar(c) - 'A');
}

constexpr bool IsLetter(char c) {
  return UpperChar(c) >= 'A' && UpperChar(c) <= 'Z';
}

constexpr bool RegionTableFitsTheIndex() {
  for (const Region& region : RegionTable) {
    if (region.abbreviation.size() != 2 || !IsLetter(region.abbreviation[0]) ||
        !IsLetter(region.abbreviation[1]) || region.name.size() < 3 ||
        region.name.size() > LongestRegionName || !IsLetter(region.name[0])) {
      return false;
    }
  }
  return true;
}
static_assert(RegionTableFitsTheIndex());

constexpr RegionIndex BuildRegionIndex() {
  RegionIndex index;
  for (auto& row : index.abbreviations) {
    for (std::uint8_t& entry : row) {
      entry = NoRegion;
    }
  }
  for (std::size_t row = 0; row < RegionTable.size(); ++row) {
    const std::string_view abbreviation = RegionTable[row].abbreviation;
    const std::string_view name = RegionTable[row].name;
    std::uint8_t& entry =
        index.abbreviations[LetterIndex(abbreviation[0])][LetterIndex(abbreviation[1])];
    if (entry == NoRegion) {
      entry = static_cast<std::uint8_t>(row);
    }
    RegionBucket& bucket = index.names[name.size()][LetterIndex(name[0])];
    bucket.rows[bucket.count++] = static_cast<std::uint8_t>(row);
    for (std::size_t i = 0; i < name.size(); ++i) {
      index.upperNames[row][i] = UpperChar(name[i]);
    }
  }
  return index;
}

constexpr RegionIndex RegionLookup = BuildRegionIndex();

// The first row whose name or abbreviation equals the word ignoring case, or NoRegion.
[[gnu::always_inline]] inline std::uint8_t RegionRow(std::string_view word) {
  const std::size_t size = word.size();
  if (size < 2 || size > LongestRegionName || !IsLetter(word[0])) {
    return NoRegion;
  }
  const std::size_t first = LetterIndex(word[0]);
  if (size == 2) {
    return IsLetter(word[1]) ? RegionLookup.abbreviations[first][LetterIndex(word[1])] : NoRegion;
  }
  const RegionBucket& bucket = RegionLookup.names[size][first];
  for (std::uint8_t k = 0; k < bucket.count; ++k) {
    const char* name = RegionLookup.upperNames[bucket.rows[k]];
    std::size_t i = 1;
    while (i < size && UpperChar(word[i]) == name[i]) {
      ++i;
    }
    if (i == size) {
      return bucket.rows[k];
    }
  }
  return NoRegion;
}

// A word of a place, as a view into the place's text (left as it is until the scan sets it).
struct PlaceWord {
  const char* chars;
  std::size_t length;

  std::string_view View() const { return {chars, length}; }
  void Clear() { length = 0; }
};

// The words of a place in order; the region and the county leave empty words behind.
struct PlaceWords {
  PlaceWord words[MostPlaceWords];
  int count;
};

// The first of the first `count` words, in word order, that names a region; USA is left where
// it stands.
bool FindRegion(PlaceWords& place, int count, PlaceLines& lines) {
  for (int index = 0; index < count; ++index) {
    PlaceWord& word = place.words[index];
    const std::uint8_t row = RegionRow(word.View());
    if (row == NoRegion) {
      continue;
    }
    if (row == UsaRow) {
      return false;
    }
    lines.region.Assign(word.View());
    word.Clear();
    return true;
  }
  return false;
}

// COUNTY or CO. in any case.
bool IsCountyWord(std::string_view word) {
  if (word.size() == 6) {
    return UpperChar(word[0]) == 'C' && SameWord(word, "COUNTY");
  }
  return word.size() == 3 && UpperChar(word[0]) == 'C' && SameWord(word, "CO.");
}

// Among the first `count` words, a word followed by COUNTY or CO. is the county, when the
// pair is short enough.
void FindCounty(PlaceWords& place, int count, PlaceLines& lines) {
  for (int index = 1; index < count; ++index) {
    const std::string_view keyword = place.words[index].View();
    if (!IsCountyWord(keyword)) {
      continue;
    }
    PlaceWord& name = place.words[index - 1];
    if (name.length == 0 || name.length + 1 + keyword.size() > AddressWordLimit) {
      return;
    }
    lines.county.Assign(name.View());
    lines.county.Append(' ');
    lines.county.Append(keyword);
    name.Clear();
    place.words[index].Clear();
    return;
  }
}

// What a character is to the split of a place.
enum class PlaceChar : std::uint8_t { Word, Blank, Comma, End };

constexpr std::array<PlaceChar, 256> BuildPlaceChars() {
  std::array<PlaceChar, 256> kinds{};
  kinds[' '] = PlaceChar::Blank;
  kinds[','] = PlaceChar::Comma;
  kinds[0] = PlaceChar::End;
  return kinds;
}

constexpr std::array<PlaceChar, 256> PlaceChars = BuildPlaceChars();

PlaceChar KindOf(char c) {
  return PlaceChars[static_cast<unsigned char>(c)];
}

// The first PlaceWordCount comma parts of a place (runs without commas) and their words (runs
// without commas and blanks), in one scan of the text, which ends in a NUL code that is not
// one of its characters.
struct PlaceScan {
  PlaceWords words;
  std::uint8_t partStart[PlaceWordCount];
  std::uint8_t partEnd[PlaceWordCount];
  std::uint8_t partFirstWord[PlaceWordCount + 1];
  int partCount;
};

void ScanPlace(const char* text, std::size_t size, PlaceScan& scan) {
  const char* const end = text + size;
  const char* at = text;
  int wordCount = 0;
  int part = 0;
  PlaceChar kind = KindOf(*at);
  while (part < PlaceWordCount) {
    while (kind == PlaceChar::Comma) {
      kind = KindOf(*++at);
    }
    if (at == end) {
      break;
    }
    scan.partStart[part] = static_cast<std::uint8_t>(at - text);
    scan.partFirstWord[part] = static_cast<std::uint8_t>(wordCount);
    while (kind != PlaceChar::Comma && at != end) {
      if (kind == PlaceChar::Blank) {
        kind = KindOf(*++at);
        continue;
      }
      const char* const wordStart = at;
      // A NUL code inside the place is a character of its word.
      do {
        kind = KindOf(*++at);
      } while (kind == PlaceChar::Word || (kind == PlaceChar::End && at != end));
      scan.words.words[wordCount++] = {wordStart, static_cast<std::size_t>(at - wordStart)};
    }
    scan.partEnd[part] = static_cast<std::uint8_t>(at - text);
    ++part;
  }
  scan.partFirstWord[part] = static_cast<std::uint8_t>(wordCount);
  scan.partCount = part;
  scan.words.count = wordCount;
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
  char text[PlaceCapacity + 1];
  const std::size_t size = std::min<std::size_t>(value.size(), PlaceCapacity);
  MoveBytes<PlaceCapacity>(text, value.data(), size);
  text[size] = '\0';
  PlaceScan scan;
  ScanPlace(text, size, scan);
  PlaceWords& words = scan.words;

  // Only a whole comma part without blanks around it can name a region here.
  bool regionFound = false;
  for (int part = 0; part < scan.partCount; ++part) {
    const std::string_view partText(text + scan.partStart[part],
                                    scan.partEnd[part] - scan.partStart[part]);
    const std::uint8_t row = RegionRow(partText);
    if (row == NoRegion) {
      continue;
    }
    if (row != UsaRow) {
      lines.region.Assign(partText);
      regionFound = true;
      // The words of the region's part leave the place.
      const int from = scan.partFirstWord[part + 1];
      int to = scan.partFirstWord[part];
      for (int index = from; index < words.count; ++index) {
        words.words[to++] = words.words[index];
      }
      words.count = to;
    }
    break;
  }

  const int count = std::min(words.count, PlaceWordCount);
  if (!regionFound) {
    FindRegion(words, count, lines);
  }
  FindCounty(words, count, lines);

  std::size_t length = 0;
  for (int index = 0; index < count; ++index) {
    const std::string_view word = words.words[index].View();
    if (word.empty()) {
      continue;
    }
    if (length > 0) {
      lines.detail.chars[length++] = ' ';
    }
    // The words and a blank between each two fit: the place had a delimiter there.
    MoveBytes<PlaceCapacity>(lines.detail.chars + length, word.data(), word.size());
    length += word.size();
  }
  lines.detail.length = static_cast<std::uint8_t>(length);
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
