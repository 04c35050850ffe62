#pragma once

// Texts as tembrel-bench's CSV and JSON forms write them, whatever they hold: the
// machine's names come from outside the program (the processor, os-release, the kernel).

#include <string>

// A field as CSV has it (RFC 4180): quoted, its quotes doubled, where it holds a
// separator, a quote or a line break; else as it is.
std::string CsvField(const std::string& field);

// A JSON string (RFC 8259), quoted: quotes and backslashes escaped, control characters as
// \u00XX, and each byte that begins no UTF-8 sequence as \ufffd, the replacement
// character, since JSON text is UTF-8.
std::string JsonString(const std::string& text);
