// kovviewer: a desktop viewer around the host viewer whose Capture menu opens the capture
// size dialogs as real widgets, then captures and saves the view at the chosen size.
#include "KOVDrawingWarning.h"
#include "KOVViewerArgs.h"
#include "KOVViewerWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#ifndef KOVVIEWER_VERSION
#define KOVVIEWER_VERSION "0.0.0"
#endif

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
        std::printf("kovviewer %s\n", KOVVIEWER_VERSION);
        return 0;
    }
    if (args.manual) {
        std::fputs(KOVViewerManPage(KOVVIEWER_VERSION).c_str(), stdout);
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
    if (!window.OpenModel(args.model, error)) {
        std::fprintf(stderr, "kovviewer: %s\n", error.c_str());
        // The model was read and OpenGL failed, or the model could not be read.
        return window.Scene().HasModel() ? 1 : 3;
    }
    KOVWarnAboutDrawing("kovviewer");
    window.show();
    if (args.dialog) {
        const KOVViewerDialogKind kind = *args.dialog;
        QTimer::singleShot(0, &window, [&window, kind] { window.OpenCaptureDialog(kind); });
    }
    return application.exec();
}
