/*
 * Checks how a NAME value is split into name parts, both against tables with the expected parts
 * written out and against a slower second way of getting them. SplitNameInSteps builds the whole
 * cleaned name and cuts it at its blanks; ExpectSameAsInSteps runs a name through it and through
 * SplitName and compares every field of the two results. Fixed lists, names around the length
 * limits and generated names all go through that comparison, so a change to the splitting rule has
 * to be made in both places. NameWordLimit and UnknownSurname are shared by both, so a changed
 * value there shows only in the tables. SplitLineageLinkedName is checked by tables alone, and
 * WithoutSlashes against a loop that drops slashes one at a time.
 */
#include "kinmake/personal_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "kinformat/kin_lines.h"

namespace kin::make {
namespace {

// The name split in the steps that define it, on the whole cleaned name: SplitName must give
// what this gives for every name.
Text CleanedInSteps(std::string_view name) {
  // A Text holds 255 characters and drops what goes beyond. The cut therefore falls here, before
  // repeated blanks are merged: 300 blanks in front of "John /Smith/" leave nothing of the name.
  Text spaced;
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    spaced.Assign(name);
  } else {
    spaced.Assign(name.substr(0, slash));
    // Added even when a blank already stands before the slash, since the loop below merges the
    // two. It still takes up one of the 255 characters. In a name that starts with the slash it
    // becomes a leading blank, which later counts as an empty first word.
    spaced.Append(' ');
    spaced.Append(name.substr(slash));
  }
  Text cleaned;
  for (std::size_t i = 0; i < spaced.Size(); ++i) {
    // The first blank of a run is kept, also at the very start of the name; only the blanks after
    // it are skipped.
    if (spaced[i] == ' ' && !cleaned.Empty() && cleaned.Back() == ' ') {
      continue;
    }
    cleaned.Append(spaced[i]);
  }
  // One check is enough, because the loop leaves at most one blank at the end. A name of nothing
  // but blanks becomes empty here.
  if (!cleaned.Empty() && cleaned.Back() == ' ') {
    cleaned.Truncate(cleaned.Size() - 1);
  }
  return cleaned;
}

// The part keeps its first N characters, so a pair that is too long loses its end:
// "Christopherson" and "Maximilianus" become "Christopherson Maximili", 23 characters.
template <int N>
void JoinInSteps(BoundedText<N>& part, std::string_view a, std::string_view b) {
  part.Assign(a);
  part.Append(' ');
  part.Append(b);
}

// Numbers the words from 1 at the blanks of the cleaned name, takes off a last word ending in "."
// as the suffix, and lets the number of words left decide which part gets which word. "John
// /Smith/ Jr." has three words; without "Jr." two are left, so "John" is the first name and
// "/Smith/" the last.
NameParts SplitNameInSteps(std::string_view name) {
  NameParts parts;
  const Text cleaned = CleanedInSteps(name);
  const std::string_view text = cleaned.View();
  // Index 0 stays unused so that the indexes match the word numbers. No case below reads past
  // words[5]; further words matter only for the count.
  std::string_view words[9];
  int k = 1;
  std::size_t start = 0;
  // Runs one step past the last character so that the final word, which no blank closes, is stored
  // too. An empty name thus has one empty word, and k stays 1.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      if (k <= 8) {
        words[k] = text.substr(start, i - start);
      }
      if (i < text.size()) {
        ++k;
      }
      start = i + 1;
    }
  }
  // Looked up from the end and not taken from words[k], since k can be larger than the array.
  const std::size_t lastBlank = text.rfind(' ');
  const std::string_view lastWord =
      lastBlank == std::string_view::npos ? text : text.substr(lastBlank + 1);
  if (!lastWord.empty() && lastWord.back() == '.') {
    parts.suffix.Assign(lastWord);
    // The suffix no longer counts as a word, so "Jr." alone gives k = 0 and goes to the default
    // case, with the whole name as alias.
    --k;
  }
  // Adds up the letters of the two words without the blank that joins them: 13 and 12 make 25 and
  // warn, 12 and 12 make 24 and do not.
  const auto tooLong = [](std::string_view a, std::string_view b) {
    return a.size() + b.size() > NameWordLimit;
  };
  switch (k) {
    case 1:
      parts.last.Assign(words[1]);
      parts.warning = true;
      break;
    case 2:
      parts.first.Assign(words[1]);
      parts.last.Assign(words[2]);
      break;
    case 3:
      parts.first.Assign(words[1]);
      parts.middle.Assign(words[2]);
      parts.last.Assign(words[3]);
      break;
    case 4:
      parts.first.Assign(words[1]);
      JoinInSteps(parts.middle, words[2], words[3]);
      parts.last.Assign(words[4]);
      parts.warning = tooLong(words[2], words[3]);
      break;
    case 5:
      JoinInSteps(parts.first, words[1], words[2]);
      JoinInSteps(parts.middle, words[3], words[4]);
      parts.last.Assign(words[5]);
      parts.warning = tooLong(words[1], words[2]) || tooLong(words[3], words[4]);
      break;
    // Reached with no word left after the suffix, or with six or more. The whole name is cut to
    // the capacity of its field, but the suffix set above stays in place as well.
    default:
      parts.last.Assign(UnknownSurname);
      parts.whole.Assign(text);
      parts.warning = true;
      break;
  }
  return parts;
}

void ExpectSameAsInSteps(std::string_view name) {
  // Adds the name to the message of each failed check below, which would otherwise not tell which
  // of the many names was at fault.
  SCOPED_TRACE(name);
  const NameParts fast = SplitName(name);
  const NameParts steps = SplitNameInSteps(name);
  EXPECT_EQ(fast.first.View(), steps.first.View());
  EXPECT_EQ(fast.middle.View(), steps.middle.View());
  EXPECT_EQ(fast.last.View(), steps.last.View());
  EXPECT_EQ(fast.suffix.View(), steps.suffix.View());
  EXPECT_EQ(fast.whole.View(), steps.whole.View());
  EXPECT_EQ(fast.warning, steps.warning);
}

TEST(SplitName, GivesTheKinNamePartsAndWarnings) {
  struct Case {
    std::string_view name, first, middle, last, suffix, whole;
    bool warning;
  };
  // The last name is expected with its slashes, because SplitName leaves them in and ConvertName
  // takes them out afterwards. "/Smith/" gives no warning, as the blank put before its slash makes
  // an empty first word and so two words; "Smith" is a single word and warns.
  const Case cases[] = {
      {"John /Smith/", "John", "", "/Smith/", "", "", false},
      {"John/Smith/", "John", "", "/Smith/", "", "", false},
      {"John Henry /Smith/", "John", "Henry", "/Smith/", "", "", false},
      {"Mary Ann Elizabeth Louise /Smith-Jones/", "Mary Ann", "Elizabeth Louise", "/Smith-Jones/",
       "", "", false},
      {"/Smith/", "", "", "/Smith/", "", "", false},
      {"Smith", "", "", "Smith", "", "", true},
      {"John /Smith/ Jr.", "John", "", "/Smith/", "Jr.", "", false},
      {"A B C D E /F/", "", "", "*UNKNOWN", "", "A B C D E /F/", true},
      {"Jr.", "", "", "*UNKNOWN", "Jr.", "Jr.", true},
      {"John Christopherson Maximilianus /Smith/", "John", "Christopherson Maximili", "/Smith/", "",
       "", true},
      {"Abcdefgh Ijklmnop Qrstuvw Xyzabcde /Smith/", "Abcdefgh Ijklmnop", "Qrstuvw Xyzabcde",
       "/Smith/", "", "", false},
      {"Abcdefghijklm Nopqrstuvwxy Q R /S/", "Abcdefghijklm Nopqrstuv", "Q R", "/S/", "", "", true},
      {"", "", "", "", "", "", true},
      // Repeated blanks count once; a closing blank goes.
      {"John   Henry  /Smith/ ", "John", "Henry", "/Smith/", "", "", false},
      // A long suffix is cut to seven characters.
      {"John /Smith/ Esquire.", "John", "", "/Smith/", "Esquire", "", false},
      // An accented letter at the end of a word is a letter.
      {"Jos\xE9 /Mu\xF1oz/", "Jos\xE9", "", "/Mu\xF1oz/", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameParts parts = SplitName(c.name);
    EXPECT_EQ(parts.first.View(), c.first);
    EXPECT_EQ(parts.middle.View(), c.middle);
    EXPECT_EQ(parts.last.View(), c.last);
    EXPECT_EQ(parts.suffix.View(), c.suffix);
    EXPECT_EQ(parts.whole.View(), c.whole);
    EXPECT_EQ(parts.warning, c.warning);
  }
}

TEST(SplitName, CutsTheWholeNameToSixtyThreeCharacters) {
  // Eight words lead to the default case. The name has single blanks already, so its first 63
  // characters can be compared without cleaning it first.
  const std::string_view name =
      "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeeeeeeee Ffffffffff Gggggggggg /H/";
  const NameParts parts = SplitName(name);
  EXPECT_EQ(parts.whole.View(), name.substr(0, 63));
  EXPECT_EQ(parts.last.View(), "*UNKNOWN");
}

TEST(SplitName, GivesWhatTheStepsGiveForOddNames) {
  // Used to build names that end at or near the 255 characters a Text holds. With 250 letters and
  // " /Sm/" the name is exactly 255 long; the blank added before the slash pushes out the closing
  // slash, and the last word is "/Sm".
  const std::string long255(255, 'a');
  const std::string names[] = {
      "",
      " ",
      "   ",
      "/",
      "//",
      " /",
      "/ ",
      "/Smith",
      "/Smith/ ",
      " John /Smith/",
      "  John/Smith/",
      "John//Smith/",
      "John /Smith/ /Jones/",
      "John /Smith Jones/",
      "John /Smith/Jr.",
      "John /Smith/ Jr. Sr.",
      "John /Smith/ .",
      ".",
      " .",
      "/.",
      "John.",
      "John /.",
      "A B C D /E/",
      "A B C D E /F/ Jr.",
      "A B C D E F",
      "John\tHenry /Smith/",
      "John /\tSmith/",
      "John Henry",
      "Abcdefghijklmnopqrstuvwxyz /Smith/",
      "John /Abcdefghijklmnopqrstuvwxyz/",
      "Abcdefghijkl Mnopqrstuvwx Yz Ab /Smith/",
      "Abcdefghijkl Mnopqrstuvw Yz Abcdefghijklmnopqrstu /Smith/",
      "Jos\xE9 Mar\xED"
      "a /Garc\xED"
      "a/",
      long255,
      long255.substr(0, 250) + " /Sm/",
      long255.substr(0, 253) + "/S",
      long255.substr(0, 254) + "/",
      long255.substr(0, 252) + " /",
      "A " + long255.substr(0, 250) + "/S",
      "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z /Aa/ Bb Cc Dd Ee Ff Gg Hh Ii Jj Kk",
      std::string(300, ' ') + "John /Smith/",
      "John " + std::string(300, ' ') + "/Smith/",
      "John /Smith/" + std::string(300, ' ') + "Jr.",
  };
  for (const std::string& name : names) {
    ExpectSameAsInSteps(name);
  }
}

// Names of up to 64 characters have their words found from masks, longer ones word by word:
// names of each length around that bound, with blanks and slashes at every place near it.
TEST(SplitName, GivesWhatTheStepsGiveAroundTheLengthOfShortNames) {
  const std::string_view tails[] = {"", " ", "/", " /", "/ ", "  ", "a", " a", "/a", "a/", "."};
  // Length 64 is the last one handled by masks, where the final character sits in the top bit and
  // no bits lie beyond the name; from 65 on the words are found one by one.
  for (std::size_t length = 56; length <= 70; ++length) {
    for (std::string_view tail : tails) {
      std::string name = "Ab Cd /Ef/ ";
      while (name.size() + tail.size() < length) {
        // Puts a blank at every index divisible by 7, which gives more than six words. These names
        // therefore test the counting of words past the stored ones, the last word and the alias.
        name += name.size() % 7 == 0 ? ' ' : 'x';
      }
      name += tail;
      ExpectSameAsInSteps(name);
      // This and the next call replace the first character and keep the length, so the name begins
      // with an empty word, once from a blank and once from a slash.
      ExpectSameAsInSteps(" " + name.substr(1));
      ExpectSameAsInSteps("/" + name.substr(1));
      // Same length again but only two words, so the words themselves are compared and not just
      // their number. At length 64 the blank is at index 61, the slash at 62 and "Z" at 63.
      ExpectSameAsInSteps(std::string(name.size() - 3, 'q') + " /Z");
    }
  }
}

TEST(SplitLineageLinkedName, SplitsAtTheSlashesIntoGivenNamesSurnameAndSuffix) {
  struct Case {
    std::string_view name, first, middle, last, suffix, whole;
    bool warning;
  };
  // Here the last name is expected without slashes. The first name takes one given name, or two
  // when there are four or more, and the middle name takes the rest. A name that does not fit
  // moves whole into the alias, suffix included, and does not warn for that; a blank name, an
  // unclosed surname or a second surname does.
  const Case cases[] = {
      {"John /Smith/", "John", "", "Smith", "", "", false},
      {"John Quincy /Adams/ Jr.", "John", "Quincy", "Adams", "Jr.", "", false},
      {"Thomas /Ashdown/ Sr.", "Thomas", "", "Ashdown", "Sr.", "", false},
      {"Henry /Ford/ III", "Henry", "", "Ford", "III", "", false},
      // A suffix right after the closing slash is not glued to the surname.
      {"John/Young/II", "John", "", "Young", "II", "", false},
      {"/Kamanawa/I", "", "", "Kamanawa", "I", "", false},
      {"John /Smith/ Esquire", "John", "", "Smith", "Esquire", "", false},
      {"John /Smith/ Jr.  M.D.", "John", "", "Smith", "Jr. M.D.", "", false},
      {"/Smith/", "", "", "Smith", "", "", false},
      {"John /van der Berg/", "John", "", "van der Berg", "", "", false},
      {"John / van  der Berg / Jr.", "John", "", "van der Berg", "Jr.", "", false},
      {"Jean-Paul /Dupont/", "Jean-Paul", "", "Dupont", "", "", false},
      {"Jos\xE9 /Mu\xF1oz/", "Jos\xE9", "", "Mu\xF1oz", "", "", false},
      // Without slashes the surname is not known: the words are given names.
      {"Ann", "Ann", "", "", "", "", false},
      {"Ann Lee", "Ann", "Lee", "", "", "", false},
      {"Mary //", "Mary", "", "", "", "", false},
      {"//", "", "", "", "", "", false},
      {"  John   Henry   /Smith/   Jr.  ", "John", "Henry", "Smith", "Jr.", "", false},
      {"John Paul George /Smith/", "John", "Paul George", "Smith", "", "", false},
      {"Mary Ann Elizabeth Louise /Smith-Jones/", "Mary Ann", "Elizabeth Louise", "Smith-Jones", "",
       "", false},
      {"A B C D E /F/", "A B", "C D E", "F", "", "", false},
      // Given names or a surname that do not fit their lines whole: the whole name is the
      // alias and the surname unknown, as for a name the lines cannot hold.
      {"John Christopherson Maximilianus /Smith/ Jr.", "", "", "*UNKNOWN", "",
       "John Christopherson Maximilianus /Smith/ Jr.", false},
      {"Christopherson  Maximilianus Bartholomew /Walker/", "", "", "*UNKNOWN", "",
       "Christopherson Maximilianus Bartholomew /Walker/", false},
      {"Maria /Garcia de la Fuente y Rodriguez/", "", "", "*UNKNOWN", "",
       "Maria /Garcia de la Fuente y Rodriguez/", false},
      {"Abcdefghijklmnopqrstuvwxyz", "", "", "*UNKNOWN", "", "Abcdefghijklmnopqrstuvwxyz", false},
      {"Abcdefghijkl Mnopqrstuvwx Yz Ab /Smith/", "", "", "*UNKNOWN", "",
       "Abcdefghijkl Mnopqrstuvwx Yz Ab /Smith/", false},
      // Up to 23 characters each fit.
      {"Abcdefghijk Lmnopqrstuv Wxyzabcdefg Hijklmnopqr /Abcdefghijklmnopqrstuvw/",
       "Abcdefghijk Lmnopqrstuv", "Wxyzabcdefg Hijklmnopqr", "Abcdefghijklmnopqrstuvw", "", "",
       false},
      // Names no program writes.
      {"", "", "", "", "", "", true},
      {"   ", "", "", "", "", "", true},
      {"John /Smith", "John", "", "Smith", "", "", true},
      {"John /Smith/ /Jones/", "", "", "*UNKNOWN", "", "John /Smith/ /Jones/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineageLinkedName parts = SplitLineageLinkedName(c.name);
    EXPECT_EQ(parts.first.View(), c.first);
    EXPECT_EQ(parts.middle.View(), c.middle);
    EXPECT_EQ(parts.last.View(), c.last);
    EXPECT_EQ(parts.suffix.View(), c.suffix);
    EXPECT_EQ(parts.whole.View(), c.whole);
    EXPECT_EQ(parts.warning, c.warning);
  }
}

TEST(SplitLineageLinkedName, CutsTheWholeNameToSixtyThreeCharacters) {
  // The first two of the four given names need 36 characters where 23 fit, so the whole name
  // becomes the alias. Its 63 characters end within the surname, at "/Eee", and the suffix is
  // lost.
  const std::string_view name =
      "Aaaaaaaaaaaaaaaaaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd /Eeeeeeeeee/ Jr.";
  const LineageLinkedName parts = SplitLineageLinkedName(name);
  EXPECT_EQ(parts.whole.View(), name.substr(0, 63));
  EXPECT_EQ(parts.last.View(), "*UNKNOWN");
}

// Every part of up to 23 characters from slashes, letters and a blank, as many as a small
// generator gives, and the parts of each length around the masks' two blocks: the slashes
// leave as they do one by one.
TEST(WithoutSlashes, LeavesOutEverySlashAndKeepsTheRest) {
  const auto expectAsOneByOne = [](std::string_view text) {
    SCOPED_TRACE(text);
    std::string kept;
    for (char c : text) {
      if (c != '/') {
        kept += c;
      }
    }
    EXPECT_EQ(WithoutSlashes(BoundedText<NamePartCapacity>(text)).View(), kept);
  };
  // Goes up to the full capacity of a part. From length 17 on, the closing slash lies in the
  // second block of 16 characters.
  for (std::size_t length = 0; length <= NamePartCapacity; ++length) {
    const std::string inner(length >= 2 ? length - 2 : 0, 'x');
    expectAsOneByOne(std::string(length, 'a'));
    expectAsOneByOne(std::string(length, '/'));
    // A slash at both ends and none between is the form WithoutSlashes copies in one piece; at
    // length 2 it is "//" and leaves an empty part. The two lines after it have a slash at one end
    // only, which goes the one-by-one way.
    expectAsOneByOne(length >= 2 ? "/" + inner + "/" : std::string(length, '/'));
    expectAsOneByOne("/" + inner);
    expectAsOneByOne(inner + "/");
  }
  // The slash stands here twice, so that about half of the characters drawn are slashes.
  const std::string_view codes = "/a /";
  // A fixed start value gives the same texts in each run, so a failure can be repeated.
  std::uint32_t seed = 99;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a few steps: the last two have a period of
    // 4, and a remainder by 4 would use just those. Shifting them out avoids that. The argument
    // must not be 0.
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::uint32_t length = next(NamePartCapacity + 1);
    for (std::uint32_t k = 0; k < length; ++k) {
      text += codes[next(static_cast<std::uint32_t>(codes.size()))];
    }
    expectAsOneByOne(text);
    // A failed EXPECT does not end the test, so this stops at the first bad text instead of
    // reporting up to 20000 of them.
    if (HasFailure()) {
      return;
    }
  }
}

// Names put together from words with slashes, suffixes and blanks, as many as a small
// generator gives: every one splits as in the steps.
TEST(SplitName, GivesWhatTheStepsGiveForGeneratedNames) {
  // The empty piece lets two separators meet, which makes longer runs of blanks and slashes. Two
  // of the 21-letter words side by side go over NameWordLimit.
  const std::string_view pieces[] = {"John",      "Mary",      "/Smith/",
                                     "/",         "Jr.",       ".",
                                     "/Van der/", "Smith/",    "Abcdefghijklmnopqrstu",
                                     "Ann",       "\t",        "",
                                     "O'Brien",   "M\xFCller", "/O.",
                                     "Sr."};
  // The empty separator glues pieces together, as in "John/Smith/", where the split has to come
  // from the slash alone.
  const std::string_view separators[] = {" ", "  ", "", " / ", "/"};
  std::uint32_t seed = 4321;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    if (next(4) == 0) {
      name += ' ';
    }
    // From 0 to 8 pieces. None gives an empty name or one of only blanks; eight of the longest
    // with their separators reach 191 characters, so names fall on both sides of the 64-character
    // bound but stay below the 255 of a Text.
    const std::uint32_t count = next(9);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k > 0) {
        name += separators[next(std::size(separators))];
      }
      name += pieces[next(std::size(pieces))];
    }
    if (next(4) == 0) {
      name += ' ';
    }
    ExpectSameAsInSteps(name);
    if (HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace kin::make
