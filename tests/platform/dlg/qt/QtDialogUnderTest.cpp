/*
 * Plays each user action on a Qt window and on a headless copy of the same box, and compares the
 * two. The constructor builds both; the window's box writes its results into _answer, while the
 * copy's are read from its harness through _readTwin. Act first works out the copy's action, then
 * drives the window, then the copy, because a drag to a position is only known once the window's
 * slider has reported its value. ExpectInStep compares the cores and widgets while the boxes are
 * open, and the answers are meant to be read after closing.
 */
#include "QtDialogUnderTest.h"

#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"
#include "KOVMMediaCaptureSizeDialog.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"
#include "KOVQtEditor.h"
#include "KOVQtSlider.h"
#include "KOVQtUserHands.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

namespace {

namespace Hands = KOVQtUserHands;

// Visits the tree depth first, a control before its own children. The starting node itself is not
// visited.
void ForEachControl(KOVDialog* iNode, const std::function<void(KOVDialog*)>& iVisit) {
    for (KOVDialog* child : iNode->GetChildren()) {
        iVisit(child);
        ForEachControl(child, iVisit);
    }
}

// Puts a control's state into one string, so that a single comparison covers all of it and a
// failure prints both sides. Numbers appear with six decimals, as in 63.500000. A control of
// another kind gives an empty string and so compares equal to its twin.
std::string Describe(KOVDialog* iControl) {
    if (auto* e = dynamic_cast<KOVDlgEditor*>(iControl))
        return "text '" + e->GetText() + "' value " + std::to_string(e->GetFloatValue());
    if (auto* s = dynamic_cast<KOVDlgSlider*>(iControl))
        return "range " + std::to_string(s->GetMinimum()) + ".." + std::to_string(s->GetMaximum()) +
               " value " + std::to_string(s->GetCurrentValue());
    if (auto* c = dynamic_cast<KOVDlgCombo*>(iControl))
        return "select " + std::to_string(c->GetSelect());
    if (auto* b = dynamic_cast<KOVDlgCheckButton*>(iControl))
        return "state " + std::to_string(b->GetState());
    return std::string();
}

} // namespace

template <class Dialog> void QtDialogUnderTest::MakeCaptureSize(const CaptureSizeArgs& s, int* ioPercent) {
    // No pointer to the window's box is kept; it is found later as the first child of the host.
    new Dialog(_window->Host(), s.iXPixel, s.iYPixel, s.iDpi, &_answer.xPixel, &_answer.yPixel, &_answer.dpi,
               s.iMaxPixel, ioPercent);
    auto twin = std::make_shared<CaptureSizeHarness<Dialog>>(s);
    _twinBox = twin->dialog;
    // The reader holds a plain pointer to the harness, with its full type, which the base pointer
    // in _twin no longer shows. It stays valid as long as _twin does, since moving the shared
    // pointer does not move the harness.
    _readTwin = [t = twin.get()] {
        return DialogAnswer{t->oXPixel, t->oYPixel, t->oDpi, 0.f, t->percentVariable};
    };
    _twin = std::move(twin);
}

QtDialogUnderTest::QtDialogUnderTest(const DialogArgs& iArgs) : _window(new KOVQtDialogBox()) {
    const CaptureSizeArgs& s = iArgs.size;
    const TabAreaArgs& t = iArgs.tabArea;
    KOVDialog* host = _window->Host();
    // Stays null when the case has no percentage, so the box is given no variable to write to and
    // _answer.percent keeps its initial value.
    int* percent = nullptr;
    switch (iArgs.kind) {
    case DialogKind::Size:
    case DialogKind::Selection: {
        // NaN cannot be mistaken for a resolution the box wrote, as the default 0 could be.
        _answer.dpi = NAN;
        if (s.ioPercent) {
            _answer.percent = *s.ioPercent;
            percent = &_answer.percent;
        }
        if (iArgs.kind == DialogKind::Size)
            MakeCaptureSize<KOVMMediaCaptureSizeDialog>(s, percent);
        else
            MakeCaptureSize<KOVMMediaCaptureSizeSelectionDialog>(s, percent);
        break;
    }
    case DialogKind::TabArea: {
        // The tab-area box takes its resolutions from the same variables it writes back to, so
        // they need their starting values before it is constructed.
        _answer.dpi = t.ioXDpi;
        _answer.yDpi = t.ioYDpi;
        if (t.ioPercent) {
            _answer.percent = *t.ioPercent;
            percent = &_answer.percent;
        }
        new KOVMMediaCaptureSizeTabAreaSelectionDialog(host, t.iXPixel, t.iYPixel, 0, 0, t.iDefaultDpi,
                                                       &_answer.xPixel, &_answer.yPixel, &_answer.dpi,
                                                       &_answer.yDpi, t.iMaxPixel, percent);
        // The twin reads the same settings store; it is built after the window's box, so
        // neither has saved anything yet.
        auto twin = std::make_shared<TabAreaHarness>(t);
        _twinBox = twin->dialog;
        _readTwin = [h = twin.get()] {
            return DialogAnswer{h->oXPixel, h->oYPixel, h->ioXDpi, h->ioYDpi, h->percent};
        };
        _twin = std::move(twin);
        break;
    }
    }
    EXPECT_TRUE(_window->Build());
    // Keeps only the first value the watched slider reports in an action. That is the one the hand
    // gave; later reports may come from the box adjusting its controls. The cast relies on
    // _watchedSlider naming a slider, which holds because Act sets it for drags to a position
    // alone.
    _window->SetChangeObserver([this](KOVDialog* control, const char* what) {
        if (_dragged || control->GetName().str() != _watchedSlider || std::string(what) != "value")
            return;
        _dragged = static_cast<KOVDlgSlider*>(control)->GetCurrentValue();
    });
    _window->show();
    // Real mouse and key events need a window that is on the screen, so construction waits for it.
    EXPECT_TRUE(KOVWaitExposed(_window.get()))
        << "the dialog's window was never exposed; " << KOVShownWindows();
}

// Members go in reverse order of declaration: the twin first, then the window, while _answer and
// the values its observer writes to still exist.
QtDialogUnderTest::~QtDialogUnderTest() = default;

// A wrong name or a widget of another type records a failure and returns null; it does not stop
// the caller.
template <class T> T* QtDialogUnderTest::WidgetOf(const std::string& iName) const {
    T* widget = qobject_cast<T*>(_window->WidgetOf(iName));
    EXPECT_NE(widget, nullptr) << "no widget for " << iName;
    return widget;
}

// Translates a window action for the twin using the twin's own state, so it must run before the
// twin is driven.
UserAction QtDialogUnderTest::TwinAction(const GuiAction& a) const {
    const auto twinSlider = [&] { return dynamic_cast<KOVDlgSlider*>(_twinBox->FindChild(a.control)); };
    switch (a.kind) {
    case GuiAction::Type:
        return UserAction::TypeInto(a.control, a.text);
    case GuiAction::DragToMax:
        return UserAction::DragTo(a.control, twinSlider()->GetMaximum());
    case GuiAction::DragToPosition: // replaced by the value the window's slider received
        return UserAction::DragTo(a.control, twinSlider()->GetMinimum());
    case GuiAction::PageUp: {
        // The window's track moves one page from where the core's value puts the thumb.
        const KOVDlgSlider* s = twinSlider();
        // The page is counted in track positions, not in values, because on a logarithmic track
        // equal steps of the thumb are unequal steps of value. With 1000 positions a page is 100:
        // from 300 it goes to 400, and from 950 it stops at 1000.
        const int from = KOVQtSlider::PositionOf(s->GetCurrentValue(), s->GetMinimum(), s->GetMaximum());
        const int to = std::min(KOVQtSlider::kPositions, from + KOVQtSlider::kPositions / 10);
        return UserAction::DragTo(a.control, KOVQtSlider::ValueAt(to, s->GetMinimum(), s->GetMaximum()));
    }
    case GuiAction::Choose:
        return UserAction::Choose(a.control, a.line);
    case GuiAction::Tick:
        return UserAction::Tick(a.line != 0);
    case GuiAction::PressOK:
        return UserAction::OK();
    case GuiAction::PressCancel:
        return UserAction::Cancel();
    case GuiAction::CloseWindow:
    case GuiAction::Escape:
        return UserAction::CloseWindow();
    }
    return UserAction::OK();
}

void QtDialogUnderTest::Act(const GuiAction& a) {
    UserAction twin = TwinAction(a);
    // Forgets the previous drag, so a value found afterwards belongs to this action.
    _dragged.reset();
    _watchedSlider = a.kind == GuiAction::DragToPosition ? a.control : std::string();
    switch (a.kind) {
    case GuiAction::Type:
        Hands::TypeInto(WidgetOf<QLineEdit>(a.control), a.text);
        break;
    case GuiAction::DragToMax:
        Hands::DragToEnd(WidgetOf<QSlider>(a.control), /*iToMaximum=*/true);
        break;
    case GuiAction::DragToPosition:
        Hands::DragTo(WidgetOf<QSlider>(a.control), a.line);
        ASSERT_TRUE(_dragged.has_value()) << "the drag reached no slider value";
        {
            // The hand let go near where it aimed.
            const KOVDlgSlider* s = dynamic_cast<KOVDlgSlider*>(_twinBox->FindChild(a.control));
            const float aimed = KOVQtSlider::ValueAt(a.line, s->GetMinimum(), s->GetMaximum());
            // The thumb lands on a whole pixel, so the value may miss the aim by 3 percent of the
            // range: on a range 300 wide, by 9 either way.
            EXPECT_NEAR(*_dragged, aimed, 0.03 * (s->GetMaximum() - s->GetMinimum()));
        }
        // The twin gets the very value the window received, not the one aimed at, so the two can
        // be compared exactly.
        twin = UserAction::DragTo(a.control, *_dragged);
        break;
    case GuiAction::PageUp:
        Hands::PageUp(WidgetOf<QSlider>(a.control));
        break;
    case GuiAction::Choose:
        Hands::Choose(WidgetOf<QComboBox>(a.control), a.line);
        break;
    case GuiAction::Tick: {
        auto* box = WidgetOf<QCheckBox>(a.control);
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one.
        if (box->isChecked() != (a.line != 0))
            Hands::Click(box);
        break;
    }
    case GuiAction::PressOK:
        Hands::Click(_window->OKButton());
        break;
    case GuiAction::PressCancel:
        Hands::Click(_window->CancelButton());
        break;
    case GuiAction::CloseWindow:
        _window->close(); // what the title bar's close button does
        QCoreApplication::processEvents();
        break;
    case GuiAction::Escape:
        Hands::PressEscape(_window.get());
        break;
    }
    // A refused text reaches no handler in the twin either.
    if (twin.kind == UserAction::Type) {
        // Typed text goes straight to the editor, past the session's Act.
        auto* editor = dynamic_cast<KOVDlgEditor*>(_twinBox->FindChild(twin.control));
        ASSERT_NE(editor, nullptr);
        editor->UserTypeText(twin.text);
    } else {
        _twin->Act(twin);
    }
    // The window may close only after further events have run, so this waits; on failure a picture
    // is saved to show what kept it open.
    if (a.Ends() && !KOVWaitFor([this] { return !_window->isVisible(); })) {
        KOVSaveScreenshot(*_window, "dialog-stayed-open");
        ADD_FAILURE() << "the window stayed open; " << KOVShownWindows();
    }
}

// Inside the visitor a failed ASSERT leaves only that control's visit, and the walk goes on with
// the next one.
void QtDialogUnderTest::ExpectInStep(const std::string& iStep) const {
    SCOPED_TRACE(iStep);
    // Both boxes must be open or both gone. Once they are gone the function returns, because
    // _twinBox then points to a destroyed box.
    ASSERT_EQ(_window->IsBoxAlive(), !_twin->IsDestroyed());
    if (!_window->IsBoxAlive())
        return;
    KOVDialog* box = _window->Host()->GetChildren().front();
    ForEachControl(_twinBox, [&](KOVDialog* twin) {
        KOVDialog* ours = box->FindChild(twin->GetName());
        ASSERT_NE(ours, nullptr) << twin->GetName().str();
        EXPECT_EQ(Describe(ours), Describe(twin))
            << "the window's core and the twin differ in " << twin->GetName().str();
        QWidget* widget = _window->WidgetOf(twin->GetName().str());
        if (auto* e = dynamic_cast<KOVDlgEditor*>(ours)) {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), KOVQtEditor::ShownText(*e))
                << e->GetName().str() << " shows another text";
            // Shortened to the digits that matter, the text still stands for the core's value.
            if (e->IsDecimal()) {
                // For example, 534.173218 and 534.1732 parse to the same float, so dropping the
                // last digits loses nothing.
                EXPECT_EQ(edit->text().toFloat(), std::stof(e->GetText())) << e->GetName().str();
            }
        } else if (auto* s = dynamic_cast<KOVDlgSlider*>(ours)) {
            auto* slider = qobject_cast<QSlider*>(widget);
            ASSERT_NE(slider, nullptr);
            // Compared as track positions, because the widget holds whole positions and cannot
            // represent each value of the core.
            EXPECT_EQ(slider->value(),
                      KOVQtSlider::PositionOf(s->GetCurrentValue(), s->GetMinimum(), s->GetMaximum()))
                << s->GetName().str() << "'s thumb is not where its value is";
        } else if (auto* c = dynamic_cast<KOVDlgCombo*>(ours)) {
            auto* combo = qobject_cast<QComboBox*>(widget);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentIndex(), c->GetSelect());
            EXPECT_EQ(combo->count(), c->GetLineCount());
        } else if (auto* b = dynamic_cast<KOVDlgCheckButton*>(ours)) {
            auto* check = qobject_cast<QCheckBox*>(widget);
            ASSERT_NE(check, nullptr);
            // Any state other than Checked has to appear as an unticked box.
            EXPECT_EQ(check->isChecked(), b->GetState() == KOVDlgCheckButton::Checked);
        }
    });
}

void QtDialogUnderTest::ExpectControl(const ControlCheck& c) const {
    ASSERT_TRUE(_window->IsBoxAlive());
    ExpectControlHolds(*_window->Host()->GetChildren().front(), c);
}

DialogAnswer QtDialogUnderTest::WindowAnswer() const {
    return _answer;
}

// Reads the harness's variables and not the twin's box, so it still works after that box is
// destroyed.
DialogAnswer QtDialogUnderTest::TwinAnswer() const {
    return _readTwin();
}

void QtDialogUnderTest::Screenshot(const std::string& iName) const {
    KOVSaveScreenshot(*_window, iName);
}
