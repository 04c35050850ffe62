#include "windowmessages.h"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#include <iterator>

bool WindowMessagesMayWait()
{
    // The high word holds the kinds of message in the queue now, seen or not.
    return HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0;
}

// Qt's event dispatcher posts this message to a message-only window of its own whenever
// an event is posted, unless one is already on its way, and posts no other until its
// event loop has run again. Under Wine, the loop's pass for it, and the timer that pass
// sets to send posted events again, cost some 250 µs; a style animation's 16 ms ticks
// bring one every 16 ms.
static constexpr UINT PostedEventsNotice = WM_USER + 1;
static constexpr wchar_t NoticeWindowClass[] = L"QEventDispatcherWin32_Internal_Widget";

static bool IsNoticeWindow(HWND window)
{
    wchar_t name[std::size(NoticeWindowClass) + 24];
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    constexpr int prefixLength = std::size(NoticeWindowClass) - 1;
    return length >= prefixLength && std::wmemcmp(name, NoticeWindowClass, prefixLength) == 0;
}

static bool TakePostedEventsNotice()
{
    static HWND noticeWindow; // the dispatcher's, once a notice has been seen
    MSG message;
    if (noticeWindow && PeekMessageW(&message, noticeWindow, PostedEventsNotice, PostedEventsNotice, PM_REMOVE))
        return true;
    // The first notice, or one to a dispatcher made anew: its window is known by its class.
    if (!PeekMessageW(&message, nullptr, PostedEventsNotice, PostedEventsNotice, PM_NOREMOVE)
        || !IsNoticeWindow(message.hwnd))
        return false;
    noticeWindow = message.hwnd;
    return PeekMessageW(&message, noticeWindow, PostedEventsNotice, PostedEventsNotice, PM_REMOVE);
}

WaitingMessages TakeWaitingMessages()
{
    const DWORD waiting = HIWORD(GetQueueStatus(QS_ALLINPUT));
    if (waiting == 0)
        return WaitingMessages::None;
    // Only posted messages wait: if the notice is one of them, it goes, and a next pass
    // that still finds a posted message runs the loop for it.
    if (waiting == QS_POSTMESSAGE && TakePostedEventsNotice())
        return WaitingMessages::PostedEventsNotice;
    return WaitingMessages::Messages;
}

bool ShownByWineX11()
{
    return GetModuleHandleW(L"winex11.drv") != nullptr;
}

bool HoldsWineXWindow(std::uintptr_t window)
{
    return GetPropW(reinterpret_cast<HWND>(window), L"__wine_x11_whole_window") != nullptr;
}

#else

bool WindowMessagesMayWait()
{
    return true;
}

WaitingMessages TakeWaitingMessages()
{
    return WaitingMessages::Messages;
}

bool ShownByWineX11()
{
    return false;
}

bool HoldsWineXWindow(std::uintptr_t)
{
    return false;
}

#endif
