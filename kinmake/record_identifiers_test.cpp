/*
 * Checks how records get their numbers from their identifiers and how links are then resolved to
 * those numbers. The tables behind these calls are global, so each file tried here runs the same
 * sequence: reset, note the identifiers in file order, number once, then query. Numbering cases
 * compare whole lists of numbers; lookup cases query the tables that the last numbering left
 * behind.
 */
#include "kinmake/record_identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kin::make {
namespace {

// Fills only the individuals; the family tables stay empty after the reset. The tables keep their
// state on return, so a caller can go on to look up links.
std::vector<std::uint16_t> Numbered(const std::vector<std::string_view>& identifiers) {
  ResetRecordIdentifiers();
  for (std::string_view identifier : identifiers) {
    NoteRecordIdentifier(RecordKind::Individual, identifier);
  }
  NumberRecords();
  std::vector<std::uint16_t> numbers;
  for (std::uint32_t order = 0; order < identifiers.size(); ++order) {
    numbers.push_back(NumberInFileOrder(RecordKind::Individual, order));
  }
  return numbers;
}

TEST(NumberRecords, KeepsTheNumbersAFileImpliesAndGivesTheOthersTheLowestFree) {
  struct Case {
    std::string_view what;
    std::vector<std::string_view> identifiers;
    std::vector<std::uint16_t> numbers;
  };
  // A number stays only below twice the record count: of three records, @I4@ implies 3, below 6,
  // and keeps it, while of two, @I60000@ implies 59999, not below 4, and takes the free 0. Kept
  // numbers are settled before free ones are handed out, so the empty identifier ahead of @I1@
  // gets 1, not 0.
  const Case cases[] = {
      {"from 1, with a gap", {"@I1@", "@I2@", "@I4@"}, {0, 1, 3}},
      {"from 0, as Gramps counts", {"@I0000@", "@I0001@", "@I0002@"}, {0, 1, 2}},
      {"in the order of their text",
       {"@I1@", "@I10@", "@I11@", "@I2@", "@I3@", "@I4@", "@I5@", "@I6@", "@I7@", "@I8@", "@I9@"},
       {0, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"large numbers", {"@I282853372@", "@I217317@", "@I1@"}, {1, 2, 0}},
      {"a large number among few", {"@I60000@", "@I2@"}, {0, 1}},
      {"letters", {"@KWCJ-QN7@", "@KWCJ-QN8@", "@I@", "@1@", "@_@"}, {0, 1, 2, 3, 4}},
      {"no identifier", {"", "@I1@", ""}, {1, 0, 2}},
      {"a repeat takes a number of its own", {"@I2@", "@I2@", "@I1@"}, {1, 2, 0}},
      {"one number claimed twice", {"@P1@", "@I1@", "@I01@"}, {0, 1, 2}},
      {"long identifiers",
       {"@THEXREFPRODUCTIONDOESNOTHAVEAMAXIMUMLENGTH@", "@0XFFFFFFFF@", "@I2@"},
       {0, 2, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Numbered(c.identifiers), c.numbers) << c.what;
  }
}

TEST(FindRecordNumber, ResolvesEveryIdentifierOfItsKindAndNothingElse) {
  ResetRecordIdentifiers();
  // @I2@ keeps 1, and the others fill 0, 2, 3 and 4 in file order.
  const std::string_view individuals[] = {"@I2@", "@KWCJ-QN7@", "@I2@",
                                          "@THEXREFPRODUCTIONDOESNOTHAVEAMAXIMUMLENGTH@", ""};
  for (std::string_view identifier : individuals) {
    NoteRecordIdentifier(RecordKind::Individual, identifier);
  }
  // The kinds are numbered apart, so this family takes 0 although an individual has 0 too.
  NoteRecordIdentifier(RecordKind::Family, "@F1@");
  NumberRecords();
  struct Lookup {
    RecordKind kind;
    std::string_view identifier;
    bool found;
    std::uint16_t number;
  };
  const Lookup lookups[] = {
      {RecordKind::Individual, "@I2@", true, 1},  // the first of the two
      {RecordKind::Individual, "@KWCJ-QN7@", true, 0},
      {RecordKind::Individual, "@THEXREFPRODUCTIONDOESNOTHAVEAMAXIMUMLENGTH@", true, 3},
      {RecordKind::Individual, "@THEXREFPRODUCTIONDOESNOTHAVEAMAXIMUMLENGTX@", false, 0},
      {RecordKind::Individual, "@VOID@", false, 0},
      {RecordKind::Individual, "@I9@", false, 0},
      {RecordKind::Individual, "", false, 0},
      {RecordKind::Individual, "@F1@", false, 0},  // a family's identifier
      {RecordKind::Family, "@F1@", true, 0},
      {RecordKind::Family, "@I2@", false, 0},
  };
  for (const Lookup& lookup : lookups) {
    std::uint16_t number = 0;
    EXPECT_EQ(FindRecordNumber(lookup.kind, lookup.identifier, number), lookup.found)
        << lookup.identifier;
    // A failed lookup leaves the number unwritten, so there is nothing to compare.
    if (lookup.found) {
      EXPECT_EQ(number, lookup.number) << lookup.identifier;
    }
  }
  // Equal identifiers sort by file order, so the mark falls on the later record, never on the
  // first.
  EXPECT_FALSE(RepeatsIdentifier(RecordKind::Individual, 0));
  EXPECT_TRUE(RepeatsIdentifier(RecordKind::Individual, 2));
  EXPECT_FALSE(RepeatsIdentifier(RecordKind::Individual, 4));  // no identifier repeats none
}

// A link is found by the form its identifier is written in only when it is the very
// identifier of the record: another spelling of the same number names no record.
TEST(FindRecordNumber, TellsAnIdentifierFromOtherSpellingsOfItsNumber) {
  struct Lookup {
    std::string_view identifier;
    bool found;
    std::uint16_t number;
  };
  const std::pair<std::vector<std::string_view>, std::vector<Lookup>> files[] = {
      {{"@I1@", "@I2@", "@I01@"},
       {{"@I1@", true, 0},
        {"@I2@", true, 1},
        {"@I01@", true, 2},
        {"@I001@", false, 0},
        {"@P1@", false, 0},
        {"@I3@", false, 0}}},
      {{"@I0000@", "@I0001@", "@I0002@"},
       {{"@I0001@", true, 1}, {"@I0@", false, 0}, {"@I1@", false, 0}, {"@I00001@", false, 0}}},
  };
  for (const auto& [identifiers, lookups] : files) {
    Numbered(identifiers);
    for (const Lookup& lookup : lookups) {
      std::uint16_t number = 0;
      EXPECT_EQ(FindRecordNumber(RecordKind::Individual, lookup.identifier, number), lookup.found)
          << lookup.identifier;
      if (lookup.found) {
        EXPECT_EQ(number, lookup.number) << lookup.identifier;
      }
    }
  }
}

// The numbers no record took below the highest are the gaps placeholders fill; a full kind
// numbers every record once.
TEST(NumberRecords, TellsTheGapsAndNumbersAFullKindOnce) {
  // @I4@ implies 3, the highest number two records may keep; @I5@ would imply 4 and take the free
  // 1 instead.
  Numbered({"@I1@", "@I4@"});
  EXPECT_EQ(NumbersSpanned(RecordKind::Individual), 4u);
  EXPECT_TRUE(NumberTaken(RecordKind::Individual, 0));
  EXPECT_FALSE(NumberTaken(RecordKind::Individual, 1));
  EXPECT_FALSE(NumberTaken(RecordKind::Individual, 2));
  EXPECT_TRUE(NumberTaken(RecordKind::Individual, 3));

  ResetRecordIdentifiers();
  std::vector<std::string> identifiers;
  for (std::uint32_t k = 0; k < RecordLimit; ++k) {
    // Backwards, so that every record keeps the number of its identifier.
    identifiers.push_back("@I" + std::to_string(RecordLimit - k) + "@");
    NoteRecordIdentifier(RecordKind::Individual, identifiers.back());
  }
  // One record past the limit is counted but its identifier is not stored. Were it stored, its
  // number 0 would make the kind count from 0, and @I65536@ could not keep 65535.
  NoteRecordIdentifier(RecordKind::Individual, "@I0@");
  NumberRecords();
  EXPECT_EQ(RecordsNoted(RecordKind::Individual), RecordLimit + 1);
  // The span is one more than the highest number, 65536 here, which no longer fits the 16 bits of
  // a record number.
  EXPECT_EQ(NumbersSpanned(RecordKind::Individual), RecordLimit);
  EXPECT_EQ(NumberInFileOrder(RecordKind::Individual, 0), 65535);
  EXPECT_EQ(NumberInFileOrder(RecordKind::Individual, RecordLimit - 1), 0);
}

}  // namespace
}  // namespace kin::make
