// The console report of a data error: the line, its number and the message, then a wait
// for the Enter key (which returns at once at the end of the keyboard input). Under /G both
// passes read the same lines, so each error is reported once, in the first pass, and the
// lines with an error are counted for the summary.
#pragma once

#include <string_view>

namespace kin::make {

void ShowLineError(std::string_view message);
// /G: a line whose level is more than one below the line before it is no GEDCOM; it is
// reported and passed over (true). Each line of level 1 and more comes here.
bool PassOverLevelJump(char level);

}  // namespace kin::make
