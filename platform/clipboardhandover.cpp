#include "clipboardhandover.h"

#if defined(_WIN32)
#include <ole2.h>

void HandOverClipboard(const std::string&)
{
    // The toolkit puts a data object on the clipboard that renders its formats on request;
    // flushed, they are rendered now and stay with the system once the object has gone.
    OleFlushClipboard();
}

bool ClipboardOpensNow()
{
    return OpenClipboard(nullptr) && CloseClipboard();
}

#else
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The freedesktop clipboard manager protocol: the manager owns CLIPBOARD_MANAGER; a client
// that owns CLIPBOARD asks it to convert CLIPBOARD_MANAGER to SAVE_TARGETS; the manager then
// fetches the clipboard's targets from the owner like any other client, takes the
// clipboard over, and answers the request.
enum Name {
    Clipboard,
    ClipboardManager,
    SaveTargets,
    Targets,
    Multiple,
    AtomPair,
    Timestamp,
    Utf8String,
    Text,
    PlainUtf8,
    HandoverProperty,
    NameCount
};
constexpr const char* AtomNames[NameCount] = {
    "CLIPBOARD", "CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS", "MULTIPLE", "ATOM_PAIR",
    "TIMESTAMP", "UTF8_STRING", "TEXT", "text/plain;charset=utf-8", "TEMBREL_CLIPBOARD_HANDOVER"};

using Clock = std::chrono::steady_clock;

// What xcb hands over is freed with free().
struct Free {
    void operator()(void* allocated) const { std::free(allocated); }
};
using Event = std::unique_ptr<xcb_generic_event_t, Free>;

struct Handover {
    xcb_connection_t* x;
    xcb_window_t window;
    xcb_atom_t atoms[NameCount];
    xcb_timestamp_t time;
    const std::string& text;
    std::optional<std::string> latin1; // the text as STRING carries it, where it can
    Clock::time_point deadline;
};

// The next event, or none once the deadline has passed or the connection has broken.
Event NextEvent(const Handover& handover)
{
    for (;;) {
        if (Event event{xcb_poll_for_event(handover.x)})
            return event;
        xcb_flush(handover.x);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(handover.deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(handover.x))
            return nullptr;
        pollfd readable{xcb_get_file_descriptor(handover.x), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

// The UTF-8 text in ISO 8859-1, STRING's encoding, or none for a text with a character past
// U+00FF. U+0080 to U+00FF come in UTF-8 as two bytes, the first 0xC2 or 0xC3.
std::optional<std::string> Latin1Of(const std::string& utf8)
{
    std::string latin1;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const auto next = at + 1 < utf8.size() ? static_cast<unsigned char>(utf8[at + 1]) : 0;
        if (lead < 0x80) {
            latin1 += static_cast<char>(lead);
        } else if ((lead == 0xC2 || lead == 0xC3) && (next & 0xC0) == 0x80) {
            latin1 += static_cast<char>((lead & 0x03) << 6 | (next & 0x3F));
            ++at;
        } else {
            return std::nullopt;
        }
    }
    return latin1;
}

// Writes the clipboard as `target` into `property` of `requestor`; false for a target the
// text does not come in.
bool Convert(const Handover& handover, xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
    const xcb_atom_t* atoms = handover.atoms;
    auto put = [&](xcb_atom_t type, std::uint8_t format, std::uint32_t count, const void* data) {
        xcb_change_property(handover.x, XCB_PROP_MODE_REPLACE, requestor, property, type, format, count, data);
        return true;
    };
    if (target == atoms[Targets]) {
        std::vector<xcb_atom_t> offered = {atoms[Targets], atoms[Multiple], atoms[Timestamp],
                                           atoms[Utf8String], atoms[PlainUtf8], atoms[Text]};
        if (handover.latin1)
            offered.push_back(XCB_ATOM_STRING);
        return put(XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(offered.size()), offered.data());
    }
    if (target == atoms[Timestamp])
        return put(XCB_ATOM_INTEGER, 32, 1, &handover.time);
    // The results are a few kilobytes: one request carries them, with no incremental transfer.
    const std::uint32_t largest = xcb_get_maximum_request_length(handover.x) * 4 - 64;
    const auto size = static_cast<std::uint32_t>(handover.text.size());
    if (size > largest)
        return false;
    if (target == atoms[Utf8String] || target == atoms[Text])
        return put(atoms[Utf8String], 8, size, handover.text.data());
    if (target == atoms[PlainUtf8])
        return put(atoms[PlainUtf8], 8, size, handover.text.data());
    if (target == XCB_ATOM_STRING && handover.latin1)
        return put(XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(handover.latin1->size()), handover.latin1->data());
    return false;
}

// A MULTIPLE request names its (target, property) pairs in its own property; a pair that
// cannot be converted gets None as its property.
bool ConvertMultiple(const Handover& handover, xcb_window_t requestor, xcb_atom_t property)
{
    const xcb_atom_t atomPair = handover.atoms[AtomPair];
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        handover.x, xcb_get_property(handover.x, 0, requestor, property, atomPair, 0, 1024), nullptr);
    if (!reply)
        return false;
    const std::unique_ptr<xcb_get_property_reply_t, Free> owned(reply);
    if (reply->type != atomPair || reply->format != 32)
        return false;
    auto* pairs = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
    const int count = xcb_get_property_value_length(reply) / 4;
    std::vector<xcb_atom_t> answered(pairs, pairs + count);
    for (int pair = 0; pair + 1 < count; pair += 2)
        if (answered[pair] == handover.atoms[Multiple]
            || !Convert(handover, requestor, answered[pair], answered[pair + 1]))
            answered[pair + 1] = XCB_NONE;
    xcb_change_property(handover.x, XCB_PROP_MODE_REPLACE, requestor, property, atomPair, 32,
                        static_cast<std::uint32_t>(answered.size()), answered.data());
    return true;
}

// Sends `event` to `window`: the server takes every event as 32 bytes, more than most of
// xcb's event structures hold.
template <typename Event>
void SendEvent(xcb_connection_t* x, xcb_window_t window, std::uint32_t mask, const Event& event)
{
    static_assert(sizeof(Event) <= 32);
    char sent[32] = {};
    std::memcpy(sent, &event, sizeof(Event));
    xcb_send_event(x, 0, window, mask, sent);
}

void Answer(const Handover& handover, const xcb_selection_request_event_t& request)
{
    // A request without a property comes from a client older than the conventions of
    // today: its answer goes into a property named after the target.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    bool converted = false;
    if (request.selection == handover.atoms[Clipboard] && request.owner == handover.window)
        converted = request.target == handover.atoms[Multiple]
                        ? ConvertMultiple(handover, request.requestor, property)
                        : Convert(handover, request.requestor, request.target, property);
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = converted ? property : XCB_NONE;
    SendEvent(handover.x, request.requestor, XCB_EVENT_MASK_NO_EVENT, notify);
}

xcb_window_t SelectionOwner(xcb_connection_t* x, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    std::free(reply);
    return owner;
}

bool InternAtoms(xcb_connection_t* x, xcb_atom_t (&atoms)[NameCount])
{
    xcb_intern_atom_cookie_t cookies[NameCount];
    for (int name = 0; name < NameCount; ++name)
        cookies[name] = xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(AtomNames[name])),
                                        AtomNames[name]);
    bool interned = true;
    for (int name = 0; name < NameCount; ++name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x, cookies[name], nullptr);
        interned = interned && reply;
        atoms[name] = reply ? reply->atom : XCB_NONE;
        std::free(reply);
    }
    return interned;
}

xcb_window_t RootWindow(xcb_connection_t* x, int screenNumber)
{
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (; screen.rem > 0 && screenNumber > 0; --screenNumber)
        xcb_screen_next(&screen);
    return screen.rem > 0 ? screen.data->root : XCB_NONE;
}

bool IsEvent(const Event& event, std::uint8_t type)
{
    return (event->response_type & 0x7f) == type;
}

// The server's time now, for taking the clipboard: the time of a change to a property of
// our own window, as the conventions ask (never CurrentTime).
bool ServerTime(Handover& handover)
{
    xcb_change_property(handover.x, XCB_PROP_MODE_APPEND, handover.window, handover.atoms[HandoverProperty],
                        XCB_ATOM_STRING, 8, 0, nullptr);
    while (Event event = NextEvent(handover))
        if (IsEvent(event, XCB_PROPERTY_NOTIFY)) {
            handover.time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
            return true;
        }
    return false;
}

void HandOverTo(Handover& handover, xcb_window_t root)
{
    const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(handover.x, XCB_COPY_FROM_PARENT, handover.window, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &propertyChanges);
    if (!ServerTime(handover))
        return;
    // The clipboard passes from the toolkit's window to this connection's, which serves it
    // from here on; the manager fetches it from there.
    xcb_set_selection_owner(handover.x, handover.window, handover.atoms[Clipboard], handover.time);
    if (SelectionOwner(handover.x, handover.atoms[Clipboard]) != handover.window)
        return;
    // No list of targets in the request's property: the manager saves every target offered.
    xcb_delete_property(handover.x, handover.window, handover.atoms[HandoverProperty]);
    xcb_convert_selection(handover.x, handover.window, handover.atoms[ClipboardManager], handover.atoms[SaveTargets],
                          handover.atoms[HandoverProperty], handover.time);
    while (Event event = NextEvent(handover)) {
        if (IsEvent(event, XCB_SELECTION_REQUEST)) {
            Answer(handover, *reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        } else if (IsEvent(event, XCB_SELECTION_NOTIFY)) {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor == handover.window && notify->selection == handover.atoms[ClipboardManager])
                return; // saved, or refused: either way the manager is done with us
        }
    }
}

} // namespace

void HandOverClipboard(const std::string& utf8Text)
{
    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    Handover handover{x, XCB_NONE, {}, XCB_CURRENT_TIME, utf8Text, Latin1Of(utf8Text),
                      Clock::now() + std::chrono::milliseconds(ClipboardHandoverLimitMs)};
    const xcb_window_t root = xcb_connection_has_error(x) ? XCB_NONE : RootWindow(x, screenNumber);
    if (root != XCB_NONE && InternAtoms(x, handover.atoms)
        && SelectionOwner(x, handover.atoms[ClipboardManager]) != XCB_NONE) {
        handover.window = xcb_generate_id(x);
        HandOverTo(handover, root);
    }
    xcb_disconnect(x);
}

bool ClipboardOpensNow()
{
    return true; // X11 has no lock on its clipboard
}

bool OwnsX11Clipboard(void* connection)
{
    auto* x = static_cast<xcb_connection_t*>(connection);
    constexpr std::string_view Name = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::uint16_t(Name.size()), Name.data()), nullptr);
    const xcb_window_t owner = atom ? SelectionOwner(x, atom->atom) : XCB_NONE;
    std::free(atom);
    // Every resource a client makes has an id of the client's own: its base, and bits of
    // the mask.
    const xcb_setup_t* setup = xcb_get_setup(x);
    return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

void UnmapX11Windows(void* connection, const std::vector<std::uint32_t>& windows)
{
    auto* x = static_cast<xcb_connection_t*>(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    for (const xcb_window_t window : windows) {
        xcb_unmap_window(x, window);
        // The window manager is also told by a synthetic UnmapNotify, as ICCCM 4.1.4 asks.
        xcb_unmap_notify_event_t notice{};
        notice.response_type = XCB_UNMAP_NOTIFY;
        notice.event = root;
        notice.window = window;
        SendEvent(x, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, notice);
    }
    xcb_flush(x);
}
#endif
