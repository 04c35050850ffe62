#pragma once

// Compiler-specific helpers for the measured loops. They cost no instruction of their own.

#include <concepts>

#include "failure.h"

#if !defined(__GNUC__)
#error "the measured loops rely on GCC or Clang builtins and inline assembly"
#endif

// Signed addition in T's own width with its overflow test; an overflow is a failure.
template <std::signed_integral T>
inline T AddChecked(T left, T right)
{
    T sum;
    if (__builtin_add_overflow(left, right, &sum)) [[unlikely]]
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
