#include "KOVViewerView.h"

#include "KOVPixelImage.h"
#include "KOVViewerScene.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cstring>

KOVViewerView::KOVViewerView(KOVViewerScene& iScene, QWidget* iParent) : QWidget(iParent), _scene(iScene) {
    setObjectName("view");
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
    _resize = new QTimer(this);
    _resize->setSingleShot(true);
    _resize->setInterval(150);
    connect(_resize, &QTimer::timeout, this, [this] {
        std::string error;
        if (_scene.Resize(width(), height(), error))
            Redraw();
    });
    Redraw();
}

void KOVViewerView::Redraw() {
    if (const KOVPixelImage* picture = _scene.Render())
        _picture = ToQImage(*picture);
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
    for (int y = 0; y < h; ++y) // the platform stores the bottom line first
        std::memcpy(image.scanLine(h - 1 - y), iImage.GetPixelsToRead() + static_cast<size_t>(y) * lineBytes,
                    lineBytes);
    return image;
}

QSize KOVViewerView::sizeHint() const {
    return QSize(_scene.Options().windowWidth, _scene.Options().windowHeight);
}

void KOVViewerView::resizeEvent(QResizeEvent*) {
    if (width() != _scene.Options().windowWidth || height() != _scene.Options().windowHeight)
        _resize->start();
}

void KOVViewerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, _picture);
}

void KOVViewerView::mousePressEvent(QMouseEvent* iEvent) {
    _last = iEvent->position().toPoint();
}

void KOVViewerView::mouseMoveEvent(QMouseEvent* iEvent) {
    const QPoint now = iEvent->position().toPoint();
    const QPoint delta = now - _last;
    const bool pan = (iEvent->buttons() & Qt::MiddleButton) ||
                     ((iEvent->buttons() & Qt::LeftButton) && (iEvent->modifiers() & Qt::ShiftModifier));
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
    const QPoint at = iEvent->position().toPoint();
    _scene.Zoom(at.x(), at.y(), static_cast<float>(iEvent->angleDelta().y()) / 120.f);
    Redraw();
}
