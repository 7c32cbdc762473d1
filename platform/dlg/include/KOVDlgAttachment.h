#pragma once

// How controls hang on a tab line of their container. The values are bits: a control attached
// with its leading edge (left or top), its trailing edge (right or bottom), or both, which
// stretches it between the tab line and the next.
enum KOVDlgAttachment : int {
    KOVDlgAttachNone = 0,
    KOVDlgAttachLeading = 1,
    KOVDlgAttachTrailing = 4,
    KOVDlgAttachBoth = 5,
};
