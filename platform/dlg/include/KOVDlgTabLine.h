#pragma once

#include "KOVDlgAttachment.h"

#include <vector>

class KOVDialog;

// One SetHorizontalAttachment or SetVerticalAttachment call, kept as given so that a layout
// engine, a graphical backend or a test can read the arrangement back.
struct KOVDlgTabLine {
    bool horizontal = true;
    int tabLine = 0;
    KOVDlgAttachment kind = KOVDlgAttachNone;
    std::vector<KOVDialog*> controls;
};
