// The numbering of a file read without /G: a record takes the number in its identifier less
// one (@I12@ is 00011), and a link is read the same way, so a record that cannot take that
// number would make the links to it name another record. Such a file is refused before
// anything of the run is written; /G numbers any file.
#pragma once

namespace kin::make {

// Reads the open input from its start, then rewinds it. False, with the message shown and
// the cause on standard error, when a record of an individual or a family cannot take the
// number of its identifier: it stands after a record of a higher number or its own, or its
// identifier holds no number from 1 to 65536.
bool CheckPlainNumbering();

}  // namespace kin::make
