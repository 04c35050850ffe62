#include "variant.h"
#include "workload.h"

// The integer workloads' counting, with every value a VT_I2 Variant and every step an
// operation that dispatches on type codes. Constants are built anew before each use.
void RunVariantWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    Variant pass{}, inner{}, accumulator{};
    VariantLoopState passLoop{}, innerLoop{};

    if (VariantLoopStart(pass, passLoop, MakeI2(1), MakeI2(PassCount), MakeI2(1))) {
        do {
            VariantMove(accumulator, MakeI2(0));
            pump();
            if (VariantEqual(MakeI2(0), VariantRemainder(pass, MakeI2(PassesPerText))))
                progress(VariantToText(pass));
            if (VariantLoopStart(inner, innerLoop, MakeI2(1), MakeI2(AdditionsPerPass), MakeI2(1))) {
                do {
                    VariantMove(accumulator, VariantAdd(accumulator, MakeI2(1)));
                } while (VariantLoopNext(inner, innerLoop));
            }
        } while (VariantLoopNext(pass, passLoop));
    }

    VariantRelease(accumulator);
    VariantRelease(inner);
    VariantRelease(pass);
    VariantRelease(innerLoop.end);
    VariantRelease(innerLoop.step);
    VariantRelease(passLoop.end);
    VariantRelease(passLoop.step);
}
