/*
 * Checks that the module's marker function links and returns 1.
 */
#include "KOVVisTilingMarker.h"

#include <gtest/gtest.h>

TEST(ModuleMarker, ReturnsOne) {
    EXPECT_EQ(BRAVELLE_QIR2_INTERNAL_KOVVisTiling(), 1);
}
