/*
 * Builds and lays out the parts a capture size box is assembled from: editors, groups of label,
 * editor and slider, and unit combos. The maker and the layout of a group are tied by the order of
 * its children, which KOVMMediaAttachGroup reads back by index.
 */
#include "KOVMMediaCaptureSizeGroup.h"

#include "KOVAssert.h"
#include "KOVDialog.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"

namespace {
constexpr int kSliderStyle = 0x40000;
constexpr int kComboStyle = 0x40000;
constexpr int kComboLineFlags = 0x40;
} // namespace

KOVDlgEditor* KOVMMediaNewEditor(KOVDialog* iParent, const char* iName, int iStyle, int iWidth,
                                 int iPrecision) {
    auto* editor = new KOVDlgEditor(iParent, iName, iStyle);
    editor->SetMaxCharacterWidth(iWidth);
    editor->SetVisibleTextWidth(iWidth);
    // An integer editor ignores iPrecision, so callers can pass 0 for it.
    if (iStyle == KOVDlgEditor::DecimalStyle)
        editor->SetPrecision(iPrecision, 0);
    return editor;
}

KOVDlgFrame* KOVMMediaNewGroup(KOVDialog* iParent, const char* iFrame, const char* iLabel,
                               const char* iEditor, int iStyle, int iWidth, int iPrecision,
                               const char* iSlider, KOVDlgEditor*& oEditor, KOVDlgSlider*& oSlider) {
    auto* frame = new KOVDlgFrame(iParent, iFrame, KOVDlgFrame::Nested);
    // No pointer to the label is kept; the layout finds it as child 0, so it must be made before
    // the editor and the slider.
    new KOVDlgLabel(frame, iLabel, 0);
    oEditor = KOVMMediaNewEditor(frame, iEditor, iStyle, iWidth, iPrecision);
    oSlider = new KOVDlgSlider(frame, iSlider, kSliderStyle);
    return frame;
}

KOVDlgCombo* KOVMMediaNewUnitCombo(KOVDialog* iParent, const char* iName, const char* iFirst,
                                   const char* iSecond) {
    auto* combo = new KOVDlgCombo(iParent, iName, kComboStyle);
    combo->SetVisibleTextHeight(1);
    // Lines are added in order, so iFirst is selection 0 and iSecond is 1, the numbers the unit
    // handlers test.
    combo->SetLine(iFirst, -1, kComboLineFlags);
    combo->SetLine(iSecond, -1, kComboLineFlags);
    return combo;
}

void KOVMMediaAttachGroup(KOVDialog* iFrame, KOVDlgAttachment iLabelKind) {
    const auto& c = iFrame->GetChildren();
    KOV_ASSERT(c.size() == 3, "a group frame holds its label, its editor and its slider, made in that order");
    iFrame->SetHorizontalAttachment(1, iLabelKind, c[0], c[1], nullptr);
    iFrame->SetHorizontalAttachment(2, KOVDlgAttachBoth, c[2], nullptr);
    // The slider shares both vertical lines, starting with the label and ending with the editor.
    iFrame->SetVerticalAttachment(1, KOVDlgAttachLeading, c[0], c[2], nullptr);
    iFrame->SetVerticalAttachment(2, KOVDlgAttachTrailing, c[1], c[2], nullptr);
}
