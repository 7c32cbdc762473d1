/*
 * Acts as a person at kovviewer's window for the gui tests, with simulated clicks and typing, then
 * waits until the window shows the result. CaptureInto chains the steps of a whole capture: menu
 * entry, size dialog, save dialog, file name, saved file. The functions keep no state of their own
 * and ask the window anew for its dialogs, since a dialog may appear or go between two steps. A
 * window that fails to come is reported as a gtest failure that tells what was open, mostly with a
 * screenshot.
 */
#include "KOVViewerHands.h"

#include "KOVCaptureProcess.h"
#include "KOVGuiScreenshot.h"
#include "KOVGuiWait.h"
#include "KOVQtUserHands.h"
#include "KOVViewerCaptureFlow.h"
#include "KOVViewerWindow.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace KOVViewerHands {

// Null has two causes: the capture dialog was not made yet, or the named widget is missing or is
// no line edit.
QLineEdit* EditorOf(KOVViewerWindow& iWindow, const char* iName) {
    return iWindow.CaptureDialog() ? qobject_cast<QLineEdit*>(iWindow.CaptureDialog()->Box().WidgetOf(iName))
                                   : nullptr;
}

namespace {

bool CaptureDialogIsOpen(const KOVViewerWindow& iWindow) {
    // The dialog object may exist while hidden, so a non-null pointer alone does not count as
    // open.
    return iWindow.CaptureDialog() && iWindow.CaptureDialog()->Box().isVisible();
}

// What was on the screen when an awaited window did not come, for the failure message.
std::string WindowsShown(const KOVViewerWindow& iWindow) {
    const KOVViewerCaptureFlow& flow = iWindow.Flow();
    std::ostringstream said;
    said << "capture dialog " << (CaptureDialogIsOpen(iWindow) ? "open" : "closed") << ", save dialog "
         << (iWindow.SaveDialog() ? (iWindow.SaveDialog()->isVisible() ? "open" : "made but hidden") : "none")
         << ", message box " << (flow.Message() && flow.Message()->isVisible() ? "open" : "none")
         << ", grabs " << flow.GrabCount() << (flow.IsBusy() ? ", flow busy" : ", flow idle");
    return said.str();
}

// A person clicks once the box is on the screen, and again should a busy machine have lost the
// click: the box closes inside a click that reached it.
void PressUntilClosed(KOVViewerWindow& iWindow, QPushButton* (KOVQtDialogBox::*iButton)() const,
                      const char* iName) {
    // A failed ASSERT leaves just this helper, so PressOK and PressCancel still return normally
    // and their callers go on.
    ASSERT_NE(iWindow.CaptureDialog(), nullptr);
    ASSERT_TRUE(KOVWaitExposed(&iWindow.CaptureDialog()->Box())) << "the capture dialog never showed";
    // Openness is tested before each click, so a box that closed late is not clicked again. Three
    // tries of 2000 ms give about 6 seconds at most.
    for (int attempt = 0; attempt < 3 && CaptureDialogIsOpen(iWindow); ++attempt) {
        KOVQtUserHands::Click((iWindow.CaptureDialog()->Box().*iButton)());
        KOVWaitFor([&] { return !CaptureDialogIsOpen(iWindow); }, 2000);
    }
    if (CaptureDialogIsOpen(iWindow))
        KOVSaveScreenshot(iWindow.CaptureDialog()->Box(), "kovviewer-capture-dialog-stays");
    EXPECT_FALSE(CaptureDialogIsOpen(iWindow))
        << iName << " pressed three times and the capture dialog stays: " << WindowsShown(iWindow);
}

} // namespace

bool OpenCaptureDialog(KOVViewerWindow& iWindow, const char* iEntry) {
    KOVQtUserHands::ChooseMenuEntry(iWindow.menuBar(), "Capture", iEntry);
    if (KOVWaitFor([&] { return CaptureDialogIsOpen(iWindow); }))
        return true;
    KOVSaveScreenshot(iWindow, "kovviewer-no-capture-dialog");
    ADD_FAILURE() << "no capture dialog after the Capture menu's " << iEntry << ": " << WindowsShown(iWindow);
    return false;
}

void PressOK(KOVViewerWindow& iWindow) {
    PressUntilClosed(iWindow, &KOVQtDialogBox::OKButton, "OK");
}

void PressCancel(KOVViewerWindow& iWindow) {
    PressUntilClosed(iWindow, &KOVQtDialogBox::CancelButton, "Cancel");
}

QFileDialog* WaitForSaveDialog(KOVViewerWindow& iWindow, int iMilliseconds) {
    // The dialog is asked for at each poll, because the flow may make it during the wait.
    const auto shown = [&] { return iWindow.SaveDialog() && iWindow.SaveDialog()->isVisible(); };
    if (KOVWaitFor(shown, iMilliseconds))
        return iWindow.SaveDialog();
    KOVSaveScreenshot(iWindow, "kovviewer-no-save-dialog");
    if (CaptureDialogIsOpen(iWindow))
        KOVSaveScreenshot(iWindow.CaptureDialog()->Box(), "kovviewer-no-save-dialog-capture-dialog");
    ADD_FAILURE() << "no save dialog within " << iMilliseconds << " ms: " << WindowsShown(iWindow);
    return nullptr;
}

// Should the name completer's list be open, the first click beside it only closes it, so a
// second click may be needed, as by hand.
void TypeFileName(QFileDialog* iDialog, const std::string& iPath) {
    ASSERT_NE(iDialog, nullptr);
    const std::filesystem::path path(iPath);
    // For /tmp/a/b.png the dialog is sent to /tmp/a and the name typed is b.png.
    iDialog->setDirectory(QString::fromStdString(path.parent_path().string()));
    // fileNameEdit and buttonBox are object names inside Qt's own file dialog; a native platform
    // dialog has no such children, and the asserts would then fail.
    auto* name = iDialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    KOVQtUserHands::TypeInto(name, path.filename().string(), false);
    auto* buttons = iDialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        if (button->isVisible() && buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            // A click that is accepted may close and delete the dialog with its button. QPointer
            // turns null then, where a plain pointer would dangle in the test for a second click.
            const QPointer<QFileDialog> dialog(iDialog);
            const QPointer<QAbstractButton> accept(button);
            KOVQtUserHands::Click(accept);
            if (dialog && dialog->isVisible() && accept)
                KOVQtUserHands::Click(accept);
            // Leaves the loop at once, as the remaining buttons may be gone with the dialog.
            return;
        }
    ADD_FAILURE() << "the file dialog has no accept button";
}

bool CaptureInto(KOVViewerWindow& iWindow, const char* iEntry, const std::string& iPath, int iMilliseconds) {
    if (!OpenCaptureDialog(iWindow, iEntry))
        return false;
    PressOK(iWindow);
    QFileDialog* dialog = WaitForSaveDialog(iWindow);
    if (!dialog)
        return false;
    TypeFileName(dialog, iPath);
    // The time limit covers this last wait alone; the dialogs before it have their default
    // patience. Paths are compared as text, so iPath must be spelled as the viewer reports it.
    return KOVWaitFor([&] { return iWindow.LastSaved() == iPath; }, iMilliseconds);
}

QMessageBox* WaitForMessage(KOVViewerWindow& iWindow, int iMilliseconds) {
    KOVWaitFor([&] { return iWindow.Flow().Message() && iWindow.Flow().Message()->isVisible(); },
               iMilliseconds);
    return iWindow.Flow().Message();
}

void Press(QMessageBox* iBox, const char* iButton) {
    ASSERT_NE(iBox, nullptr);
    auto* button = iBox->findChild<QAbstractButton*>(iButton);
    ASSERT_NE(button, nullptr) << iButton;
    KOVQtUserHands::Click(button);
}

bool WindowIsShown(const std::string& iTitle) {
    const TempDir work;
    const KOVProcessResult info = KOVRunProcess("/usr/bin/xwininfo", {"-name", iTitle}, {}, work.path());
    // 127 is taken as a program that could not be run, which fails the test; another non-zero
    // code, as for an unknown title, just gives false.
    if (info.exitCode == 127)
        ADD_FAILURE() << "xwininfo (x11-utils) is needed";
    return info.exitCode == 0 && info.out.find("Map State: IsViewable") != std::string::npos;
}

std::vector<std::string> Names(const std::string& iFolder) {
    std::vector<std::string> names;
    std::error_code code;
    // With the error code a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(iFolder, code))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace KOVViewerHands
