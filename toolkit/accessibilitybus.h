#pragma once

// Qt's AT-SPI bridge (Linux) waits for the buses it talks to with no bound the program can
// set: for a session bus that takes connections and never answers, for ever, before the
// window shows; for an accessibility bus that stops answering, 25 s (D-Bus's default) at a
// time in the middle of the event loop, with Enter, Esc and clicks held up. The program
// gives accessibility up instead, in one line on standard error, wherever a bus has not
// answered within this bound.
//
// 2 s: a bus on the same machine answers in milliseconds, also with every core busy or the
// program and the buses held to a quarter of one CPU together; a start 2 s late on a
// desktop whose bus is broken is still a start.
constexpr int AccessibilityBusBoundMs = 2000;

// Before the application object: where the session bus, the accessibility bus launcher or
// the accessibility bus does not answer within the bound, the program goes on without
// accessibility (and without any session bus) and says so. Elsewhere it changes nothing.
void GiveUpAccessibilityWithoutItsBus();

// Once the bridge is connected: where the accessibility bus then stops answering (it has not
// taken what the bridge sent, and a connection of its own gets no answer within the bound),
// the bridge's connection is cut, so that every call of the bridge fails at once and the
// window goes on without accessibility; the program says so.
void GiveUpAccessibilityWhenItsBusStops();
