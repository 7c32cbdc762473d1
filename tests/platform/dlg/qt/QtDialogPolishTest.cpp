// What the Qt backend adds to the headless boxes for a person at the screen, with the boxes'
// answers unchanged: a slider that shows its value while dragged, a track laid out
// logarithmically on wide ranges, Return that confirms a field and then presses OK, decimals
// shown with the digits that matter, and a box opening centred on its window.
#include "ConfigHome.h"
#include "KOVDlgEditor.h"
#include "KOVDlgSlider.h"
#include "KOVGuiWait.h"
#include "KOVMMediaCaptureSizeSelectionDialog.h"
#include "KOVMMediaCaptureSizeTabAreaSelectionDialog.h"
#include "KOVQtDialogBox.h"
#include "KOVQtEditor.h"
#include "KOVQtSlider.h"
#include "KOVQtUserHands.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Hands = KOVQtUserHands;

// A tab-area box (the widest slider ranges) over a reference of 1000 x 500, 30000 px at most.
struct TabAreaBox {
    int xPixel = 0, yPixel = 0, percent = 100;
    float xDpi = 96.f, yDpi = 96.f;
    std::unique_ptr<KOVQtDialogBox> window;

    explicit TabAreaBox(QWidget* iParent = nullptr) : window(std::make_unique<KOVQtDialogBox>(iParent)) {
        new KOVMMediaCaptureSizeTabAreaSelectionDialog(window->Host(), 1000, 500, 0, 0, 96.f, &xPixel,
                                                       &yPixel, &xDpi, &yDpi, 30000, &percent);
        window->Build();
    }
    KOVDlgSlider* CoreSlider(const char* iName) const {
        return dynamic_cast<KOVDlgSlider*>(window->Host()->GetChildren().front()->FindChild(iName));
    }
    QSlider* Slider(const char* iName) const { return qobject_cast<QSlider*>(window->WidgetOf(iName)); }
    QLineEdit* Edit(const char* iName) const { return qobject_cast<QLineEdit*>(window->WidgetOf(iName)); }
};

TEST(QtDialogPolish, AWideRangeIsLaidOutLogarithmicallyWithItsEndsExact) {
    // 96 and 300 ppi on a 1 to 30000 track: a linear track puts them 7 positions of 1000 apart.
    const int at96 = KOVQtSlider::PositionOf(96.f, 1.f, 30000.f);
    const int at300 = KOVQtSlider::PositionOf(300.f, 1.f, 30000.f);
    EXPECT_GT(at300 - at96, 80) << at96 << " " << at300;
    EXPECT_EQ(KOVQtSlider::ValueAt(0, 1.f, 30000.f), 1.f);
    EXPECT_EQ(KOVQtSlider::ValueAt(KOVQtSlider::kPositions, 1.f, 30000.f), 30000.f);
    // Every position stands for a value that maps back to it.
    for (int position = 0; position <= KOVQtSlider::kPositions; position += 37)
        EXPECT_EQ(KOVQtSlider::PositionOf(KOVQtSlider::ValueAt(position, 1.f, 30000.f), 1.f, 30000.f),
                  position);
    // Narrow ranges and ranges from 0 stay linear, so that half way is half the range.
    EXPECT_FALSE(KOVQtSlider::IsLogarithmic(91.366905f, 1000.f));
    EXPECT_FALSE(KOVQtSlider::IsLogarithmic(0.f, 800.f));
    EXPECT_FLOAT_EQ(KOVQtSlider::ValueAt(500, 0.f, 800.f), 400.f);
}

// The thumb shows its value while held; the core gets one drag, the value at the release.
TEST(QtDialogPolish, ADraggedSliderShowsItsValueAndTheCoreGetsItOnRelease) {
    ConfigHome config;
    TabAreaBox box;
    box.window->show();
    ASSERT_TRUE(KOVWaitExposed(box.window.get()));
    QSlider* slider = box.Slider("XdpiSlider");
    KOVDlgSlider* core = box.CoreSlider("XdpiSlider");
    ASSERT_TRUE(slider && core);
    const float before = core->GetCurrentValue();
    const QPoint start = Hands::ThumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    QString shown;
    for (int dx = 4; dx <= 60; dx += 4) {
        const QPoint at = start + QPoint(dx, 0);
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    ASSERT_TRUE(KOVWaitFor([&] { return QToolTip::isVisible(); })) << "nothing shown while dragged";
    shown = QToolTip::text();
    const float held = KOVQtSlider::ValueAt(slider->sliderPosition(), core->GetMinimum(), core->GetMaximum());
    EXPECT_EQ(shown, KOVQtSlider::ValueText(held, core->GetMinimum(), core->GetMaximum()));
    EXPECT_NE(shown, KOVQtSlider::ValueText(before, core->GetMinimum(), core->GetMaximum()));
    EXPECT_EQ(core->GetCurrentValue(), before) << "the core moved before the release";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));
    QCoreApplication::processEvents();
    EXPECT_NE(core->GetCurrentValue(), before);
    EXPECT_EQ(slider->value(),
              KOVQtSlider::PositionOf(core->GetCurrentValue(), core->GetMinimum(), core->GetMaximum()));
}

// A first Return confirms the typed value and leaves the box open; a second one is OK.
TEST(QtDialogPolish, ReturnConfirmsTheFieldAndASecondReturnPressesOK) {
    ConfigHome config;
    int xPixel = 0, yPixel = 0, percent = 100;
    float dpi = 96.f;
    KOVQtDialogBox window;
    new KOVMMediaCaptureSizeSelectionDialog(window.Host(), 1000, 500, 96.f, &xPixel, &yPixel, &dpi, 30000,
                                            &percent);
    window.Build();
    window.show();
    ASSERT_TRUE(KOVWaitExposed(&window));
    auto* edit = qobject_cast<QLineEdit*>(window.WidgetOf("percentEdt"));
    ASSERT_NE(edit, nullptr);
    Hands::TypeInto(edit, "250");
    EXPECT_TRUE(window.IsBoxAlive()) << "the Return that confirmed 250 also closed the box";
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(KOVWaitFor([&] { return !window.IsBoxAlive(); })) << "the second Return did not press OK";
    EXPECT_EQ(window.GetAnswer(), KOVQtDialogBox::Answer::OK);
    EXPECT_EQ(xPixel, 2500);
    EXPECT_EQ(percent, 250);
}

TEST(QtDialogPolish, DecimalsShowTheDigitsThatMatter) {
    KOVDialog host(nullptr, "host", 0);
    auto* editor = new KOVDlgEditor(&host, "DpiEdt", KOVDlgEditor::DecimalStyle);
    struct Case {
        float value;
        int precision;
        const char* shown;
    };
    for (const Case& c : {Case{114.3f, 6, "114.3"}, Case{150.f, 6, "150"}, Case{91.366905f, 4, "91.3669"},
                          Case{534.173218f, 6, "534.1732"}, Case{0.5f, 4, "0.5"}}) {
        editor->SetPrecision(c.precision, 0);
        editor->SetFloatValue(c.value, 0);
        EXPECT_EQ(KOVQtEditor::ShownText(*editor).toStdString(), c.shown) << editor->GetText();
    }
}

TEST(QtDialogPolish, TheBoxOpensCentredOnItsWindow) {
    ConfigHome config;
    QMainWindow owner;
    owner.setGeometry(40, 60, 900, 700);
    owner.show();
    ASSERT_TRUE(KOVWaitExposed(&owner));
    TabAreaBox box(&owner);
    box.window->show();
    ASSERT_TRUE(KOVWaitExposed(box.window.get()));
    const QPoint offset = box.window->frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

} // namespace
