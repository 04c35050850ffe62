// The Qt-free core on Windows: the multimedia timer as the stopwatch binds it, the
// workloads, the clock texts, the machine's facts, the clipboard's lock, and the failure that ends the program. Run under Wine by
// the cross builds; run with --overflow=KIND it is the child of the overflow test.
#define DOCTEST_CONFIG_IMPLEMENT
#include "doctest.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "checked.h"
#include "clipboardhandover.h"
#include "machine.h"
#include "timeandnumbertexts.h"
#include "modtime.h"
#include "systemtime.h"
#include "variant.h"
#include "windowmessages.h"
#include "workload.h"

// On 32-bit x86 the timer removes its own arguments from the stack (__stdcall): a call
// through a pointer of the default convention leaves the stack wrong at the first call.
static_assert(std::is_same_v<SystemTimeFunction, std::uint32_t(__stdcall*)(TimeRequest*, std::uint32_t)>);

// The timer and GetTickCount may tick at different moments.
static constexpr std::uint32_t TickMarginMs = 20;

static void* TimerInWinmm()
{
    HMODULE winmm = GetModuleHandleA("winmm.dll");
    return winmm ? reinterpret_cast<void*>(GetProcAddress(winmm, "timeGetSystemTime")) : nullptr;
}

// Whether this executable's import table names the DLL.
static bool ImportsDll(const char* dll)
{
    auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; entry->Name != 0; ++entry)
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) == 0)
            return true;
    return false;
}

TEST_CASE("the count is winmm's timeGetSystemTime, bound by name at run time")
{
    SystemTimeFunction bound = BindSystemTime();
    REQUIRE(TimerInWinmm() != nullptr);
    CHECK(reinterpret_cast<void*>(bound) == TimerInWinmm());
    CHECK(ImportsDll("kernel32.dll")); // the import table is read right
    CHECK_FALSE(ImportsDll("winmm.dll"));
}

// Called in a convention other than its own, the timer breaks the stack at once (32-bit).
TEST_CASE("a million calls through the bound pointer return and count forwards")
{
    SystemTimeFunction timer = BindSystemTime();
    TimeRequest request{TimeFormatMilliseconds, 0, {}};
    std::uint32_t last = 0;
    int failedCalls = 0, backwardSteps = 0;
    for (int call = 0; call < 1'000'000; ++call) {
        if (timer(&request, sizeof request) != 0)
            ++failedCalls;
        auto count = static_cast<std::uint32_t>(request.milliseconds);
        if (call > 0 && static_cast<std::int32_t>(count - last) < 0)
            ++backwardSteps;
        last = count;
    }
    CHECK(failedCalls == 0);
    CHECK(backwardSteps == 0);
}

TEST_CASE("the timer writes the milliseconds of GetTickCount and nothing past them")
{
    TimeRequest request;
    std::memset(&request, 0xA5, sizeof request);
    request.formatCode = TimeFormatMilliseconds;
    std::uint32_t before = GetTickCount();
    std::uint32_t result = BindSystemTime()(&request, sizeof request);
    std::uint32_t after = GetTickCount();

    CHECK(result == 0);
    auto count = static_cast<std::uint32_t>(request.milliseconds);
    CAPTURE(before);
    CAPTURE(after);
    CHECK(count - (before - TickMarginMs) <= after - before + 2 * TickMarginMs); // wraps as the counts do
    for (std::size_t offset = 0; offset < sizeof request.rest; ++offset) {
        CAPTURE(offset);
        CHECK(request.rest[offset] == 0xA5);
    }
}

TEST_CASE("the stopwatch reads the timer: its mark is the tick count, a Sleep(250) reads .250 s")
{
    modTime::BindCount();
    CHECK(reinterpret_cast<void*>(modTime::CountSource) == TimerInWinmm());
    std::uint32_t before = GetTickCount();
    std::int32_t mark = modTime::MarkStart();
    CHECK(static_cast<std::uint32_t>(mark) - (before - TickMarginMs) <= 2 * TickMarginMs);

    Sleep(250);
    float seconds = modTime::ElapsedSeconds(mark);
    CAPTURE(seconds);
    CHECK(seconds >= 0.240f);
    CHECK(seconds < 1.0f); // generous: a loaded machine may wake late
}

TEST_CASE("each workload pumps 200 times and shows the passes 10 to 200, each after its pump")
{
    static const struct {
        const char* name;
        Workload run;
    } workloads[] = {
        {"Long", RunLongWorkload},
        {"Short", RunShortWorkload},
        {"Variants", RunVariantWorkload},
    };
    const std::vector<std::string> expectedTexts = {"10",  "20",  "30",  "40",  "50",  "60",  "70",
                                                    "80",  "90",  "100", "110", "120", "130", "140",
                                                    "150", "160", "170", "180", "190", "200"};
    for (const auto& workload : workloads) {
        std::string name = workload.name;
        INFO(name);
        int pumps = 0;
        std::vector<std::string> texts;
        std::vector<int> pumpsAtText;
        std::int32_t mark = modTime::MarkStart();
        workload.run(
            [&](const std::string& text) {
                texts.push_back(text);
                pumpsAtText.push_back(pumps);
            },
            [&] { ++pumps; });
        float seconds = modTime::ElapsedSeconds(mark);
        MESSAGE(name << ": " << FormatThreeDecimals(seconds) << " seconds");

        CHECK(pumps == 200);
        CHECK(texts == expectedTexts);
        for (std::size_t index = 0; index < pumpsAtText.size(); ++index) {
            CAPTURE(index);
            CHECK(pumpsAtText[index] == 10 * static_cast<int>(index + 1));
        }
    }
}

// A setting of the user's own, as the Control Panel's regional settings set it, for the
// life of a test; the value before it comes back afterwards, so that the prefix's next user
// sees the locale's own.
struct UserSetting {
    LCTYPE type;
    wchar_t previous[80] = {};
    bool set = false;
    UserSetting(LCTYPE type, const wchar_t* value) : type(type)
    {
        set = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, previous, 80) > 0
              && SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value);
    }
    ~UserSetting()
    {
        if (set)
            SetLocaleInfoW(LOCALE_USER_DEFAULT, type, previous);
    }
};

// Run by CTest once for each locale, in that locale (LC_ALL), which Wine makes the Windows
// user's, as a user of that locale has it.
TEST_CASE("the clock's texts are the user's regional settings" * doctest::test_suite("regional"))
{
    static constexpr double Afternoon = (13 * 3600 + 5 * 60 + 9) / 86400.0, Noon = 0.5,
                            AfterMidnight = (5 * 60 + 9) / 86400.0;
    static constexpr float Numbers[] = {0.0f, 0.25f, 1.234f, 75.5f, 0.0005f, 1234.5f};
    static const struct {
        const wchar_t* locale;
        std::string afternoon; // 13:05:09
        std::string noon;
        std::string afterMidnight; // 00:05:09
        std::string numbers[std::size(Numbers)];
    } rows[] = {
        {L"de-DE", "13:05:09", "12:00:00", "00:05:09", {",000", ",250", "1,234", "75,500", ",001", "1234,500"}},
        {L"en-US", "1:05:09 PM", "12:00:00 PM", "12:05:09 AM", {".000", ".250", "1.234", "75.500", ".001", "1234.500"}},
        {L"ja-JP", "13:05:09", "12:00:00", "0:05:09", {".000", ".250", "1.234", "75.500", ".001", "1234.500"}},
    };
    wchar_t locale[LOCALE_NAME_MAX_LENGTH];
    REQUIRE(GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) > 0);
    const auto* row = std::find_if(std::begin(rows), std::end(rows),
                                   [&](const auto& row) { return std::wcscmp(row.locale, locale) == 0; });
    REQUIRE_MESSAGE(row != std::end(rows), "run in one of the table's locales, e.g. LC_ALL=de_DE.UTF-8");
    MESSAGE("the user's locale: " << std::string(locale, locale + std::wcslen(locale)));

    SUBCASE("as the locale has them")
    {
        CHECK(DateText({Afternoon, {}}) == row->afternoon);
        CHECK(DateText({Noon, {"", 0, true}}) == row->noon);
        CHECK(DateText({1.0 + AfterMidnight, {}}) == row->afterMidnight);
        for (std::size_t index = 0; index < std::size(Numbers); ++index) {
            CAPTURE(Numbers[index]);
            CHECK(FormatThreeDecimals(Numbers[index]) == row->numbers[index]);
        }
    }
    SUBCASE("as the user chose them, over the locale's")
    {
        UserSetting timeFormat(LOCALE_STIMEFORMAT, L"H時mm分ss秒");
        UserSetting decimalSymbol(LOCALE_SDECIMAL, L"·");
        REQUIRE(timeFormat.set);
        REQUIRE(decimalSymbol.set);
        CHECK(DateText({Afternoon, {}}) == "13時05分09秒");
        CHECK(FormatThreeDecimals(1.234f) == "1·234");
        CHECK(FormatThreeDecimals(0.25f) == "·250");
    }
    SUBCASE("a decimal symbol of the user's that would not mark the point gives way to '.'")
    {
        static const struct {
            const wchar_t* symbol;
            std::string shortRun, longRun; // 26 ms, 1234 ms
        } symbols[] = {
            {L"\u066B", "٫026", "1٫234"},      // Arabic's, kept
            {L"<->", "<->026", "1<->234"},    // three characters, the most the Control Panel takes
            {L"", ".026", "1.234"},           // "0026" would read as 26 s
            {L"XXXXXXXXXX", ".026", "1.234"}, // longer than GetLocaleInfoEx's own limit
            {L" ", ".026", "1.234"},
            {L"\u200B", ".026", "1.234"},     // zero-width space
            {L"7", ".026", "1.234"},
        };
        for (const auto& row : symbols) {
            CAPTURE(row.longRun);
            UserSetting decimalSymbol(LOCALE_SDECIMAL, row.symbol);
            REQUIRE(decimalSymbol.set);
            CHECK(FormatThreeDecimals(0.026f) == row.shortRun);
            CHECK(FormatThreeDecimals(1.234f) == row.longRun);
        }
    }
}

TEST_CASE("the time of day is the local time that Windows gives")
{
    SYSTEMTIME local;
    GetLocalTime(&local);
    double windowsSeconds = local.wHour * 3600.0 + local.wMinute * 60.0 + local.wSecond + local.wMilliseconds / 1000.0;
    double ourSeconds = TimeOfDayNow().date * 86400.0;
    double apart = ourSeconds - windowsSeconds;
    if (apart > 43200.0)
        apart -= 86400.0; // read on the two sides of midnight
    if (apart < -43200.0)
        apart += 86400.0;
    CAPTURE(ourSeconds);
    CAPTURE(windowsSeconds);
    CHECK(apart > -2.0);
    CHECK(apart < 2.0);
}

// The value of the machine's row with this label; empty where there is none.
static std::string MachineRowValue(const std::vector<MachineRow>& rows, const char* label)
{
    for (const MachineRow& row : rows)
        if (std::strcmp(row.label, label) == 0)
            return row.value;
    return "";
}

TEST_CASE("the processors are counted two ways: all of the machine's, and those of the process's affinity")
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    REQUIRE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    const std::vector<MachineRow> unpinned = MachineRows();
    // Pinned to its lowest processor, as `start /affinity 1` starts it.
    REQUIRE(SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)));
    const std::vector<MachineRow> pinned = MachineRows();
    REQUIRE(SetProcessAffinityMask(GetCurrentProcess(), process));

    const char* logical = "Logical processors";
    const char* usable = "Processors this program may use";
    CAPTURE(system);
    CHECK(MachineRowValue(unpinned, usable) == std::to_string(__builtin_popcountll(process)));
    CHECK(MachineRowValue(pinned, usable) == "1");
    CHECK(std::stoul(MachineRowValue(unpinned, logical)) >= unsigned(__builtin_popcountll(system)));
    CHECK(MachineRowValue(pinned, logical) == MachineRowValue(unpinned, logical));
    CHECK(MachineRowValue(unpinned, "Frequency governor").empty());
}

TEST_CASE("a moment is written in local time with its offset from UTC")
{
    // The C runtime's own TZ rules: a name and the hours west of UTC. (Wine's runtime
    // takes no summer time from TZ, so none is tried here; Linux's test has it.)
    struct Case {
        const char* zone;
        std::time_t moment;
        const char* text;
    };
    const Case cases[] = {
        {"UTC0", 1799050472, "2027-01-04T08:14:32+00:00"},
        {"IST-5:30", 1799095472, "2027-01-05T02:14:32+05:30"},
        {"NST3:30", 1799028872, "2027-01-03T22:44:32-03:30"},
        {"NZS-13", 1798747200, "2027-01-01T09:00:00+13:00"},
        {"HST10", 1798779600, "2026-12-31T19:00:00-10:00"},
    };
    char before[256] = "";
    const bool hadZone = GetEnvironmentVariableA("TZ", before, sizeof before) > 0;
    for (const Case& c : cases) {
        CAPTURE(c.zone);
        REQUIRE(_putenv_s("TZ", c.zone) == 0);
        _tzset();
        CHECK(LocalTimeText(c.moment) == c.text);
    }
    _putenv_s("TZ", hadZone ? before : "");
    _tzset();
}

// What the child runs: an addition that overflows, in each width the program checks.
static int OverflowInChild(const std::string& kind)
{
    volatile std::int32_t longMax = std::numeric_limits<std::int32_t>::max();
    volatile std::int16_t shortMax = std::numeric_limits<std::int16_t>::max();
    if (kind == "long")
        AddChecked<std::int32_t>(longMax, 1);
    else if (kind == "short")
        AddChecked<std::int16_t>(shortMax, 1);
    else if (kind == "variant")
        VariantAdd(MakeI2(shortMax), MakeI2(1));
    return 0; // reached only when no overflow ended the process
}

struct ChildResult {
    DWORD exitCode;
    std::string standardError;
};

// Runs this executable again with one argument; returns its exit code and standard error.
static ChildResult RunSelf(const std::string& argument)
{
    char path[MAX_PATH];
    REQUIRE(GetModuleFileNameA(nullptr, path, MAX_PATH) > 0);
    std::string commandLine = std::string("\"") + path + "\" " + argument;

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    REQUIRE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
    REQUIRE(SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    REQUIRE(CreateProcessA(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
    CloseHandle(writeEnd);

    ChildResult result{};
    char buffer[256];
    DWORD got;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.standardError.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &result.exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return result;
}

// The pump's question: a message waiting in this thread's queue, seen or not, is a yes;
// an empty queue is a no, so that a pass with nothing to handle skips the event loop.
TEST_CASE("the window system is asked whether this thread's queue holds a message")
{
    MSG message;
    auto drain = [&] {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    };
    drain(); // the first question also makes the thread's queue
    CHECK_FALSE(WindowMessagesMayWait());
    REQUIRE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
    CHECK(WindowMessagesMayWait());
    REQUIRE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    CHECK(WindowMessagesMayWait());
    drain();
    CHECK_FALSE(WindowMessagesMayWait());
}

// A message-only window of a class named `name`, as Qt's event dispatcher makes its own.
static HWND MessageWindowOfClass(const char* name)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    return CreateWindowA(name, name, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

// Another thread that holds the clipboard open with a window of its own, as another program
// may, until it is told to let go.
struct ClipboardHolder {
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool opened = false;

    static DWORD WINAPI Hold(void* self)
    {
        auto& holder = *static_cast<ClipboardHolder*>(self);
        HWND window = MessageWindowOfClass("TembrelClipboardHolder");
        holder.opened = window && OpenClipboard(window);
        SetEvent(holder.held);
        WaitForSingleObject(holder.letGo, INFINITE);
        if (holder.opened)
            CloseClipboard();
        DestroyWindow(window);
        return 0;
    }
};

// A copy first asks whether the clipboard opens, where the toolkit's try would wait.
TEST_CASE("the clipboard opens but while another window holds it open")
{
    CHECK(ClipboardOpensNow());
    ClipboardHolder holder;
    HANDLE thread = CreateThread(nullptr, 0, ClipboardHolder::Hold, &holder, 0, nullptr);
    REQUIRE(thread);
    WaitForSingleObject(holder.held, INFINITE);
    REQUIRE(holder.opened);
    CHECK_FALSE(ClipboardOpensNow());
    SetEvent(holder.letGo);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CHECK(ClipboardOpensNow());
}

// The pump takes the toolkit's notice that events were posted, and nothing else: a pass
// that found only the notice delivers the posted events itself and skips the event loop;
// any other message, or the same message number for another window, is left for the loop.
TEST_CASE("the pump takes the toolkit's notice of posted events, and only that, from the queue")
{
    constexpr UINT Notice = WM_USER + 1;
    HWND dispatcher = MessageWindowOfClass("QEventDispatcherWin32_Internal_Widget140702");
    HWND other = MessageWindowOfClass("TembrelTestWindow");
    REQUIRE(dispatcher);
    REQUIRE(other);
    MSG message;
    auto drain = [&] {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    };
    drain();
    CHECK(TakeWaitingMessages() == WaitingMessages::None);

    SUBCASE("the same message for another window is left for the loop")
    {
        REQUIRE(PostMessageA(other, Notice, 0, 0));
        CHECK(TakeWaitingMessages() == WaitingMessages::Messages);
        CHECK(PeekMessageA(&message, other, Notice, Notice, PM_NOREMOVE));
    }
    SUBCASE("the notice alone is taken, and the queue is empty")
    {
        REQUIRE(PostMessageA(dispatcher, Notice, 0, 0));
        CHECK(TakeWaitingMessages() == WaitingMessages::PostedEventsNotice);
        CHECK_FALSE(WindowMessagesMayWait());
        CHECK(TakeWaitingMessages() == WaitingMessages::None);
    }
    SUBCASE("beside another posted message, the notice goes and the other stays for the loop")
    {
        REQUIRE(PostMessageA(other, WM_USER + 2, 0, 0));
        REQUIRE(PostMessageA(dispatcher, Notice, 0, 0));
        CHECK(TakeWaitingMessages() == WaitingMessages::PostedEventsNotice);
        CHECK(TakeWaitingMessages() == WaitingMessages::Messages);
        CHECK(PeekMessageA(&message, other, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
        CHECK_FALSE(PeekMessageA(&message, dispatcher, Notice, Notice, PM_NOREMOVE));
    }
    SUBCASE("beside input or a timer, nothing is taken")
    {
        REQUIRE(PostMessageA(dispatcher, Notice, 0, 0));
        REQUIRE(SetTimer(other, 1, USER_TIMER_MINIMUM, nullptr));
        Sleep(50);
        CHECK(TakeWaitingMessages() == WaitingMessages::Messages);
        CHECK(PeekMessageA(&message, dispatcher, Notice, Notice, PM_NOREMOVE));
        KillTimer(other, 1);
    }
    drain();
    DestroyWindow(other);
    DestroyWindow(dispatcher);
}

TEST_CASE("an overflow ends the process with status 1 and \"Overflow\" on standard error")
{
    for (std::string kind : {"long", "short", "variant"}) {
        INFO(kind);
        ChildResult child = RunSelf("--overflow=" + kind);
        CHECK(child.exitCode == 1u);
        CHECK(child.standardError.rfind("tembrel: Overflow", 0) == 0);
    }
}

int main(int argc, char** argv)
{
    modTime::BindCount(); // as the programs do, for the cases that read the stopwatch
    constexpr std::string_view overflowOption = "--overflow=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(overflowOption))
        return OverflowInChild(std::string(argv[1] + overflowOption.size()));
    doctest::Context context(argc, argv);
    return context.run();
}
