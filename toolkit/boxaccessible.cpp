#include "boxaccessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>

#if QT_CONFIG(accessibility_atspi_bridge)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

#include <algorithm>
#endif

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

#if QT_CONFIG(accessibility_atspi_bridge)
// Qt's AT-SPI bridge takes a range of text as the client gives it, and answers the extents
// of a range by asking for every offset in it: a client asking for the range from 0 to
// 2^31 - 1 would hold the window for good. So every range a client asks for is clamped to
// the text before the bridge sees it. The bridge serves every accessible object of the
// program at one path of its connection to the accessibility bus; this object takes its
// place there and hands every request on to it.
class TextRangesClamped : public QDBusVirtualObject {
public:
    QString introspect(const QString& path) const override { return bridge ? bridge->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!bridge)
            return false;
        if (message.interface() == QLatin1String("org.a11y.atspi.Text"))
            ClampRange(message);
        return bridge->handleMessage(message, connection);
    }

    QPointer<QDBusVirtualObject> bridge;

private:
    // The Text methods that take a range, and where its start and end stand among their
    // arguments.
    struct RangeMethod {
        const char* name;
        int start;
    };
    static constexpr RangeMethod RangeMethods[] = {
        {"GetText", 0}, {"GetRangeExtents", 0}, {"AddSelection", 0}, {"SetSelection", 1}};

    static void ClampRange(const QDBusMessage& message)
    {
        const auto method = std::find_if(std::begin(RangeMethods), std::end(RangeMethods),
                                         [&](const RangeMethod& m) { return message.member() == QLatin1String(m.name); });
        QList<QVariant> arguments = message.arguments();
        if (method == std::end(RangeMethods) || arguments.size() < method->start + 2)
            return;
        // The bridge names each object by its accessible id, the last part of the path.
        QAccessibleInterface* object = QAccessible::accessibleInterface(message.path().section('/', -1).toUInt());
        QAccessibleTextInterface* text = object ? object->textInterface() : nullptr;
        if (!text)
            return;
        const int count = text->characterCount();
        for (int at : {method->start, method->start + 1}) {
            const int offset = arguments[at].toInt();
            if (offset != -1) // the end of the text, as AT-SPI writes it
                arguments[at] = std::clamp(offset, 0, count);
        }
        QDBusMessage clamped = message; // the same message: its reply still goes to the client
        clamped.setArguments(arguments);
    }
};

// Qt's bridge registers itself on the accessibility bus once it is active; the program's
// object takes its place right after, on the next pass of the event loop.
class BridgeWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &TakeTheBridgesPlace, Qt::QueuedConnection);
    }

private:
    static void TakeTheBridgesPlace()
    {
        static TextRangesClamped clamped; // for the life of the program
        QDBusConnection bus(QStringLiteral("a11y")); // the bridge's connection, by its name
        const QString path = QStringLiteral("/org/a11y/atspi/accessible");
        auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
        if (!bridge || bridge == &clamped)
            return;
        clamped.bridge = bridge;
        bus.unregisterObject(path);
        if (!bus.registerVirtualObject(path, &clamped, QDBusConnection::SubPath))
            bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
    }
};

void ClampTextRangesOfClients()
{
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}
#else
void ClampTextRangesOfClients() {} // this Qt has no AT-SPI bridge
#endif

} // namespace

void InstallResultBoxAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(ResultBoxFactory);
        ClampTextRangesOfClients();
    }
    installed = true;
}
