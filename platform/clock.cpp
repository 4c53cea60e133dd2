/*
 * Takes the date from the environment setting when that is well formed and from the host
 * otherwise; the setting is read anew at each call.
 */
#include "platform/clock.h"

#include <string_view>

#include "platform/machine.h"

namespace kin {

namespace {

// Signs and blanks fail too; the callers pass at most four digits, so the value fits an int.
bool ReadFixedNumber(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return true;
}

// KIN_TODAY=YYYY-MM-DD, as the DATE command set it on a DOS machine.
bool SetDate(CalendarDate& date) {
  const char* setting = Host->getenv("KIN_TODAY");
  if (setting == nullptr) {
    return false;
  }
  const std::string_view text(setting);
  int year = 0;
  int month = 0;
  int day = 0;
  // The size test comes first because the indexing and substr calls need all ten characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      !ReadFixedNumber(text.substr(0, 4), year) || !ReadFixedNumber(text.substr(5, 2), month) ||
      !ReadFixedNumber(text.substr(8, 2), day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return false;
  }
  // Written only after every check has passed, so a refused setting leaves the date untouched.
  date.year = static_cast<std::uint16_t>(year);
  date.month = static_cast<std::uint8_t>(month);
  date.day = static_cast<std::uint8_t>(day);
  return true;
}

}  // namespace

CalendarDate SystemDate() {
  CalendarDate date;
  if (SetDate(date)) {
    return date;
  }
  return Host->today();
}

}  // namespace kin
