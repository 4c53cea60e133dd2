// kinmake /G keeps the original of a line that the KIN file holds in another form: a date the
// date field cannot hold whole, a place or a name that its lines cut or change, an event's
// value, a line with characters that code page 437 lacks. Where kinexpt /G would not write the
// line back as it stood, the original goes to the record's text file with the fingerprint
// of the KIN lines made of it, and kinexpt /G writes it again while those lines are unchanged.
// First pass only; each is called right where the KIN lines of its line are made.
#pragma once

#include <string_view>

#include "kinmake/personal_names.h"

namespace kin::make {

// The record's first NAME, as its name lines hold it.
void KeepNameOriginal(const LineageLinkedName& parts);
// A further NAME, the record's alias.
void KeepAliasOriginal();
// An event line with a value (1 DEAT Y): the KIN event line keeps it, GEDCOM gets none back.
void KeepEventOriginal();
// A DATE or PLAC line below an event.
void KeepDateOriginal();
void KeepPlaceOriginal();
// Any other line the KIN file holds as it is (TITL, SEX), when code page 437 lacks one of its
// characters.
void KeepEchoedOriginal();

// Runs of blanks as one, none at either end: GEDCOM values that differ so are the same.
bool SameBlankFolded(std::string_view a, std::string_view b);

}  // namespace kin::make
