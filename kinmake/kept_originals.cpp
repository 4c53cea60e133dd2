#include "kinmake/kept_originals.h"

#include <cstdint>

#include "common/bounded_text.h"
#include "common/text_utils.h"
#include "kinformat/carried_fields.h"
#include "kinformat/ged_dates.h"
#include "kinformat/kept_lines.h"
#include "kinmake/gedcom_dates.h"
#include "kinmake/import_state.h"
#include "kinmake/kept_lines.h"
#include "kinmake/places.h"

namespace kin::make {

namespace {

// The current line's own text, as it stood: its value through a pointer or not.
std::string_view OriginalLine() {
  return Import.joinedLine.Original();
}

void KeepIfChanged(bool comesBackAsIs, std::uint32_t fingerprint) {
  if (comesBackAsIs && !Import.joinedLine.HasRawOriginal()) {
    return;
  }
  KeepOriginal(fingerprint, OriginalLine());
}

}  // namespace

bool SameBlankFolded(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  const auto pass = [](std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') {
      ++at;
    }
  };
  pass(a, i);
  pass(b, j);
  while (i < a.size() && j < b.size()) {
    if (a[i] == ' ' || b[j] == ' ') {
      if (a[i] != ' ' || b[j] != ' ') {
        return false;
      }
      pass(a, i);
      pass(b, j);
      if ((i == a.size()) != (j == b.size())) {
        return false;
      }
      continue;
    }
    if (a[i++] != b[j++]) {
      return false;
    }
  }
  pass(a, i);
  pass(b, j);
  return i == a.size() && j == b.size();
}

void KeepNameOriginal(const LineageLinkedName& parts) {
  if (!Import.firstPass) {
    return;
  }
  // kinexpt /G names a person "given middle /surname/", one blank apart.
  Text comesBack;
  std::uint32_t fingerprint = KeptFingerprintStart;
  const auto add = [&](std::string_view piece, std::string_view shown) {
    if (piece.empty()) {
      return;
    }
    fingerprint = AddToFingerprint(fingerprint, piece);
    if (!comesBack.Empty()) {
      comesBack.Append(' ');
    }
    comesBack.Append(shown);
  };
  // A name the pieces cannot hold is its alias before the surname "*UNKNOWN": both make it.
  if (!parts.whole.Empty()) {
    fingerprint = AddToFingerprint(fingerprint, parts.whole.View());
  }
  add(parts.first.View(), parts.first.View());
  add(parts.middle.View(), parts.middle.View());
  Text surname("/");
  surname.Append(parts.last.View());
  surname.Append('/');
  add(parts.last.View(), surname.View());
  KeepIfChanged(parts.whole.Empty() && SameBlankFolded(comesBack.View(), Import.wholeValue),
                fingerprint);
}

void KeepAliasOriginal() {
  if (!Import.firstPass) {
    return;
  }
  // The alias travels in a text-file line behind its marker, and comes back as the NAME.
  const std::size_t room =
      KeptTextLineLength - GedcomNoteLine.size() - CarriedMarkerOf(CarriedField::Aka).size();
  const std::string_view alias = Import.value.View().substr(0, room);
  KeepIfChanged(Import.wholeValue.size() <= room && TrimmedView(alias) == alias,
                AddToFingerprint(KeptFingerprintStart, alias));
}

void KeepEventOriginal() {
  if (!Import.firstPass || Import.value.Empty()) {
    return;
  }
  KeepOriginal(AddToFingerprint(KeptFingerprintStart, Import.value.View()), OriginalLine());
}

void KeepDateOriginal() {
  if (!Import.firstPass) {
    return;
  }
  // What kinexpt /G writes back of the date field kinmake makes of it.
  const Text field = GedcomDateToField(Import.value.View());
  KeepIfChanged(SameBlankFolded(GedcomDate(field.View()).View(), Import.wholeValue),
                AddToFingerprint(KeptFingerprintStart, field.View()));
}

void KeepPlaceOriginal() {
  if (!Import.firstPass) {
    return;
  }
  // kinexpt /G names the pieces a place has, a comma and a blank apart.
  const PlaceLines lines = ConvertPlace(Import.value.View());
  Text comesBack;
  std::uint32_t fingerprint = KeptFingerprintStart;
  for (const std::string_view piece :
       {lines.detail.View(), lines.county.View(), lines.region.View()}) {
    if (TrimmedView(piece).empty()) {
      continue;
    }
    fingerprint = AddToFingerprint(fingerprint, piece);
    if (!comesBack.Empty()) {
      comesBack.Append(", ");
    }
    comesBack.Append(TrimmedView(piece));
  }
  KeepIfChanged(SameBlankFolded(comesBack.View(), Import.wholeValue), fingerprint);
}

void KeepEchoedOriginal() {
  if (!Import.firstPass || !Import.joinedLine.HasRawOriginal()) {
    return;
  }
  KeepOriginal(AddToFingerprint(KeptFingerprintStart, Import.value.View()), OriginalLine());
}

}  // namespace kin::make
