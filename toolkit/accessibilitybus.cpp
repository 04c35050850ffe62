#include "accessibilitybus.h"

#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(accessibility_atspi_bridge)
#include <QAccessible>
#include <QDBusConnection>
#include <QtGlobal>

#include <dbus/dbus.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Qt's bridge (qtbase src/gui/accessible/linux, as of Qt 6.4), which this file relies on:
// - On the first QAccessible::isActive() it connects to the session bus, unless
//   AT_SPI_BUS_ADDRESS names the accessibility bus, asks org.a11y.Bus whether accessibility
//   is on (two calls that wait for their answers) and, where it is, for the accessibility
//   bus's address, and connects to that bus too. Each connection waits for the bus's
//   answer in the main thread, with no bound.
// - Once active, it waits in the main thread for the registry's answer whenever a client
//   starts or stops listening to events, as long as D-Bus's default, 25 s; and it holds
//   each key press until the registry has answered, or for 100 ms.
// - Its connection to the accessibility bus is the one Qt names "a11y" (boxaccessible.cpp
//   finds it so too); every call it makes on it once it has been cut fails at once, and a
//   key it holds then goes on at once.
// A session bus that libdbus cannot parse makes the bridge give up at once, inactive.
namespace {

constexpr auto Bound = std::chrono::milliseconds(AccessibilityBusBoundMs);
constexpr const char* NoBus = "disabled:"; // an address of no transport: it fails at once

// `ask()` in a thread of its own, for at most the bound: whether it answered true in time.
// A thread still waiting for a bus then is left to it; the program never joins it.
template <typename Ask>
bool AnsweredInTime(Ask ask)
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        bool given = false;
        bool yes = false;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer, ask] {
        const bool yes = ask();
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->given = true;
        answer->yes = yes;
        answer->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(answer->mutex);
    answer->done.wait_for(lock, Bound, [&] { return answer->given; });
    return answer->given && answer->yes;
}

void Close(DBusConnection* connection)
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// The reply to a call with up to two string arguments, or null.
DBusMessage* Call(DBusConnection* bus, const char* service, const char* path, const char* interface,
                  const char* method, const char* first = nullptr, const char* second = nullptr)
{
    DBusMessage* call = dbus_message_new_method_call(service, path, interface, method);
    if (!call)
        return nullptr;
    for (const char* argument : {first, second})
        if (argument)
            dbus_message_append_args(call, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, AccessibilityBusBoundMs, nullptr);
    dbus_message_unref(call);
    return reply;
}

// The reply's first argument, where it is of the basic type `type` or a variant holding one.
bool FirstArgument(DBusMessage* reply, int type, DBusMessageIter* argument)
{
    if (!reply || !dbus_message_iter_init(reply, argument))
        return false;
    if (dbus_message_iter_get_arg_type(argument) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inside;
        dbus_message_iter_recurse(argument, &inside);
        *argument = inside;
    }
    return dbus_message_iter_get_arg_type(argument) == type;
}

// The reply's boolean, false for none; the reply is freed.
bool True(DBusMessage* reply)
{
    DBusMessageIter argument;
    dbus_bool_t value = false;
    if (FirstArgument(reply, DBUS_TYPE_BOOLEAN, &argument))
        dbus_message_iter_get_basic(&argument, &value);
    if (reply)
        dbus_message_unref(reply);
    return value;
}

// The reply's string, empty for none; the reply is freed.
std::string Text(DBusMessage* reply)
{
    DBusMessageIter argument;
    const char* value = "";
    if (FirstArgument(reply, DBUS_TYPE_STRING, &argument))
        dbus_message_iter_get_basic(&argument, &value);
    std::string text = value;
    if (reply)
        dbus_message_unref(reply);
    return text;
}

// A connection to the bus at `address`, not yet answered, or null where no bus is there.
DBusConnection* Open(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    return bus;
}

// Whether the bus answers, naming the connection as it names each client first. The Hello is
// sent as a plain call: libdbus's own registration holds a lock of the whole library while it
// waits, which would hold up Qt's connections too.
bool Answers(DBusConnection* bus)
{
    return !Text(Call(bus, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello")).empty();
}

// Whether a bus is at `address` and answers; the connection is closed again.
bool BusAnswers(const std::string& address)
{
    DBusConnection* bus = Open(address);
    const bool answers = bus && Answers(bus);
    if (bus)
        Close(bus);
    return answers;
}

bool StatusOn(DBusConnection* session, const char* status)
{
    return True(Call(session, "org.a11y.Bus", "/org/a11y/bus", DBUS_INTERFACE_PROPERTIES, "Get", "org.a11y.Status",
                     status));
}

// Where the bridge would connect: the accessibility bus's address, or empty where it would
// connect to none. `step` names the bus being asked.
std::string AccessibilityBusAddress(DBusConnection* session, std::atomic<const char*>& step)
{
    step = "the accessibility bus launcher (org.a11y.Bus on the session bus)";
    if (!True(Call(session, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", "org.a11y.Bus")))
        return {};
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !StatusOn(session, "ScreenReaderEnabled")
        && !StatusOn(session, "IsEnabled"))
        return {};
    return Text(Call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
}

// Whether each bus that the bridge would wait for answers. Where there is no bus to ask (no
// address, or none at it), the bridge does not wait either, or finds a bus its own way.
bool BusesAnswer(std::atomic<const char*>& step)
{
    std::string address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS").toStdString();
    if (address.empty()) {
        DBusConnection* session = Open(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString());
        if (!session)
            return true;
        const bool answers = Answers(session);
        if (answers)
            address = AccessibilityBusAddress(session, step);
        Close(session);
        if (!answers)
            return false;
        if (address.empty())
            return true;
    }
    step = "the accessibility bus";
    DBusConnection* bus = Open(address);
    const bool answers = !bus || Answers(bus);
    if (bus)
        Close(bus);
    return answers;
}

// The D-Bus address of the bus at the other end of the local socket `socket`, or empty.
std::string PeerAddress(int socket)
{
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX
        || length <= offsetof(sockaddr_un, sun_path))
        return {};
    const bool abstract = peer.sun_path[0] == '\0';
    std::string name(peer.sun_path + abstract, length - offsetof(sockaddr_un, sun_path) - abstract);
    if (!abstract)
        name = name.c_str(); // up to its terminating zero
    char* escaped = dbus_address_escape_value(name.c_str());
    if (!escaped)
        return {};
    std::string address = std::string(abstract ? "unix:abstract=" : "unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// Watches the bridge's connection, whose socket is `socket` (a duplicate, the program's
// own), for the rest of the program: looks at it five times a second, and where what the
// bridge sent has lain untaken for three looks in a row, asks the bus on a connection of its
// own. A bus that answers nothing within the bound is given up.
void WatchTheBridgesConnection(int socket, std::string address)
{
    constexpr auto betweenLooks = std::chrono::milliseconds(200);
    constexpr int untakenLooks = 3;
    int untaken = 0;
    for (;;) {
        std::this_thread::sleep_for(betweenLooks);
        int waiting = 0; // bytes sent that the bus has not read yet
        untaken = ioctl(socket, SIOCOUTQ, &waiting) == 0 && waiting > 0 ? untaken + 1 : 0;
        if (untaken < untakenLooks)
            continue;
        untaken = 0;
        if (AnsweredInTime([address] { return BusAnswers(address); }))
            continue;
        shutdown(socket, SHUT_RDWR);
        std::fprintf(stderr,
                     "tembrel: the accessibility bus has stopped answering (no answer within %d s): the window goes "
                     "on without accessibility, which a screen reader can no longer read\n",
                     AccessibilityBusBoundMs / 1000);
        return;
    }
}

class BridgeWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active || watching)
            return;
        auto* connection = static_cast<DBusConnection*>(QDBusConnection(QStringLiteral("a11y")).internalPointer());
        int socket = -1;
        if (!connection || !dbus_connection_get_socket(connection, &socket))
            return;
        const int own = dup(socket);
        const std::string address = PeerAddress(own);
        if (own < 0 || address.empty()) {
            if (own >= 0)
                close(own);
            return;
        }
        watching = true;
        std::thread(WatchTheBridgesConnection, own, address).detach();
    }

private:
    bool watching = false;
};

} // namespace

void GiveUpAccessibilityWithoutItsBus()
{
    dbus_threads_init_default();
    auto step = std::make_shared<std::atomic<const char*>>("the session bus");
    if (AnsweredInTime([step] { return BusesAnswer(*step); }))
        return;
    std::fprintf(stderr,
                 "tembrel: %s does not answer (no answer within %d s): the window opens without accessibility, which "
                 "a screen reader cannot read\n",
                 step->load(), AccessibilityBusBoundMs / 1000);
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoBus);
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

void GiveUpAccessibilityWhenItsBusStops()
{
    static BridgeWatch watch; // for the life of the program
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive())
        watch.accessibilityActiveChanged(true);
}
#else
void GiveUpAccessibilityWithoutItsBus() {} // this Qt has no AT-SPI bridge: no bus to wait for
void GiveUpAccessibilityWhenItsBusStops() {}
#endif
