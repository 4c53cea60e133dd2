#include "kinmake/places.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kin::make {
namespace {

TEST(ConvertPlace, TakesRegionAndCountyAndKeepsTheRestAsDetail) {
  struct Case {
    std::string_view value, detail, county, region;
  };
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
  const std::string as(30, 'A');
  const std::string bs(32, 'B');
  EXPECT_EQ(ConvertPlace(as + "," + bs).detail.View(), as + " " + bs);
  // Beyond 63 characters the value is lost before it is split.
  EXPECT_EQ(ConvertPlace(as + "," + bs + "CDEF, Ohio").detail.View(), as + " " + bs);
}

}  // namespace
}  // namespace kin::make
