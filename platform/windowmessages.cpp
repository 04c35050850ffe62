#include "windowmessages.h"

#if defined(_WIN32)
#include <windows.h>

bool WindowMessagesMayWait()
{
    // The high word holds the kinds of message in the queue now, seen or not.
    return HIWORD(GetQueueStatus(QS_ALLINPUT)) != 0;
}

#else

bool WindowMessagesMayWait()
{
    return true;
}

#endif
