#pragma once

#include "KOVDlgAttachment.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"

#include <cstdint>

class KOVDlgFrame;

// What the three capture size boxes share: their label, editor and slider groups, their unit
// combos, how they answer OK and Cancel, and the lines of their Subscribe.

// A slider's number as the data its notification hands to cb_sliderModified, and back.
inline void* KOVMMediaSliderData(std::intptr_t iNumber) {
    return reinterpret_cast<void*>(iNumber);
}
inline std::intptr_t KOVMMediaSliderNumber(void* iData) {
    return reinterpret_cast<std::intptr_t>(iData);
}

// An editor iWidth characters wide (typed and shown); a decimal one shows iPrecision digits.
KOVDlgEditor* KOVMMediaNewEditor(KOVDialog* iParent, const char* iName, int iStyle, int iWidth,
                                 int iPrecision);

// A group frame: its label, editor and slider, made in that order (KOVMMediaAttachGroup lays
// them out).
KOVDlgFrame* KOVMMediaNewGroup(KOVDialog* iParent, const char* iFrame, const char* iLabel,
                               const char* iEditor, int iStyle, int iWidth, int iPrecision,
                               const char* iSlider, KOVDlgEditor*& oEditor, KOVDlgSlider*& oSlider);

// A combo one line high listing two units.
KOVDlgCombo* KOVMMediaNewUnitCombo(KOVDialog* iParent, const char* iName, const char* iFirst,
                                   const char* iSecond);

// Hangs a group frame's label, editor and slider (its three children, made in that order): label
// and editor share the first tab line (the label attached as iLabelKind), the slider takes the
// second, under both.
void KOVMMediaAttachGroup(KOVDialog* iFrame, KOVDlgAttachment iLabelKind);

// The box answers once: the first OK, Cancel or close writes the caller's variables (iWrite) and
// asks for the box's destruction; one that comes before the box is gone does nothing.
template <class Write> void KOVMMediaAnswerOnce(KOVDlgDialog& iBox, Write&& iWrite) {
    if (iBox.IsDestructionRequested())
        return;
    iWrite();
    iBox.RequestDelayedDestruction();
}

// A box's handler, as its Subscribe names it (&Box::cb_OK).
template <class Box> using KOVMMediaHandler = void (Box::*)(KOVCommand*, KOVNotification*, void*);

// OK to iOK; Cancel and closing the window to iCancel.
template <class Box>
void KOVMMediaSubscribeAnswers(Box* iBox, KOVMMediaHandler<Box> iOK, KOVMMediaHandler<Box> iCancel) {
    iBox->AddAnalyseNotificationCB(iBox, iBox->GetDiaOKNotification(), iOK, nullptr);
    iBox->AddAnalyseNotificationCB(iBox, iBox->GetDiaCANCELNotification(), iCancel, nullptr);
    iBox->AddAnalyseNotificationCB(iBox, iBox->GetWindCloseNotification(), iCancel, nullptr);
}

template <class Box>
void KOVMMediaSubscribeEditor(Box* iBox, KOVDlgEditor* iEditor, KOVMMediaHandler<Box> iChanged) {
    iBox->AddAnalyseNotificationCB(iEditor, iEditor->GetEditModifyNotification(), iChanged, nullptr);
}

// A slider's drag to iModified, with the slider's number as the data.
template <class Box>
void KOVMMediaSubscribeSlider(Box* iBox, KOVDlgSlider* iSlider, KOVMMediaHandler<Box> iModified,
                              std::intptr_t iNumber) {
    iBox->AddAnalyseNotificationCB(iSlider, iSlider->GetSliderDragNotification(), iModified,
                                   KOVMMediaSliderData(iNumber));
}

template <class Box>
void KOVMMediaSubscribeCombo(Box* iBox, KOVDlgCombo* iCombo, KOVMMediaHandler<Box> iSelected) {
    iBox->AddAnalyseNotificationCB(iCombo, iCombo->GetComboSelectNotification(), iSelected, nullptr);
}
