#pragma once

#include "KOVVisBackend.h"

#include <cstdio>

// What the rendering backend could not draw in a run that drew (labels without a font), said on
// standard error so that nothing vanishes from a picture without a word. Call it once, after the
// drawing; the run goes on as it was.
inline void KOVWarnAboutDrawing(const char* tool) {
    const char* problem = KOVGetVisBackendFailure();
    if (problem && *problem)
        std::fprintf(stderr, "%s: warning: %s\n", tool, problem);
}

// Warns as above when it goes, for a run with several ways out.
class KOVDrawingWarning {
public:
    explicit KOVDrawingWarning(const char* tool) : _tool(tool) {}
    ~KOVDrawingWarning() { KOVWarnAboutDrawing(_tool); }
    KOVDrawingWarning(const KOVDrawingWarning&) = delete;
    KOVDrawingWarning& operator=(const KOVDrawingWarning&) = delete;

private:
    const char* _tool;
};
