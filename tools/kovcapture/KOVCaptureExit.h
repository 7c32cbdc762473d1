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

// Whether kovcapture ends with _Exit once its job is done, its files written and closed and its
// report flushed: the scene, the driver's threads and the libraries' static objects then go
// with the process, whose memory the system frees anyway (tens of milliseconds of destructors,
// unmapping and library finalisers otherwise). Sanitized builds tear everything down, so that
// their leak and race checks still see every object at exit.
constexpr bool KOVCaptureEndsWithoutTeardown() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}
