#pragma once

// What a person does with kovviewer's window in the gui tests: choose a Capture menu entry, type
// into the size dialog, go to a folder in a file dialog and type a name, press a message box's
// button; and what the tests read back (a picture file, a folder's names).

#include "KOVGuiWait.h"
#include "KOVViewerCaptureDialog.h"

#include <QString>

#include <string>
#include <vector>

class KOVViewerWindow;
class QFileDialog;
class QLineEdit;
class QMessageBox;

namespace KOVViewerHands {

// Opens the Capture menu's entry for that dialog and waits for the dialog; false (with a failure
// saying which windows were open, and a screenshot) if none came.
bool OpenCaptureDialog(KOVViewerWindow& iWindow, const char* iEntry);
QLineEdit* EditorOf(KOVViewerWindow& iWindow, const char* iName);
// Presses OK (or Cancel) in the open capture size dialog once it is on the screen; again if it
// stays.
void PressOK(KOVViewerWindow& iWindow);
void PressCancel(KOVViewerWindow& iWindow);
// Waits for the save dialog of the flow; when none came within the time, a failure saying which
// windows were open (and their screenshots), and null.
QFileDialog* WaitForSaveDialog(KOVViewerWindow& iWindow, int iMilliseconds = kKOVGuiPatienceMs);
// Goes to the file's folder in a file dialog, types its name and presses the accept button.
void TypeFileName(QFileDialog* iDialog, const std::string& iPath);
// The whole capture: dialog OK as it stands, then the file; true once it is saved.
bool CaptureInto(KOVViewerWindow& iWindow, const char* iEntry, const std::string& iPath,
                 int iMilliseconds = kKOVGuiPatienceMs);
// Waits for the flow's message box; null when none came.
QMessageBox* WaitForMessage(KOVViewerWindow& iWindow, int iMilliseconds = kKOVGuiPatienceMs);
// Presses the message box's button of that object name ("retry", "giveUp").
void Press(QMessageBox* iBox, const char* iButton);
// Whether a top-level window of that title is mapped on this display (seen through xwininfo
// from x11-utils, so it works for another process's windows too).
bool WindowIsShown(const std::string& iTitle);
// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& iFolder);

} // namespace KOVViewerHands
