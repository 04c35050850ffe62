#include "variant.h"

#include "checked.h"
#include "failure.h"

// Each operation takes the common pair of type codes (VT_I2 with VT_I2) first and leaves
// every other combination to a cold path of its own. The operations are `noipa`: never
// inlined, cloned or specialised for the arguments one caller happens to pass.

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

[[gnu::noipa]] void VariantRelease(Variant& value)
{
    Assign(value, Variant{});
}

[[gnu::noipa]] void VariantMove(Variant& destination, Variant source)
{
    Assign(destination, source);
}

[[gnu::cold, gnu::noinline]] static Variant AddOther(const Variant& left, Variant right)
{
    return MakeI2(SumI2(CoerceToI2(left), CoerceToI2(right)));
}

[[gnu::noipa]] Variant VariantAdd(const Variant& left, Variant right)
{
    if (IsI2(left) && IsI2(right)) [[likely]]
        return MakeI2(SumI2(I2Of(left), I2Of(right)));
    return AddOther(left, right);
}

[[gnu::noipa]] Variant VariantRemainder(const Variant& dividend, Variant divisor)
{
    if (IsI2(dividend) && IsI2(divisor)) [[likely]]
        return MakeI2(RemainderI2(I2Of(dividend), I2Of(divisor)));
    return MakeI2(RemainderI2(CoerceToI2(dividend), CoerceToI2(divisor)));
}

[[gnu::noipa]] std::int16_t VariantEqual(Variant left, Variant right)
{
    bool equal = IsI2(left) && IsI2(right) ? I2Of(left) == I2Of(right)
                                           : CoerceToI2(left) == CoerceToI2(right);
    return equal ? -1 : 0;
}

[[gnu::noipa]] std::int32_t VariantLoopStart(Variant& counter, VariantLoopState& state, Variant start,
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

[[gnu::cold, gnu::noinline]] static std::int32_t LoopNextOther(Variant& counter, const VariantLoopState& state)
{
    counter = MakeI2(SumI2(CoerceToI2(counter), CoerceToI2(state.step)));
    return LoopGoesOn(I2Of(counter), CoerceToI2(state.end));
}

[[gnu::noipa]] std::int32_t VariantLoopNext(Variant& counter, const VariantLoopState& state)
{
    if (IsI2(counter) && IsI2(state.step) && IsI2(state.end)) [[likely]] {
        std::int16_t next = SumI2(I2Of(counter), I2Of(state.step));
        counter.iVal = next;
        return LoopGoesOn(next, I2Of(state.end));
    }
    return LoopNextOther(counter, state);
}

[[gnu::noipa]] std::string VariantToText(const Variant& value)
{
    if (value.vt == VT_EMPTY)
        return {};
    return std::to_string(CoerceToI2(value));
}
