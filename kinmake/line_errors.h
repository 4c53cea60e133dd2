// The console report of a data error: the line, its number and the message, then a wait
// for the Enter key (which returns at once at the end of the keyboard input).
#pragma once

#include <string_view>

namespace kin::make {

void ShowLineError(std::string_view message);

}  // namespace kin::make
