#pragma once

#include <string>

// Removes what killed runs left beside an output file: temporary files of the replacing file
// that no live writer holds, and the "NAME.part-PID" files that earlier versions of kovcapture
// wrote, once their process is gone. Links planted under such names are removed themselves;
// nothing is followed or opened for writing. Returns how many entries went.
int KOVRemoveOutputLeftovers(const std::string& path);
