#pragma once

#include "KOVQtExport.h"

#include <cstdint>

class KOVDialog;
class QWidget;

// What the core reports changed in a node. The core names a change by a word; the box turns
// the word into a kind once, as the report comes in, so that a mirror switches on the kind.
enum class KOVQtChange : uint8_t {
    Value,  // "value": an editor's or a slider's value
    Range,  // "range": a slider's minimum and maximum
    State,  // "state": a check button's state
    Lines,  // "lines": a combo's lines, added or cleared
    Select, // "select": a combo's chosen line
    Other,  // a word not listed here
};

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
    // The node changed, in the way iChange tells.
    virtual void Follow(KOVQtChange iChange) = 0;

    KOVDialog* Node() const { return _node; }
    // The box and its controls were destroyed: from now on the widget is a picture only. (Not a
    // Release: the mirror holds no reference to the node, it only stops pointing at it.)
    void ForgetNode() { _node = nullptr; }

private:
    KOVDialog* _node;
};
