// Preloaded into the real program by the end-to-end test of a copy that the X server refuses
// (LD_PRELOAD): the program stops itself (SIGSTOP) each time one of its copies reaches the
// toolkit, before the toolkit asks the server for the clipboard, so that the test can let
// another client take the clipboard meanwhile, and then lets it go on. The toolkit asks with
// the time of the last event it has handled: the other client's, later, wins.
//
// The call is handed on to Qt's own function, found by its symbol: if Qt no longer has it,
// the program ends at its first copy with a line that names it.
#include <QClipboard>
#include <QMimeData>

#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

void QClipboard::setMimeData(QMimeData* data, Mode mode)
{
    constexpr const char* Symbol = "_ZN10QClipboard11setMimeDataEP9QMimeDataNS_4ModeE";
    using SetMimeData = void (*)(QClipboard*, QMimeData*, Mode);
    static const auto qtsOwn = reinterpret_cast<SetMimeData>(dlsym(RTLD_NEXT, Symbol));
    if (!qtsOwn) {
        std::fprintf(stderr, "stopatcopy: Qt has no %s\n", Symbol);
        std::_Exit(98);
    }
    raise(SIGSTOP);
    qtsOwn(this, data, mode);
}
