#pragma once

#include "KOVQtControl.h"
#include "KOVQtUserInput.h"

class KOVDlgEditor;
class QLineEdit;
class QString;
class QWidget;

// A line edit over a KOVDlgEditor. What the user types is handed to the core when confirmed
// (Return, or leaving the field); a text the core refuses is shown refused: the field goes
// back to the editor's last valid value, framed in red with the reason as its tooltip, until
// the next accepted entry. Return confirms the entry only: it does not press the default
// button, so several values can be typed one after the other.
class KOV_QT_API KOVQtEditor : public KOVQtControl {
public:
    KOVQtEditor(KOVDlgEditor* iEditor, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(const char* iWhat) override;

private:
    KOVDlgEditor* Editor() const;
    void Confirm();
    void ShowCoreText();
    void ShowRefusal(const QString& iTyped);
    void ClearRefusal();
    void FitWidth();

    QLineEdit* _edit;
    KOVQtUserInput _input;
    bool _refused = false;
};
