#pragma once

// A function built once more for AVX2 and chosen when the program loads on a processor that has
// it (GCC's target clones on x86-64): for the plain loops over whole lines of pixels, which the
// baseline's SSE2 runs at half the speed or less, with the same results. Not under
// ThreadSanitizer: the clones' resolver, instrumented, runs before its runtime has started and
// the process dies loading the library.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KOV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KOV_VECTOR_CLONES
#endif
