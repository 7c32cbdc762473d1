#pragma once

#include "KOVDlgDialog.h"
#include "KOVMMediaCaptureSizeQuantities.h"
#include "KOVMMediaCaptureTabAreaDefaults.h"
#include "KOVVisTilingExport.h"

class KOVCommand;
class KOVDlgCheckButton;
class KOVDlgCombo;
class KOVDlgEditor;
class KOVDlgSlider;
class KOVNotification;

// The capture size box with a resolution per axis. The user sets the size in pixels, as a
// percentage of a reference size, or as a physical width and height at a horizontal and a
// vertical resolution; each has an editor and a slider, and editing one recomputes the others.
// OK, Cancel and closing the window all write the current size, resolutions (pixels per inch)
// and percentage into the caller's variables, then the box destroys itself. Ticking
// "Save As Default" makes OK remember the resolutions and the percentage in the settings
// repository "Capture", and later boxes start from them.
//
// Inputs a caller should not give are made harmless: sizes of 0 or less count as 1, a
// percentage of 0 or less (or a null ioPercent) as 100, a resolution that is still not positive
// after iDefaultDpi as 1 pixel per inch. A null ioPercent is never written; null output
// addresses are skipped.
class KOV_TILING_API KOVMMediaCaptureSizeTabAreaSelectionDialog : public KOVDlgDialog,
                                                                  private KOVMMediaCaptureSizeQuantities {
public:
    KOVMMediaCaptureSizeTabAreaSelectionDialog(KOVDialog* iParent, int iXPixel, int iYPixel, int iUnused1,
                                               int iUnused2, float iDefaultDpi, int* oXPixel, int* oYPixel,
                                               float* ioXDpi, float* ioYDpi, int iMaxPixel, int* ioPercent);
    ~KOVMMediaCaptureSizeTabAreaSelectionDialog() override;

    // A copy would share the original's controls, owned and destroyed by the original.
    KOVMMediaCaptureSizeTabAreaSelectionDialog(const KOVMMediaCaptureSizeTabAreaSelectionDialog&) = delete;
    KOVMMediaCaptureSizeTabAreaSelectionDialog&
    operator=(const KOVMMediaCaptureSizeTabAreaSelectionDialog&) = delete;

    const char* GetResourceFilename(int iLevel) const override;

    // An addition for hosts that tell the user when the defaults could not be kept: OK and
    // Cancel write what became of them into *oOutcome. Null, as at construction, writes
    // nothing. The variable must outlive the box, as the other outputs do.
    void SetDefaultsOutcomeVariable(KOVMMediaDefaultsOutcome* oOutcome) { _defaultsOutcome = oOutcome; }

private:
    void InitialModel(int iXPixel, int iYPixel, float iDefaultDpi, int iPercent, bool iSavedInUse,
                      bool iHasXDpi, float iSavedXDpi, bool iHasYDpi, float iSavedYDpi);
    void CreateControls();
    void CreatePixelBlock();
    void CreatePhysicalBlock();
    void SetInitialValues(int iPercent);
    void SetAttachments();
    void Subscribe();

    // The physical size the current pixel counts have at the current resolutions.
    void RefreshLengths();
    void ShowPercentage();
    void WriteCallerVariables();
    bool IsSaveTicked() const;
    // What became of the defaults, for a host that asked (SetDefaultsOutcomeVariable).
    void TellDefaultsOutcome(KOVMMediaDefaultsOutcome iOutcome) const;

    void cb_OK(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_CANCEL(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbXPixelChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbYPixelChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbPercentChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_widthChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_heightChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_XdpiChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_YdpiChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_lengthUnitChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_dpiUnitChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_sliderModified(KOVCommand* iSender, KOVNotification* iNotification, void* iData);

    KOVDlgEditor* _widthEdt = nullptr;
    KOVDlgEditor* _heightEdt = nullptr;
    KOVDlgEditor* _xDpiEdt = nullptr;
    KOVDlgEditor* _yDpiEdt = nullptr;
    KOVDlgEditor* _xPixelEdt = nullptr;
    KOVDlgEditor* _yPixelEdt = nullptr;
    KOVDlgEditor* _percentEdt = nullptr;
    KOVDlgCombo* _lengthUnitCombo = nullptr;
    KOVDlgCombo* _dpiUnitCombo = nullptr;
    KOVDlgSlider* _xPixelSlider = nullptr;
    KOVDlgSlider* _yPixelSlider = nullptr;
    KOVDlgSlider* _percentSlider = nullptr;
    KOVDlgSlider* _widthSlider = nullptr;
    KOVDlgSlider* _heightSlider = nullptr;
    KOVDlgSlider* _xDpiSlider = nullptr;
    KOVDlgSlider* _yDpiSlider = nullptr;
    KOVDlgCheckButton* _saveAsDefault = nullptr;

    float _xDpi = 0.0f;
    float _yDpi = 0.0f;
    float* _ioXDpi;
    float* _ioYDpi;
    KOVMMediaDefaultsOutcome* _defaultsOutcome = nullptr;
};
