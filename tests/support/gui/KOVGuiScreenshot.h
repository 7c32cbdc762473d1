#pragma once

#include <string>

class QWidget;

// Writes a picture of the widget as NAME.png to the test output folder, to look at; a failure
// to write it is a test failure naming the file.
void KOVSaveScreenshot(QWidget& iWidget, const std::string& iName);

// The windows on the screen, for a failure message: each shown top-level window by its title
// (or class) and whether it is active, modal or a popup.
std::string KOVShownWindows();
