/*
 * Puts a Qt window on a headless dialog box that hangs under a host node owned by the window. The
 * box must be created under the host before Build, which makes the widgets recursively and places
 * them on grids from the tab-line attachments. Changes in the nodes come back through the host's
 * listener to Follow, which repaints the matching mirror. User input goes the other way through
 * RunUserAction, which looks after the action whether the box still exists and, if not, records
 * the answer and ends the QDialog.
 */
#include "KOVQtDialogBox.h"

#include "KOVDlgCheckButton.h"
#include "KOVDlgCombo.h"
#include "KOVDlgDialog.h"
#include "KOVDlgEditor.h"
#include "KOVDlgFrame.h"
#include "KOVDlgLabel.h"
#include "KOVDlgSlider.h"
#include "KOVQtCheckButton.h"
#include "KOVQtCombo.h"
#include "KOVQtEditor.h"
#include "KOVQtSlider.h"
#include "KOVQtTabLinePlacement.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// A hold that is neither Leading nor Trailing adds no flag for its axis, and the grid then
// stretches the widget across the cell on that axis.
Qt::Alignment AlignmentOf(const KOVQtSpan& iRow, const KOVQtSpan& iColumn) {
    Qt::Alignment alignment;
    if (iColumn.hold == KOVQtSpan::Leading)
        alignment |= Qt::AlignLeft;
    else if (iColumn.hold == KOVQtSpan::Trailing)
        alignment |= Qt::AlignRight;
    if (iRow.hold == KOVQtSpan::Leading)
        alignment |= Qt::AlignTop;
    else if (iRow.hold == KOVQtSpan::Trailing)
        alignment |= Qt::AlignBottom;
    return alignment;
}

// Both spans must match exactly; spans that merely overlap count as different cells.
bool SameCell(const KOVQtPlacement& a, const KOVQtPlacement& b) {
    return a.row.first == b.row.first && a.row.last == b.row.last && a.column.first == b.column.first &&
           a.column.last == b.column.last;
}

// Children sharing one cell, leading ones first, trailing ones last, along the axis on which
// their holds differ (side by side when both or neither differ).
QBoxLayout* SharedCellLayout(const std::vector<const KOVQtPlacement*>& iCell,
                             const std::map<KOVDialog*, QWidget*>& iWidgets) {
    bool columnsDiffer = false;
    for (const KOVQtPlacement* p : iCell)
        columnsDiffer |= p->column.hold != iCell.front()->column.hold;
    bool rowsDiffer = false;
    for (const KOVQtPlacement* p : iCell)
        rowsDiffer |= p->row.hold != iCell.front()->row.hold;
    // Two children held left, one at the top and one at the bottom, differ by row alone and are
    // stacked; if their columns differ too, they go side by side.
    const bool stacked = rowsDiffer && !columnsDiffer;
    auto* layout = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto holdOf = [stacked](const KOVQtPlacement* p) { return stacked ? p->row.hold : p->column.hold; };
    bool anyFill = false;
    for (const KOVQtPlacement* p : iCell)
        anyFill |= holdOf(p) == KOVQtSpan::Fill;
    // One pass per hold keeps the children of equal hold in their given order.
    for (KOVQtSpan::Hold pass : {KOVQtSpan::Leading, KOVQtSpan::Fill, KOVQtSpan::Trailing}) {
        // With no filling child to take the spare room, a stretch pushes the trailing children to
        // the far edge and keeps the leading ones together at the near edge.
        if (pass == KOVQtSpan::Trailing && !anyFill)
            layout->addStretch(1);
        for (const KOVQtPlacement* p : iCell)
            if (holdOf(p) == pass && iWidgets.count(p->child))
                layout->addWidget(iWidgets.at(p->child), pass == KOVQtSpan::Fill ? 1 : 0);
    }
    return layout;
}

// The kind of a change from the word the core's change listener gives for it.
KOVQtChange ChangeOf(const char* iWhat) {
    struct Word {
        const char* word;
        KOVQtChange change;
    };
    // clang-format off
    static constexpr Word kWords[] = {
        {"value",  KOVQtChange::Value},
        {"range",  KOVQtChange::Range},
        {"state",  KOVQtChange::State},
        {"lines",  KOVQtChange::Lines},
        {"select", KOVQtChange::Select},
    };
    // clang-format on
    for (const Word& word : kWords)
        if (iWhat && std::strcmp(iWhat, word.word) == 0)
            return word.change;
    // A null word ends here as well as an unlisted one.
    return KOVQtChange::Other;
}

} // namespace

KOVQtDialogBox::KOVQtDialogBox(QWidget* iParent)
    : QDialog(iParent), _host(std::make_unique<KOVDialog>(nullptr, "host", 0)) {
    // The host sits above the box, so it hears the changes of the controls and is still there when
    // the box has been deleted.
    _host->SetChangeListener([this](KOVDialog* control, const char* what) { Follow(control, what); });
}

KOVQtDialogBox::~KOVQtDialogBox() {
    // The widgets outlive the nodes here, as QDialog deletes its children later, so the mirrors
    // must let go before the host deletes the tree.
    for (auto& mirror : _mirrors)
        mirror->ForgetNode();
    _host.reset(); // a box still open dies with its window
}

bool KOVQtDialogBox::Build() {
    if (_host->GetChildren().empty())
        return false;
    // The host's first child is taken as the box; it must be a KOVDlgDialog, or nothing is built.
    _box = dynamic_cast<KOVDlgDialog*>(_host->GetChildren().front());
    if (!_box)
        return false;
    setObjectName(QString::fromStdString(_box->GetName().str()));
    setWindowTitle(QString::fromStdString(_box->GetTitle().str()));

    auto* outer = new QVBoxLayout(this);
    _outer = outer;
    auto* grid = new QGridLayout();
    std::map<KOVDialog*, QWidget*> widgets;
    for (KOVDialog* child : _box->GetChildren())
        if (QWidget* w = BuildNode(child, this))
            widgets[child] = w;
    LayOutChildren(_box, grid, widgets);
    outer->addLayout(grid);
    AddButtons(outer);
    // A fixed size still follows the layout's size hint, so the window grows when a note is added
    // or a field widens, while the user cannot resize it.
    if (!(_box->GetStyle() & KOVDlgDialog::Resizable))
        outer->setSizeConstraint(QLayout::SetFixedSize);
    return true;
}

QWidget* KOVQtDialogBox::BuildNode(KOVDialog* iNode, QWidget* iParent) {
    // Changing a control is not an answer in itself, hence Open; if a handler destroys the box
    // meanwhile, RunUserAction turns that into Closed.
    const KOVQtUserInput input = [this](const std::function<void()>& action) {
        RunUserAction(Answer::Open, action);
    };
    std::unique_ptr<KOVQtControl> mirror;
    QWidget* widget = nullptr;
    if (auto* editor = dynamic_cast<KOVDlgEditor*>(iNode))
        mirror = std::make_unique<KOVQtEditor>(editor, iParent, input);
    else if (auto* slider = dynamic_cast<KOVDlgSlider*>(iNode))
        mirror = std::make_unique<KOVQtSlider>(slider, iParent, input);
    else if (auto* combo = dynamic_cast<KOVDlgCombo*>(iNode))
        mirror = std::make_unique<KOVQtCombo>(combo, iParent, input);
    else if (auto* check = dynamic_cast<KOVDlgCheckButton*>(iNode))
        mirror = std::make_unique<KOVQtCheckButton>(check, iParent, input);
    else if (dynamic_cast<KOVDlgLabel*>(iNode)) {
        // Labels and frames get no mirror, so their text is read once, here.
        widget = new QLabel(QString::fromStdString(iNode->GetTitle().str()), iParent);
        widget->setObjectName(QString::fromStdString(iNode->GetName().str()));
    } else if (dynamic_cast<KOVDlgFrame*>(iNode)) {
        widget = BuildFrame(iNode, iParent);
    }
    if (mirror) {
        widget = mirror->Widget();
        // The map borrows the pointer that _mirrors owns, and must take it before the move empties
        // the unique_ptr.
        _mirrorOf[iNode] = mirror.get();
        _mirrors.push_back(std::move(mirror));
    }
    // If two nodes share a name, the one entered last is found; a frame is entered after its
    // children.
    if (widget)
        _widgetOf[iNode->GetName().str()] = widget;
    return widget;
}

// A frame of the box is a group box, titled when it has a title; a nested frame only groups
// its controls, unless it has a title of its own.
QWidget* KOVQtDialogBox::BuildFrame(KOVDialog* iFrame, QWidget* iParent) {
    const QString title = QString::fromStdString(iFrame->GetTitle().str());
    // Nested is made of two bits and both must be set: a style of 0x40000 alone is not nested.
    const bool nested = (iFrame->GetStyle() & KOVDlgFrame::Nested) == KOVDlgFrame::Nested;
    QWidget* frame = nested && title.isEmpty() ? new QWidget(iParent) : new QGroupBox(title, iParent);
    frame->setObjectName(QString::fromStdString(iFrame->GetName().str()));
    auto* grid = new QGridLayout(frame);
    if (nested && title.isEmpty())
        grid->setContentsMargins(0, 0, 0, 0);
    std::map<KOVDialog*, QWidget*> widgets;
    for (KOVDialog* child : iFrame->GetChildren())
        if (QWidget* w = BuildNode(child, frame))
            widgets[child] = w;
    LayOutChildren(iFrame, grid, widgets);
    return frame;
}

void KOVQtDialogBox::LayOutChildren(KOVDialog* iContainer, QGridLayout* iGrid,
                                    const std::map<KOVDialog*, QWidget*>& iWidgets) {
    const std::vector<KOVQtPlacement> placements = KOVQtPlaceChildren(*iContainer);
    std::vector<bool> done(placements.size(), false);
    for (size_t i = 0; i < placements.size(); ++i) {
        if (done[i])
            continue;
        std::vector<const KOVQtPlacement*> cell;
        // The search starts at i itself, so the cell has at least one entry. If the first and
        // third placements match, both go in at i = 0 and the third is skipped later.
        for (size_t j = i; j < placements.size(); ++j)
            if (!done[j] && SameCell(placements[i], placements[j])) {
                cell.push_back(&placements[j]);
                done[j] = true;
            }
        const KOVQtPlacement& p = placements[i];
        // The end of a span is exclusive: first 1 and last 3 cover two rows.
        const int rowSpan = p.row.last - p.row.first, columnSpan = p.column.last - p.column.first;
        if (cell.size() == 1) {
            if (iWidgets.count(p.child))
                iGrid->addWidget(iWidgets.at(p.child), p.row.first, p.column.first, rowSpan, columnSpan,
                                 AlignmentOf(p.row, p.column));
        } else {
            iGrid->addLayout(SharedCellLayout(cell, iWidgets), p.row.first, p.column.first, rowSpan,
                             columnSpan);
        }
    }
}

void KOVQtDialogBox::AddButtons(QLayout* iLayout) {
    QDialogButtonBox::StandardButtons buttons;
    if (_box->GetStyle() & KOVDlgDialog::OKButton)
        buttons |= QDialogButtonBox::Ok;
    if (_box->GetStyle() & KOVDlgDialog::CancelButton)
        buttons |= QDialogButtonBox::Cancel;
    if (!buttons)
        return;
    auto* row = new QDialogButtonBox(buttons, this);
    _okButton = row->button(QDialogButtonBox::Ok);
    _cancelButton = row->button(QDialogButtonBox::Cancel);
    if (_okButton) {
        _okButton->setObjectName("OK");
        _okButton->setDefault(_box->GetDefaultButton() == 0);
        // The row's own accepted and rejected signals stay unconnected, so a press closes nothing
        // by itself: the window ends if the handlers destroy the box, and stays if they keep it.
        connect(_okButton, &QPushButton::clicked, this,
                [this] { RunUserAction(Answer::OK, [this] { _box->UserPressOK(); }); });
    }
    if (_cancelButton) {
        _cancelButton->setObjectName("Cancel");
        connect(_cancelButton, &QPushButton::clicked, this,
                [this] { RunUserAction(Answer::Cancel, [this] { _box->UserPressCancel(); }); });
    }
    iLayout->addWidget(row);
}

void KOVQtDialogBox::AddNote(QWidget* iWidget) {
    // The layout comes from Build; without it the note is neither shown nor taken over.
    if (!_outer)
        return;
    iWidget->setParent(this);
    // Above the button row, the layout's last item.
    _outer->insertWidget(std::max(0, _outer->count() - 1), iWidget);
}

void KOVQtDialogBox::showEvent(QShowEvent* iEvent) {
    QDialog::showEvent(iEvent);
    if (!parentWidget())
        return;
    CentreOnOwner();
    // Once more when the window manager has placed both: a window shown just before the box
    // (a dialog opened at start-up) gets its place only after the box asked for its own.
    QTimer::singleShot(100, this, [this] { CentreOnOwner(); });
}

void KOVQtDialogBox::CentreOnOwner() {
    if (!parentWidget() || !isVisible())
        return;
    // The frame geometry includes the title bar and borders, and move() places the frame too, so
    // the two rectangles compare directly.
    const QRect owner = parentWidget()->window()->frameGeometry();
    QRect own = frameGeometry();
    own.moveCenter(owner.center());
    move(own.topLeft());
}

bool KOVQtDialogBox::IsBoxAlive() const {
    // After a handler deletes the box, _box keeps the old address until BoxDestroyed clears it, so
    // the host's child list is what tells.
    return _box && !_host->GetChildren().empty();
}

QWidget* KOVQtDialogBox::WidgetOf(const std::string& iControlName) const {
    const auto it = _widgetOf.find(iControlName);
    return it == _widgetOf.end() ? nullptr : it->second;
}

// Escape arrives here. QDialog::reject is not called, since it would hide the window even when the
// handlers keep the box.
void KOVQtDialogBox::reject() {
    if (IsBoxAlive())
        RunUserAction(Answer::Closed, [this] { _box->UserPressClose(); });
}

void KOVQtDialogBox::closeEvent(QCloseEvent* iEvent) {
    if (IsBoxAlive())
        RunUserAction(Answer::Closed, [this] { _box->UserPressClose(); });
    // A box whose handlers keep it open keeps its window too.
    if (IsBoxAlive())
        iEvent->ignore();
    else
        iEvent->accept();
}

void KOVQtDialogBox::RunUserAction(Answer iEnding, const std::function<void()>& iAction) {
    // The actions use _box without a test of their own, so this one must come first.
    if (!IsBoxAlive())
        return;
    iAction();
    // A delayed destruction takes place when the outermost notification returns, thus within the
    // action. Actions can nest, for instance when a handler closes the window; the test on _answer
    // lets the first level that sees the box gone finish the dialog, and the outer ones do nothing
    // more.
    if (!IsBoxAlive() && _answer == Answer::Open) {
        _answer = iEnding == Answer::Open ? Answer::Closed : iEnding;
        BoxDestroyed();
    }
}

void KOVQtDialogBox::Follow(KOVDialog* iControl, const char* iWhat) {
    const auto it = _mirrorOf.find(iControl);
    if (it != _mirrorOf.end())
        it->second->Follow(ChangeOf(iWhat));
    // The observer is called after the mirror has repainted, and also for nodes that have no
    // mirror.
    if (_observer)
        _observer(iControl, iWhat);
}

void KOVQtDialogBox::BoxDestroyed() {
    // The mirrors are cut loose but not deleted: this may run inside a mirror's own signal
    // handler, which goes on to use its members when the input call returns.
    for (auto& mirror : _mirrors)
        mirror->ForgetNode();
    // The keys are addresses of deleted nodes and must not be matched again.
    _mirrorOf.clear();
    _box = nullptr;
    // Hides the window and ends a running exec(); Cancel and Closed both give Rejected.
    done(_answer == Answer::OK ? QDialog::Accepted : QDialog::Rejected);
}
