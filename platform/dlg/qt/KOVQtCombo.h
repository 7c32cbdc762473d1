#pragma once

#include "KOVQtControl.h"
#include "KOVQtUserInput.h"

class KOVDlgCombo;
class QComboBox;
class QWidget;

// A drop-down list over a KOVDlgCombo: its lines and selection follow the core; a line the user
// picks is the core's user choice.
class KOV_QT_API KOVQtCombo : public KOVQtControl {
public:
    KOVQtCombo(KOVDlgCombo* iCombo, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(KOVQtChange iChange) override;

private:
    KOVDlgCombo* Combo() const;
    void ShowCoreLines();
    void ShowCoreSelection();

    QComboBox* _combo;
    KOVQtUserInput _input;
};
