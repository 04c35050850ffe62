#include <cstdint>
#include <string>

#include "checked.h"
#include "workload.h"

// The progress text, built out of line: the counting function holds the counting and the
// calls it makes, and nothing that the text conversion brings with it. Nor does the
// counting function know which registers the conversion leaves alone, which at link time
// depends on the rest of the program: the window and tembrel-bench run the same code.
template <class T>
NEVER_SPECIALISED static std::string PassText(T pass)
{
    return std::to_string(pass);
}

// One counting run in the integer type T: every bound test, addition and overflow test
// below happens at run time, one by one, in T's own width. The accumulator is never read,
// so it and the counters are hidden from the optimiser at the points where it could
// otherwise drop an overflow test it proves cannot fire, or the additions altogether.
// The bounds, too, are hidden and so compared from a register: against an immediate
// operand, Clang widens a 16-bit compare into a sign extension and a 32-bit compare.
template <class T>
static void CountInWidth(const ProgressSink& progress, const PumpEvents& pump)
{
    constexpr T passes = PassCount, additions = AdditionsPerPass, progressEvery = PassesPerText, one = 1;
    for (T pass = one;;) {
        T lastPass = passes;
        HideFromOptimizer(lastPass);
        HideFromOptimizer(pass);
        if (pass > lastPass)
            return;
        T accumulator = 0;
        pump();
        if (pass % progressEvery == 0)
            progress(PassText(pass));
        T lastAddition = additions;
        HideFromOptimizer(lastAddition);
        for (T inner = one;;) {
            HideFromOptimizer(inner);
            if (inner > lastAddition)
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
