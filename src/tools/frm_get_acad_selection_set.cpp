/*
 * A modal dialog that fills the drawing's "cSet" selection set. pu_fun_bShow first deletes every
 * selection set, adds "cSet" and shows the form, then copies mSelectionSet, mbFilter and mbResult
 * back out once ShowModal returns. OK hides the form and runs pr_subSelect, which builds filter
 * code/value pairs from this form and from the main window's attribute combos CboTab0 and ON list
 * LstON. It either picks on screen in the host, or selects layer by layer into a scratch set and
 * adds each match to "cSet". A failed selection deletes the scratch set and reports the error,
 * leaving mbResult false.
 */
#include "tools/frm_get_acad_selection_set.h"
#include "app/frm_main.h"
#include "app/host_wait.h"
#include "app/program.h"
#include "lists/acad_checks.h"
#include "tools/form_twips.h"
#include "util/splash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>


namespace tools {

namespace {

// Shown in Label1 below the caller's message, which pu_fun_bShow puts in front with a line break.
const QString kInstruction =
    QStringLiteral("オブジェクトの取得方法を選択してOKボタンをクリックしてください。");
// The set handed back to the caller; it is created only after every existing set has been deleted.
const QString kWorkingSet = QStringLiteral("cSet");
// Used only in layer mode: it is created, refilled once per layer, and deleted afterwards, or
// deleted by name in OKButton_Click when the selection fails.
const QString kScratchSet = QStringLiteral("cSetDummy");

// Design size (twips).
constexpr int kWidth = 6390;
// The outer size: clientSizeTwips subtracts 390 twips, leaving a client area of 6390 × 3180 twips,
// for example 426 × 212 pixels at 15 twips per pixel.
constexpr int kHeight = 3570;

// Selection filter codes.
constexpr std::int16_t kCodeType = 0;
constexpr std::int16_t kCodeLinetype = 6;
constexpr std::int16_t kCodeLayer = 8;
constexpr std::int16_t kCodeColor = 62;
// Receives the 0 or 1 computed from ActiveSpace in layer mode; the on-screen pick never adds it.
constexpr std::int16_t kCodeSpace = 67;

// Two parallel lists: the code at index i goes with the value at index i. add appends to both, so
// their lengths always match, as the Select calls require.
struct Filter {
    acad::FilterTypes types;
    acad::FilterData data;
    void add(std::int16_t code, const QVariant &value)
    {
        types.push_back(code);
        data.push_back(value);
    }
};

// Sets the Qt object name and returns the same pointer, so a control can be created, named and
// stored in one expression.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Built once, on the first call. Entry 0 is the placeholder for no type, so pr_subSelect adds a
// type filter only for indexes above 0, upper-cased, for example "Circle" becomes "CIRCLE".
const QStringList &FrmGetAcadSelectionSet::figureTypes()
{
    static const QStringList types = {
        QStringLiteral("（指定しない）"), QStringLiteral("3DFace"), QStringLiteral("3DPoly"),
        QStringLiteral("3DSolid"), QStringLiteral("Arc"), QStringLiteral("Attribute"),
        QStringLiteral("AttributeRef"), QStringLiteral("BlockRef"), QStringLiteral("Circle"),
        QStringLiteral("Dim3PointAngular"), QStringLiteral("DimAligned"),
        QStringLiteral("DimAngular"), QStringLiteral("DimDiametric"),
        QStringLiteral("DimOrdinate"), QStringLiteral("DimRadial"), QStringLiteral("DimRotated"),
        QStringLiteral("Ellipse"), QStringLiteral("ExternalReference"), QStringLiteral("Hatch"),
        QStringLiteral("Leader"), QStringLiteral("LightweightPolyline"), QStringLiteral("Line"),
        QStringLiteral("MInsertBlock"), QStringLiteral("MLine"), QStringLiteral("MText"),
        QStringLiteral("Point"), QStringLiteral("PolyfaceMesh"), QStringLiteral("PolyLine"),
        QStringLiteral("PolygonMesh"), QStringLiteral("Raster"), QStringLiteral("Ray"),
        QStringLiteral("Regoin"), QStringLiteral("Shape"), QStringLiteral("Solid"),
        QStringLiteral("Spline"), QStringLiteral("Text"), QStringLiteral("Tolerance"),
        QStringLiteral("Trace"), QStringLiteral("XLine"),
    };
    return types;
}

// Each wildcard character gets a backtick in front and the rest is copied unchanged, for example
// "A.1" becomes "A`.1" and "a`b" becomes "a``b". An empty name gives an empty string.
QString literalFilterName(const QString &name)
{
    // Filter values are name patterns: "#", "@", ".", "*", "?", "~", "[",
    // "]" and "," have meanings there, so a layer named "A.1" would also
    // select the objects of "A-1".  "`" takes the next character literally.
    static const QString kWild = QStringLiteral("#@.*?~[],`");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (kWild.contains(c))
            out += QLatin1Char('`');
        out += c;
    }
    return out;
}

FrmGetAcadSelectionSet::FrmGetAcadSelectionSet(app::Program &p, QWidget *owner)
    : QDialog(owner), m_p(p)
{
    setObjectName(QStringLiteral("frmGetAcadSelectionSet"));
    setWindowTitle(platform::kAppTitle);

    Label1 = named(new QLabel(kInstruction, this), "Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(m_p, Label1, 120, 120, 6150, 735);
    Label2 = named(new QLabel(QStringLiteral("図形タイプ"), this), "Label2");
    placeTwips(m_p, Label2, 120, 1005, 1050, 255);
    CboFigType = named(new QComboBox(this), "CboFigType");
    CboFigType->setMaxVisibleItems(20);
    placeTwips(m_p, CboFigType, 1170, 960, 2535, 300);
    ChkFilter = named(new QCheckBox(QStringLiteral("ﾌｨﾙﾀ選択（画層属性欄の色・線種）"), this),
                      "ChkFilter");
    placeTwips(m_p, ChkFilter, 120, 1395, 6150, 300);
    OptLayer = named(new QRadioButton(QStringLiteral("ONリスト画層内のオブジェクトを自動選択"), this),
                     "OptLayer");
    placeTwips(m_p, OptLayer, 120, 1800, 6150, 300);
    OptWindow = named(new QRadioButton(QStringLiteral("画面上で任意選択"), this), "OptWindow");
    placeTwips(m_p, OptWindow, 120, 2145, 6150, 300);
    // The two radio buttons share this dialog as parent, so Qt keeps them exclusive; with OptLayer
    // on at the start, exactly one mode is always chosen.
    OptLayer->setChecked(true);
    OKButton = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setDefault(true);
    placeTwips(m_p, OKButton, 3690, 2640, 1200, 375);
    CancelButton = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), "CancelButton");
    // Without auto-default, Enter keeps pressing OK even while Cancel has focus.
    CancelButton->setAutoDefault(false);
    placeTwips(m_p, CancelButton, 5010, 2640, 1200, 375);

    setFixedSize(clientSizeTwips(m_p, kWidth, kHeight));

    // Loading the form: the filter flag follows the check box, the types are
    // offered with none chosen.
    mbFilter = ChkFilter->isChecked();
    CboFigType->addItems(figureTypes());
    CboFigType->setCurrentIndex(0);

    connect(OKButton, &QPushButton::clicked, this, &FrmGetAcadSelectionSet::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmGetAcadSelectionSet::CancelButton_Click);
    connect(ChkFilter, &QCheckBox::clicked, this, &FrmGetAcadSelectionSet::ChkFilter_Click);
}


// The order matters. The out parameter is cleared first, a missing document throws before anything
// changes, and only after all old sets are gone is the form built and "cSet" added. The form lives
// on the stack, so its results are copied out before it is destroyed when this function returns.
bool FrmGetAcadSelectionSet::pu_fun_bShow(app::Program &p, acad::SelectionSetPtr &oSelectionSet,
                                          bool &bFilter, const QString &sMsg, bool bStrFix)
{
    oSelectionSet.reset();
    if (!p.gAcadDoc)
        throw lists::objectNotSet();
    // Every selection set of the drawing goes, also those of other programs.
    const acad::SelectionSetsPtr sets = p.gAcadDoc->SelectionSets();
    const long n = sets->Count();
    // Always item 0: each Delete moves the remaining sets down by one, so deleting the first set n
    // times, with n read beforehand, empties the collection.
    for (long i = 0; i < n; ++i)
        sets->Item(0L)->Delete();

    FrmGetAcadSelectionSet form(p, &p.frmMain());
    form.mSelectionSet = sets->Add(kWorkingSet);
    form.Label1->setText(sMsg + platform::vbCrLf + kInstruction);
    // The type combo is set to "Text" and locked, so the user cannot choose any other type.
    if (bStrFix) {
        form.CboFigType->setCurrentIndex(form.CboFigType->findText(QStringLiteral("Text")));
        form.CboFigType->setEnabled(false);
    }

    p.ShowModal(form);

    // Whatever "cSet" holds is handed back, also after Cancel or a failed selection; mbFilter
    // keeps its last value in those cases.
    oSelectionSet = form.mSelectionSet;
    bFilter = form.mbFilter;
    return form.mbResult;
}

// Switches only the main window's attribute tabs (page 0 when ticked, otherwise page 1); mbFilter
// is recorded in pr_subSelect, from the box's state at the time OK is pressed.
void FrmGetAcadSelectionSet::ChkFilter_Click()
{
    // Ticked: the attribute page, where the filter values are chosen.
    m_p.frmMain().SSTab1->setCurrentIndex(ChkFilter->isChecked() ? 0 : 1);
}

void FrmGetAcadSelectionSet::CancelButton_Click()
{
    mbResult = false;
    hide();
}

// Esc and the close box go through CancelButton_Click, so mbResult is false whenever the dialog
// closes without OK.
void FrmGetAcadSelectionSet::reject() { CancelButton_Click(); }

void FrmGetAcadSelectionSet::OKButton_Click()
{
    // The dialog is hidden before selecting, so an on-screen pick happens in the host with the
    // dialog out of view.
    hide();
    try {
        pr_subSelect();
    } catch (const std::exception &e) {
        // A selection the drawing refused: nothing is handed on as selected,
        // and the status note does not stay up.
        m_p.frmSplash().Unload();
        // Errors raised while cleaning up are swallowed, so the error reported is the one from the
        // selection.
        try {
            const acad::SelectionSetsPtr sets = m_p.gAcadDoc->SelectionSets();
            // Goes backwards, so deleting item i does not shift the items still to be visited.
            // Names are compared ignoring case.
            for (long i = sets->Count() - 1; i >= 0; --i) {
                const acad::SelectionSetPtr set = sets->Item(i);
                if (set->Name().compare(kScratchSet, Qt::CaseInsensitive) == 0)
                    set->Delete();
            }
        } catch (const std::exception &) {
        }
        mbResult = false;
        m_p.ErrorBox(QStringLiteral("OKButton_Click"), e);
    }
}

void FrmGetAcadSelectionSet::pr_subSelect()
{
    app::FrmMain &f = m_p.frmMain();
    const bool filtered = ChkFilter->isChecked();
    const int colorIndex = f.CboTab0[0]->currentIndex();
    // Combo index 0 means no colour filter, which the index > 0 test in addAttributes keeps. Index
    // 1 maps to 256 and higher indexes shift down by two: index 2 gives 0, index 5 gives 3.
    const int color = colorIndex - 2 < 0 ? 256 : colorIndex - 2;
    const int linetypeIndex = f.CboTab0[1]->currentIndex();
    const QString linetype = f.CboTab0[1]->currentText();

    // Colour, linetype and type, in this order, as both modes use them.
    const auto addAttributes = [&](Filter &filter) {
        if (filtered && colorIndex > 0)
            filter.add(kCodeColor, color);
        if (filtered && linetypeIndex > 0)
            filter.add(kCodeLinetype, literalFilterName(linetype));
        if (CboFigType->currentIndex() > 0)
            filter.add(kCodeType, CboFigType->currentText().toUpper());
    };

    if (OptWindow->isChecked()) {
        // The strip waits, disabled, until the pick ends in the host.
        const app::HostWait wait(m_p, app::wait_text::kPick);
        // The host window comes forward before SelectOnScreen, so the user picks in the drawing.
        m_p.SetForegroundWindow(m_p.gAcadHwnd);
        Filter filter;
        addAttributes(filter);
        // With no conditions, the overload without filter lists is called.
        if (filter.types.empty())
            mSelectionSet->SelectOnScreen();
        else
            mSelectionSet->SelectOnScreen(filter.types, filter.data);
    } else {
        m_p.frmSplash().pu_subShow(util::splash::kCollectingObjects);
        // Lets the splash note paint before the loop over the layers starts.
        m_p.DoEvents();
        const acad::SelectionSetsPtr sets = m_p.gAcadDoc->SelectionSets();
        const acad::SelectionSetPtr scratch = sets->Add(kScratchSet);
        // Only the space being worked in: 0 model space, 1 paper space.
        const int space = m_p.gAcadDoc->ActiveSpace() == 1 ? 0 : 1;
        // For each layer the pairs go in the order layer, attributes, space. For example, layer
        // "A.1" with colour index 5, type Circle and the filter ticked gives codes [8, 62, 0, 67]
        // and values ["A`.1", 3, "CIRCLE", space].
        for (int row = 0; row < f.LstON->count(); ++row) {
            Filter filter;
            filter.add(kCodeLayer, literalFilterName(f.LstON->item(row)->text()));
            addAttributes(filter);
            filter.add(kCodeSpace, space);
            // Cleared before each Select, so Count and entitiesOf see only this layer's matches
            // and no object is added twice.
            scratch->Clear();
            scratch->Select(5, filter.types, filter.data);
            if (scratch->Count() > 0)
                mSelectionSet->AddItems(acad::entitiesOf(*scratch));
        }
        // Deleted through the collection by its name. On this successful path no set other than
        // "cSet" is left behind.
        sets->Item(scratch->Name())->Delete();
        m_p.frmSplash().Unload();
    }

    // mbFilter and mbResult change only here, after the selection has finished without error.
    mbFilter = filtered;
    mbResult = true;
    // The host is brought forward and pending events are processed before the main window takes
    // the foreground back.
    m_p.SetForegroundWindow(m_p.gAcadHwnd);
    m_p.DoEvents();
    m_p.SetForegroundWindow(m_p.mainHwnd());
}

} // namespace tools
