/*
 * Mirrors a combo node in a QComboBox. The node holds the lines and the selection; a pick is
 * passed to UserSelectLine and the selection is then read back, so a handler that chose another
 * line has its choice shown.
 */
#include "KOVQtCombo.h"

#include "KOVDlgCombo.h"

#include <QComboBox>
#include <QSignalBlocker>

KOVQtCombo::KOVQtCombo(KOVDlgCombo* iCombo, QWidget* iParent, KOVQtUserInput iInput)
    : KOVQtControl(iCombo), _combo(new QComboBox(iParent)), _input(std::move(iInput)) {
    _combo->setObjectName(QString::fromStdString(iCombo->GetName().str()));
    _combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QObject::connect(_combo, &QComboBox::activated, _combo, [this](int line) {
        if (!Combo())
            return;
        _input([&] { Combo()->UserSelectLine(line); });
        ShowCoreSelection();
    });
    ShowCoreLines();
}

QWidget* KOVQtCombo::Widget() const {
    return _combo;
}

KOVDlgCombo* KOVQtCombo::Combo() const {
    return static_cast<KOVDlgCombo*>(Node());
}

void KOVQtCombo::Follow(KOVQtChange iChange) {
    if (iChange == KOVQtChange::Lines)
        ShowCoreLines();
    else
        ShowCoreSelection();
}

void KOVQtCombo::ShowCoreLines() {
    if (!Combo())
        return;
    const QSignalBlocker quiet(_combo);
    _combo->clear();
    for (int i = 0; i < Combo()->GetLineCount(); ++i)
        _combo->addItem(QString::fromStdString(Combo()->GetLine(i).str()));
    // Clearing and refilling make Qt pick a current line of its own, so the node's is put back; -1
    // from an empty combo selects nothing.
    ShowCoreSelection();
}

void KOVQtCombo::ShowCoreSelection() {
    if (!Combo())
        return;
    const QSignalBlocker quiet(_combo);
    _combo->setCurrentIndex(Combo()->GetSelect());
}
