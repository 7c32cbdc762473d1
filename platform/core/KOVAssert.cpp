/*
 * Prints where and why an invariant broke, then aborts, so control never returns to the caller.
 */
#include "KOVAssert.h"

#include <cstdio>
#include <cstdlib>

void KOVAssertFailed(const char* why, const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", file, line, why, condition);
    std::fflush(stderr);
    std::abort();
}
