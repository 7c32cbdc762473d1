// A broken invariant stops a debug build with the reason it was relied upon.
#include "KOVAssert.h"

#include <gtest/gtest.h>

namespace {

#ifndef NDEBUG
TEST(AssertDeathTest, ABrokenInvariantAbortsNamingWhyAndWhere) {
    const int children = 2;
    EXPECT_DEATH(KOV_ASSERT(children == 3, "a group holds three children"),
                 "AssertTest.cpp:[0-9]+: broken invariant: a group holds three children \\(children == 3\\)");
}
#endif

TEST(Assert, AHeldInvariantCostsNothingAndEvaluatesOnce) {
    int evaluations = 0;
    KOV_ASSERT(++evaluations == 1, "evaluated once");
#ifdef NDEBUG
    EXPECT_EQ(evaluations, 0) << "release builds drop the check";
#else
    EXPECT_EQ(evaluations, 1);
#endif
}

} // namespace
