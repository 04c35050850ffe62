#pragma once

// From this call on, assistive technologies (a screen reader, an AT-SPI client) read every
// QLineEdit of the program as a result box: text that can be read, selected and copied,
// reported read-only and not editable, with no way to write it. Qt's own accessible line
// edit offers writing even to a read-only box. Every call of a client to the program's
// accessible objects is checked before Qt's AT-SPI bridge reads it: one with the wrong
// arguments, or one the bridge would mistake for another, is refused with a D-Bus error.
// Called again, it changes nothing.
void InstallResultBoxAccessibility();
