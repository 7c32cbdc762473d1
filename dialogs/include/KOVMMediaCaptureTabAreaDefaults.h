#pragma once

// What closing the capture size box with a resolution per axis did with its saved defaults.
enum KOVMMediaDefaultsOutcome : int {
    KOVMMediaDefaultsSaved = 0,    // in the settings store
    KOVMMediaDefaultsNoStore = 1,  // no settings repository (no config directory): nothing kept
    KOVMMediaDefaultsNotSaved = 2, // the store refused them: an unwritable folder or lock, a full disk
};

// The defaults the capture size box with a resolution per axis remembers between sessions, in
// the settings repository "Capture": whether they are in use ("SaveSettings"), the resolutions,
// the size and the percentage. The repository is fetched anew for every load and store; without
// a settings store nothing is read or written.
struct KOVMMediaCaptureTabAreaDefaults {
    // What a dialog starts from. With inUse false nothing below it was read.
    struct Loaded {
        bool inUse = false;   // "SaveSettings" held 1
        bool hasXDpi = false; // a usable (positive) saved resolution, per axis
        bool hasYDpi = false;
        float xDpi = 0.0f;
        float yDpi = 0.0f;
    };

    // Reads the flag and, when it is 1, the resolutions and the saved percentage, which goes
    // straight into *ioPercent (left alone when null or when no percentage is saved).
    // "SaveSettings" holding anything but 1 counts as not in use. Values the box cannot start
    // from count as not saved: a resolution of 0 or less (or not finite), a percentage of 0 or
    // less or above iLargestPercent (beyond it a reference side would round to no pixel).
    static Loaded Load(int* ioPercent, int iLargestPercent);

    // OK pressed: with the box ticked, the values and "SaveSettings" 1; unticked, only
    // "SaveSettings" 0, the saved values being kept for a later tick.
    static KOVMMediaDefaultsOutcome StoreOnOK(bool iTicked, float iXDpi, float iYDpi, int iXPixel,
                                              int iYPixel, int iPercent);
    // Cancel or close: only whether the box is ticked.
    static KOVMMediaDefaultsOutcome StoreOnCancel(bool iTicked);
};
