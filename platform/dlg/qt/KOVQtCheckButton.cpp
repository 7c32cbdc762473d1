/*
 * Shows a check button node in a QCheckBox and hands the user's clicks to it. A click runs the
 * node's UserSetState through the input wrapper, then the box is repainted from the node, so the
 * node's state wins over the tick Qt has already drawn.
 */
#include "KOVQtCheckButton.h"

#include "KOVDlgCheckButton.h"

#include <QCheckBox>
#include <QSignalBlocker>

KOVQtCheckButton::KOVQtCheckButton(KOVDlgCheckButton* iButton, QWidget* iParent, KOVQtUserInput iInput)
    : KOVQtControl(iButton), _box(new QCheckBox(iParent)), _input(std::move(iInput)) {
    _box->setObjectName(QString::fromStdString(iButton->GetName().str()));
    _box->setText(QString::fromStdString(iButton->GetTitle().str()));
    QObject::connect(_box, &QCheckBox::clicked, _box, [this](bool ticked) {
        if (!Button())
            return;
        _input([&] { Button()->UserSetState(ticked); });
        // The action may have ended the node, which ShowCoreState checks for.
        ShowCoreState();
    });
    ShowCoreState();
}

QWidget* KOVQtCheckButton::Widget() const {
    return _box;
}

KOVDlgCheckButton* KOVQtCheckButton::Button() const {
    return static_cast<KOVDlgCheckButton*>(Node());
}

void KOVQtCheckButton::Follow(KOVQtChange /*iChange*/) {
    ShowCoreState();
}

void KOVQtCheckButton::ShowCoreState() {
    if (!Button())
        return;
    const QSignalBlocker quiet(_box);
    _box->setChecked(Button()->GetState() == KOVDlgCheckButton::Checked);
}
