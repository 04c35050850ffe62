// The Windows clipboard's text, for the Wine end-to-end test of the window: what the window
// copied, read while the window is open and after its program has ended.
//
//   read_clipboard             prints the text (CF_UNICODETEXT) as UTF-8 on stdout, as it
//                              is there, line ends included
//   read_clipboard --offered   prints nothing: whether text is offered, without taking it
//                              (taken, text rendered on request stays on the clipboard
//                              whatever its owner does afterwards)
//   read_clipboard --empty     empties the clipboard, so that nothing of an earlier
//                              program's can be taken for a later one's
//   read_clipboard --hold      holds the clipboard open, as a program that reads it may:
//                              prints "held" once it has it, keeps it until its standard
//                              input ends, then closes it and prints "released"
//
// With no text to give, or a clipboard it cannot empty, it says why in one line on stderr
// and ends with status 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

static int Fail(const char* why)
{
    std::fprintf(stderr, "read_clipboard: %s\n", why);
    return 1;
}

// Whether the open clipboard offers text, or why it does not.
static int Offered()
{
    if (CountClipboardFormats() == 0)
        return Fail("the clipboard is empty");
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
        return Fail("the clipboard holds no text");
    return 0;
}

// The text of the open clipboard, or why there is none.
static int PrintText()
{
    if (Offered() != 0)
        return 1;
    // Offered but not given: to be rendered on request by its owner, and the owner has gone.
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return Fail("the clipboard offers text but gives none");
    const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
    if (!wide)
        return Fail("the clipboard's text cannot be read");
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    GlobalUnlock(data);
    utf8.resize(utf8.size() - 1); // the terminating null
    // Written as it is: stdio's text mode would turn each "\r\n" into "\r\r\n".
    DWORD written = 0;
    const BOOL wrote = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()),
                                 &written, nullptr);
    return wrote && written == utf8.size() ? 0 : Fail("the text cannot be written to stdout");
}

static int Empty()
{
    return EmptyClipboard() ? 0 : Fail("the clipboard cannot be emptied");
}

// Another program cannot open the clipboard meanwhile. It closes the clipboard itself, to say
// so once it has (closing it again below does nothing); each line is flushed at once, as
// the test waits for it.
static int Hold()
{
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseClipboard();
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

// Wine lets a second program open the clipboard while the first has it open without a
// window of its own, where Windows keeps it out either way: --hold opens it with a window,
// as a program that holds it does.
struct Mode {
    const char* option;
    int (*act)();
    bool withWindow;
};
static constexpr Mode Modes[] = {
    {"", PrintText, false}, {"--offered", Offered, false}, {"--empty", Empty, false}, {"--hold", Hold, true}};

int main(int argc, char** argv)
{
    const char* option = argc == 2 ? argv[1] : "";
    const Mode* mode = nullptr;
    for (const Mode& each : Modes)
        if (argc <= 2 && std::strcmp(option, each.option) == 0)
            mode = &each;
    if (!mode) {
        std::fprintf(stderr, "usage: read_clipboard [--offered | --empty | --hold]\n");
        return 2;
    }
    const HWND window =
        mode->withWindow ? CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)
                         : nullptr;
    if (mode->withWindow && !window)
        return Fail("no window to hold the clipboard with");
    // Another program may hold the clipboard open for a moment: a second at most.
    bool opened = false;
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = OpenClipboard(window);
        if (!opened)
            Sleep(20);
    }
    if (!opened)
        return Fail("the clipboard cannot be opened");
    const int status = mode->act();
    CloseClipboard();
    return status;
}
