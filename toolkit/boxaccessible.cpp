#include "boxaccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

// A result box as assistive technologies see it: the Text interface (reading, selection,
// caret) and no EditableText, so that no client can change a result.
class ResultBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // EditableText is Qt's one role for a text box (AT-SPI's "text"); what a client may do
    // with it follows from the states and the interfaces below.
    explicit ResultBoxAccessible(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            return box()->text();
        case QAccessible::Description: // not the tooltip, which repeats the name
            return box()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void setText(QAccessible::Text, const QString&) override {} // results are the program's

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The end offsets are one past the last character, as AT-SPI counts them.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }

    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return box()->cursorPosition(); }

    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset < 0 || endOffset < startOffset)
            return {};
        return box()->text().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return int(box()->text().size()); }

    // Measured from the caret, where the box itself draws it: in the middle of the rectangle
    // that the box gives input methods.
    QRect characterRect(int offset) const override
    {
        const QString shown = box()->text();
        if (offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(box()->font());
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretX = caret.x() + caret.width() / 2;
        const int left = caretX + metrics.horizontalAdvance(shown.left(offset))
                         - metrics.horizontalAdvance(shown.left(box()->cursorPosition()));
        const QRect character(left, caret.y(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
        return character.translated(box()->mapToGlobal(QPoint(0, 0)));
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }

    void scrollToSubstring(int, int) override {} // every result shows whole in its box

    // One run of no attributes over the whole text. A screen reader reads a text run by
    // run: runs that end where they begin (Qt's own) cost it the last character.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

QAccessibleInterface* ResultBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new ResultBoxAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

} // namespace

void InstallResultBoxAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(ResultBoxFactory);
    installed = true;
}
