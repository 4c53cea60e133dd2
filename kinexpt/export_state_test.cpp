#include "kinexpt/export_state.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kin::expt {
namespace {

// Marks at the ends of the words and of the range, in every set of marks: a reset leaves
// none, and the next marks are all there is.
TEST(ClearRecordMarks, ClearsEveryMarkAsFarAsTheHighestSet) {
  IdentifierMarks* const marks[] = {&Export.leftOutIndividuals, &Export.leftOutFamilies,
                                    &Export.usedIndividuals,    &Export.usedFamilies,
                                    &Export.writtenIndividuals, &Export.writtenFamilies,
                                    &Export.createdNoteFiles};
  const std::uint32_t numbers[][3] = {
      {0, 63, 64}, {1, 127, 128}, {65535, 0, 1}, {65536, 65535, 2}, {300, 301, 299}};
  for (const auto& run : numbers) {
    ResetExportState();
    for (IdentifierMarks* each : marks) {
      EXPECT_EQ(each->count(), 0u);
      for (std::uint32_t number : run) {
        SetRecordMark(*each, number);
      }
    }
    for (IdentifierMarks* each : marks) {
      EXPECT_EQ(each->count(), 3u);
      for (std::uint32_t number : run) {
        EXPECT_TRUE(each->test(number));
      }
    }
  }
  ClearRecordMarks();
  for (IdentifierMarks* each : marks) {
    EXPECT_EQ(each->count(), 0u);
  }
}

}  // namespace
}  // namespace kin::expt
