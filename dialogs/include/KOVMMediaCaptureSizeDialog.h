#pragma once

#include "KOVDlgDialog.h"
#include "KOVMMediaCaptureSizeModel.h"
#include "KOVVisTilingExport.h"

class KOVCommand;
class KOVDlgCombo;
class KOVDlgEditor;
class KOVDlgSlider;
class KOVNotification;

// The full capture size box: the size in pixels, as a percentage of a reference size and as a
// physical width and height at a resolution, each with an editor and a slider, plus the length
// and resolution units. The host allocates it with new and shows it; OK writes the chosen size,
// resolution (pixels per inch) and percentage into the caller's variables, Cancel and closing
// the window write back the values it was built with, and either way the box then destroys
// itself. The caller's variables must outlive it.
class KOV_TILING_API KOVMMediaCaptureSizeDialog : public KOVDlgDialog, private KOVMMediaCaptureSizeModel {
public:
    // iDpi in pixels per inch; ioPercent, when given, is the percentage that iXPixel x iYPixel
    // stands for and receives the chosen one on OK.
    KOVMMediaCaptureSizeDialog(KOVDialog* iParent, int iXPixel, int iYPixel, float iDpi, int* oXPixel,
                               int* oYPixel, float* oDpi, int iMaxPixel, int* ioPercent);
    ~KOVMMediaCaptureSizeDialog() override;

    // A copy would share the original's controls, owned and destroyed by the original.
    KOVMMediaCaptureSizeDialog(const KOVMMediaCaptureSizeDialog&) = delete;
    KOVMMediaCaptureSizeDialog& operator=(const KOVMMediaCaptureSizeDialog&) = delete;

    const char* GetResourceFilename(int iLevel) const override;

private:
    void CreateControls();
    void SetInitialValues();
    void SetMaximumAndSliderRanges(int iMaxPixel);
    void SetInitialSliderValues();
    void SetAttachments();
    void Subscribe();

    // What the handlers show, each writing its controls silently in the order given.
    void ShowPercentage();
    void ShowLengthsOfPixels();
    void SetLengthSliderRange(KOVDlgSlider* iSlider, int iMaxPixel);
    void ShowPixelsAndPercentage();
    void ShowPixelSlidersAndLengths();
    // The typed pixel count in the editor, held to [iReference, iMaximum].
    int LimitTypedPixels(KOVDlgEditor* iEditor, int iMaximum, int iReference);
    float ShownLength(float iLengthCm) const;
    void ShowResolution();

    void cb_OK(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_CANCEL(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbXPixelChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbYPixelChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbPercentChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_widthChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_heightChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_dpiChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_lengthUnitChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_dpiUnitChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_sliderModified(KOVCommand* iSender, KOVNotification* iNotification, void* iData);

    // A width or height typed in the shown unit, limited, with the other length following the
    // reference proportion; the lengths' editors and sliders and the pixel counts follow.
    void ApplyLength(bool iWidthTyped);

    KOVDlgEditor* _xPixelEdt = nullptr;
    KOVDlgEditor* _yPixelEdt = nullptr;
    KOVDlgEditor* _percentEdt = nullptr;
    KOVDlgEditor* _widthEdt = nullptr;
    KOVDlgEditor* _heightEdt = nullptr;
    KOVDlgEditor* _dpiEdt = nullptr;
    KOVDlgSlider* _xPixelSlider = nullptr;
    KOVDlgSlider* _yPixelSlider = nullptr;
    KOVDlgSlider* _percentSlider = nullptr;
    KOVDlgSlider* _widthSlider = nullptr;
    KOVDlgSlider* _heightSlider = nullptr;
    KOVDlgSlider* _dpiSlider = nullptr;
    KOVDlgCombo* _lengthUnit = nullptr;
    KOVDlgCombo* _dpiUnitCombo = nullptr;
};
