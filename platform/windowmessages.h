#pragma once

#include <cstdint>

// Whether the window system may have messages waiting for this thread. On Windows the
// thread's message queue is asked, without taking anything from it: far cheaper than a
// pass of the toolkit's event loop that finds nothing (under Wine each such pass is a
// round trip to its server). Elsewhere the answer is always yes: there the toolkit's own
// pass costs next to nothing.
bool WindowMessagesMayWait();

// What a pass of the event pump has to do, asked of the window system as above.
enum class WaitingMessages {
    // No message waits: the pass delivers the events the program posted to itself.
    None,
    // The only message was the toolkit's notice to itself that events were posted to the
    // program; it has been taken from the queue, and the pass delivers those events.
    PostedEventsNotice,
    // Messages wait (always, off Windows): the pass runs the toolkit's event loop.
    Messages,
};
WaitingMessages TakeWaitingMessages();

// Whether Wine's X11 driver shows the program's windows; never true off Windows.
bool ShownByWineX11();

// Whether Wine's X11 driver holds an X window for `window` (a native window handle), which
// it names in a property of the window from the window's creation on. When another X
// client destroys that X window (xdotool windowclose), Wine 8 removes the property and
// sends the program no message at all: it sends WM_CLOSE only to a window embedded in a
// tray. False where there is no such driver.
bool HoldsWineXWindow(std::uintptr_t window);
