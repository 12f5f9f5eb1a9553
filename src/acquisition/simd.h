#pragma once
// Two-lane double vectors where the target has them (every x86-64). Each
// vector path does, lane by lane, exactly the operations of its scalar
// path, so both give the same bits.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELTRANE_SSE2 1
#else
#define VELTRANE_SSE2 0
#endif
