/*
 * Helps to explain failing gui tests by saving a widget's picture and by listing the visible
 * top-level windows with their state. Both need a running QApplication.
 */
#include "KOVGuiScreenshot.h"

#include "KOVImageCompare.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>

void KOVSaveScreenshot(QWidget& iWidget, const std::string& iName) {
    const QString folder = QString::fromStdString(KOVTestOutputDirectory());
    // Creates missing parent folders too, and an existing folder is no error.
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(iName) + ".png";
    EXPECT_TRUE(iWidget.grab().save(path)) << path.toStdString();
}

std::string KOVShownWindows() {
    std::ostringstream said;
    said << "windows shown:";
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QString title = window->windowTitle();
        // The counter picks the separator, a blank before the first window and a comma after that,
        // and later tells whether to say "none".
        said << (shown++ ? ", " : " ") << "'"
             << (title.isEmpty() ? QString(window->metaObject()->className()) : title).toStdString() << "'";
        if (window == QApplication::activeWindow())
            said << " (active)";
        if (window == QApplication::activeModalWidget())
            said << " (modal)";
        if (window == QApplication::activePopupWidget())
            said << " (popup)";
    }
    if (!shown)
        said << " none";
    return said.str();
}
