#pragma once

#include "KOVDialog.h"
#include "KOVNotification.h"

#include <vector>

// A drop-down list of lines; line 0 is selected until another is chosen.
class KOV_PLATFORM_API KOVDlgCombo : public KOVDialog {
public:
    KOVDlgCombo(KOVDialog* iParent, const KOVString& iName, int iStyle);

    void SetVisibleTextHeight(int iLines) { _visibleLines = iLines; }
    int GetVisibleTextHeight() const { return _visibleLines; }

    // iPosition -1 appends, otherwise the line is inserted before line iPosition. The flags are
    // kept for a graphical backend.
    void SetLine(const KOVUnicodeString& iText, int iPosition, int iFlags);
    int GetLineCount() const { return static_cast<int>(_lines.size()); }
    KOVUnicodeString GetLine(int iIndex) const;

    // The selected line's index from 0, or -1 while the combo has no line.
    int GetSelect() const;
    // Out-of-range indexes are ignored; iNotify 1 sends the select notification.
    void SetSelect(int iIndex, int iNotify);

    KOVNotification* GetComboSelectNotification() { return &_selectNotification; }

    // The user picks line iIndex; false (and nothing sent) when there is no such line.
    bool UserSelectLine(int iIndex);

private:
    struct Line {
        KOVUnicodeString text;
        int flags;
    };

    int _visibleLines = 1;
    std::vector<Line> _lines;
    int _select = 0;
    KOVNotification _selectNotification{"ComboSelect"};
};
