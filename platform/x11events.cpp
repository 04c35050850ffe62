/*
 * Recognises one window's destroy notice, by event type first and then by window id.
 */
#include "x11events.h"

#if defined(_WIN32)
bool IsDestructionOf(const void*, std::uint32_t)
{
    return false;
}
#else
#include <xcb/xcb.h>

bool IsDestructionOf(const void* event, std::uint32_t window)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The mask drops the bit that marks an event sent with SendEvent.
    return (generic->response_type & 0x7f) == XCB_DESTROY_NOTIFY
           && static_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
}
#endif
