/*
 * Shows the scene's picture in a widget and turns mouse input into camera moves. Each gesture
 * converts its position to device pixels, changes the scene and calls Redraw, which renders, keeps
 * a QImage copy and schedules a paint; painting uses that copy and never renders. A change of size
 * goes through a timer before the scene is resized. While _held is set, gestures, drawing and
 * resizing are all skipped, and Hold(false) makes up for them.
 */
#include "KOVViewerView.h"

#include "KOVPixelImage.h"
#include "KOVViewerScene.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <cstring>

// The window asked for is in the screen's logical pixels (a --window of 600 x 400 is as large on
// every screen); the viewer is then built at its device pixels.
KOVViewerView::KOVViewerView(KOVViewerScene& iScene, QWidget* iParent)
    : QWidget(iParent), _scene(iScene), _asked(iScene.Options().windowWidth, iScene.Options().windowHeight) {
    setObjectName("view");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    // Every pixel is painted, so a resize shows no background between two pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _resize = new QTimer(this);
    _resize->setSingleShot(true);
    // Each start() begins the wait again, so the viewer is rebuilt 150 ms after the last resize
    // event.
    _resize->setInterval(150);
    connect(_resize, &QTimer::timeout, this, [this] {
        // Nothing is lost by returning: Hold(false) compares the sizes and starts the timer again.
        if (_held)
            return;
        std::string error;
        const QSize device = DeviceSize();
        if (_scene.Resize(device.width(), device.height(), error))
            Redraw();
    });
    Redraw();
}

void KOVViewerView::Hold(bool iHeld) {
    _held = iHeld;
    if (_held)
        return;
    // The size may have changed while held. The redraw below still uses the old size, and the
    // timer brings the new one.
    if (DeviceSize() != QSize(_scene.Options().windowWidth, _scene.Options().windowHeight))
        _resize->start();
    Redraw();
}

void KOVViewerView::Redraw() {
    if (_held)
        return;
    // Without a picture the last one stays on show.
    if (const KOVPixelImage* picture = _scene.Render()) {
        _picture = ToQImage(*picture);
        // Tells Qt that one image pixel is one device pixel, so paintEvent can draw it unscaled.
        _picture.setDevicePixelRatio(devicePixelRatioF());
    }
    update();
}

QImage KOVViewerView::ToQImage(const KOVPixelImage& iImage) {
    QImage::Format format = QImage::Format_Grayscale8;
    if (iImage.GetFormat() == KOVPixelFormatRGB)
        format = QImage::Format_RGB888;
    else if (iImage.GetFormat() == KOVPixelFormatRGBA)
        format = QImage::Format_RGBA8888;
    else if (iImage.GetFormat() != KOVPixelFormatGrey)
        return QImage();
    const int w = iImage.GetWidth(), h = iImage.GetHeight();
    QImage image(w, h, format);
    const size_t lineBytes = static_cast<size_t>(w) * iImage.GetBytesPerPixel();
    // Copied line by line because QImage pads its lines to 4 bytes: 5 RGB pixels are 15 bytes here
    // and 16 there.
    for (int y = 0; y < h; ++y) // the platform stores the bottom line first
        std::memcpy(image.scanLine(h - 1 - y), iImage.GetPixelsToRead() + static_cast<size_t>(y) * lineBytes,
                    lineBytes);
    return image;
}

QSize KOVViewerView::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    // Rounded to whole pixels: 601 logical pixels at a ratio of 1.5 are 901.5, so 902.
    return QSize(static_cast<int>(std::lround(width() * ratio)),
                 static_cast<int>(std::lround(height() * ratio)));
}

QPoint KOVViewerView::DevicePoint(const QPointF& iLogical) const {
    return (iLogical * devicePixelRatioF()).toPoint();
}

QSize KOVViewerView::sizeHint() const {
    return _asked;
}

void KOVViewerView::resizeEvent(QResizeEvent*) {
    if (DeviceSize() != QSize(_scene.Options().windowWidth, _scene.Options().windowHeight))
        _resize->start();
}

void KOVViewerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_picture.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Until the viewer of the new size has drawn, the last picture stretched over the area.
    const QSize device = DeviceSize();
    // The ratio is compared too, since it changes when the window moves to a screen of another
    // density.
    if (_picture.size() == device && qFuzzyCompare(_picture.devicePixelRatio(), devicePixelRatioF()))
        painter.drawImage(0, 0, _picture);
    else
        painter.drawImage(rect(), _picture);
}

void KOVViewerView::mousePressEvent(QMouseEvent* iEvent) {
    _last = DevicePoint(iEvent->position());
}

void KOVViewerView::mouseMoveEvent(QMouseEvent* iEvent) {
    if (_held)
        return;
    const QPoint now = DevicePoint(iEvent->position());
    const QPoint delta = now - _last;
    const bool pan = (iEvent->buttons() & Qt::MiddleButton) ||
                     ((iEvent->buttons() & Qt::LeftButton) && (iEvent->modifiers() & Qt::ShiftModifier));
    // The gesture is applied at the previous position, so the viewpoint moved is the one the
    // cursor was over when this step began.
    if (pan)
        _scene.Pan(_last.x(), _last.y(), delta.x(), delta.y());
    else if (iEvent->buttons() & Qt::LeftButton)
        _scene.Orbit(_last.x(), _last.y(), delta.x(), delta.y());
    else
        return;
    _last = now;
    Redraw();
}

void KOVViewerView::wheelEvent(QWheelEvent* iEvent) {
    if (_held)
        return;
    const QPoint at = DevicePoint(iEvent->position());
    // Qt reports 120 for one notch of a common wheel, so 240 is two steps and a finer wheel's 60
    // is half a step.
    _scene.Zoom(at.x(), at.y(), static_cast<float>(iEvent->angleDelta().y()) / 120.f);
    Redraw();
}
