#include "KOVQtEditor.h"

#include "KOVDlgEditor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Keeps a Return that confirms a changed entry inside the field (editingFinished); a Return with
// nothing to confirm goes on to the dialog, which presses its default button.
class ReturnConfirms : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override {
        if (iEvent->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(iEvent)->key();
        auto* edit = static_cast<QLineEdit*>(iObject);
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !edit->isModified())
            return false;
        emit edit->editingFinished();
        return true;
    }
};

// Room for the wider of the visible width the dialog asked for and the text shown, so that no
// value is ever clipped (a 4-digit precision needs more than the 6 characters asked for).
constexpr int kFramePixels = 14;

} // namespace

KOVQtEditor::KOVQtEditor(KOVDlgEditor* iEditor, QWidget* iParent, KOVQtUserInput iInput)
    : KOVQtControl(iEditor), _edit(new QLineEdit(iParent)), _input(std::move(iInput)) {
    _edit->setObjectName(QString::fromStdString(iEditor->GetName().str()));
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _edit->installEventFilter(new ReturnConfirms(_edit));
    QObject::connect(_edit, &QLineEdit::editingFinished, _edit, [this] { Confirm(); });
    QObject::connect(_edit, &QLineEdit::textEdited, _edit, [this] {
        if (_refused) // the user is putting it right
            ClearRefusal();
    });
    ShowCoreText();
}

QWidget* KOVQtEditor::Widget() const {
    return _edit;
}

KOVDlgEditor* KOVQtEditor::Editor() const {
    return static_cast<KOVDlgEditor*>(Node());
}

void KOVQtEditor::Follow(KOVQtChange /*iChange*/) {
    ShowCoreText();
}

void KOVQtEditor::Confirm() {
    if (!Editor() || !_edit->isModified())
        return;
    _edit->setModified(false);
    const QString typed = _edit->text();
    bool accepted = false;
    _input([&] { accepted = Editor() && Editor()->UserTypeText(typed.toStdString()); });
    if (!accepted)
        ShowRefusal(typed);
}

void KOVQtEditor::ShowCoreText() {
    if (!Editor())
        return;
    ClearRefusal();
    _edit->setText(ShownText(*Editor()));
    _edit->setModified(false);
    FitWidth();
}

QString KOVQtEditor::ShownText(const KOVDlgEditor& iEditor) {
    QString core = QString::fromStdString(iEditor.GetText());
    if (!iEditor.IsDecimal())
        return core;
    const float value = iEditor.GetFloatValue();
    for (int digits = 0; digits < iEditor.GetPrecision(); ++digits) {
        QString shorter = QString::number(value, 'f', digits);
        if (shorter.toFloat() == value)
            return shorter;
    }
    return core;
}

void KOVQtEditor::ClearRefusal() {
    _refused = false;
    _edit->setStyleSheet(QString());
    _edit->setToolTip(QString());
}

void KOVQtEditor::ShowRefusal(const QString& iTyped) {
    if (!Editor())
        return;
    ShowCoreText();
    _refused = true;
    _edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c0392b; }"));
    _edit->setToolTip(
        QStringLiteral("\u201c%1\u201d is not %2; the value stays %3")
            .arg(iTyped,
                 Editor()->IsDecimal() ? QStringLiteral("a number") : QStringLiteral("a whole number"),
                 _edit->text()));
}

void KOVQtEditor::FitWidth() {
    const int characters =
        std::max(Editor()->GetVisibleTextWidth(), static_cast<int>(_edit->text().size()) + 1);
    const int width =
        _edit->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + kFramePixels;
    _edit->setMinimumWidth(std::max(width, _edit->minimumWidth()));
}
