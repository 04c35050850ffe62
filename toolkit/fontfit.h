#pragma once

#include <QFont>
#include <QStringList>

class QLineEdit;
class QPushButton;

// Fonts that fit the controls as they are laid out, never larger than the control's font as
// it is (the platform's own, until one is fitted): a box's font fits its height and shows
// whole each of `texts`, those it usually holds (a wider text set later comes in a smaller
// size, see SetWholeText); a button's font shows each of `captions` inside the platform's
// margins.
void FitBoxFont(QLineEdit* box, const QStringList& texts);
void FitButtonFont(QPushButton* button, const QStringList& captions);

// Sets a box's text at once, shown whole from its beginning. A text wider than the box's
// own font shows comes in the largest smaller size that shows it, in that box alone, until
// a text comes that its own font shows.
void SetWholeText(QLineEdit* box, const QString& text);
// The font the box was given, also while it shows a text in a smaller one.
QFont BoxOwnFont(const QLineEdit* box);
