// The AVX-512 intrinsics of the row paths that convert between vector
// widths, where GCC would warn falsely: its conversions start from
// "undefined" registers, which GCC 12 takes for uninitialised reads.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif
