#include "timeandnumbertexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include "failure.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#endif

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

#if defined(_WIN32)
// Windows' C library reads TZ, or else the system's zone, anew at each _tzset: a zone
// changed while the window runs is the next time's.
static void FollowTheZoneInForce()
{
    _tzset();
}
#else
// A zone file as stat sees it: replaced (a new inode), rewritten or created since.
struct ZoneFileState {
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long changedSeconds = 0;
    long changedNanoseconds = 0;
    bool operator==(const ZoneFileState&) const = default;
};

static ZoneFileState StateOf(const std::string& path)
{
    struct stat file;
    if (path.empty() || stat(path.c_str(), &file) != 0)
        return {};
    return {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim.tv_sec, file.st_mtim.tv_nsec};
}

// The zone file that glibc reads for a TZ value: the name without a leading colon ("Universal"
// for an empty TZ; a lone colon names none), under TZDIR or the system's zone directory
// unless it starts at the root.
static std::string ZoneFileName(const char* tz)
{
    return *tz == '\0' ? "Universal" : tz + (*tz == ':' ? 1 : 0);
}

static std::string ZoneFilePath(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return name;
    const char* directory = std::getenv("TZDIR");
    return std::string(directory && *directory ? directory : "/usr/share/zoneinfo") + "/" + name;
}

// glibc's localtime_r keeps the zone it read first; tzset reads it again where what it
// checks has changed. With TZ unset that is /etc/localtime's device, inode and time of change
// (to the second), which tzset looks at itself. With TZ set it is the value of TZ alone: a
// zone file that TZ names, rewritten since (a new tzdata, a file of the user's own), is never
// read again. So that file is looked at here (one stat), and when it has changed, TZ names it
// for a moment in another spelling, "./" before the name: tzset then reads the file, and
// keeps what it read once TZ is the user's own again. Both spellings name the same file, so a
// thread reading the local time meanwhile gets the new zone, never another; glibc's setenv
// puts a new string in the existing variable's place and frees none, so a thread in getenv
// meanwhile reads one value or the other, whole. Left to glibc: a file rewritten within the
// second of its last change, in place, is the one it read (its own test, as for
// /etc/localtime).
static void FollowTheZoneInForce()
{
    // Called on the user-interface thread alone, as every reading of the clock is.
    static std::string tzSeen, name, path;
    static ZoneFileState fileSeen;
    const char* tz = std::getenv("TZ");
    if (tz && tzSeen == tz) {
        const ZoneFileState file = StateOf(path);
        if (!(file == fileSeen)) {
            const std::string otherSpelling = (name.front() == '/' ? "/." : "./") + name;
            if (setenv("TZ", otherSpelling.c_str(), 1) != 0)
                ReportFailure("the zone file cannot be read again");
            tzset();
            if (setenv("TZ", tzSeen.c_str(), 1) != 0)
                ReportFailure("the zone file cannot be read again");
            fileSeen = file;
        }
    } else if (tz) {
        tzSeen = tz;
        name = ZoneFileName(tz);
        path = ZoneFilePath(name);
        fileSeen = StateOf(path);
    }
    tzset();
}
#endif

#if defined(_WIN32)
// Windows' C library keeps the zone's name and offset out of a tm; Windows' time formats
// show neither, so its daylight saving alone tells one zone from another.
static ClockZone ZoneOf(const std::tm& local)
{
    return {"", 0, local.tm_isdst > 0};
}
#else
static ClockZone ZoneOf(const std::tm& local)
{
    return {local.tm_zone ? local.tm_zone : "", local.tm_gmtoff, local.tm_isdst > 0};
}

// The zone's name as a time shows it: its abbreviation, or where that is too long to show
// whole, the offset that %z shows, as the zone files name a zone with no abbreviation.
static std::string ShownZoneName(const ClockZone& zone)
{
    constexpr std::size_t LongestZoneName = 60; // bytes: the longest whose times the boxes show whole at 96 DPI
    if (zone.name.size() <= LongestZoneName)
        return zone.name;
    const long minutes = std::labs(zone.offsetSeconds) / 60;
    char offset[24]; // a sign, the hours and minutes of any long
    std::snprintf(offset, sizeof offset, "%c%02ld%02ld", zone.offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return offset;
}

// The zone's name is read through the tm while `name` lives.
static void SetZone(std::tm& time, const ClockZone& zone, const std::string& name)
{
    time.tm_isdst = zone.daylightSaving ? 1 : 0;
    time.tm_gmtoff = zone.offsetSeconds;
    time.tm_zone = name.c_str();
}
#endif

#if defined(_WIN32)
// Windows gives its regional texts in UTF-16.
static std::string Utf8Of(const wchar_t* text, int length)
{
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size <= 0 || WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr) != size)
        ReportFailure("a text of the regional settings cannot be read");
    return utf8;
}

// The time of day in the user's time format, as Windows' own programs show it: the format
// of the user's locale, or the one chosen in the regional settings of the Control Panel.
static std::string TimeOfDayText(int hour, int minute, int second, const ClockZone&)
{
    SYSTEMTIME timeOfDay{}; // the date members are not read
    timeOfDay.wHour = static_cast<WORD>(hour);
    timeOfDay.wMinute = static_cast<WORD>(minute);
    timeOfDay.wSecond = static_cast<WORD>(second);
    // The first call gives the length with its closing null, the second the text.
    const int length = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &timeOfDay, nullptr, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length <= 0
        || GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &timeOfDay, nullptr, text.data(), length) != length)
        ReportFailure("the time of day cannot be converted to text");
    return Utf8Of(text.c_str(), length - 1);
}

// The user's decimal symbol, whole at any length (the registry holds what it is given);
// empty where Windows gives none.
static std::string RegionalDecimalSeparator()
{
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0);
    std::wstring separator(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length <= 0
        || GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(), length) != length)
        return {};
    return Utf8Of(separator.c_str(), length - 1);
}
#else
// The regional texts come in the multibyte encoding of their category's locale (LC_TIME for
// strftime's texts, LC_NUMERIC for the decimal separator), which need not be UTF-8 (EUC-JP,
// ISO-8859-1, GB18030, ...) nor LC_CTYPE's: a user may well have LANG=C.UTF-8 and
// LC_TIME=ja_JP.EUC-JP. The window takes UTF-8. A converter from each category's encoding
// is made again only when that category's locale has changed since its last text.
static iconv_t ConverterToUtf8(int category)
{
    static const iconv_t none = reinterpret_cast<iconv_t>(-1);
    struct Made {
        std::string name;
        iconv_t converter = none;
    };
    static Made made[2]; // LC_TIME's, LC_NUMERIC's
    Made& entry = made[category == LC_TIME ? 0 : 1];
    const char* name = std::setlocale(category, nullptr);
    if (entry.converter == none || entry.name != name) {
        locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
        if (!locale)
            ReportFailure("the encoding of the regional settings cannot be found");
        const iconv_t converter = iconv_open("UTF-8", nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        if (converter == none)
            ReportFailure("the encoding of the regional settings cannot be converted");
        if (entry.converter != none)
            iconv_close(entry.converter);
        entry = {name, converter};
    }
    return entry.converter;
}

static std::string LocaleTextToUtf8(const char* text, int category)
{
    const iconv_t converter = ConverterToUtf8(category);
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // from the initial shift state
    std::string in = text;
    // Each character takes at least one byte in, and at most four in UTF-8.
    std::string utf8(4 * in.size(), '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = utf8.data();
    std::size_t toLeft = utf8.size();
    if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1))
        ReportFailure("a text of the regional settings cannot be read");
    utf8.resize(utf8.size() - toLeft);
    return utf8;
}

// The time of day in the regional time format (strftime's %X), with the zone's name and
// offset where that format shows them.
static std::string TimeOfDayText(int hour, int minute, int second, const ClockZone& zone)
{
    std::tm timeOfDay{};
    timeOfDay.tm_hour = hour;
    timeOfDay.tm_min = minute;
    timeOfDay.tm_sec = second;
    timeOfDay.tm_mday = 30; // 30 December 1899, the date of a date value with no date part
    timeOfDay.tm_mon = 11;
    timeOfDay.tm_year = -1;
    const std::string zoneName = ShownZoneName(zone);
    SetZone(timeOfDay, zone, zoneName);
    // strftime gives 0 for a text that does not fit its buffer, and for an empty text too:
    // the blank in front tells them apart. The buffer grows until the text fits: a zone's
    // name is as long as TZ makes it, and TZ, like any one environment string, holds at most
    // 128 KiB on Linux, far below the 1 MiB at which the growing stops.
    constexpr std::size_t LargestText = std::size_t(1) << 20;
    std::string text(64, '\0');
    std::size_t length;
    while ((length = std::strftime(text.data(), text.size(), " %X", &timeOfDay)) == 0) {
        if (text.size() >= LargestText)
            ReportFailure("the time of day cannot be converted to text");
        text.resize(text.size() * 2);
    }
    text.resize(length);
    return LocaleTextToUtf8(text.c_str() + 1, LC_TIME);
}

// LC_NUMERIC's decimal separator.
static std::string RegionalDecimalSeparator()
{
    return LocaleTextToUtf8(nl_langinfo(RADIXCHAR), LC_NUMERIC);
}
#endif

LocalTimeOfDay TimeOfDayNow()
{
    FollowTheZoneInForce();
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        ReportFailure("the clock cannot be read");
    std::tm local;
    if (!ToLocalTime(now.tv_sec, local))
        ReportFailure("the local time cannot be read");
    double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    return {seconds / SecondsPerDay, ZoneOf(local)};
}

std::string DateText(const LocalTimeOfDay& time)
{
    // Rounded within the time's own day: its last half second shows as its last second.
    constexpr long long LastSecondOfTheDay = 86399;
    double fraction = time.date - std::floor(time.date);
    long long seconds = std::min(std::llround(fraction * SecondsPerDay), LastSecondOfTheDay);
    return TimeOfDayText(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                         static_cast<int>(seconds % 60), time.zone);
}

std::vector<ClockZone> ZonesOfTheComingYear()
{
    // Zones change at most a few times a year, and each stays for weeks: one reading a day
    // meets them all.
    constexpr int Days = 366;
    FollowTheZoneInForce();
    const std::time_t now = std::time(nullptr);
    std::vector<ClockZone> zones;
    for (int day = 0; day <= Days; ++day) {
        std::tm local;
        if (!ToLocalTime(now + static_cast<std::time_t>(day) * 86400, local))
            ReportFailure("the local time cannot be read");
        ClockZone zone = ZoneOf(local);
        if (std::find(zones.begin(), zones.end(), zone) == zones.end())
            zones.push_back(std::move(zone));
    }
    return zones;
}

static bool figuresWithAPoint = false;

void ShowFiguresWithAPoint()
{
    figuresWithAPoint = true;
}

// The code points of a UTF-8 text; false where it is none.
static bool DecodeUtf8(const std::string& text, std::u32string& codePoints)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                          : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if ((byte & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (byte & 0x3F);
        }
        constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallestOfLength[length] || codePoint > 0x10FFFF)
            return false;
        codePoints += codePoint;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

// The characters that leave no mark of their own between two digits, or one that reads as
// part of the figure.
struct CodePointRange {
    char32_t first, last;
};
constexpr CodePointRange NoMarkOfTheirOwn[] = {
    {0x0000, 0x0020},   // the controls, the space
    {0x0030, 0x0039},   // the figure's own digits
    {0x007F, 0x00A0},   // delete, Latin-1's controls, the no-break space
    {0x00AD, 0x00AD},   // the soft hyphen
    {0x0300, 0x036F},   // the combining diacritical marks, drawn over the digit before
    {0x061C, 0x061C},   // the Arabic letter mark
    {0x1680, 0x1680},   // the Ogham space
    {0x180E, 0x180E},   // the Mongolian vowel separator
    {0x2000, 0x200F},   // the spaces, the zero-width space and joiners, the direction marks
    {0x2028, 0x202F},   // the line and paragraph separators, the embeddings, the narrow no-break space
    {0x205F, 0x206F},   // the medium space, the word joiner, the invisible operators, the isolates
    {0x3000, 0x3000},   // the ideographic space
    {0xD800, 0xDFFF},   // the surrogates, no characters at all
    {0xFE00, 0xFE0F},   // the variation selectors
    {0xFEFF, 0xFEFF},   // the byte order mark
    {0xFFF0, 0xFFFF},   // the specials: the replacement character of one that could not be read
    {0xE0000, 0xE0FFF}, // the tags, the variation selectors of plane 14
};

std::string FigureSeparator(const std::string& regional)
{
    constexpr std::size_t LongestSeparator = 3; // characters: Windows' LOCALE_SDECIMAL
    std::u32string characters;
    if (!DecodeUtf8(regional, characters) || characters.empty() || characters.size() > LongestSeparator)
        return ".";
    for (const char32_t character : characters)
        for (const CodePointRange& range : NoMarkOfTheirOwn)
            if (character >= range.first && character <= range.last)
                return ".";
    return regional;
}

std::string FormatThreeDecimals(float value)
{
    // The digits as "%.3f" in the C locale gives them, ASCII's, as Windows' own number texts
    // do too (GetNumberFormatEx): native digits are a matter of display. Room for any
    // single-precision value: at most 39 whole digits, a sign, the point, three decimals.
    char digits[48];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, 3);
    if (written.ec != std::errc{})
        ReportFailure("the number cannot be converted to text");
    const std::string text(digits, written.ptr);
    const std::size_t point = text.find('.');
    if (point == std::string::npos) // infinite, or no number: no point to show
        return text;
    // "#" shows no digit for a whole part of 0.
    const std::size_t whole = text[0] == '-' ? 1 : 0;
    const std::size_t wholeEnd = point == whole + 1 && text[whole] == '0' ? whole : point;
    const std::string separator = figuresWithAPoint ? "." : FigureSeparator(RegionalDecimalSeparator());
    return text.substr(0, wholeEnd) + separator + text.substr(point + 1);
}
