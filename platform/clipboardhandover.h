#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Keeps `text`, which the program has put on the clipboard, on the clipboard after the
// program has ended at once, with no event loop left to serve it.
// - Windows: the clipboard's data is rendered now and left with the system.
// - X11: a clipboard manager that runs is asked to take the text, as a program that ends
//   normally asks it; the request is served on a connection of its own, so no event of the
//   program's own windows is handled meanwhile. It offers the text in UTF-8 (UTF8_STRING,
//   text/plain;charset=utf-8, TEXT) and, where every character is in Latin-1, as STRING in
//   Latin-1. With no manager there is nothing to do: X11 keeps no text of a client that
//   has gone.
// It waits for the manager at most ClipboardHandoverLimitMs.
inline constexpr int ClipboardHandoverLimitMs = 2000;
void HandOverClipboard(const std::string& utf8Text);

// Whether the clipboard can be opened now: on Windows not while another program has it open
// (a program opens it to read or to write it, for a moment). Elsewhere always.
bool ClipboardOpensNow();

// X11 alone, on the toolkit's own connection (an xcb_connection_t):
// Whether the X server's clipboard is owned by a window of `connection`. The toolkit takes
// itself for the owner as soon as it has asked to be, even where the server refused: as it
// does when another client took the clipboard after the key press that asked for the copy.
bool OwnsX11Clipboard(void* connection);
// Takes `windows`, top-level windows of `connection`, off the screen now: unmapped, as the
// conventions withdraw a window, and flushed to the server, with no event handled.
void UnmapX11Windows(void* connection, const std::vector<std::uint32_t>& windows);
