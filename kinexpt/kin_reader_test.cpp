#include "kinexpt/kin_reader.h"

#include <gtest/gtest.h>

#include "kinexpt/export_state.h"

namespace kin {
namespace {

TEST(SplitKinLine, TakesLevelDropsSecondCharacterAndSplitsAtFirstBlank) {
  struct Case {
    std::string_view line;
    char level;
    std::string_view rest, tag, value;
  };
  const Case cases[] = {
      {"0 INDI 00005", '0', "INDI 00005", "INDI", "00005"},
      {"0 FAM  00004", '0', "FAM  00004", "FAM", " 00004"},  // the blank after FAM stays
      {"1 SEX  M", '1', "SEX  M", "SEX", " M"},
      {"0 HEAD", '0', "HEAD", "HEAD", ""},
      {"2 DETL Old  Mill ", '2', "DETL Old  Mill ", "DETL", "Old  Mill "},
      {"1NAME X", '1', "AME X", "AME", "X"},  // the second character goes whatever it is
      {"1 ", '1', "", "", ""},
      {"0", '0', "", "", ""},
      {"3 DATE 1900", '3', "DATE 1900", "", ""},  // other levels get no tag or value
      {"* a comment", '*', "a comment", "", ""},
      {"1 NOTE M\xFCller", '1', "NOTE M\xFCller", "NOTE", "M\xFCller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetExport();
    SplitKinLine(c.line);
    EXPECT_EQ(Export.level, c.level);
    EXPECT_EQ(Export.rest, c.rest);
    EXPECT_EQ(Export.tag, c.tag);
    EXPECT_EQ(Export.value, c.value);
  }
}

}  // namespace
}  // namespace kin
