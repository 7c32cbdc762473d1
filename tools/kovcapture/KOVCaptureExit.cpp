/*
 * Prints kovcapture's messages on stderr under one prefix, interrupting the progress bar first
 * wherever the caller passes one.
 */
#include "KOVCaptureExit.h"

#include "KOVCaptureInterrupt.h"
#include "KOVProgressBar.h"

#include <cstdio>
#include <cstring>

int KOVCaptureFail(int code, const std::string& message) {
    std::fprintf(stderr, "kovcapture: %s\n", message.c_str());
    return code;
}

void KOVCaptureNote(KOVProgressBar& progress, const std::string& message) {
    progress.Interrupt();
    std::fprintf(stderr, "kovcapture: %s\n", message.c_str());
}

// Needs a signal already recorded, since the message names it through strsignal and Signal() is 0
// until then.
int KOVCaptureStopped(KOVProgressBar& progress, const KOVCaptureInterrupt& interrupt) {
    progress.Interrupt();
    return KOVCaptureFail(kKOVCaptureNoImage, std::string("stopped by the signal '") +
                                                  strsignal(interrupt.Signal()) + "'; nothing was written");
}
