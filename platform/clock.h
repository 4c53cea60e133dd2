// The system date. KIN_TODAY=YYYY-MM-DD sets the date the programs see, as the DATE
// command did on a DOS machine; the tests use it to get files they can compare.
#pragma once

#include <cstdint>

namespace kin {

struct CalendarDate {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
};

CalendarDate SystemDate();

}  // namespace kin
