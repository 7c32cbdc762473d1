// A GL name given back without a current context is lost or frees another context's name: a
// debug build stops there and says so.
#include "KOVGLHandle.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

#ifndef NDEBUG
TEST(GLHandleDeathTest, ANameDyingWithoutACurrentContextIsReported) {
    EXPECT_DEATH(std::thread([] { KOVGLBuffer orphan(7); }).join(),
                 "broken invariant: a GL name dies only while its context is current");
}
#endif

TEST(GLHandle, AnEmptyOrMovedFromHandleNeedsNoContext) {
    std::thread([] {
        KOVGLBuffer empty;
        KOVGLTexture source;
        KOVGLTexture target(std::move(source));
        EXPECT_FALSE(target);
    }).join();
}

} // namespace
