#include "kinexpt/export_state.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kin::expt {
namespace {

// Marks at the ends of the words and of the range, in every set of marks: a reset leaves
// none, and the next marks are all there is.
TEST(ClearRecordMarks, ClearsEveryMarkAsFarAsTheHighestSet) {
  RecordMarks* const marks[] = {&Export.leftOutIndividuals, &Export.leftOutFamilies,
                                &Export.usedIndividuals,    &Export.usedFamilies,
                                &Export.writtenIndividuals, &Export.writtenFamilies,
                                &Export.createdNoteFiles};
  const std::uint16_t numbers[][3] = {{0, 63, 64}, {1, 127, 128}, {65535, 0, 1}, {300, 301, 299}};
  for (const auto& run : numbers) {
    ResetExportState();
    for (RecordMarks* each : marks) {
      EXPECT_EQ(each->count(), 0u);
      for (std::uint16_t number : run) {
        SetRecordMark(*each, number);
      }
    }
    for (RecordMarks* each : marks) {
      EXPECT_EQ(each->count(), 3u);
      for (std::uint16_t number : run) {
        EXPECT_TRUE(each->test(number));
      }
    }
  }
  ClearRecordMarks();
  for (RecordMarks* each : marks) {
    EXPECT_EQ(each->count(), 0u);
  }
}

}  // namespace
}  // namespace kin::expt
