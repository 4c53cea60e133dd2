#include "kinmake/dropped_lines.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kin::make {
namespace {

// A few tags of each kind, from GEDCOM 5.5.1 and 7.0 and as today's programs write them; a
// tag of no standard that is well formed is of other tags, one that is not is no GEDCOM.
TEST(UnheldTagKind, GroupsTheStandardTagsByWhatTheyHoldAndRefusesMalformedOnes) {
  struct Case {
    std::string_view tag;
    DroppedKind kind;
  };
  const Case cases[] = {
      {"RESI", DroppedKind::OtherEvents},
      {"EVEN", DroppedKind::OtherEvents},
      {"FACT", DroppedKind::OtherEvents},
      {"NCHI", DroppedKind::OtherEvents},
      {"NO", DroppedKind::OtherEvents},
      {"SLGC", DroppedKind::OtherEvents},
      {"TYPE", DroppedKind::EventDetails},
      {"AGE", DroppedKind::EventDetails},
      {"PEDI", DroppedKind::EventDetails},
      {"FAMC", DroppedKind::EventDetails},  // below an event
      {"PHRASE", DroppedKind::EventDetails},
      {"GIVN", DroppedKind::NameParts},
      {"SURN", DroppedKind::NameParts},
      {"NICK", DroppedKind::NameParts},
      {"ADDR", DroppedKind::Addresses},
      {"CTRY", DroppedKind::Addresses},
      {"EMAIL", DroppedKind::Addresses},
      {"CHAN", DroppedKind::ChangeDates},
      {"CREA", DroppedKind::ChangeDates},
      {"UID", DroppedKind::Identifiers},
      {"RIN", DroppedKind::Identifiers},
      {"EXID", DroppedKind::Identifiers},
      {"ASSO", DroppedKind::Associations},
      {"ALIA", DroppedKind::Associations},
      {"QUAY", DroppedKind::SourceCitations},
      {"FILE", DroppedKind::Multimedia},
      {"LANG", DroppedKind::OtherTags},
      {"SNOTE", DroppedKind::OtherTags},
      {"SUBM", DroppedKind::OtherTags},
      {"NUMB", DroppedKind::OtherTags},  // no standard's, but well formed
      {"X2_Y", DroppedKind::OtherTags},
      {"_UID", DroppedKind::CustomTags},
      {"", DroppedKind::None},
      {"_", DroppedKind::None},
      {"Birt", DroppedKind::None},
      {"birt", DroppedKind::None},
      {"2ND", DroppedKind::None},
      {"B-RT", DroppedKind::None},
      {"@I1@", DroppedKind::None},
      {"T\xC4P", DroppedKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(UnheldTagKind(c.tag), c.kind);
  }
}

}  // namespace
}  // namespace kin::make
