#pragma once

#include "KOVDialog.h"
#include "KOVQtExport.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KOVDlgDialog;
class KOVQtControl;
class QCloseEvent;
class QGridLayout;
class QPushButton;
class QShowEvent;
class QVBoxLayout;

// A real window for a dialog box of the headless toolkit. The caller builds its box under
// Host(), as under a main window, then calls Build(): every frame, label, editor, slider, combo
// and check button gets its widget, placed by the tab-line attachments, with the texts of the
// resource files. The core stays the only model: widgets hand what the user does to the
// toolkit's user entry points, and repaint from the core's change listener, so the box's
// handlers run exactly as in a headless session. When the box destroys itself (OK, Cancel, or
// the window closed), the window closes with the matching result.
class KOV_QT_API KOVQtDialogBox : public QDialog {
public:
    enum class Answer { Open, OK, Cancel, Closed };

    explicit KOVQtDialogBox(QWidget* iParent = nullptr);
    ~KOVQtDialogBox() override;

    KOVDialog* Host() const { return _host.get(); }
    // Builds the widgets of the box made under Host(); false when there is none.
    bool Build();

    bool IsBoxAlive() const;
    Answer GetAnswer() const { return _answer; }
    // The widget that shows the core control of that name, or null.
    QWidget* WidgetOf(const std::string& iControlName) const;
    QPushButton* OKButton() const { return _okButton; }
    QPushButton* CancelButton() const { return _cancelButton; }

    // Also told of every change the core reports, after the widgets followed it (a log, a test).
    void SetChangeObserver(KOVDialog::ChangeListener iObserver) { _observer = std::move(iObserver); }

    // A widget of the host's own (a note, a preview) below the box's controls, above its
    // buttons; the box takes it. Call after Build().
    void AddNote(QWidget* iWidget);

    // Escape closes the window, as the title bar's close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* iEvent) override;
    // Opens centred on the window it belongs to, wherever the window manager put that.
    void showEvent(QShowEvent* iEvent) override;

private:
    QWidget* BuildNode(KOVDialog* iNode, QWidget* iParent);
    QWidget* BuildFrame(KOVDialog* iFrame, QWidget* iParent);
    void LayOutChildren(KOVDialog* iContainer, QGridLayout* iGrid,
                        const std::map<KOVDialog*, QWidget*>& iWidgets);
    void AddButtons(QLayout* iLayout);
    void RunUserAction(Answer iEnding, const std::function<void()>& iAction);
    void Follow(KOVDialog* iControl, const char* iWhat);
    void BoxDestroyed();
    void CentreOnOwner();

    std::unique_ptr<KOVDialog> _host;
    KOVDialog::ChangeListener _observer;
    KOVDlgDialog* _box = nullptr; // dangles once the host has no child
    std::vector<std::unique_ptr<KOVQtControl>> _mirrors;
    std::map<KOVDialog*, KOVQtControl*> _mirrorOf;
    std::map<std::string, QWidget*> _widgetOf;
    QVBoxLayout* _outer = nullptr;
    QPushButton* _okButton = nullptr;
    QPushButton* _cancelButton = nullptr;
    Answer _answer = Answer::Open;
};
