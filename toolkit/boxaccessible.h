#pragma once

// From this call on, assistive technologies (a screen reader, an AT-SPI client) read every
// QLineEdit of the program as a result box: text that can be read, selected and copied,
// reported read-only and not editable, with no way to write it. Qt's own accessible line
// edit offers writing even to a read-only box. Called again, it changes nothing.
void InstallResultBoxAccessibility();
