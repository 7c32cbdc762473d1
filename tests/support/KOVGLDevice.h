#pragma once

#include <gtest/gtest.h>

#include <string>

// True when a test that cannot find an OpenGL device is to fail rather than skip: in CI
// (CI=true), where a run whose drawing tests all skipped would pass having checked nothing.
bool KOVTestRequiresGLDevice();

// Ends the running test for want of an OpenGL device: skipped on a machine without one, failed
// in CI. `detail` (may be empty) says what was missing.
#define KOV_NO_GL_DEVICE(detail)                                                                             \
    do {                                                                                                     \
        const std::string kovNoDeviceDetail_ = (detail);                                                     \
        if (KOVTestRequiresGLDevice()) {                                                                     \
            GTEST_FAIL() << "no OpenGL device, which CI requires" << kovNoDeviceDetail_;                     \
        }                                                                                                    \
        GTEST_SKIP() << "no OpenGL device" << kovNoDeviceDetail_;                                            \
    } while (0)
