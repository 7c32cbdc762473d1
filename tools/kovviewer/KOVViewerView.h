#pragma once

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class KOVPixelImage;
class KOVViewerScene;

// The viewer's drawing area: shows the window support's picture, drawn by our renderer at the
// screen's device pixels (sharp on a high-DPI screen: the viewer's size is the device size, so
// a capture at 100% is the picture on the screen pixel for pixel); resizing the window gives the
// viewer a drawing area of the new size, the last picture stretched over it meanwhile. Left
// button orbits about the model, middle button (or Shift + left) pans, the wheel zooms, each on
// the viewpoint under the cursor.
class KOVViewerView : public QWidget {
public:
    KOVViewerView(KOVViewerScene& iScene, QWidget* iParent);

    // Draws the scene again (after a camera or option change) and repaints.
    void Redraw();
    // While held (a capture under way uses the viewer), the view neither draws nor builds a
    // viewer of a new size; released, it catches up.
    void Hold(bool iHeld);
    const QImage& Picture() const { return _picture; }

    // A picture of the platform (bottom line first) as Qt's top-down image.
    static QImage ToQImage(const KOVPixelImage& iImage);
    // The drawing area in device pixels.
    QSize DeviceSize() const;

protected:
    void paintEvent(QPaintEvent* iEvent) override;
    void mousePressEvent(QMouseEvent* iEvent) override;
    void mouseMoveEvent(QMouseEvent* iEvent) override;
    void wheelEvent(QWheelEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    QSize sizeHint() const override;

private:
    QPoint DevicePoint(const QPointF& iLogical) const;

    KOVViewerScene& _scene;
    QImage _picture;
    QPoint _last;
    QTimer* _resize; // a drag of the window's border builds one viewer at its end, not one per step
    bool _held = false;
    QSize _asked; // the drawing area asked for, in the screen's logical pixels
};
