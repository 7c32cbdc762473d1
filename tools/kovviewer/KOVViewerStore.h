#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What kovviewer remembers between sessions of its own that the capture settings store holds
// no type for: the window's place and size, the recent models, the folder and type of the last
// capture. An INI file beside the settings store's ("<config>/KOVVisTiling/kovviewer.ini"),
// read and written on each call, so every window of the process sees the same values. Without a
// config folder nothing is kept.
class KOVViewerStore {
public:
    static constexpr int kRecentCount = 8;

    static QByteArray WindowGeometry();
    static void SetWindowGeometry(const QByteArray& iGeometry);

    // Most recent first, at most kRecentCount.
    static QStringList RecentModels();
    static void AddRecentModel(const QString& iPath);
    static void ClearRecentModels();

    static QString CaptureFolder();
    static void SetCaptureFolder(const QString& iFolder);
    // The save dialog's name filter chosen last.
    static QString CaptureFilter();
    static void SetCaptureFilter(const QString& iFilter);
};
