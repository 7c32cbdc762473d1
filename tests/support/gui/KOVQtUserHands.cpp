#include "KOVQtUserHands.h"

#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect HandleRect(QSlider* iSlider) {
    QStyleOptionSlider option;
    option.initFrom(iSlider);
    option.orientation = iSlider->orientation();
    option.minimum = iSlider->minimum();
    option.maximum = iSlider->maximum();
    option.sliderPosition = iSlider->sliderPosition();
    option.sliderValue = iSlider->value();
    option.upsideDown = iSlider->invertedAppearance();
    option.tickPosition = iSlider->tickPosition();
    option.tickInterval = iSlider->tickInterval();
    option.singleStep = iSlider->singleStep();
    option.pageStep = iSlider->pageStep();
    return iSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, iSlider);
}

// Moves the pressed mouse in small steps, as a hand does, so the slider sees a drag.
void DragHandle(QSlider* iSlider, int iTargetX) {
    const QPoint start = HandleRect(iSlider).center();
    QTest::mousePress(iSlider, Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at(start.x() + (iTargetX - start.x()) * i / steps, start.y());
        QMouseEvent move(QEvent::MouseMove, at, iSlider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(iSlider, &move);
    }
    QTest::mouseRelease(iSlider, Qt::LeftButton, Qt::NoModifier, QPoint(iTargetX, start.y()));
    QCoreApplication::processEvents();
}

} // namespace

namespace KOVQtUserHands {

void TypeInto(QLineEdit* iEdit, const std::string& iText, bool iConfirm) {
    QTest::mouseClick(iEdit, Qt::LeftButton, Qt::NoModifier, iEdit->rect().center());
    QTest::keyClick(iEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(iEdit, Qt::Key_Backspace);
    QTest::keyClicks(iEdit, QString::fromStdString(iText));
    if (iConfirm)
        QTest::keyClick(iEdit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

QPoint ThumbCentre(QSlider* iSlider) {
    return HandleRect(iSlider).center();
}

void DragToEnd(QSlider* iSlider, bool iToMaximum) {
    DragHandle(iSlider, iToMaximum ? iSlider->width() + 40 : -40);
}

void DragTo(QSlider* iSlider, int iPosition) {
    const QRect handle = HandleRect(iSlider);
    const int span = iSlider->width() - handle.width();
    const int x = QStyle::sliderPositionFromValue(iSlider->minimum(), iSlider->maximum(), iPosition, span) +
                  handle.width() / 2;
    DragHandle(iSlider, x);
}

void PageUp(QSlider* iSlider) {
    QTest::keyClick(iSlider, Qt::Key_PageUp);
    QCoreApplication::processEvents();
}

void Choose(QComboBox* iCombo, int iLine) {
    QAbstractItemView* list = iCombo->view();
    // A busy machine may map the list late, or drop a click; a hand tries again.
    for (int attempt = 0; attempt < 3 && !list->isVisible(); ++attempt) {
        QTest::mouseClick(iCombo, Qt::LeftButton, Qt::NoModifier, iCombo->rect().center());
        KOVWaitFor([list] { return list->isVisible(); }, 10000);
    }
    if (!KOVWaitExposed(list->window())) {
        KOVSaveScreenshot(*iCombo->window(), "list-not-shown");
        ADD_FAILURE() << "the list of " << iCombo->objectName().toStdString() << " did not open; "
                      << KOVShownWindows();
        return;
    }
    // In the open list the keys pick the line: mouse clicks on a list that has just opened are
    // ignored for a double click's time, which a busy machine makes hard to hit.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < iLine; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    KOVWaitFor([list] { return !list->isVisible(); });
    QCoreApplication::processEvents();
}

void Click(QAbstractButton* iButton) {
    QTest::mouseClick(iButton, Qt::LeftButton, Qt::NoModifier, iButton->rect().center());
    QCoreApplication::processEvents();
}

void PressEscape(QWidget* iWindow) {
    QTest::keyClick(iWindow, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

void ChooseMenuEntry(QMenuBar* iBar, const QString& iMenu, const QString& iEntry) {
    QAction* top = nullptr;
    for (QAction* action : iBar->actions())
        if (action->text().remove('&') == iMenu)
            top = action;
    if (!top || !top->menu()) {
        ADD_FAILURE() << "no menu " << iMenu.toStdString() << " in the menu bar";
        return;
    }
    QMenu* menu = top->menu();
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == iEntry)
            entry = action;
    if (!entry) {
        ADD_FAILURE() << "no entry " << iEntry.toStdString() << " in the menu " << iMenu.toStdString();
        return;
    }
    // A click on the bar that a busy machine lost leaves the menu shut: the hand tries again (a
    // click on an open menu's title would shut it).
    for (int attempt = 0; attempt < 3 && !menu->isVisible(); ++attempt) {
        QTest::mouseClick(iBar, Qt::LeftButton, Qt::NoModifier, iBar->actionGeometry(top).center());
        KOVWaitFor([menu] { return menu->isVisible(); }, 10000);
    }
    if (!menu->isVisible()) {
        KOVSaveScreenshot(*iBar->window(), "menu-not-shown");
        ADD_FAILURE() << "the menu " << iMenu.toStdString() << " did not open; " << KOVShownWindows();
        return;
    }
    // The menu closes inside a click on its entry that reached it (after the entry's own work,
    // should that run a dialog of its own).
    for (int attempt = 0; attempt < 3 && menu->isVisible(); ++attempt) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        KOVWaitFor([menu] { return !menu->isVisible(); }, 2000);
    }
    if (menu->isVisible()) {
        KOVSaveScreenshot(*menu, "menu-stays");
        ADD_FAILURE() << "the menu " << iMenu.toStdString() << " stays open after three clicks on "
                      << iEntry.toStdString() << "; " << KOVShownWindows();
    }
    QCoreApplication::processEvents();
}

} // namespace KOVQtUserHands
