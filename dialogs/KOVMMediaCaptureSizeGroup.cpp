#include "KOVMMediaCaptureSizeGroup.h"

#include "KOVAssert.h"
#include "KOVDialog.h"

void KOVMMediaAttachGroup(KOVDialog* iFrame, KOVDlgAttachment iLabelKind) {
    const auto& c = iFrame->GetChildren();
    KOV_ASSERT(c.size() == 3, "a group frame holds its label, its editor and its slider, made in that order");
    iFrame->SetHorizontalAttachment(1, iLabelKind, c[0], c[1], nullptr);
    iFrame->SetHorizontalAttachment(2, KOVDlgAttachBoth, c[2], nullptr);
    iFrame->SetVerticalAttachment(1, KOVDlgAttachLeading, c[0], c[2], nullptr);
    iFrame->SetVerticalAttachment(2, KOVDlgAttachTrailing, c[1], c[2], nullptr);
}
