/*
 * Turns the local clock into a fraction of a day, and such fractions and plain numbers into text.
 * TimeOfDayNow divides seconds by 86400 and DateText multiplies them back. A step that the C
 * library refuses ends the program through ReportFailure.
 */
#include "clocktext.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "failure.h"

static constexpr double SecondsPerDay = 86400.0;

// The thread-safe local time: Windows' C library names it localtime_s, arguments swapped.
static bool ToLocalTime(std::time_t moment, std::tm& local)
{
#if defined(_WIN32)
    return localtime_s(&local, &moment) == 0;
#else
    return localtime_r(&moment, &local) != nullptr;
#endif
}

double TimeOfDayNow()
{
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        ReportFailure("the clock cannot be read");
    std::tm local;
    if (!ToLocalTime(now.tv_sec, local))
        ReportFailure("the local time cannot be read");
    // The wall clock's own fields are summed, not the time elapsed since midnight: 18:00:00 is
    // 64800 seconds and gives 0.75, also on a day when the clocks change.
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    return seconds / SecondsPerDay;
}

std::string DateText(double oleDate)
{
    double fraction = oleDate - std::floor(oleDate);
    // Rounding can reach a whole day: 0.999999 is 86399.91 seconds and rounds to 86400, which the
    // remainder brings back to 0, so the hour stays below 24.
    long long seconds = std::llround(fraction * SecondsPerDay) % 86400;
    std::tm timeOfDay{};
    timeOfDay.tm_hour = static_cast<int>(seconds / 3600);
    timeOfDay.tm_min = static_cast<int>(seconds / 60 % 60);
    timeOfDay.tm_sec = static_cast<int>(seconds % 60);
    timeOfDay.tm_mday = 30; // 30 December 1899, the date of a date value with no date part
    timeOfDay.tm_mon = 11;
    timeOfDay.tm_year = -1;
    char text[64];
    if (std::strftime(text, sizeof text, "%X", &timeOfDay) == 0)
        ReportFailure("the time of day cannot be converted to text");
    return text;
}

std::string FormatThreeDecimals(float value)
{
    char text[64];
    int length = std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    if (length < 0 || length >= static_cast<int>(sizeof text))
        ReportFailure("the number cannot be converted to text");
    std::string formatted(text, static_cast<std::size_t>(length));
    // "#" shows no digit for a whole part of 0.
    std::size_t zero = formatted[0] == '-' ? 1 : 0;
    // The separator may be any non-digit: "0,004" becomes ",004" and "-0.500" becomes "-.500",
    // while "10.250" stays whole.
    if (formatted[zero] == '0' && formatted.size() > zero + 1
        && (formatted[zero + 1] < '0' || formatted[zero + 1] > '9'))
        formatted.erase(zero, 1);
    return formatted;
}
