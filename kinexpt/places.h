// The place of an event, rebuilt from its detail and address lines into one PLAC line.
#pragma once

#include <cstdint>
#include <string_view>

#include "kinexpt/export_state.h"

namespace kin::expt {

inline constexpr std::string_view GedPlaceLine = "2 PLAC ";

// A DETL or ADRn line: its value at its position in the pending place.
void AddAddressLine();
// Appends the current value to the pending place after `commas` commas.
void AddPlacePiece(std::uint8_t commas);
// Writes the pending PLAC line, if any, and clears it. Nearly every line asks, so the
// question is answered here and only the writing is a call.
void WritePendingPlaceLine();
inline void WritePendingPlace() {
  if (Export.placePending) {
    WritePendingPlaceLine();
  }
}

}  // namespace kin::expt
