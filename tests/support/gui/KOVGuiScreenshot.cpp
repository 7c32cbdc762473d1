#include "KOVGuiScreenshot.h"

#include "KOVImageCompare.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

void KOVSaveScreenshot(QWidget& iWidget, const std::string& iName) {
    const QString folder = QString::fromStdString(KOVTestOutputDirectory());
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(iName) + ".png";
    EXPECT_TRUE(iWidget.grab().save(path)) << path.toStdString();
}
