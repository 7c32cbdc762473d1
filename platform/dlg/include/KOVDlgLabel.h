#pragma once

#include "KOVDialog.h"

// A text shown beside other controls; its text is its title (set, or from the resources).
class KOV_PLATFORM_API KOVDlgLabel : public KOVDialog {
public:
    KOVDlgLabel(KOVDialog* iParent, const KOVString& iName, int iStyle) : KOVDialog(iParent, iName, iStyle) {}
};
