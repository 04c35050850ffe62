#pragma once

#include <string>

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
