#pragma once

#include <string>

class KOVCaptureInterrupt;
class KOVProgressBar;

// How kovcapture ends: its exit codes, and the lines it says on stderr on the way.
enum KOVCaptureExit : int {
    kKOVCaptureWritten = 0,      // the picture (or the tile files) written
    kKOVCaptureNoImage = 1,      // no picture: the capture failed or was stopped
    kKOVCaptureBadArguments = 2, // refused before anything was read
    kKOVCaptureBadInput = 3,     // the model could not be read
};

// "kovcapture: MESSAGE" on stderr; answers `code`.
int KOVCaptureFail(int code, const std::string& message);

// A line of its own on stderr while the bar of a phase may be showing.
void KOVCaptureNote(KOVProgressBar& progress, const std::string& message);

// A job stopped by a signal says so (its files and temporaries go as it unwinds); answers
// kKOVCaptureNoImage.
int KOVCaptureStopped(KOVProgressBar& progress, const KOVCaptureInterrupt& interrupt);
