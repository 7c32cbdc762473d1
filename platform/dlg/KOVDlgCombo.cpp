/*
 * Keeps a list of lines and the index of the chosen one. User picks go through SetSelect, which
 * reports the change and, when asked, notifies subscribers.
 */
#include "KOVDlgCombo.h"

KOVDlgCombo::KOVDlgCombo(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDialog(iParent, iName, iStyle) {}

void KOVDlgCombo::SetLine(const KOVUnicodeString& iText, int iPosition, int iFlags) {
    // A position outside the list, -1 for instance, appends, which cannot shift the selection.
    if (iPosition < 0 || iPosition >= GetLineCount()) {
        _lines.push_back({iText, iFlags});
        ReportChange("lines");
        return;
    }
    _lines.insert(_lines.begin() + iPosition, Line{iText, iFlags});
    if (iPosition <= _select && GetLineCount() > 1)
        ++_select; // the selection follows its line
    ReportChange("lines");
}

KOVUnicodeString KOVDlgCombo::GetLine(int iIndex) const {
    if (iIndex < 0 || iIndex >= GetLineCount())
        return KOVUnicodeString();
    return _lines[iIndex].text;
}

int KOVDlgCombo::GetSelect() const {
    return _lines.empty() ? -1 : _select;
}

void KOVDlgCombo::SetSelect(int iIndex, int iNotify) {
    // A bad index is ignored without any report.
    if (iIndex < 0 || iIndex >= GetLineCount())
        return;
    _select = iIndex;
    ReportChange("select");
    if (iNotify)
        SendNotification(&_selectNotification);
}

bool KOVDlgCombo::UserSelectLine(int iIndex) {
    if (iIndex < 0 || iIndex >= GetLineCount())
        return false;
    SetSelect(iIndex, 1);
    return true;
}
