// Level-2 lines of a record: the sub-lines of an event (its date, place pieces and note) and
// the others, passed unchanged or dropped; the header's are not written.
#pragma once

namespace kin::expt {

// One level-2 line outside a submitter record.
void ConvertLevel2();

}  // namespace kin::expt
