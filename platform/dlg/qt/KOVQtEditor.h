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
// the next accepted entry. Return confirms a changed entry only, so several values can be typed
// one after the other; Return in a field with nothing new to confirm presses the default
// button, as in any dialog. A decimal shows the fewest digits (up to the editor's precision)
// that give back its exact value: 114.3, not 114.300003.
class KOV_QT_API KOVQtEditor : public KOVQtControl {
public:
    KOVQtEditor(KOVDlgEditor* iEditor, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(KOVQtChange iChange) override;

    // The text the field shows for the core's value.
    static QString ShownText(const KOVDlgEditor& iEditor);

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
