#pragma once

// Compiler-specific helpers for the measured loops. They cost no instruction of their own.
// GCC and Clang both build the program, with and without optimisation at link time.

#include <concepts>

#include "failure.h"

#if !defined(__GNUC__)
#error "the measured loops rely on GCC or Clang builtins and inline assembly"
#endif

// A function that its callers know nothing of: never inlined, cloned or specialised for the
// arguments that one caller happens to pass, also when the whole program is optimised at
// link time. GCC says so in one attribute. Clang has no such attribute: it inlines nothing
// marked noinline, and a function marked used keeps its own linkage through link-time
// optimisation, so that no caller's arguments can be propagated into it.
#if defined(__clang__)
#define NEVER_SPECIALISED [[gnu::noinline, gnu::used]]
#else
#define NEVER_SPECIALISED [[gnu::noipa]]
#endif

// `TAIL_CALL return f(...);` leaves for f with a jump, so that a fast path that ends so
// needs no stack frame; f has the caller's parameter and result types. Clang would
// otherwise make it a call wherever it learns something of f's result, and then set up
// the frame on entry to the whole function; GCC keeps such calls jumps by itself.
#if defined(__clang__)
#define TAIL_CALL [[clang::musttail]]
#else
#define TAIL_CALL
#endif

// Signed addition in T's own width with its overflow test: false when the sum overflows.
template <std::signed_integral T>
inline bool AddsWithoutOverflow(T left, T right, T& sum)
{
    return !__builtin_add_overflow(left, right, &sum);
}

// Signed addition in T's own width with its overflow test; an overflow is a failure.
template <std::signed_integral T>
inline T AddChecked(T left, T right)
{
    T sum;
    if (!AddsWithoutOverflow(left, right, sum)) [[unlikely]]
        RaiseOverflow();
    return sum;
}

// Makes the optimiser forget what it knows of a value held in a register, so that it can
// neither drop a test that it could prove never fires nor remove work whose result is
// never read. An empty volatile asm: the value is taken as read and changed right here.
template <class T>
inline void HideFromOptimizer(T& value)
{
    asm volatile("" : "+r"(value));
}

// Signed multiplication in T's own width with its overflow test.
template <std::signed_integral T>
inline T MultiplyChecked(T left, T right)
{
    T product;
    if (__builtin_mul_overflow(left, right, &product)) [[unlikely]]
        RaiseOverflow();
    return product;
}
