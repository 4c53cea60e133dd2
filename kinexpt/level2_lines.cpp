#include "kinexpt/level2_lines.h"

#include "common/bounded_text.h"
#include "kinexpt/export_state.h"
#include "kinexpt/ged_writer.h"
#include "kinexpt/kept_record.h"
#include "kinexpt/kin_reader.h"
#include "kinexpt/note_files.h"
#include "kinexpt/places.h"
#include "kinexpt/skipped.h"
#include "kinexpt/text_file_notes.h"
#include "kinformat/carried_fields.h"
#include "kinformat/ged_dates.h"
#include "kinformat/kept_lines.h"

namespace kin::expt {

namespace {

// The lineage-linked steps are kept out of line, so the level-2 lines of the other outputs
// need no text on the stack, and no check of it.

// An event's note stands below the event; a note below any other line belongs to the
// record.
[[gnu::noinline]] void WriteLineageNote() {
  CarriedField field;
  if (Export.eventOpen && EventCarriedField(Export.lastEventTag, field)) {
    NoteCarriedField(field);
    // A note record that held the event's note is pointed to again: it holds it.
    if (!FieldInPointedNote(field, Export.value)) {
      OfferFingerprint(AddFieldValue(KeptFingerprintStart, Export.value));
      WriteGedLine({"2 NOTE ", Export.value});
    }
    return;
  }
  WriteGedLine({GedcomNoteLine, Export.value});
}

[[gnu::noinline]] void WriteLineageDate() {
  const Text date = GedcomDate(Export.value);
  OfferFingerprint(AddFieldValue(KeptFingerprintStart, Export.value));
  if (!date.Empty()) {
    WriteGedLine({"2 DATE ", date.View()});
  } else {
    WriteOriginalOnly("2 DATE");
  }
}

}  // namespace

void ConvertLevel2() {
  // The creation block and any other sub-line of the header do not reach GEDCOM.
  if (Export.inHeader) {
    return;
  }
  const std::uint32_t head = TagHead(Export.tag);
  const bool fourCharacters = Export.tag.size() == 4;
  if (fourCharacters && head == HeadOf("NOTE")) {
    if (WritingLineage()) {
      WriteLineageNote();
    } else {
      WriteNoteLine(Export.lastEventTag);
    }
    return;
  }
  // The date or place of an event that was not converted must not land on the event before.
  if (Export.invalidField) {
    ReportSkipped(BelowSkippedLineMessage);
    return;
  }
  if (fourCharacters && head == HeadOf("FDAT")) {
    return;
  }
  // Every tag that starts with ADR is an address line, the tag ADR too.
  const bool address =
      Export.tag.size() >= 4 ? (head & 0xFFFFFFu) == HeadOf("ADR") : Export.tag == "ADR";
  if (address || (fourCharacters && head == HeadOf("DETL"))) {
    AddAddressLine();
    return;
  }
  if (WritingLineage() && fourCharacters && head == HeadOf("DATE")) {
    WriteLineageDate();
    return;
  }
  EchoLine();
}

}  // namespace kin::expt
