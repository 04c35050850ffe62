#pragma once

// Whether the window system may have messages waiting for this thread. On Windows the
// thread's message queue is asked, without taking anything from it: far cheaper than a
// pass of the toolkit's event loop that finds nothing (under Wine each such pass is a
// round trip to its server). Elsewhere the answer is always yes: there the toolkit's own
// pass costs next to nothing.
bool WindowMessagesMayWait();
