#include "kinmake/personal_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kin::make {
namespace {

TEST(SplitName, GivesTheKinNamePartsAndWarnings) {
  struct Case {
    std::string_view name, first, middle, last, suffix, whole;
    bool warning;
  };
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
  const std::string_view name =
      "Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeeeeeeee Ffffffffff Gggggggggg /H/";
  const NameParts parts = SplitName(name);
  EXPECT_EQ(parts.whole.View(), name.substr(0, 63));
  EXPECT_EQ(parts.last.View(), "*UNKNOWN");
}

}  // namespace
}  // namespace kin::make
