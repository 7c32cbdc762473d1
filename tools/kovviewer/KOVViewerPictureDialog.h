#pragma once

#include "KOVViewerPictureSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// Capture > Picture Settings: how the captured picture looks beyond its size. OK keeps the
// settings in the settings store (a message says so when the store refuses them: they then hold
// for the session); Restore Defaults shows the window's own look again.
class KOVViewerPictureDialog : public QDialog {
public:
    KOVViewerPictureDialog(const KOVViewerPictureSettings& iSettings, QWidget* iParent);

    // What the dialog shows now.
    KOVViewerPictureSettings Settings() const;
    void Show(const KOVViewerPictureSettings& iSettings);

    void accept() override;

private:
    void ChooseColour();
    void ShowColour();

    QComboBox* _background;
    QPushButton* _colour;
    QCheckBox* _blanking;
    QComboBox* _samples;
    QComboBox* _screenSizes;
    QComboBox* _format;
    QSpinBox* _compression;
    float _custom[3] = {1.f, 1.f, 1.f};
};
