#pragma once

#include <string>
#include <vector>

// The local clock and the texts made from it, following the user's regional settings and
// zone (TZ or the system's), in UTF-8 whatever the locale's own encoding. The regional
// settings are LC_TIME and LC_NUMERIC as the process has set them up; on Windows they are
// the user's, as Windows' own programs show them (the Control Panel's time format and
// decimal symbol), whatever the C library's locale.

// The local clock's zone at one moment, as the zone rules give it for that moment.
struct ClockZone {
    std::string name;       // its abbreviation then: "AEDT", "CET", "+0530" (empty on Windows)
    long offsetSeconds = 0; // east of UTC, as %z shows it (0 on Windows)
    bool daylightSaving = false;
    bool operator==(const ClockZone&) const = default;
};

// A time of day read from the local clock: an OLE Automation date (days, whole part 0,
// fraction the time of day) and the zone in force at that moment.
struct LocalTimeOfDay {
    double date = 0;
    ClockZone zone;
};

// The current local time of day, in the zone in force now: TZ's or the system's as they are
// at this moment, and the zone file they name as it is now, rewritten while the program
// runs or not.
LocalTimeOfDay TimeOfDayNow();

// The default text of such a time: the time of day alone in the regional time format
// (strftime's %X; on Windows the user's time format), with the value rounded to the nearest
// second of its own day: the day's last half second shows as 23:59:59, never as the next
// day's midnight. Where that format shows the zone (%Z) or its offset (%z), they are the
// time's own; Windows' time formats show neither. An abbreviation of more than 60 bytes
// shows as the zone's offset, "+0300", as %z writes it: TZ lets a name be of any length
// (the zone files' have 3 to 6 letters), and the Start and Stop boxes show a time whole.
std::string DateText(const LocalTimeOfDay& time);

// Each zone that the local clock is in at some moment of the coming year, once: the zones
// that a time of day read while the program runs can carry.
std::vector<ClockZone> ZonesOfTheComingYear();

// The number pattern "#.000": whole part with no leading zero and no thousands separator,
// the regional decimal separator as FigureSeparator keeps it (or '.' after
// ShowFiguresWithAPoint), exactly three decimals, rounded.
std::string FormatThreeDecimals(float value);

// The decimal separator that a figure shows, given the regional one in UTF-8: that one where
// it marks the point plainly, '.' where it would not. Kept: one to three characters (the most
// that Windows' regional settings allow), each of them a visible mark that is no digit, as
// every real locale's is ("," "." "·" "٫"). Replaced by '.': an empty one (a registry value
// or a locale of the user's own), a longer one (a registry value written by hand), and one
// holding a digit, a space, a control, an invisible format character (a direction mark, a
// joiner), a combining mark or a character that could not be read: "0026 seconds" for
// 26 ms, or "1 026", reads as another figure.
std::string FigureSeparator(const std::string& regional);

// From this call on, the figures have '.' whatever the regional settings: tembrel-bench's
// lines, which other programs read, are the same on every machine.
void ShowFiguresWithAPoint();
