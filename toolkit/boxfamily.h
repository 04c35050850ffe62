#pragma once

class QLineEdit;

// An indexed family of text boxes: element 0 is laid out with the window; elements 1 to
// 5 are added at run time with element 0's settings, hidden, and with no text.
inline constexpr int FamilySize = 6;
struct BoxFamily {
    QLineEdit* elements[FamilySize] = {};
};
// Makes `first` element 0 of the family; it must be laid out already.
void StartFamily(BoxFamily& family, QLineEdit* first);
QLineEdit* AddFamilyElement(BoxFamily& family, int index);
