/*
 * A free-standing window that shows one picture per layer of the active drawing. PlacedControl
 * keeps a position and size in twips and converts them to pixels; FrameControl paints the drawing
 * background, and ImageControl draws an optional picture either at its own size or stretched.
 * pu_subShow runs Form_Load once, which registers an activation observer. Each qualifying
 * activation then runs pu_subUpdate, which exports the pictures, refills CboLayer and finally
 * calls CboLayer_Click to load and fit the chosen layer's file. The flags m_loaded, m_unloaded,
 * m_ready and m_updating decide which of these steps may run at each moment.
 */
#include "tools/frm_layer_view.h"

#include "app/program.h"
#include "host/ui/drawing_view.h"
#include "tools/layer_images.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace tools {

namespace {

// The window's size when it first opens (twips).
constexpr int kDesignWidth = 4800;
// Includes the non-client border: the constructor subtracts 120 and 390 twips, giving a client
// area of 4680 × 4410 twips.
constexpr int kDesignHeight = 4800;

// For example, 4680 twips at 15 twips per pixel give 312 pixels; halves round up.
int toPx(int twips, double tpp)
{
    return int(std::lround(twips / tpp));
}

} // namespace

// ---- controls -------------------------------------------------------------------

PlacedControl::PlacedControl(QWidget *parent, double twipsPerPixelX, double twipsPerPixelY)
    : QWidget(parent), m_tppX(twipsPerPixelX), m_tppY(twipsPerPixelY)
{
}

// The twips are stored exactly and negative sizes clamp to 0. The getters return these stored
// values, not the widget's rounded pixel geometry, so repeated reads and writes do not drift.
void PlacedControl::place(int left, int top, int width, int height)
{
    m_left = left;
    m_top = top;
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    setGeometry(toPx(m_left, m_tppX), toPx(m_top, m_tppY), toPx(m_width, m_tppX),
                toPx(m_height, m_tppY));
    update();
}

// Fills the whole frame, so the margins around a fitted picture show the drawing's background
// colour.
void FrameControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), host::drawingBackground());
}

// With Stretch off, the control resizes to the picture's size at its current position; with
// Stretch on, it keeps its size. An empty optional keeps the size and paints nothing.
void ImageControl::setPicture(std::optional<LayerPicture> picture)
{
    m_picture = std::move(picture);
    if (!m_stretch)
        takePictureSize();
    update();
}

// Turning Stretch off snaps the control back to the picture's own size, which pu_subFitImage
// relies on before it measures the picture.
void ImageControl::setStretch(bool on)
{
    m_stretch = on;
    if (!m_stretch)
        takePictureSize();
    update();
}

void ImageControl::takePictureSize()
{
    if (m_picture)
        place(Left(), Top(), m_picture->sizeTwips().width(), m_picture->sizeTwips().height());
}

// The picture is painted into the whole control rectangle; with Stretch off, that rectangle is the
// picture's own size.
void ImageControl::paintEvent(QPaintEvent *)
{
    if (!m_picture)
        return;
    QPainter p(this);
    m_picture->paint(p, QRectF(rect()));
}

// Stretch is turned off first, so the image starts again from the picture's own size. The width is
// then fitted, then the height, and the result is centred. Example: a 9000 × 3000 picture in a
// 4500 × 4000 frame becomes 4500 × 1500 (height = round(4500 / 9000 × 3000)); the height check
// passes, and left = 0, top = (4000 − 1500) / 2 = 1250.
void pu_subFitImage(ImageControl &oImage, PlacedControl &oFrame, long lMarginBottom, long lOffsetTop)
{
    oImage.setVisible(false);
    oImage.setStretch(false);
    const double frameWidth = oFrame.Width();
    const double frameHeight = double(oFrame.Height()) - double(lMarginBottom);
    if (oImage.Width() > frameWidth && oImage.Width() > 0) {
        oImage.setStretch(true);
        // The height is set before the width, because the ratio needs the old width.
        oImage.setHeight(int(std::lround(frameWidth / oImage.Width() * oImage.Height())));
        oImage.setWidth(int(frameWidth));
    }
    if (oImage.Height() > frameHeight && oImage.Height() > 0) {
        oImage.setStretch(true);
        oImage.setWidth(int(std::lround(frameHeight / oImage.Height() * oImage.Width())));
        oImage.setHeight(int(frameHeight));
    }
    oImage.setLeft(int(std::lround((frameWidth - oImage.Width()) / 2)));
    oImage.setTop(int(std::lround((frameHeight - oImage.Height()) / 2 + double(lOffsetTop))));
    oImage.setVisible(true);
}

// ---- the window -----------------------------------------------------------------

FrmLayerView::FrmLayerView(app::Program &program) : QWidget(nullptr, Qt::Window), m_p(program), m_platform(program.platform())
{
    setObjectName(QStringLiteral("frmLayerView"));
    // Closing does not delete the window; deletion goes through deleteLater in Unload.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const double tx = m_p.twipsPerPixelX();
    const double ty = m_p.twipsPerPixelY();
    CboLayer = new QComboBox(this);
    CboLayer->setObjectName(QStringLiteral("CboLayer"));
    CboLayer->setEditable(false);
    CboLayer->setGeometry(0, 0, toPx(kDesignWidth - 90, tx), toPx(kComboHeight, ty));
    FraLayer = new FrameControl(this, tx, ty);
    FraLayer->setObjectName(QStringLiteral("FraLayer"));
    // The picture is a child of the frame, so its Left and Top are relative to the frame, the
    // coordinates pu_subFitImage centres in.
    ImgLayer = new ImageControl(FraLayer, tx, ty);
    ImgLayer->setObjectName(QStringLiteral("ImgLayer"));
    FraLayer->place(0, kComboHeight, kDesignWidth - 120, kDesignHeight - 705);
    ImgLayer->place(0, 0, FraLayer->Width(), FraLayer->Height());
    resize(toPx(kDesignWidth - kNonClientWidth, tx), toPx(kDesignHeight - kNonClientHeight, ty));
    // Fires on every index change, including those while makeImages refills the combo;
    // CboLayer_Click ignores them until m_ready is set.
    connect(CboLayer, &QComboBox::currentIndexChanged, this, [this] { CboLayer_Click(); });
}

// Removes the observer only if Unload has not already done so; Unload resets m_observer to 0.
FrmLayerView::~FrmLayerView()
{
    if (m_observer)
        m_platform.desktop().removeActivationObserver(m_observer);
}

int FrmLayerView::Width() const
{
    // Client pixels converted back to twips plus the border: 312 pixels × 15 + 120 = 4800, the
    // design width again.
    return int(std::lround(width() * m_p.twipsPerPixelX())) + kNonClientWidth;
}

int FrmLayerView::Height() const
{
    return int(std::lround(height() * m_p.twipsPerPixelY())) + kNonClientHeight;
}

QString FrmLayerView::imageFolder() const
{
    return m_platform.programPath(QStringLiteral("LAYER"));
}

void FrmLayerView::pu_subShow()
{
    // Loads only on the first call; a window that was already unloaded is not shown again.
    if (!m_loaded)
        Form_Load();
    if (m_unloaded)
        return;
    show();
    m_platform.SetForegroundWindow(m_platform.hwnd(this));
}

void FrmLayerView::Form_Load()
{
    // Set first, so resize events caused while loading pass the guard in resizeEvent.
    m_loaded = true;
    platform::Platform &pf = m_platform;
    pf.claimWindow(this);
    // Each time this window becomes the active one (coming back from a box of
    // its own does not count), the pictures are made anew.
    m_observer = pf.desktop().addActivationObserver([this] {
        platform::Desktop &desktop = m_platform.desktop();
        QWidget *active = desktop.activeWindow();
        const bool nowActive = active == this;
        const bool fromBox = qobject_cast<QDialog *>(m_previousActive.data()) != nullptr;
        // Stored after fromBox has been computed, so fromBox describes the window that was active
        // before this change.
        if (active != this)
            m_previousActive = active;
        if (nowActive && !m_wasActive && !fromBox && !m_unloaded) {
            m_wasActive = true;
            Form_Activate();
            return;
        }
        m_wasActive = nowActive;
    });
    layerViewKeepAboveHost(m_p, this);
    Form_Resize();
}

void FrmLayerView::Form_Activate()
{
    pu_subUpdate();
}

void FrmLayerView::Form_Resize()
{
    if (isMinimized())
        return;
    // Outer size in twips. The frame and picture get the size minus 120 and 705 twips (4800 × 4800
    // gives 4680 × 4095); sizes that would go negative leave them unchanged.
    const int w = Width();
    const int h = Height();
    CboLayer->setGeometry(0, 0, toPx(w - 90, m_p.twipsPerPixelX()), toPx(kComboHeight, m_p.twipsPerPixelY()));
    if (w - 120 >= 0 && h - 705 >= 0) {
        ImgLayer->setWidth(w - 120);
        ImgLayer->setHeight(h - 705);
        FraLayer->place(FraLayer->Left(), FraLayer->Top(), ImgLayer->Width(), ImgLayer->Height());
    }
    // Refits the current picture to the new frame size.
    CboLayer_Click();
}

void FrmLayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loaded && !m_unloaded)
        Form_Resize();
}

void FrmLayerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Form_Resize is skipped while minimised, so restoring the window lays the controls out again.
    if (event->type() == QEvent::WindowStateChange && m_loaded && !m_unloaded && !isMinimized())
        Form_Resize();
}

void FrmLayerView::closeEvent(QCloseEvent *event)
{
    event->accept();
    Unload();
}

// Safe to call twice: a second call returns at once. The observer is removed here, so a later
// activation cannot start an update.
void FrmLayerView::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_ready = false;
    if (m_observer) {
        m_platform.desktop().removeActivationObserver(m_observer);
        m_observer = 0;
    }
    hide();
    deleteLater();
}

// Index i loads "one<i>.wmf" from the image folder, for example index 2 loads "one2.wmf". A
// missing file or index −1 shows no picture and no error; a file that exists but cannot be read
// clears the picture and then reports error 481.
void FrmLayerView::CboLayer_Click()
{
    if (!m_ready)
        return;
    const int index = CboLayer->currentIndex();
    std::optional<LayerPicture> picture;
    QString error;
    bool unreadable = false;
    if (index >= 0) {
        const QString file = imageFolder() + QStringLiteral("/one%1.wmf").arg(index);
        if (platform::fs::FileExists(file)) {
            picture = LayerPicture::load(file, &error);
            unreadable = !picture;
        }
    }
    ImgLayer->setPicture(std::move(picture));
    pu_subFitImage(*ImgLayer, *FraLayer, 0, 0);
    if (unreadable)
        m_p.ErrorBox(QStringLiteral("CboLayer_Click"), 481, QStringLiteral("Invalid picture: ") + error);
}

// A call made while one is running returns at once. m_ready stays false while the combo is
// rebuilt, so its index changes load no pictures; one CboLayer_Click at the end shows the chosen
// layer.
void FrmLayerView::pu_subUpdate()
{
    if (m_updating || m_unloaded)
        return;
    m_updating = true;
    m_ready = false;
    try {
        const acad::DocumentPtr doc = m_p.gAcadDoc;
        if (!doc)
            throw acad::AcadError(acad::err::NoDocument, QStringLiteral("No document is open"));
        // A drawing that has never been saved has no file on disk: the user is told, and the
        // window is unloaded. m_updating is reset first.
        if (!platform::fs::FileExists(doc->FullName())) {
            m_p.MsgBox(QStringLiteral("『 ") + doc->Name() + QStringLiteral(" 』は保存されていません。")
                           + platform::vbCrLf + QStringLiteral("保存してから実行してください。"),
                       platform::vbExclamation);
            m_updating = false;
            Unload();
            return;
        }
        setWindowTitle(doc->Name());
        makeImages();
    } catch (const std::exception &e) {
        // Reported without closing: m_ready is still set afterwards, and the combo shows whatever
        // it holds.
        m_p.ErrorBox(QStringLiteral("pu_subUpdate"), e);
    }
    m_updating = false;
    if (m_unloaded)
        return;
    m_ready = true;
    CboLayer_Click();
}

void FrmLayerView::makeImages()
{
    const acad::DocumentPtr doc = m_p.gAcadDoc;
    const acad::LayersPtr layers = doc->Layers();
    m_p.pu_subAcadGetLayersState();
    // When the layer snapshot does not match the drawing's layer count, the folder and the combo
    // are left untouched.
    if (m_p.gLayersState.UBound() != layers->Count())
        return; // the snapshot could not be read (reported): the layers stay as they are

    const QString folder = imageFolder();
    replaceImageFolder(folder);

    CboLayer->clear();
    // The combo is refilled in the order the layers are exported, one name per exported picture,
    // so combo index i matches "one<i>.wmf". The first entry is chosen with m_ready still false.
    pu_subExportLayers(m_p, doc, folder, [this](const QString &name) { CboLayer->addItem(name); });
    CboLayer->setCurrentIndex(CboLayer->count() > 0 ? 0 : -1);
}

} // namespace tools
