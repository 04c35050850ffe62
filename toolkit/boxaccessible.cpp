#include "boxaccessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>

#if QT_CONFIG(accessibility_atspi_bridge)
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QXmlStreamReader>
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

    // A screen reader reads a box character by character, word by word, or whole. Qt's own
    // reading of the item at an offset loops for good where no boundary follows it (a word
    // or sentence at the end of the text), so the box answers these itself.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override
    {
        return item(offset, type, -1, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        return item(offset, type, 0, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override
    {
        return item(offset, type, 1, startOffset, endOffset);
    }

    // One run of no attributes over the whole text. A screen reader reads a text run by
    // run: runs that end where they begin (Qt's own) cost it the last character.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    // Where the items of TYPE begin, from 0, and the text's length after them: its
    // characters; its words, each a run of other characters with the spaces after it (a
    // figure, its unit, a time); or the whole text, which is one line of one sentence.
    QList<int> itemStarts(QAccessible::TextBoundaryType type) const
    {
        const QString shown = box()->text();
        QList<int> starts{0};
        if (type == QAccessible::CharBoundary) {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
            for (int at = characters.toNextBoundary(); at > 0 && at < shown.size(); at = characters.toNextBoundary())
                starts.append(at);
        } else if (type == QAccessible::WordBoundary) {
            for (int at = 1; at < shown.size(); ++at) {
                if (shown.at(at - 1).isSpace() && !shown.at(at).isSpace())
                    starts.append(at);
            }
        }
        if (!shown.isEmpty())
            starts.append(int(shown.size()));
        return starts;
    }

    // The item of TYPE that holds OFFSET (-1: the end of the text, as Qt's callers write it),
    // or the one STEP items before or after it; an empty item at either end where there is
    // none, and offsets of -1 for an offset outside the text.
    QString item(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset, int* endOffset) const
    {
        const QString shown = box()->text();
        if (offset == -1)
            offset = int(shown.size());
        if (offset < 0 || offset > shown.size()) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const QList<int> starts = itemStarts(type);
        const qsizetype holding = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
        const qsizetype wanted = holding + step; // at the text's end, the empty item after the last
        if (wanted < 0 || wanted >= starts.size() - 1) {
            *startOffset = *endOffset = wanted < 0 ? 0 : int(shown.size());
            return {};
        }
        *startOffset = starts[wanted];
        *endOffset = starts[wanted + 1];
        return shown.mid(*startOffset, *endOffset - *startOffset);
    }
};

QAccessibleInterface* ResultBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new ResultBoxAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

#if QT_CONFIG(accessibility_atspi_bridge)
// What one accessible object declares in the bridge's introspection data: for each
// interface, the signature of each method's arguments and the access of each property.
struct Declared {
    QHash<QString, QHash<QString, QString>> methods;    // interface, method: its in-signature
    QHash<QString, QHash<QString, QString>> properties; // interface, property: "read" or "readwrite"
};

// The interfaces that D-Bus gives every object and the bridge leaves to QtDBus (libdbus
// answers org.freedesktop.DBus.Peer before any object sees it).
struct StandardMethod {
    const char* interface;
    const char* method;
    const char* signature;
};
constexpr StandardMethod StandardMethods[] = {
    {"org.freedesktop.DBus.Properties", "Get", "ss"},
    {"org.freedesktop.DBus.Properties", "Set", "ssv"},
    {"org.freedesktop.DBus.Properties", "GetAll", "s"},
    {"org.freedesktop.DBus.Introspectable", "Introspect", ""},
};

// The bridge's introspection of one object is a run of <interface> elements; an object it
// does not know has none.
Declared ReadDeclared(const QString& introspection)
{
    Declared declared;
    if (introspection.isEmpty())
        return declared;
    QXmlStreamReader xml(QLatin1String("<node>") + introspection + QLatin1String("</node>"));
    QString interface, method;
    while (!xml.atEnd()) { // also at an error
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("method"))
            method.clear();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("interface")) {
            interface = attributes.value(QLatin1String("name")).toString();
        } else if (xml.name() == QLatin1String("method")) {
            method = attributes.value(QLatin1String("name")).toString();
            declared.methods[interface][method]; // a method without arguments has an empty signature
        } else if (xml.name() == QLatin1String("property")) {
            declared.properties[interface][attributes.value(QLatin1String("name")).toString()] =
                attributes.value(QLatin1String("access")).toString();
        } else if (xml.name() == QLatin1String("arg") && !method.isEmpty()
                   && attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
            declared.methods[interface][method] += attributes.value(QLatin1String("type"));
        }
    }
    for (const StandardMethod& standard : StandardMethods)
        declared.methods[QLatin1String(standard.interface)][QLatin1String(standard.method)] =
            QLatin1String(standard.signature);
    return declared;
}

// The program's own answer to a call that the bridge must not see, or an invalid message
// where the bridge may take the call. The bridge reads each argument it expects without
// looking whether the client sent it, so a call without its arguments, or with others,
// would end the program; so would a call that reaches one of its methods by another way:
// - a property read or written through org.freedesktop.DBus.Properties: the bridge takes
//   any property name as the name of a method (Get of "RangeExtents" reads three arguments
//   where two came), and GetAll as a Get;
// - a property written by a direct call of its setter (Application's SetId reads a third
//   argument);
// - an AT-SPI interface that the object does not offer: the bridge serves EditableText to
//   every object, writing through its text, and an insertion far past the text would grow
//   a string to 2^31 characters.
// An object the bridge does not know, and a method or interface outside AT-SPI's, are the
// bridge's to answer: it says that it does not serve them.
QDBusMessage Refusal(const QDBusMessage& message, const Declared& declared)
{
    if (declared.methods.isEmpty())
        return {};
    const QString interface = message.interface();
    const QString member = message.member();
    const auto methods = declared.methods.constFind(interface);
    if (methods != declared.methods.cend() && methods->contains(member) && methods->value(member) != message.signature())
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("%1.%2 takes (%3), not (%4)")
                                            .arg(interface, member, methods->value(member), message.signature()));
    if (interface == QLatin1String("org.freedesktop.DBus.Properties")) {
        if (member == QLatin1String("GetAll"))
            return message.createErrorReply(QDBusError::NotSupported,
                                            QStringLiteral("each property is read by Get on its own"));
        if (member != QLatin1String("Get") && member != QLatin1String("Set"))
            return {};
        const QList<QVariant> arguments = message.arguments();
        const QString owner = arguments.at(0).toString();
        const QString property = arguments.at(1).toString();
        const QString access = declared.properties.value(owner).value(property);
        if (access.isEmpty())
            return message.createErrorReply(QDBusError::UnknownProperty,
                                            QStringLiteral("no property %1 of %2 here").arg(property, owner));
        if (member == QLatin1String("Set") && access != QLatin1String("readwrite"))
            return message.createErrorReply(QDBusError::PropertyReadOnly,
                                            QStringLiteral("%1 of %2 is read-only").arg(property, owner));
        return {};
    }
    if (!interface.startsWith(QLatin1String("org.a11y.atspi.")))
        return {};
    if (methods == declared.methods.cend())
        return message.createErrorReply(QDBusError::UnknownInterface,
                                        QStringLiteral("this object does not offer %1").arg(interface));
    if (member.startsWith(QLatin1String("Set")) && declared.properties.value(interface).contains(member.mid(3)))
        return message.createErrorReply(QDBusError::UnknownMethod,
                                        QStringLiteral("%1 is written by org.freedesktop.DBus.Properties.Set")
                                            .arg(member.mid(3)));
    return {};
}

// The Text methods that take a range, and where its start and end stand among their
// arguments.
struct RangeMethod {
    const char* name;
    int start;
};
constexpr RangeMethod RangeMethods[] = {{"GetText", 0}, {"GetRangeExtents", 0}, {"AddSelection", 0}, {"SetSelection", 1}};

// Qt's AT-SPI bridge takes a range of text as the client gives it, and answers the extents
// of a range by asking for every offset in it: a client asking for the range from 0 to
// 2^31 - 1 would hold the window for good. So a range is clamped to the text, its end of
// -1 (the end of the text, as AT-SPI writes it) made the text's length. MESSAGE's
// signature has been checked: its range is there.
void ClampRange(QDBusMessage& message)
{
    const auto method = std::find_if(std::begin(RangeMethods), std::end(RangeMethods),
                                     [&](const RangeMethod& m) { return message.member() == QLatin1String(m.name); });
    if (method == std::end(RangeMethods))
        return;
    // The bridge names each object by its accessible id, the last part of the path.
    QAccessibleInterface* object = QAccessible::accessibleInterface(message.path().section('/', -1).toUInt());
    QAccessibleTextInterface* text = object ? object->textInterface() : nullptr;
    if (!text)
        return;
    const int count = text->characterCount();
    QList<QVariant> arguments = message.arguments();
    const int start = arguments[method->start].toInt();
    const int end = arguments[method->start + 1].toInt();
    arguments[method->start] = std::clamp(start, 0, count);
    arguments[method->start + 1] = end == -1 ? count : std::clamp(end, 0, count);
    message.setArguments(arguments);
}

// The bridge serves every accessible object of the program at one path of its connection
// to the accessibility bus; this object takes its place there, checks each call, and hands
// on to the bridge the calls it may take.
class CheckedCalls : public QDBusVirtualObject {
public:
    QString introspect(const QString& path) const override { return bridge ? bridge->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!bridge)
            return false;
        const QDBusMessage refusal = Refusal(message, declaredIn(bridge->introspect(message.path())));
        if (refusal.type() == QDBusMessage::ErrorMessage)
            return connection.send(refusal);
        // The bridge reads the arguments of the message it is handed and answers the client
        // through it: so the clamped copy, which keeps the client's sender and serial, is the
        // one handed on, whether or not setting its arguments changes the original too
        // (QDBusMessage's copies share them today).
        QDBusMessage handedOn = message;
        if (message.interface() == QLatin1String("org.a11y.atspi.Text"))
            ClampRange(handedOn);
        return bridge->handleMessage(handedOn, connection);
    }

    QPointer<QDBusVirtualObject> bridge;

private:
    // Each introspection read once: the objects come in a few kinds, each with the same text.
    const Declared& declaredIn(const QString& introspection)
    {
        auto found = declarations.constFind(introspection);
        if (found == declarations.cend())
            found = declarations.insert(introspection, ReadDeclared(introspection));
        return *found;
    }

    QHash<QString, Declared> declarations;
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
        static CheckedCalls checked; // for the life of the program
        QDBusConnection bus(QStringLiteral("a11y")); // the bridge's connection, by its name
        const QString path = QStringLiteral("/org/a11y/atspi/accessible");
        auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(path));
        if (!bridge || bridge == &checked)
            return;
        checked.bridge = bridge;
        bus.unregisterObject(path);
        if (!bus.registerVirtualObject(path, &checked, QDBusConnection::SubPath))
            bus.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
    }
};

void CheckCallsOfClients()
{
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}
#else
void CheckCallsOfClients() {} // this Qt has no AT-SPI bridge
#endif

} // namespace

void InstallResultBoxAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(ResultBoxFactory);
        CheckCallsOfClients();
    }
    installed = true;
}
