/*
 * Edits a set of picture settings through widgets. Show writes a set into the widgets and Settings
 * reads one back, so the two must stay mirror images; the custom colour has no widget value of its
 * own and lives in _custom, which ShowColour paints on the button. Several combo boxes stand for
 * enums by line index, which ties the order of their lines to the enum's values. Accepting the
 * dialog saves what it shows.
 */
#include "KOVViewerPictureDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using Settings = KOVViewerPictureSettings;

// Parallel to the lines of the samples box: index 2 there reads "4" and means kSamples[2], which
// is 4. A change to one needs the same change to the other.
const int kSamples[] = {1, 2, 4, 8};

QComboBox* Choice(const char* iName, const QStringList& iLines, QWidget* iParent) {
    auto* combo = new QComboBox(iParent);
    combo->setObjectName(iName);
    combo->addItems(iLines);
    return combo;
}

} // namespace

KOVViewerPictureDialog::KOVViewerPictureDialog(const KOVViewerPictureSettings& iSettings, QWidget* iParent)
    : QDialog(iParent) {
    setObjectName("pictureSettings");
    setWindowTitle("Picture Settings");
    auto* form = new QFormLayout();
    // The line index is cast to and from Settings::Background, so the lines must keep the enum's
    // order; the format box below depends on Settings::Format in the same way.
    _background =
        Choice("background",
               {"As on the screen (gradient)", "White", "Custom colour", "Transparent (PNG, TIFF)"}, this);
    _colour = new QPushButton(this);
    _colour->setObjectName("customColour");
    _colour->setToolTip("The custom background colour");
    auto* backgroundRow = new QHBoxLayout();
    backgroundRow->addWidget(_background, 1);
    backgroundRow->addWidget(_colour);
    // The row's field is a layout rather than a widget, so the form can't pair the label with the
    // box itself; the buddy gives Alt+B its target.
    auto* backgroundLabel = new QLabel("&Background:", this);
    backgroundLabel->setBuddy(_background);
    form->addRow(backgroundLabel, backgroundRow);
    _blanking = new QCheckBox("Fi&lled box behind each label", this);
    _blanking->setObjectName("labelBlanking");
    form->addRow(QString(), _blanking);
    _samples = Choice("samples", {"1 (none)", "2", "4", "8"}, this);
    form->addRow("&Anti-aliasing samples:", _samples);
    _screenSizes = Choice("screenSizes", {"Scaled with the picture", "Kept as on the screen"}, this);
    _screenSizes->setToolTip("Label heights, line widths and point sizes: grown with the magnification, "
                             "or as many pixels as on the screen");
    form->addRow("Label and line &sizes:", _screenSizes);
    _format = Choice("format", {"RGB", "RGB with alpha", "Grey"}, this);
    form->addRow("&Colours:", _format);
    _compression = new QSpinBox(this);
    _compression->setObjectName("compression");
    // The same limits that KOVViewerPictureSettings::Load accepts; a wider range here would let
    // the user save a value that the next load discards.
    _compression->setRange(0, 9);
    _compression->setToolTip("0 writes fastest, 9 the smallest PNG or TIFF file");
    form->addRow("Com&pression (0\u20139):", _compression);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { Show(Settings()); });
    connect(_colour, &QPushButton::clicked, this, [this] { ChooseColour(); });
    connect(_background, &QComboBox::currentIndexChanged, this, [this] { ShowColour(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Comes last because it needs every widget to exist and _custom to be filled before the colour
    // button is painted.
    Show(iSettings);
}

KOVViewerPictureSettings KOVViewerPictureDialog::Settings() const {
    KOVViewerPictureSettings settings;
    settings.background = static_cast<Settings::Background>(_background->currentIndex());
    // The colour is returned whatever the background, so a custom colour survives a switch to
    // White and back.
    for (int i = 0; i < 3; ++i)
        settings.custom[i] = _custom[i];
    settings.labelBlanking = _blanking->isChecked();
    // A combo box without a selection has index -1, which the maximum turns into the first entry.
    settings.samples = kSamples[std::max(0, _samples->currentIndex())];
    settings.scaleScreenSizes = _screenSizes->currentIndex() == 0;
    settings.format = static_cast<Settings::Format>(_format->currentIndex());
    settings.compression = _compression->value();
    return settings;
}

// Changing the background index can fire ShowColour while _custom still holds the old colour. The
// call at the end paints the new one, and also covers the case where the index stays the same and
// no signal comes.
void KOVViewerPictureDialog::Show(const KOVViewerPictureSettings& iSettings) {
    _background->setCurrentIndex(static_cast<int>(iSettings.background));
    for (int i = 0; i < 3; ++i)
        _custom[i] = iSettings.custom[i];
    _blanking->setChecked(iSettings.labelBlanking);
    // A count that is not in kSamples leaves the box at its present line.
    for (int i = 0; i < 4; ++i)
        if (kSamples[i] == iSettings.samples)
            _samples->setCurrentIndex(i);
    _screenSizes->setCurrentIndex(iSettings.scaleScreenSizes ? 0 : 1);
    _format->setCurrentIndex(static_cast<int>(iSettings.format));
    _compression->setValue(iSettings.compression);
    ShowColour();
}

void KOVViewerPictureDialog::ChooseColour() {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgbF(_custom[0], _custom[1], _custom[2]), this,
                                                 "Background colour");
    // Cancelling the colour dialog gives an invalid colour; the settings then stay untouched.
    if (!chosen.isValid())
        return;
    _custom[0] = chosen.redF();
    _custom[1] = chosen.greenF();
    _custom[2] = chosen.blueF();
    _background->setCurrentIndex(static_cast<int>(Settings::Background::Custom));
    // The index signal fires only on a change, so with Custom already chosen the button would keep
    // its old colour without this call.
    ShowColour();
}

// Writes the colour's name on the button in whichever of black or white stands out: white has
// lightness 1, above 0.5, and gets black text. The button is enabled only for the custom
// background.
void KOVViewerPictureDialog::ShowColour() {
    const QColor colour = QColor::fromRgbF(_custom[0], _custom[1], _custom[2]);
    _colour->setText(colour.name());
    _colour->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                               .arg(colour.name(), colour.lightnessF() > 0.5 ? "black" : "white"));
    _colour->setEnabled(_background->currentIndex() == static_cast<int>(Settings::Background::Custom));
}

// A failed save brings a warning but still accepts the dialog, so the caller can take the values
// from Settings() for this session.
void KOVViewerPictureDialog::accept() {
    if (!Settings().Save())
        QMessageBox::warning(
            this, windowTitle(),
            "The picture settings could not be saved in the settings folder (read-only, full, "
            "or locked by another program). They hold for this session only.");
    QDialog::accept();
}
