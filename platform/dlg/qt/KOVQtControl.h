#pragma once

#include "KOVQtExport.h"

class KOVDialog;
class QWidget;

// The Qt face of one node of a headless dialog tree. The node stays the model: a mirror shows
// what the node holds, forwards what the user does to the node's user entry point, and
// repaints when the core's change listener names the node. Once the box is gone the mirror is
// cut loose and touches nothing.
class KOV_QT_API KOVQtControl {
public:
    explicit KOVQtControl(KOVDialog* iNode) : _node(iNode) {}
    virtual ~KOVQtControl() = default;
    KOVQtControl(const KOVQtControl&) = delete;
    KOVQtControl& operator=(const KOVQtControl&) = delete;

    virtual QWidget* Widget() const = 0;
    // The node changed: iWhat is the core's word for it ("value", "range", "select"...).
    virtual void Follow(const char* iWhat) = 0;

    KOVDialog* Node() const { return _node; }
    // The box and its controls were destroyed: from now on the widget is a picture only.
    void Release() { _node = nullptr; }

private:
    KOVDialog* _node;
};
