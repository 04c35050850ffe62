#include "variant.h"

#include "checked.h"
#include "failure.h"

// Each operation takes the common pair of type codes (VT_I2 with VT_I2) first and leaves
// every other case to a cold path of its own. The operations are never inlined, cloned or
// specialised for the arguments one caller happens to pass. A fast path leaves for its
// cold path with a jump and its own arguments (TAIL_CALL), and so needs no stack frame;
// the cold paths are never specialised either, so that they keep those parameters.

[[noreturn, gnu::cold]] static void TypeMismatch()
{
    ReportFailure("Type mismatch");
}

// The rules, each in one place.

static std::int16_t SumI2(std::int16_t left, std::int16_t right)
{
    return AddChecked(left, right);
}

static std::int16_t RemainderI2(std::int16_t dividend, std::int16_t divisor)
{
    if (divisor == 0) [[unlikely]]
        ReportFailure("Division by zero");
    return static_cast<std::int16_t>(dividend % divisor); // truncated towards zero
}

// Counting loops count upwards; a step of zero or below would never end or never begin.
static void CheckStep(std::int16_t step)
{
    if (step <= 0) [[unlikely]]
        ReportFailure("Invalid procedure call or argument: a loop's step must be positive");
}

static bool LoopGoesOn(std::int16_t counter, std::int16_t end)
{
    return counter <= end;
}

// Any other combination: VT_EMPTY reads as 0, as in OLE Automation arithmetic; a type
// code this program does not know is a type mismatch.
[[gnu::cold, gnu::noinline]] static std::int16_t CoerceToI2(const Variant& value)
{
    switch (value.vt) {
    case VT_I2:
        return I2Of(value);
    case VT_EMPTY:
        return 0;
    }
    TypeMismatch();
}

static bool HoldsNothingToFree(const Variant& value)
{
    return value.vt == VT_I2 || value.vt == VT_EMPTY;
}

// Releases the destination's content, then copies the source into it.
static void Assign(Variant& destination, const Variant& source)
{
    if (!HoldsNothingToFree(destination)) [[unlikely]]
        TypeMismatch();
    destination = source;
}

[[gnu::cold]] NEVER_SPECIALISED static void MoveOther(Variant& destination, Variant source)
{
    Assign(destination, source);
}

NEVER_SPECIALISED void VariantRelease(Variant& value)
{
    Assign(value, Variant{});
}

// A VT_I2 destination holds nothing to free.
NEVER_SPECIALISED void VariantMove(Variant& destination, Variant source)
{
    if (IsI2(destination)) [[likely]] {
        destination = source;
        return;
    }
    TAIL_CALL return MoveOther(destination, source);
}

[[gnu::cold]] NEVER_SPECIALISED static Variant AddOther(const Variant& left, Variant right)
{
    return MakeI2(SumI2(CoerceToI2(left), CoerceToI2(right)));
}

// The overflow of VariantAdd's fast path, which by then has no right operand left to hand
// over. It takes VariantAdd's parameters only so that the fast path can jump to it.
[[gnu::cold]] NEVER_SPECIALISED static Variant AddOverflow(const Variant&, Variant)
{
    RaiseOverflow();
}

NEVER_SPECIALISED Variant VariantAdd(const Variant& left, Variant right)
{
    if (IsI2(left) && IsI2(right)) [[likely]] {
        std::int16_t sum;
        if (AddsWithoutOverflow(I2Of(left), I2Of(right), sum)) [[likely]]
            return MakeI2(sum);
        TAIL_CALL return AddOverflow(left, Variant{});
    }
    TAIL_CALL return AddOther(left, right);
}

NEVER_SPECIALISED Variant VariantRemainder(const Variant& dividend, Variant divisor)
{
    if (IsI2(dividend) && IsI2(divisor)) [[likely]]
        return MakeI2(RemainderI2(I2Of(dividend), I2Of(divisor)));
    return MakeI2(RemainderI2(CoerceToI2(dividend), CoerceToI2(divisor)));
}

NEVER_SPECIALISED std::int16_t VariantEqual(Variant left, Variant right)
{
    bool equal = IsI2(left) && IsI2(right) ? I2Of(left) == I2Of(right)
                                           : CoerceToI2(left) == CoerceToI2(right);
    return equal ? -1 : 0;
}

NEVER_SPECIALISED std::int32_t VariantLoopStart(Variant& counter, VariantLoopState& state, Variant start,
                                             Variant end, Variant step)
{
    Assign(counter, start);
    Assign(state.end, end);
    Assign(state.step, step);
    if (IsI2(counter) && IsI2(end) && IsI2(step)) [[likely]] {
        CheckStep(I2Of(step));
        return LoopGoesOn(I2Of(counter), I2Of(end));
    }
    CheckStep(CoerceToI2(step));
    return LoopGoesOn(CoerceToI2(counter), CoerceToI2(end));
}

// Also the overflow of the counter's step: SumI2 fails on it.
[[gnu::cold]] NEVER_SPECIALISED static std::int32_t LoopNextOther(Variant& counter, const VariantLoopState& state)
{
    counter = MakeI2(SumI2(CoerceToI2(counter), CoerceToI2(state.step)));
    return LoopGoesOn(I2Of(counter), CoerceToI2(state.end));
}

NEVER_SPECIALISED std::int32_t VariantLoopNext(Variant& counter, const VariantLoopState& state)
{
    std::int16_t next;
    if (IsI2(counter) && IsI2(state.step) && IsI2(state.end)
        && AddsWithoutOverflow(I2Of(counter), I2Of(state.step), next)) [[likely]] {
        SetI2(counter, next);
        return LoopGoesOn(next, I2Of(state.end));
    }
    TAIL_CALL return LoopNextOther(counter, state);
}

NEVER_SPECIALISED std::string VariantToText(const Variant& value)
{
    if (value.vt == VT_EMPTY)
        return {};
    return std::to_string(CoerceToI2(value));
}
