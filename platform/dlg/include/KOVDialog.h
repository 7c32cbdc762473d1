#pragma once

#include "KOVCommand.h"
#include "KOVDlgTabLine.h"
#include "KOVPlatformExport.h"
#include "KOVString.h"

#include <functional>
#include <initializer_list>
#include <vector>

// A node of the dialog tree: boxes, frames and controls. Built with new under a parent, a node
// is owned by that parent and deleted with it. It has a name, a style, an optional title and
// the tab-line attachments of the children laid out in it.
class KOV_PLATFORM_API KOVDialog : public KOVCommand {
public:
    KOVDialog(KOVDialog* iParent, const KOVString& iName, int iStyle);
    ~KOVDialog() override;

    const KOVString& GetName() const { return _name; }
    int GetStyle() const { return _style; }
    KOVDialog* GetParent() const { return _parent; }
    const std::vector<KOVDialog*>& GetChildren() const { return _children; }
    // Depth-first search of the whole subtree below this node, in creation order.
    KOVDialog* FindChild(const KOVString& iName) const;

    void SetTitle(const KOVUnicodeString& iTitle);
    // The title set by SetTitle, else the text the resource files give for this node, else empty.
    KOVUnicodeString GetTitle() const;

    // Name of the resource file of this node at a level of generality (0: the most specific);
    // null where there is none. Texts of a node are looked up in its own files, then its parents'.
    virtual const char* GetResourceFilename(int iLevel) const;

    // (tab line, kind, controls...): the list of controls ends at the first null, as callers
    // traditionally end it with an explicit null.
    template <class... C> void SetHorizontalAttachment(int iTabLine, KOVDlgAttachment iKind, C... iControls) {
        AddTabLine(true, iTabLine, iKind, {static_cast<KOVDialog*>(iControls)...});
    }
    template <class... C> void SetVerticalAttachment(int iTabLine, KOVDlgAttachment iKind, C... iControls) {
        AddTabLine(false, iTabLine, iKind, {static_cast<KOVDialog*>(iControls)...});
    }
    const std::vector<KOVDlgTabLine>& GetAttachments() const { return _attachments; }

    // Told of every change of a control below this node (value, range, lines, selection, state),
    // whether a setter or the user made it, in the order they happen: a graphical backend
    // repaints from it, a test reads the order of a handler's updates. The nearest ancestor
    // with a listener hears it; iWhat names what changed ("value", "range", "select"...).
    using ChangeListener = std::function<void(KOVDialog* iControl, const char* iWhat)>;
    void SetChangeListener(ChangeListener iListener) { _changeListener = std::move(iListener); }

protected:
    void ReportChange(const char* iWhat);

private:
    void AddTabLine(bool iHorizontal, int iTabLine, KOVDlgAttachment iKind,
                    std::initializer_list<KOVDialog*> iControls);
    void RemoveChild(KOVDialog* iChild);
    void Detach(const KOVDialog* iControl);
    bool FindResourceText(const KOVString& iKey, KOVUnicodeString& oText) const;

    KOVDialog* _parent;
    KOVString _name;
    int _style;
    KOVUnicodeString _title;
    bool _hasTitle = false;
    std::vector<KOVDialog*> _children;
    std::vector<KOVDlgTabLine> _attachments;
    ChangeListener _changeListener;
};
