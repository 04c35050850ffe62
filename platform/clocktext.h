#pragma once

#include <string>

// The local clock and the texts made from it, following the user's regional settings
// (LC_TIME and LC_NUMERIC as the process has set them up), in UTF-8 whatever the locale's
// own encoding.

// The current local time of day as an OLE Automation date: days, whole part 0, fraction
// the time of day.
double TimeOfDayNow();

// The default text of such a date: the time of day alone in the regional time format
// (strftime's %X), with the value rounded to the nearest second.
std::string DateText(double oleDate);

// The number pattern "#.000": whole part with no leading zero and no thousands separator,
// the regional decimal separator, exactly three decimals, rounded.
std::string FormatThreeDecimals(float value);
