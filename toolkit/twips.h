#pragma once

class QWidget;

// Positions and sizes are in twips, 1440 to the inch, converted with the screen's logical
// DPI (15 twips a pixel at 96 DPI), across and down each at its own. A value that was set is held in single precision and
// reads back exactly, as long as the widget has not been moved by other means.
float LeftTwips(const QWidget* widget);
void SetLeftTwips(QWidget* widget, float left);
float TopTwips(const QWidget* widget);
float WidthTwips(const QWidget* widget);
float HeightTwips(const QWidget* widget);
void PlaceTwips(QWidget* widget, float left, float top, float width, float height);
// Gives `copy` the pixels of `original`'s place and the twips held for it.
void CopyPlace(QWidget* copy, const QWidget* original);

// The window's outer width: its client width plus the frame that the window system
// reports (0 where it reports none).
float OuterWidthTwips(const QWidget* window);
void SetOuterWidthTwips(QWidget* window, float width);
