#include "KOVVisTilingVersion.h"

#include <gtest/gtest.h>

#include <string>

// The library loaded says the version the headers were made with, as MAJOR.MINOR.PATCH.
TEST(ModuleVersion, TheLoadedLibraryMatchesItsHeader) {
    EXPECT_STREQ(KOVVisTilingVersion(), KOV_VISTILING_VERSION);
    EXPECT_EQ(std::string(KOV_VISTILING_VERSION), std::to_string(KOV_VISTILING_VERSION_MAJOR) + "." +
                                                      std::to_string(KOV_VISTILING_VERSION_MINOR) + "." +
                                                      std::to_string(KOV_VISTILING_VERSION_PATCH));
}
