// Preloaded into tembrel by bench-window.sh: records, with CLOCK_MONOTONIC nanoseconds, the
// calls that the program itself makes (their return address lies in the main executable)
// to the Qt functions a run goes through and to the clock:
//
//   M mono clock_gettime(CLOCK_MONOTONIC): a reading of the millisecond count (the
//            stopwatch's mark or its reading); also the window's width at that moment
//   R real clock_gettime(CLOCK_REALTIME): a reading of the time of day
//   T text QLineEdit::setText, with the box's objectName, its "boxIndex" and the text
//   S show QWidget::show or QWidget::setVisible(true), with the widget's objectName and
//            "boxIndex"
//   P pump QCoreApplication::processEvents (both overloads)
//   C call QWidget::repaint, QWidget::update, QCoreApplication::sendEvent and
//            sendPostedEvents
//
// Each call is forwarded to the real function (dlsym RTLD_NEXT). Records are kept in memory
// while a run goes on and written out, one line each, to the file named by
// TEMBREL_TRACE only after an elapsed text (one ending in " seconds") has been set, at the
// program's end, or when the buffer is full, so that writing costs nothing inside a run.
//
// Line format, tab-separated: begin_ns end_ns kind name index text (kinds M R T S P C)

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum class Kind : char { Mono = 'M', Real = 'R', Text = 'T', Show = 'S', Pump = 'P', Call = 'C' };

struct Record {
    std::uint64_t begin, end;
    Kind kind;
    int index; // "boxIndex", -1 where there is none
    char name[24];
    char text[40]; // the text set; for Mono the window's width in pixels
};

constexpr std::size_t Capacity = 1 << 16;
Record records[Capacity];
std::size_t recordCount = 0;
int traceFile = -2; // -2: not opened yet, -1: no trace wanted

std::uintptr_t programBegin = 0, programEnd = 0;
QWidget* programWindow = nullptr;

using ClockFunction = int (*)(clockid_t, timespec*);
ClockFunction realClock = nullptr;

template <class F>
F Next(const char* mangled)
{
    void* found = dlsym(RTLD_NEXT, mangled);
    if (!found) {
        std::fprintf(stderr, "tembrel trace: %s not found\n", mangled);
        std::_Exit(3);
    }
    return reinterpret_cast<F>(found);
}

int FindProgram(dl_phdr_info* info, std::size_t, void*)
{
    // The first object listed is the main executable; its lowest and highest loaded
    // addresses bound the program's own code.
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (start < low)
            low = start;
        if (start + segment.p_memsz > high)
            high = start + segment.p_memsz;
    }
    programBegin = low;
    programEnd = high;
    return 1;
}

bool FromProgram(void* returnAddress)
{
    if (!programEnd)
        dl_iterate_phdr(FindProgram, nullptr);
    auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    return address >= programBegin && address < programEnd;
}

std::uint64_t Now()
{
    if (!realClock)
        realClock = Next<ClockFunction>("clock_gettime");
    timespec now;
    realClock(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

void CopyAscii(char* target, std::size_t size, const QString& text)
{
    std::size_t n = 0;
    for (QChar c : text) {
        if (n + 1 >= size)
            break;
        char16_t u = c.unicode();
        target[n++] = u >= 0x20 && u < 0x7f && u != '\t' ? char(u) : '?';
    }
    target[n] = 0;
}

// Writes the first `used` bytes of `lines` to the trace and empties it.
bool WriteAll(const char* lines, std::size_t& used)
{
    for (std::size_t done = 0; done < used;) {
        ssize_t written = write(traceFile, lines + done, used - done);
        if (written <= 0)
            return false;
        done += std::size_t(written);
    }
    used = 0;
    return true;
}

void Flush()
{
    if (traceFile == -2) {
        const char* path = std::getenv("TEMBREL_TRACE");
        traceFile = path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (traceFile >= 0) {
        static char lines[1 << 16];
        std::size_t used = 0;
        for (std::size_t i = 0; i < recordCount; ++i) {
            if (sizeof lines - used < 160 && !WriteAll(lines, used))
                break;
            const Record& r = records[i];
            int length = std::snprintf(lines + used, 160, "%llu\t%llu\t%c\t%s\t%d\t%s\n",
                                       static_cast<unsigned long long>(r.begin),
                                       static_cast<unsigned long long>(r.end), static_cast<char>(r.kind),
                                       r.name[0] ? r.name : "-", r.index, r.text);
            if (length > 0 && length < 160)
                used += std::size_t(length);
        }
        WriteAll(lines, used);
    }
    recordCount = 0;
}

Record& Add(Kind kind, std::uint64_t begin)
{
    if (recordCount == Capacity)
        Flush();
    Record& r = records[recordCount++];
    r.begin = begin;
    r.end = begin;
    r.kind = kind;
    r.index = -1;
    r.name[0] = 0;
    r.text[0] = 0;
    return r;
}

void Describe(Record& r, const QObject* object)
{
    CopyAscii(r.name, sizeof r.name, object->objectName());
    QVariant index = object->property("boxIndex");
    r.index = index.isValid() ? index.toInt() : -1;
}

void TraceCall(const char* function, const QObject* object, std::uint64_t begin)
{
    Record& r = Add(Kind::Call, begin);
    r.end = Now();
    if (object)
        Describe(r, object);
    std::snprintf(r.text, sizeof r.text, "%s", function);
}

} // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* time) noexcept
{
    if (!realClock)
        realClock = Next<ClockFunction>("clock_gettime");
    int result = realClock(clock, time);
    if (result == 0 && (clock == CLOCK_MONOTONIC || clock == CLOCK_REALTIME)
        && FromProgram(__builtin_return_address(0))) {
        std::uint64_t at = std::uint64_t(time->tv_sec) * 1000000000u + std::uint64_t(time->tv_nsec);
        if (clock == CLOCK_MONOTONIC) {
            Record& r = Add(Kind::Mono, at);
            if (programWindow)
                std::snprintf(r.text, sizeof r.text, "%d", programWindow->width());
        } else {
            Add(Kind::Real, Now());
        }
    }
    return result;
}

// QLineEdit::setText(const QString&)
void _ZN9QLineEdit7setTextERK7QString(QLineEdit* box, const QString& text)
{
    static auto real = Next<void (*)(QLineEdit*, const QString&)>("_ZN9QLineEdit7setTextERK7QString");
    if (!FromProgram(__builtin_return_address(0)))
        return real(box, text);
    std::uint64_t begin = Now();
    real(box, text);
    std::uint64_t end = Now();
    Record& r = Add(Kind::Text, begin);
    r.end = end;
    Describe(r, box);
    CopyAscii(r.text, sizeof r.text, text);
    if (text.endsWith(QLatin1String(" seconds")))
        Flush();
}

// QWidget::show()
void _ZN7QWidget4showEv(QWidget* widget)
{
    static auto real = Next<void (*)(QWidget*)>("_ZN7QWidget4showEv");
    if (!FromProgram(__builtin_return_address(0)))
        return real(widget);
    if (widget->isWindow() && !programWindow)
        programWindow = widget;
    std::uint64_t begin = Now();
    real(widget);
    std::uint64_t end = Now();
    Record& r = Add(Kind::Show, begin);
    r.end = end;
    Describe(r, widget);
}

// QWidget::setVisible(bool), where the program calls it directly rather than through show()
void _ZN7QWidget10setVisibleEb(QWidget* widget, bool visible)
{
    static auto real = Next<void (*)(QWidget*, bool)>("_ZN7QWidget10setVisibleEb");
    if (!FromProgram(__builtin_return_address(0)) || !visible)
        return real(widget, visible);
    std::uint64_t begin = Now();
    real(widget, visible);
    std::uint64_t end = Now();
    Record& r = Add(Kind::Show, begin);
    r.end = end;
    Describe(r, widget);
}

// Other ways to have a box painted or events handled: QWidget::repaint(), QWidget::update(),
// QCoreApplication::sendEvent and sendPostedEvents(QObject*, int).
void _ZN7QWidget7repaintEv(QWidget* widget)
{
    static auto real = Next<void (*)(QWidget*)>("_ZN7QWidget7repaintEv");
    if (!FromProgram(__builtin_return_address(0)))
        return real(widget);
    std::uint64_t begin = Now();
    real(widget);
    TraceCall("repaint", widget, begin);
}

void _ZN7QWidget6updateEv(QWidget* widget)
{
    static auto real = Next<void (*)(QWidget*)>("_ZN7QWidget6updateEv");
    if (!FromProgram(__builtin_return_address(0)))
        return real(widget);
    std::uint64_t begin = Now();
    real(widget);
    TraceCall("update", widget, begin);
}

// QCoreApplication::sendEvent, inline, calls this.
bool _ZN16QCoreApplication15notifyInternal2EP7QObjectP6QEvent(QObject* receiver, QEvent* event)
{
    static auto real = Next<bool (*)(QObject*, QEvent*)>("_ZN16QCoreApplication15notifyInternal2EP7QObjectP6QEvent");
    if (!FromProgram(__builtin_return_address(0)))
        return real(receiver, event);
    std::uint64_t begin = Now();
    bool result = real(receiver, event);
    char function[32];
    std::snprintf(function, sizeof function, "sendEvent %d", static_cast<int>(event->type()));
    TraceCall(function, receiver, begin);
    return result;
}

void _ZN16QCoreApplication16sendPostedEventsEP7QObjecti(QObject* receiver, int eventType)
{
    static auto real = Next<void (*)(QObject*, int)>("_ZN16QCoreApplication16sendPostedEventsEP7QObjecti");
    if (!FromProgram(__builtin_return_address(0)))
        return real(receiver, eventType);
    std::uint64_t begin = Now();
    real(receiver, eventType);
    TraceCall("sendPostedEvents", receiver, begin);
}

// QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags)
void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE(
    QEventLoop::ProcessEventsFlags flags)
{
    static auto real = Next<void (*)(QEventLoop::ProcessEventsFlags)>(
        "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE");
    if (!FromProgram(__builtin_return_address(0)))
        return real(flags);
    std::uint64_t begin = Now();
    real(flags);
    std::uint64_t end = Now();
    Record& r = Add(Kind::Pump, begin);
    r.end = end;
}

// QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags, int maxtime)
void _ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi(
    QEventLoop::ProcessEventsFlags flags, int maxtime)
{
    static auto real = Next<void (*)(QEventLoop::ProcessEventsFlags, int)>(
        "_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEEi");
    if (!FromProgram(__builtin_return_address(0)))
        return real(flags, maxtime);
    std::uint64_t begin = Now();
    real(flags, maxtime);
    std::uint64_t end = Now();
    Record& r = Add(Kind::Pump, begin);
    r.end = end;
}

// The program ends with _Exit, which runs no destructors: write what is left first.
void _Exit(int status) noexcept
{
    static auto real = Next<void (*)(int)>("_Exit");
    Flush();
    real(status);
    __builtin_unreachable();
}

} // extern "C"

__attribute__((destructor)) static void FlushAtExit()
{
    Flush();
}
