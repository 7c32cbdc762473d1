#pragma once

#include "KOVGLFont.h"

#include <memory>
#include <string>
#include <vector>

// A file the label font may come from, and where its name came from, for messages.
struct KOVGLFontCandidate {
    std::string path;
    std::string origin; // e.g. "KOV_FONT", "fontconfig's \"DejaVu Sans\""
};

// The files to try for the labels, in order: the one KOV_FONT names, then fontconfig's font of
// the family "DejaVu Sans", then its "sans-serif" (whatever family it stands for). `problem`
// gets what fontconfig could not give: no configuration, or no font at all.
std::vector<KOVGLFontCandidate> KOVGLLabelFontCandidates(std::string& problem);

// The label font: the first candidate FreeType opens, or null when none does. `problem` is
// empty when the first choice opened, otherwise it says, for a user, what failed and what the
// labels got instead (or that they are left out).
std::unique_ptr<KOVGLFont> KOVGLOpenLabelFont(std::string& problem);
