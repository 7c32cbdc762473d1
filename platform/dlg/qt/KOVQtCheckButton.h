#pragma once

#include "KOVQtControl.h"
#include "KOVQtUserInput.h"

class KOVDlgCheckButton;
class QCheckBox;
class QWidget;

// A check box over a KOVDlgCheckButton, titled from the resources.
class KOV_QT_API KOVQtCheckButton : public KOVQtControl {
public:
    KOVQtCheckButton(KOVDlgCheckButton* iButton, QWidget* iParent, KOVQtUserInput iInput);

    QWidget* Widget() const override;
    void Follow(KOVQtChange iChange) override;

private:
    KOVDlgCheckButton* Button() const;
    void ShowCoreState();

    QCheckBox* _box;
    KOVQtUserInput _input;
};
