#include "kinexpt/places.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_dates.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/note_files.h"
#include "kinexpt/skipped.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"

namespace kin::expt {

void AddAddressLine() {
  if (!Export.placePending) {
    Export.lastAddressPosition = 0;
  }
  const char position = Export.tag.size() >= 4 ? Export.tag[3] : '\0';
  if (position == 'L') {
    AddPlacePiece(0);
  } else if (position >= '1' && position <= '5') {
    const auto k = static_cast<std::uint8_t>(position - '0');
    // A position below the last one given adds no comma and becomes the last position.
    AddPlacePiece(k > Export.lastAddressPosition
                      ? static_cast<std::uint8_t>(k - Export.lastAddressPosition)
                      : 0);
    Export.lastAddressPosition = k;
  } else {
    ReportSkipped(InvalidAddressMessage);
  }
  Export.placePending = true;
}

void AddPlacePiece(std::uint8_t commas) {
  // A lineage-linked place names only the jurisdictions it has, one comma and blank apart.
  if (WritingLineage()) {
    const std::string_view piece = TrimmedView(Export.value);
    if (!piece.empty()) {
      if (!Export.placeText.Empty()) {
        Export.placeText.Append(", ");
      }
      Export.placeText.Append(piece);
    }
    return;
  }
  // The commas and the value go straight onto the place: cutting the piece at 255
  // characters first would leave the same first 255 characters.
  Text& place = Export.placeText;
  // An address line adds at most five commas: eight are stored at once where they fit, and
  // the length tells how many count.
  if (commas <= 8 && Text::Capacity - place.Size() >= 8) {
    std::memcpy(place.chars + place.length, ",,,,,,,,", 8);
    place.length = static_cast<std::uint8_t>(place.length + commas);
  } else {
    for (std::uint8_t i = 0; i < commas; ++i) {
      place.Append(',');
    }
  }
  place.Append(Export.value);
}

void WritePendingPlaceLine() {
  if (WritingLineage() && Export.placeText.Empty()) {
    Export.placePending = false;
    return;
  }
  WriteGedLine({GedPlaceLine, Export.placeText.View()});
  Export.placeText.Clear();
  Export.placePending = false;
}

}  // namespace kin::expt
