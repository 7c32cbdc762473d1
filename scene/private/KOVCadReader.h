#pragma once

#include <functional>
#include <string>

class KOVCadModel;

// True for the names the CAD reader takes: .stp, .step, .igs, .iges, in any case.
bool KOVIsCadFile(const std::string& path);

// Reads a STEP (AP203, AP214, AP242) or IGES file through OCCT's document readers into a model
// in millimetres, with the file's assembly, names and colours. The text is checked first
// (KOVStepTextCheck, KOVIgesTextCheck), so that a file the reader would loop on or choke on
// is refused at once. What the reader could not translate is left out and named in
// `leftOut` (one line per kind of failure); a file with nothing to draw gives null with the
// reader's reason in `error`. `progress` is told the fraction done now and then.
KOVCadModel* KOVReadCadModel(const std::string& path, std::string& error, std::string& leftOut,
                             const std::function<void(double)>& progress = {});
