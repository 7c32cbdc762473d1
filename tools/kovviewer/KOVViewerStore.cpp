/*
 * Keeps a few window values in an INI file through short-lived QSettings objects. Each getter and
 * setter goes through Read or Write, which open the store afresh and let it go, and destroying a
 * QSettings writes its pending changes. When Open finds no folder, reads give empty values and
 * writes do nothing, so callers need no check of their own.
 */
#include "KOVViewerStore.h"

#include "KOVSettingFiles.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> Open() {
    const std::string folder = KOVSettingDirectory();
    if (folder.empty())
        return nullptr;
    return std::make_unique<QSettings>(QString::fromStdString(folder + "/kovviewer.ini"),
                                       QSettings::IniFormat);
}

QVariant Read(const char* iKey) {
    const std::unique_ptr<QSettings> store = Open();
    return store ? store->value(iKey) : QVariant();
}

void Write(const char* iKey, const QVariant& iValue) {
    if (const std::unique_ptr<QSettings> store = Open())
        store->setValue(iKey, iValue);
}

} // namespace

QByteArray KOVViewerStore::WindowGeometry() {
    return Read("window/geometry").toByteArray();
}

void KOVViewerStore::SetWindowGeometry(const QByteArray& iGeometry) {
    Write("window/geometry", iGeometry);
}

QStringList KOVViewerStore::RecentModels() {
    QStringList recent = Read("recent/models").toStringList();
    // An empty path would open the demo part, so it has no place among the files.
    recent.removeAll(QString());
    while (recent.size() > kRecentCount)
        recent.removeLast();
    return recent;
}

void KOVViewerStore::AddRecentModel(const QString& iPath) {
    QStringList recent = RecentModels();
    // Removing the path first moves a known model to the front instead of listing it twice: A, B,
    // C with C added becomes C, A, B. The match is on the exact text, so callers should pass one
    // form of a path.
    recent.removeAll(iPath);
    recent.prepend(iPath);
    while (recent.size() > kRecentCount)
        recent.removeLast();
    Write("recent/models", recent);
}

void KOVViewerStore::ClearRecentModels() {
    Write("recent/models", QStringList());
}

QString KOVViewerStore::CaptureFolder() {
    return Read("capture/folder").toString();
}

void KOVViewerStore::SetCaptureFolder(const QString& iFolder) {
    Write("capture/folder", iFolder);
}

QString KOVViewerStore::CaptureFilter() {
    return Read("capture/filter").toString();
}

void KOVViewerStore::SetCaptureFilter(const QString& iFilter) {
    Write("capture/filter", iFilter);
}
