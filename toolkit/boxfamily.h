#pragma once

#include <span>

class QLineEdit;

// An indexed family of text boxes, held in an array of the owner's that gives the family
// its size: element 0 is laid out with the window; the others are added at run time with
// element 0's settings, hidden, and with no text.
using BoxFamily = std::span<QLineEdit*>;
// Makes `first` element 0 of the family; it must be laid out already.
void StartFamily(BoxFamily family, QLineEdit* first);
QLineEdit* AddFamilyElement(BoxFamily family, int index);
