#pragma once

#include "KOVDlgDialog.h"
#include "KOVMMediaCaptureSizeModel.h"
#include "KOVVisTilingExport.h"

class KOVCommand;
class KOVDlgCombo;
class KOVDlgEditor;
class KOVDlgSlider;
class KOVNotification;

// The reduced capture size box: only a percentage of the reference size and a resolution, each
// with an editor and a slider, plus the resolution unit. The size in pixels follows from the
// percentage and is not shown. Built, shown and ended like the full box: OK writes the size,
// the resolution (pixels per inch) and the percentage, Cancel and closing the window write back
// the construction values, and the box then destroys itself.
class KOV_TILING_API KOVMMediaCaptureSizeSelectionDialog : public KOVDlgDialog,
                                                           private KOVMMediaCaptureSizeModel {
public:
    KOVMMediaCaptureSizeSelectionDialog(KOVDialog* iParent, int iXPixel, int iYPixel, float iDpi,
                                        int* oXPixel, int* oYPixel, float* oDpi, int iMaxPixel,
                                        int* ioPercent);
    ~KOVMMediaCaptureSizeSelectionDialog() override;

    // A copy would share the original's controls, owned and destroyed by the original.
    KOVMMediaCaptureSizeSelectionDialog(const KOVMMediaCaptureSizeSelectionDialog&) = delete;
    KOVMMediaCaptureSizeSelectionDialog& operator=(const KOVMMediaCaptureSizeSelectionDialog&) = delete;

    const char* GetResourceFilename(int iLevel) const override;

    // An addition for hosts that show the size the percentage gives, which the box itself does
    // not show: the pixel counts OK would write now.
    int GetPixelWidth() const { return _nbXPixel; }
    int GetPixelHeight() const { return _nbYPixel; }

private:
    void CreateControlsAndLayout();
    void CreateControls();
    void SetAttachments();
    void Subscribe();

    void cb_OK(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_CANCEL(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_nbPercentChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_dpiChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_dpiUnitChanged(KOVCommand* iSender, KOVNotification* iNotification, void* iData);
    void cb_sliderModified(KOVCommand* iSender, KOVNotification* iNotification, void* iData);

    KOVDlgEditor* _dpiEdt = nullptr;
    KOVDlgEditor* _percentEdt = nullptr;
    KOVDlgCombo* _dpiUnitCombo = nullptr;
    KOVDlgSlider* _percentSlider = nullptr;
    KOVDlgSlider* _dpiSlider = nullptr;
};
