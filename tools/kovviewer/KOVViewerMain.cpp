// kovviewer: a desktop viewer around the host viewer whose Capture menu opens the capture
// size dialogs as real widgets, then captures and saves the view at the chosen size.
#include "KOVViewerArgs.h"
#include "KOVViewerView.h"
#include "KOVViewerWindow.h"
#include "KOVVisTilingVersion.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // --help and --version need no display.
    KOVViewerArgs args;
    std::string error;
    if (!KOVParseViewerArgs(argc, argv, args, error)) {
        std::fprintf(stderr, "kovviewer: %s\n", error.c_str());
        return 2;
    }
    if (args.help) {
        std::fputs(KOVViewerUsage().c_str(), stdout);
        return 0;
    }
    if (args.version) {
        std::printf("kovviewer %s\n", KOV_VISTILING_VERSION);
        return 0;
    }
    if (args.manual) {
        std::fputs(KOVViewerManPage(KOV_VISTILING_VERSION).c_str(), stdout);
        return 0;
    }
    if (!args.completion.empty()) {
        std::fputs(KOVViewerCompletion(args.completion).c_str(), stdout);
        return 0;
    }

    // Without a display Qt would abort with a message about platform plugins.
    const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
        std::fputs("kovviewer: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it on a desktop, "
                   "or under xvfb-run\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    KOVViewerWindow window(args.scene);
    // A model that cannot be read still opens the window, on the demo part, and says why.
    std::string modelError;
    const bool opened = window.OpenModel(args.model, modelError);
    if (!opened && (args.model.empty() || !window.OpenModel(std::string(), error))) {
        std::fprintf(stderr, "kovviewer: %s\n", (args.model.empty() ? modelError : error).c_str());
        return 1; // no OpenGL
    }
    window.show();
    if (!opened) {
        std::fprintf(stderr, "kovviewer: %s\n", modelError.c_str());
        QTimer::singleShot(0, &window, [&window, &args, modelError] {
            QMessageBox::warning(
                &window, "Open a model",
                QStringLiteral("%1 could not be opened.\n\n%2\n\nThe window shows the demo part.")
                    .arg(QString::fromStdString(args.model), QString::fromStdString(modelError)));
        });
    }
    // A window larger than the screen is cut by the window manager: the view and 100% in the
    // capture dialogs are then smaller than asked, which the window says once it is placed.
    if (args.scene.windowGiven) {
        const int askedWidth = args.scene.windowWidth, askedHeight = args.scene.windowHeight;
        QTimer::singleShot(300, &window, [&window, askedWidth, askedHeight] {
            const QSize view = window.View() ? window.View()->size() : QSize();
            const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect();
            const QRect frame = window.frameGeometry();
            // Cut by the window manager, or running off a screen that had no manager to cut it.
            if (view.width() < askedWidth || view.height() < askedHeight ||
                (screen.isValid() && !screen.contains(frame)))
                window.SayWindowCut(askedWidth, askedHeight);
        });
    }
    if (args.dialog) {
        const KOVViewerDialogKind kind = *args.dialog;
        QTimer::singleShot(0, &window, [&window, kind] { window.OpenCaptureDialog(kind); });
    }
    return application.exec();
}
