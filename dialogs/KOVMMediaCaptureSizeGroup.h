#pragma once

#include "KOVDlgAttachment.h"

#include <cstdint>

class KOVDialog;

// Hangs a group frame's label, editor and slider (its three children, made in that order): label
// and editor share the first tab line (the label attached as iLabelKind), the slider takes the
// second, under both.
void KOVMMediaAttachGroup(KOVDialog* iFrame, KOVDlgAttachment iLabelKind);

// A slider's number as the data its notification hands to cb_sliderModified, and back.
inline void* KOVMMediaSliderData(std::intptr_t iNumber) {
    return reinterpret_cast<void*>(iNumber);
}
inline std::intptr_t KOVMMediaSliderNumber(void* iData) {
    return reinterpret_cast<std::intptr_t>(iData);
}
