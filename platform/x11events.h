#pragma once

#include <cstdint>

// Whether `event`, an event of the X11 connection as xcb delivers it, tells that `window`
// itself has been destroyed, as another client may do to any window. Never true where there
// is no X11.
bool IsDestructionOf(const void* event, std::uint32_t window);
