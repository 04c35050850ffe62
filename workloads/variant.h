#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A dynamically typed value in the OLE Automation VARIANT layout, 16 bytes:
//
//   offset 0   type code (VariantType), 16-bit unsigned
//   offset 2   three reserved 16-bit words, carrying nothing
//   offset 8   value area, 8 bytes; how it reads depends on the type code:
//              VT_EMPTY holds nothing, VT_I2 a 16-bit signed integer in its first two bytes
//
// Every operation below reads its operands' type codes on every call and chooses its
// arithmetic from them; they are compiled out of line and never specialised, because the
// type dispatch is what the Variants test measures. An operand that is a variable is
// passed by reference, a temporary by value (in two registers).
enum VariantType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
};

struct Variant {
    VariantType vt;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint16_t reserved3;
    std::int64_t valueArea; // read and written only by I2Of, SetI2 and MakeI2
};
static_assert(sizeof(Variant) == 16);
static_assert(offsetof(Variant, vt) == 0);
static_assert(offsetof(Variant, reserved1) == 2);
static_assert(offsetof(Variant, valueArea) == 8);

// The value area's first two bytes are the low half of its 8-byte word.
static_assert(std::endian::native == std::endian::little);

inline bool IsI2(const Variant& value) { return value.vt == VT_I2; }
// The VT_I2 value, read as the low half of the whole value area: a temporary's value area
// arrives in one register, and GCC then adds the other operand from memory straight into
// that register (read as a 16-bit field, it first copies the other operand into a register
// of its own).
inline std::int16_t I2Of(const Variant& value) { return static_cast<std::int16_t>(value.valueArea); }
// Writes the VT_I2 value of a value that stays VT_I2: into the value area's first two
// bytes, its low half, as one 16-bit store; the other six bytes are left as they are.
inline void SetI2(Variant& value, std::int16_t number) { std::memcpy(&value.valueArea, &number, sizeof number); }
// A new VT_I2 value: its value area written as one zero-extended word, which GCC builds in
// the register that returns it (from a cleared area and a 16-bit store, or from
// `Variant value{}`, it builds it in a spare register and then moves it).
inline Variant MakeI2(std::int16_t number)
{
    Variant value;
    value.vt = VT_I2;
    value.reserved1 = value.reserved2 = value.reserved3 = 0;
    value.valueArea = static_cast<std::uint16_t>(number);
    return value;
}

// The saved end and step of one counting loop, filled by VariantLoopStart.
struct VariantLoopState {
    Variant end;
    Variant step;
};

// Releases the destination's content, then gives it the source's type code and value.
void VariantMove(Variant& destination, Variant source);
// VT_I2 + VT_I2 gives the VT_I2 sum; an overflow of the 16 bits is a failure.
Variant VariantAdd(const Variant& left, Variant right);
// The remainder of the division truncated towards zero; a zero divisor is a failure.
Variant VariantRemainder(const Variant& dividend, Variant divisor);
// Nonzero (-1) when equal, 0 when not.
std::int16_t VariantEqual(Variant left, Variant right);
// Counter := start; the loop state keeps copies of end and step. Nonzero when the first
// pass is to run. The step must be positive: a step of zero or below is a failure.
std::int32_t VariantLoopStart(Variant& counter, VariantLoopState& state, Variant start, Variant end,
                              Variant step);
// Counter := counter + saved step. Nonzero when another pass is to run.
std::int32_t VariantLoopNext(Variant& counter, const VariantLoopState& state);
// The value's decimal text.
std::string VariantToText(const Variant& value);
// Frees what the value refers to and leaves it VT_EMPTY.
void VariantRelease(Variant& value);
