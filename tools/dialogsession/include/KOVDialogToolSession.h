#pragma once

#include "KOVDialogToolVariables.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class KOVDialog;
class KOVDlgDialog;
class KOVDialogToolArgs;
struct KOVDialogToolCommand;

// One dialog built under a stand-in main window and driven as a user would: each script line
// is one action (type into an editor, drag a slider, choose a combo line, tick a check button,
// press OK / Cancel / Close), delivered through the toolkit's user entry points.
class KOVDialogToolSession {
public:
    KOVDialogToolSession(const KOVDialogToolCommand& iCommand, const KOVDialogToolArgs& iArgs);
    ~KOVDialogToolSession();
    KOVDialogToolSession(const KOVDialogToolSession&) = delete;
    KOVDialogToolSession& operator=(const KOVDialogToolSession&) = delete;

    // Runs one script line; throws KOVDialogToolError naming iLineNumber for bad JSON, an
    // unknown action or an unknown control. Counts as one step.
    void Apply(const std::string& iLine, int iLineNumber);

    // {"step":N,"controls":{...},"outputs":{...},"destroyed":false}
    nlohmann::ordered_json State() const;
    bool IsDestroyed() const;
    // True once, after a dialog with saved defaults has said that the store refused them.
    bool TakeDefaultsRefusal() { return _variables.TakeDefaultsRefusal(); }

private:
    template <class Control>
    Control* FindControl(const nlohmann::json& iName, const char* iKind, int iLineNumber) const;
    void ApplyAction(const nlohmann::json& iAction, int iLineNumber);

    // Declared first so that it is destroyed last: the dialog writes into it until it dies.
    KOVDialogToolVariables _variables;
    std::unique_ptr<KOVDialog> _mainWindow; // owns the dialog while it lives
    KOVDlgDialog* _dialog = nullptr;
    int _step = 0;
};
