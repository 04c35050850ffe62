#include "modtime.h"

#include <cstring>

namespace modTime {

SystemTimeFunction CountSource = nullptr;

void BindCount()
{
    CountSource = BindSystemTime();
}

static std::int32_t ReadCount()
{
    TimeRequest request;
    std::memset(&request, 0, sizeof request);
    request.formatCode = TimeFormatMilliseconds;
    CountSource(&request, sizeof request); // the result code is not examined: a count that
                                           // writes nothing leaves 0
    return request.milliseconds;
}

std::int32_t MarkStart()
{
    return ReadCount();
}

float ElapsedSeconds(std::int32_t mark)
{
    // Wrapping 32-bit difference: exact for any interval under 2^31 ms, also across the
    // moment the signed count passes from 2^31 - 1 to -2^31 and across the wrap to 0.
    auto difference = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadCount())
                                                 - static_cast<std::uint32_t>(mark));
    return static_cast<float>(static_cast<double>(difference) / 1000.0);
}

} // namespace modTime
