#pragma once

#include "KOVBaseUnknown.h"

// Background override handed to a support: a uniform colour instead of the default gradient.
class KOV_PLATFORM_API KOVVisInfiniteEnvPrintOverload : public KOVBaseUnknown {
public:
    static KOVVisInfiniteEnvPrintOverload* Create(); // the caller owns one reference

    // Components 0 to 255 (clamped).
    void SetUniformBackgroundMode(int r, int g, int b, int a);
    void GetUniformBackgroundColor(int& r, int& g, int& b, int& a) const;

protected:
    KOVVisInfiniteEnvPrintOverload() = default;
    ~KOVVisInfiniteEnvPrintOverload() override = default;

private:
    int _rgba[4] = {255, 255, 255, 255};
};
