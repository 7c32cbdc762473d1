#include "KOVDialog.h"

#include "KOVDlgResourceFile.h"

#include <algorithm>

KOVDialog::KOVDialog(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : _parent(iParent), _name(iName), _style(iStyle) {
    if (_parent)
        _parent->_children.push_back(this);
}

KOVDialog::~KOVDialog() {
    // Children go first, youngest first, so that no child outlives the layout that names it.
    while (!_children.empty())
        delete _children.back();
    if (_parent)
        _parent->RemoveChild(this);
}

KOVDialog* KOVDialog::FindChild(const KOVString& iName) const {
    for (KOVDialog* child : _children) {
        if (child->GetName() == iName)
            return child;
        if (KOVDialog* found = child->FindChild(iName))
            return found;
    }
    return nullptr;
}

void KOVDialog::SetTitle(const KOVUnicodeString& iTitle) {
    _title = iTitle;
    _hasTitle = true;
}

KOVUnicodeString KOVDialog::GetTitle() const {
    if (_hasTitle)
        return _title;
    KOVUnicodeString text;
    // A box's own title is "Title" in its files; a control's is "<name>.Title" in the files of
    // the nearest container that has any.
    if (FindResourceText("Title", text))
        return text;
    for (const KOVDialog* node = _parent; node; node = node->_parent)
        if (node->FindResourceText(_name.str() + ".Title", text))
            return text;
    return KOVUnicodeString();
}

const char* KOVDialog::GetResourceFilename(int) const {
    return nullptr;
}

void KOVDialog::ReportChange(const char* iWhat) {
    for (KOVDialog* node = this; node; node = node->_parent) {
        if (node->_changeListener) {
            node->_changeListener(this, iWhat);
            return;
        }
    }
}

void KOVDialog::AddTabLine(bool iHorizontal, int iTabLine, KOVDlgAttachment iKind,
                           std::initializer_list<KOVDialog*> iControls) {
    KOVDlgTabLine line;
    line.horizontal = iHorizontal;
    line.tabLine = iTabLine;
    line.kind = iKind;
    for (KOVDialog* control : iControls) {
        if (!control)
            break;
        line.controls.push_back(control);
    }
    _attachments.push_back(std::move(line));
}

void KOVDialog::RemoveChild(KOVDialog* iChild) {
    _children.erase(std::remove(_children.begin(), _children.end(), iChild), _children.end());
    Detach(iChild);
}

void KOVDialog::Detach(const KOVDialog* iControl) {
    for (KOVDlgTabLine& line : _attachments)
        line.controls.erase(std::remove(line.controls.begin(), line.controls.end(), iControl),
                            line.controls.end());
}

bool KOVDialog::FindResourceText(const KOVString& iKey, KOVUnicodeString& oText) const {
    // The chain of files is short; the bound only guards against an override that never ends it.
    for (int level = 0; level < 32; ++level) {
        const char* name = GetResourceFilename(level);
        if (!name)
            return false;
        if (KOVDlgResourceFile::Load(name).Find(iKey.str(), oText))
            return true;
    }
    return false;
}
