// frmMain: size states and the window-level buttons.
#include "app/frm_main.h"
#include "app/frm_about.h"
#include "app/frm_main_p.h"
#include "app/program.h"
#include "app/text_fit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

namespace app {

namespace {

// The indicator is shrunk to nothing, so each option button shows only as a coloured box with its
// caption.
QString optionStyle(bool selected)
{
    // Graphical option buttons: light red when selected, light cyan otherwise.
    return QStringLiteral("QRadioButton { background-color: %1; border: 1px solid #8c8c8c;"
                          " border-radius: 2px; padding-left: 4px; spacing: 0px; }"
                          " QRadioButton::indicator { width: 0px; height: 0px; border: none;"
                          " image: none; }")
        .arg(selected ? QStringLiteral("rgb(255,128,128)") : QStringLiteral("rgb(128,255,255)"));
}

} // namespace

FrmMain::FrmMain(Program &program) : QWidget(nullptr), m_p(program)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Fixed width, heights of its own: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildControls();

    // Graphical option buttons: the selected one stands out, whoever selects it.
    for (int i = 0; i < kExeModeCount; ++i) {
        // Restyling on toggled covers both the button turned on and the one the group turns off.
        connect(OptExeMode[i], &QRadioButton::toggled, this,
                [this, i](bool on) { OptExeMode[i]->setStyleSheet(optionStyle(on)); });
        OptExeMode[i]->setStyleSheet(optionStyle(i == 0));
    }
    OptExeMode[0]->setChecked(true);
    connect(CmdFormSize, &QPushButton::clicked, this, &FrmMain::CmdFormSize_Click);
    connect(CmdEND, &QPushButton::clicked, this, &FrmMain::CmdEND_Click);
    connect(CmdInfo, &QPushButton::clicked, this, &FrmMain::CmdInfo_Click);
    connect(CmdSetting, &QPushButton::clicked, this, &FrmMain::CmdSetting_Click);
    connect(Chk4Class, &QCheckBox::clicked, this, &FrmMain::Chk4Class_Click);

    // Design size: fixed width, full view.
    const int clientWidth = toPxX(kFormWidth - kNonClientWidth);
    // The width is fixed: setWidth changes it only through setFixedWidth.
    setFixedWidth(clientWidth);
    // The flag makes resizeEvent skip this resize, so Form_Resize does not run before the load
    // handler.
    m_settingSize = true;
    resize(clientWidth, toPxY(kFullHeight - kNonClientHeight));
    m_settingSize = false;
    m_heightTw = kFullHeight;
    // The resize handler later ignores events for this size, since it is already handled.
    m_handledSize = size();
    fitTextsOf(*this);
}

FrmMain::~FrmMain() = default;

// ---- geometry ---------------------------------------------------------------

int FrmMain::Height() const
{
    // A height set by the program reads back as set, unless the window has
    // since been given another pixel height (a user drag).
    if (m_heightTw >= 0 && std::max(1, toPxY(m_heightTw - kNonClientHeight)) == height())
        return m_heightTw;
    // Converting pixels back can miss the design value: at 12 twips per pixel, 1335 becomes 945 /
    // 12 = 78.75, rounded to 79 pixels, which reads back as 79 * 12 + 390 = 1338. So the stored
    // value is returned while the pixel height still matches, and comparisons such as h ==
    // kClassHeight keep working.
    return toTwY(height()) + kNonClientHeight;
}

// Twips below the allowance still give at least one pixel of client height.
void FrmMain::setHeight(int twips)
{
    const int px = std::max(1, toPxY(twips - kNonClientHeight));
    // Stored before the early return, so Height reads back exactly this value even when the pixel
    // height does not change.
    m_heightTw = twips;
    if (px == height())
        return; // same pixel height: no resize event, as with any window
    // Guarded so the resize event does not run Form_Resize; it is then run once, directly.
    m_settingSize = true;
    resize(width(), px);
    m_settingSize = false;
    m_handledSize = size();
    Form_Resize();
}

QRect FrmMain::outerRectAt(int heightTwips) const
{
    const QRect frame = frameGeometry();
    // Before the window system has drawn a frame, the frame height equals the client height, so
    // the design allowance is used (390 twips, 26 pixels at 15 twips per pixel).
    const int nonClient = frame.height() > height() ? frame.height() - height() : toPxY(kNonClientHeight);
    const int client = std::max(1, toPxY(heightTwips - kNonClientHeight));
    return QRect(frame.topLeft(), QSize(frame.width(), client + nonClient));
}

int FrmMain::Width() const { return toTwX(width()) + kNonClientWidth; }

// Same pattern as setHeight, but the width is set as the fixed width.
void FrmMain::setWidth(int twips)
{
    const int px = std::max(1, toPxX(twips - kNonClientWidth));
    if (px == width())
        return;
    m_settingSize = true;
    setFixedWidth(px);
    m_settingSize = false;
    m_handledSize = size();
    Form_Resize();
}

int FrmMain::Top() const
{
    // Same read-back rule as Height: the stored twips win while the pixel position still matches.
    if (m_topTw >= 0 && toPxY(m_topTw) == pos().y())
        return m_topTw;
    return toTwY(pos().y());
}

void FrmMain::setTop(int twips)
{
    m_topTw = twips;
    move(pos().x(), toPxY(twips));
}

int FrmMain::Left() const
{
    if (m_leftTw >= 0 && toPxX(m_leftTw) == pos().x())
        return m_leftTw;
    return toTwX(pos().x());
}

void FrmMain::setLeft(int twips)
{
    m_leftTw = twips;
    move(toPxX(twips), pos().y());
}

// A minimised state is checked first, so it is reported even if the window is also maximised.
int FrmMain::WindowState() const
{
    if (isMinimized())
        return vbMinimized;
    if (isMaximized())
        return vbMaximized;
    return vbNormal;
}

void FrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Our own size changes are handled by their setters. A repeated event for a size already seen
    // is ignored.
    if (m_settingSize || size() == m_handledSize)
        return;
    m_handledSize = size();
    // Before the load handler has run, the size is only recorded.
    if (m_loaded)
        Form_Resize();
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    // When m_unloading is set, the close is accepted without calling UnloadMain.
    if (!m_unloading)
        m_p.UnloadMain();
}

void FrmMain::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the window's own background: a double-click on a control is passed on.
    if (childAt(event->position().toPoint()) == nullptr) {
        event->accept();
        Form_DblClick();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// ---- size states --------------------------------------------------------------

int FrmMain::snapHeight(int h)
{
    // Midpoints of neighbouring heights: 2235/2, 3245/2, 6800/2.
    if (2 * h < kSmallHeight + kClassHeight)
        return kSmallHeight;
    // Examples: 1500 gives 3000, which is below 3245, so 1335. 2600 gives 5200, below 6800, so
    // 1910.
    if (2 * h < kClassHeight + kModeHeight)
        return kClassHeight;
    if (2 * h < kModeHeight + kFullHeight)
        return kModeHeight;
    if (h < kFullHeight)
        return kFullHeight;
    // Heights above the full view are kept as they are.
    return h;
}

// When a change ends in setHeight or setWidth, those run Form_Resize again. The inner run finds
// the height already snapped (each of the four heights snaps to itself), so it goes no deeper.
void FrmMain::Form_Resize()
{
    // While gResizeSnap is off, a resize only updates visibility without snapping, and turns
    // snapping back on for the next resize.
    if (!m_p.gResizeSnap) {
        pu_subVisibleUpdate();
        m_p.gResizeSnap = true;
        return;
    }
    // Minimised or maximised windows keep their size.
    if (WindowState() != vbNormal)
        return;
    const int h = Height();
    const int snapped = snapHeight(h);
    if (snapped != h)
        setHeight(snapped);
    pu_subVisibleUpdate();
    // The lists grow with a taller window: at 4890 they are 4890 - 2300 = 2590 twips high.
    if (Height() > 2650) {
        const int lists = Height() - 2300;
        LstON->resize(LstON->width(), toPxY(lists));
        LstOFF->resize(LstOFF->width(), toPxY(lists));
    }
    // Restores the design width if anything changed it.
    setWidth(kFormWidth);
    m_p.gResizeSnap = true;
}

void FrmMain::pu_subVisibleUpdate()
{
    const int h = Height();
    // In the small view, only one frame shows: the layer frame when gSmallViewClass is 0,
    // otherwise the class frame, moved up into the layer frame's place at -90.
    if (h == kSmallHeight) {
        if (m_p.gSmallViewClass == 0) {
            FraLayer->setVisible(true);
            FraItem->setVisible(false);
        } else {
            FraLayer->setVisible(false);
            FraItem->setVisible(true);
            FraItem->move(FraItem->x(), toPxY(-90));
        }
        FraExecuteMode->setVisible(false);
        FraList->setVisible(false);
        LstON->setVisible(false);
        LstOFF->setVisible(false);
        CmdInfo->setVisible(false);
        return;
    }
    // The class frame returns to its place below the layer frame.  (Also
    // when the small-view option was switched off while the class frame
    // stood at the top: it would cover the layer frame otherwise.)
    FraItem->move(FraItem->x(), toPxY(315));
    // At the mode height the processing mode frame is shown as well.
    if (h == kClassHeight || h == kModeHeight) {
        FraLayer->setVisible(true);
        FraItem->setVisible(true);
        FraExecuteMode->setVisible(h == kModeHeight);
        FraList->setVisible(false);
        LstON->setVisible(false);
        LstOFF->setVisible(false);
    } else if (h >= kFullHeight) {
        // The lists are window-level controls, so they are shown along with their frame.
        FraLayer->setVisible(true);
        FraItem->setVisible(true);
        FraExecuteMode->setVisible(true);
        FraList->setVisible(true);
        LstON->setVisible(true);
        LstOFF->setVisible(true);
    }
    // Reached for every height except the small view, where the button is hidden.
    CmdInfo->setVisible(true);
}

void FrmMain::pr_subCycleSize()
{
    const int h = Height();
    // The cycle runs full, mode, class, small and back to full. Any height not among the three
    // smaller states, such as a user height above 4890, goes to the mode view.
    int next = kModeHeight;
    if (h == kSmallHeight)
        next = kFullHeight;
    else if (h == kClassHeight)
        next = kSmallHeight;
    else if (h == kModeHeight)
        next = kClassHeight;
    setHeight(next);
    // setHeight does nothing when the pixel height stays the same, so visibility is updated here
    // as well.
    pu_subVisibleUpdate();
}

void FrmMain::CmdFormSize_Click() { pr_subCycleSize(); }

void FrmMain::Form_DblClick()
{
    // With the "Esc key / one double-click" option a double-click below the
    // full view goes straight to it.
    if (m_p.gEscAllView != 0 && Height() < kFullHeight) {
        // With this option, a double-click below the full view goes straight to it instead of
        // stepping through the cycle.
        pr_subFullView();
        return;
    }
    pr_subCycleSize();
}

void FrmMain::pr_subRestoreFormView()
{
    const auto get = [this](const char *key) {
        return m_p.pu_fun_vGetIni(mIniPath, QStringLiteral("FormView"), QLatin1String(key), 0, true)
            .toInt();
    };
    // Height goes through setHeight, so the restored value is snapped and applied like any other
    // change.
    setHeight(get("height"));
    setTop(get("top"));
    setLeft(get("left"));
    const int page = get("SSTab1");
    // A stored page outside the tabs that exist falls back to the first page.
    SSTab1->setCurrentIndex(page >= 0 && page < SSTab1->count() ? page : 0);
}

void FrmMain::CmdEND_Click() { m_p.UnloadMain(); }

// ---- window-level buttons -----------------------------------------------------

void FrmMain::CmdInfo_Click()
{
    FrmAbout about(m_p, this);
    m_p.ShowModal(about);
}

// The height is taken before the options dialog, which may run events.
void FrmMain::CmdSetting_Click()
{
    const int h = Height();
    m_p.ShowOptions(this);
    m_p.DoEvents();
    // If the program ended while the options dialog was open, the window is not touched again.
    if (m_p.hasEnded())
        return;
    // Setting the saved height again runs Form_Resize and the visibility update only if the pixel
    // height differs. The class combos are then refilled.
    setHeight(h);
    m_p.pu_subSetCboItems();
}

// ---- processing mode and classes ----------------------------------------------

int FrmMain::selectedExeMode() const
{
    for (int i = 0; i < 6; ++i)
        if (OptExeMode[i]->isChecked())
            return i;
    // 0 when no button is checked.
    return 0;
}

void FrmMain::Chk4Class_Click()
{
    if (Chk4Class->isChecked()) {
        // Tops and heights are read back, so only lefts and widths change. Four combos at 945 +
        // 1750 * i and 1430 wide sit at 945, 2695, 4445 and 6195; the last ends at 7625, just left
        // of the check box at 7710.
        for (int i = 0; i < 4; ++i)
            place(CboItem[i], 945 + 1750 * i, controlTop(CboItem[i]), 1430, controlHeight(CboItem[i]));
        for (int j = 0; j < 3; ++j)
            place(LblItemDeli[j], 2400 + 1740 * j, controlTop(LblItemDeli[j]),
                  controlWidth(LblItemDeli[j]), controlHeight(LblItemDeli[j]));
        CboItem[3]->setVisible(true);
        CboItem[3]->setCurrentIndex(0);
        LblItemDeli[2]->setVisible(true);
    } else {
        // Three combos at 945, 3330 and 5715, 1905 wide, as in the design state, with the
        // delimiters at 2925 and 5310.
        for (int i = 0; i < 3; ++i)
            place(CboItem[i], 945 + 2385 * i, controlTop(CboItem[i]), 1905, controlHeight(CboItem[i]));
        for (int j = 0; j < 2; ++j)
            place(LblItemDeli[j], 2925 + 2385 * j, controlTop(LblItemDeli[j]),
                  controlWidth(LblItemDeli[j]), controlHeight(LblItemDeli[j]));
        CboItem[3]->setVisible(false);
        // The fourth combo is set to its second entry, if it has one, while hidden.
        if (CboItem[3]->count() > 1)
            CboItem[3]->setCurrentIndex(1);
        LblItemDeli[2]->setVisible(false);
    }
}

} // namespace app
