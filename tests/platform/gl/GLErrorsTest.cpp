// A GL error raised by the driver is told on stderr with what was being done, once, and then
// the state is clean again.
#include "KOVGLContext.h"
#include "KOVGLDevice.h"
#include "KOVGLErrors.h"
#include "KOVGLHeaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GLErrors, AreToldWithTheirNameAndWhatWasBeingDone) {
    KOVGLContext* context = KOVGLContext::Get();
    if (!context || !context->MakeCurrent())
        KOV_NO_GL_DEVICE(std::string(": ") + KOVGLContext::GetFailureReason());
    ASSERT_TRUE(KOVGLReportErrors("starting clean"));

    glEnable(0x7fff); // no such capability
    testing::internal::CaptureStderr();
    const bool clean = KOVGLReportErrors("enabling a made-up capability");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(clean);
    EXPECT_NE(told.find("GL_INVALID_ENUM (0x0500) while enabling a made-up capability"), std::string::npos)
        << told;

    testing::internal::CaptureStderr();
    EXPECT_TRUE(KOVGLReportErrors("after the report"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an error is told once";
}

} // namespace
