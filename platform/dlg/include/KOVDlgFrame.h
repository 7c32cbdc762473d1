#pragma once

#include "KOVDialog.h"

// A group of controls laid out on its own tab lines; it may carry a title.
class KOV_PLATFORM_API KOVDlgFrame : public KOVDialog {
public:
    static constexpr int Nested = 0xC0000;

    KOVDlgFrame(KOVDialog* iParent, const KOVString& iName, int iStyle) : KOVDialog(iParent, iName, iStyle) {}
};
