#include <cstdint>
#include <string>

#include "checked.h"
#include "workload.h"

// One counting run in the integer type T: every bound test, addition and overflow test
// below happens at run time, one by one, in T's own width. The accumulator is never read,
// so it and the counters are hidden from the optimiser at the points where it could
// otherwise drop an overflow test it proves cannot fire, or the additions altogether.
template <class T>
static void CountInWidth(const ProgressSink& progress, const PumpEvents& pump)
{
    constexpr T passes = 200, additions = 32000, progressEvery = 10, one = 1;
    for (T pass = one;;) {
        HideFromOptimizer(pass);
        if (pass > passes)
            return;
        T accumulator = 0;
        pump();
        if (pass % progressEvery == 0)
            progress(std::to_string(pass));
        for (T inner = one;;) {
            HideFromOptimizer(inner);
            if (inner > additions)
                break;
            HideFromOptimizer(accumulator);
            accumulator = AddChecked(accumulator, one);
            HideFromOptimizer(inner);
            inner = AddChecked(inner, one);
        }
        HideFromOptimizer(pass);
        pass = AddChecked(pass, one);
    }
}

void RunLongWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    CountInWidth<std::int32_t>(progress, pump);
}

void RunShortWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    CountInWidth<std::int16_t>(progress, pump);
}
