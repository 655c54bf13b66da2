// frmLayerView: the layer window.  A small top-most, sizable window with the
// layer combo CboLayer and the frame FraLayer holding the picture ImgLayer.
// Every activation has the drawing host export the objects of each layer
// into "LAYER/one<i>.wmf" and shows the picture of the chosen layer.
//
// Sizes and positions are in twips, as the controls of the main window.
#pragma once

#include "tools/layer_picture.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;

namespace app {
class Program;
}
namespace platform {
class Platform;
}

namespace tools {

// A control placed and read back in twips (the position and size last set
// read back exactly; the widget takes them in whole pixels).
class PlacedControl : public QWidget {
public:
    PlacedControl(QWidget *parent, double twipsPerPixelX, double twipsPerPixelY);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void setLeft(int twips) { place(twips, m_top, m_width, m_height); }
    void setTop(int twips) { place(m_left, twips, m_width, m_height); }
    void setWidth(int twips) { place(m_left, m_top, twips, m_height); }
    void setHeight(int twips) { place(m_left, m_top, m_width, twips); }
    void place(int left, int top, int width, int height);

private:
    double m_tppX, m_tppY;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

// The frame: the drawing's background colour behind the picture.
class FrameControl : public PlacedControl {
public:
    using PlacedControl::PlacedControl;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The image control: shows its picture at the picture's own size, or
// stretched to the control's size when Stretch is on.
class ImageControl : public PlacedControl {
public:
    using PlacedControl::PlacedControl;

    const std::optional<LayerPicture> &Picture() const { return m_picture; }
    // A new picture; with Stretch off the control takes its size.
    void setPicture(std::optional<LayerPicture> picture);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takePictureSize();
    std::optional<LayerPicture> m_picture;
    bool m_stretch = false;
};

// Scales and centres the picture in the frame: never enlarged, proportions
// kept; lMarginBottom is kept free below it, lOffsetTop moves it down.
void pu_subFitImage(ImageControl &oImage, PlacedControl &oFrame, long lMarginBottom,
                    long lOffsetTop);

class FrmLayerView : public QWidget {
public:
    // Title bar and borders as the layout assumes them (twips).
    static constexpr int kNonClientWidth = 120;
    static constexpr int kNonClientHeight = 390;
    static constexpr int kComboHeight = 315;

    explicit FrmLayerView(app::Program &program);
    ~FrmLayerView() override;

    // Shows the window modelessly, without owner; the activation that
    // follows runs the update.
    void pu_subShow();
    // Makes the pictures and fills the combo box.
    void pu_subUpdate();
    void CboLayer_Click();
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    // Closes the window; it is deleted once control returns to the event loop.
    void Unload();
    bool isUnloaded() const { return m_unloaded; }
    // False while the pictures are being made.
    bool isReady() const { return m_ready; }

    // Outer size in twips.
    int Width() const;
    int Height() const;

    QComboBox *CboLayer = nullptr;
    FrameControl *FraLayer = nullptr;
    ImageControl *ImgLayer = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void makeImages();
    QString imageFolder() const;

    app::Program &m_p;
    platform::Platform &m_platform;
    bool m_ready = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_updating = false;
    bool m_wasActive = false;
    int m_observer = 0;
    QPointer<QWidget> m_previousActive;
};

} // namespace tools
