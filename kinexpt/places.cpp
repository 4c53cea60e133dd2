#include "kinexpt/places.h"

#include <algorithm>
#include <cstring>

#include "common/bounded_text.h"
#include "common/text_utils.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_record.h"
#include "kinexpt/note_files.h"
#include "kinexpt/skipped.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"
#include "kinformat/ged_dates.h"
#include "kinformat/kept_lines.h"

namespace kin::expt {

namespace {

// AddPlacePiece, in the body of AddAddressLine too: the piece costs no call, and the value
// goes onto the place as Text::Append puts it there.
[[gnu::always_inline]] inline void PutPlacePiece(std::uint8_t commas) {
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
  const std::size_t count = std::min(Text::Capacity - place.Size(), Export.value.size());
  MoveBytes<Text::Capacity>(place.chars + place.length, Export.value.data(), count);
  place.length = static_cast<std::uint8_t>(place.length + count);
}

}  // namespace

void AddAddressLine() {
  if (!Export.placePending) {
    Export.lastAddressPosition = 0;
    Export.placeFingerprint = KeptFingerprintStart;
  }
  Export.placeFingerprint = AddFieldValue(Export.placeFingerprint, Export.value);
  const char position = Export.tag.size() >= 4 ? Export.tag[3] : '\0';
  if (position == 'L') {
    PutPlacePiece(0);
  } else if (position >= '1' && position <= '5') {
    const auto k = static_cast<std::uint8_t>(position - '0');
    // A position below the last one given adds no comma and becomes the last position.
    PutPlacePiece(k > Export.lastAddressPosition
                      ? static_cast<std::uint8_t>(k - Export.lastAddressPosition)
                      : 0);
    Export.lastAddressPosition = k;
  } else {
    ReportSkipped(InvalidAddressMessage);
  }
  Export.placePending = true;
}

void AddPlacePiece(std::uint8_t commas) {
  PutPlacePiece(commas);
}

void WritePendingPlaceLine() {
  if (WritingLineage()) {
    OfferFingerprint(Export.placeFingerprint);
    if (!Export.placeText.Empty()) {
      WriteGedLine({GedPlaceLine, Export.placeText.View()});
    } else {
      WriteOriginalOnly("2 PLAC");
    }
  } else {
    // The line WriteGedLine writes of the two pieces, built here: the seven characters of
    // "2 PLAC " are stored as one word, the place after them, cut at 255 characters.
    constexpr char PlaceLineStart[8] = {'2', ' ', 'P', 'L', 'A', 'C', ' ', ' '};
    static_assert(std::string_view(PlaceLineStart, 7) == GedPlaceLine);
    const std::size_t count = std::min(LongestLine - 7, Export.placeText.Size());
    char* end = StartTextLine(Files.output, 7 + count);
    std::memcpy(end, PlaceLineStart, sizeof PlaceLineStart);
    EndTextLine(Files.output, PutLinePiece(end + 7, Export.placeText.View().substr(0, count)));
    ++Export.linesWritten;
  }
  Export.placeText.Clear();
  Export.placePending = false;
}

}  // namespace kin::expt
