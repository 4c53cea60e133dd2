/*
 * Checks how address lines build up Export.placeText: the commas that hold empty positions, the
 * restart after a written place and the cut at 255 characters. The tests drive the shared Export
 * state directly, setting tag and value before each call, so they reset it first.
 */
#include "kinexpt/places.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "kinexpt/export_state.h"
#include "platform/console.h"

namespace kin::expt {
namespace {

struct AddressLine {
  std::string_view tag, value;
};

struct PlaceCase {
  std::initializer_list<AddressLine> lines;
  std::string_view expected;
};

TEST(AddAddressLine, KeepsEveryPieceAtItsPosition) {
  // An ADRn line adds as many commas as it lies beyond the last position: after DETL, ADR2 adds
  // two and ADR4 adds 4 - 2 = 2. A repeated ADR2 adds none, giving ",,AB".
  const PlaceCase cases[] = {
      {{{"DETL", "County Hospital"}, {"ADR2", "Springfield"}, {"ADR4", "Illinois"}},
       "County Hospital,,Springfield,,Illinois"},
      {{{"ADR1", "12 Elm Street"},
        {"ADR2", "Springfield"},
        {"ADR3", "Sangamon"},
        {"ADR4", "Illinois"}},
       ",12 Elm Street,Springfield,Sangamon,Illinois"},
      {{{"ADR3", "Sangamon"}}, ",,,Sangamon"},
      {{{"DETL", "Old Mill"}}, "Old Mill"},
      {{{"ADR5", "E"}}, ",,,,,E"},
      {{{"ADRL", "Rear"}, {"ADR1", "A"}}, "Rear,A"},
      {{{"ADR2", "A"}, {"ADR2", "B"}}, ",,AB"},
      {{{"ADR2", "Springfield"}, {"DETL", "Mill"}}, ",,SpringfieldMill"},
      // A position below the last one adds no comma and becomes the last position.
      {{{"ADR3", "C"}, {"ADR1", "A"}, {"ADR2", "B"}}, ",,,CA,B"},
      // A bad position character adds nothing; the rest of the place is still built.
      {{{"ADR6", "X"}, {"ADR2", "B"}}, ",,B"},
      {{{"ADR", "X"}}, ""},
      {{{"DETL", " lead"}, {"ADR1", "trail "}}, " lead,trail "},
  };
  // The ADR6 and ADR cases report a skipped line.
  ConsoleSetSilent(true);
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.expected);
    ResetExportState();
    for (const AddressLine& line : c.lines) {
      Export.tag = line.tag;
      Export.value = line.value;
      AddAddressLine();
    }
    // Holds for the lone ADR case too, where the place stays empty but is still marked pending.
    EXPECT_TRUE(Export.placePending);
    EXPECT_EQ(Export.placeText.View(), c.expected);
  }
  ConsoleSetSilent(false);
}

TEST(AddAddressLine, StartsAgainAtPositionZeroOnceThePlaceWasWritten) {
  ResetExportState();
  Export.tag = "ADR4";
  Export.value = "Ohio";
  AddAddressLine();
  Export.placeText.Clear();
  // The last position is still 4 here; only the cleared flag makes the next call restart at zero,
  // without which ADR2 would add no commas.
  Export.placePending = false;  // as writing the PLAC line leaves it
  Export.tag = "ADR2";
  Export.value = "Dayton";
  AddAddressLine();
  EXPECT_EQ(Export.placeText.View(), ",,Dayton");
}

TEST(AddPlacePiece, CutsThePlaceAt255Characters) {
  ResetExportState();
  const std::string_view piece(
      "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
      "5678901234567890123456789");
  Export.value = piece;
  AddPlacePiece(0);
  AddPlacePiece(5);
  AddPlacePiece(5);
  // The piece has 110 characters: 110 + 5 + 110 + 5 = 230, so only 25 of the third copy fit.
  EXPECT_EQ(Export.placeText.Size(), 255u);
  EXPECT_EQ(Export.placeText.View().substr(110, 6), ",,,,,0");
}

}  // namespace
}  // namespace kin::expt
