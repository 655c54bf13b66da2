// The object selection dialog: both modes, the filters in their order, the
// removal of every earlier selection set, Cancel, Esc and the close box, the
// fixed Text type, and a selection the drawing refuses.
#include "objects_fixture.h"

#include "tools/frm_get_acad_selection_set.h"
#include "util/splash.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

using namespace platform;
using objectstest::H;

namespace {

const QStringList kModelLayers = {QStringLiteral("A-WALL-NEW"), QStringLiteral("A-DOOR"),
                                  QStringLiteral("LOCKED"), QStringLiteral("FROZEN"),
                                  QStringLiteral("HIDDEN")};

class ObjectSelection : public objectstest::ObjectsFixture {
protected:
    bool show(acad::SelectionSetPtr &set, bool &filter, bool strFix = false)
    {
        return tools::FrmGetAcadSelectionSet::pu_fun_bShow(
            program(), set, filter, QStringLiteral("ByLayerに変換する"), strFix);
    }
    static tools::FrmGetAcadSelectionSet &dialog(QWidget &w)
    {
        return dynamic_cast<tools::FrmGetAcadSelectionSet &>(w);
    }
};

TEST_F(ObjectSelection, EmptyOnListGivesAnEmptySet)
{
    start({});
    QStringList splashTexts;
    ui().onDoEvents([&] {
        if (program().frmSplash().isLoaded())
            splashTexts << program().frmSplash().form()->LblMsg->text();
    });
    answerSelection();
    acad::SelectionSetPtr set;
    bool filter = true;
    EXPECT_TRUE(show(set, filter));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Name(), QStringLiteral("cSet"));
    EXPECT_EQ(set->Count(), 0);
    EXPECT_FALSE(filter);
    EXPECT_EQ(selectionSetNames(), QStringList{QStringLiteral("cSet")}); // the scratch set is gone
    EXPECT_TRUE(splashTexts.contains(util::splash::kCollectingObjects));
    EXPECT_FALSE(program().frmSplash().isLoaded());
}

// Objects of the ON-list layers in the space being worked in only; objects
// inside blocks and on layers of the OFF list are never collected.
TEST_F(ObjectSelection, AutomaticCollectsTheCurrentSpace)
{
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("A-DOOR")});
    acad::SelectionSetPtr set;
    bool filter = false;
    answerSelection();
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(handlesOf(set), H({"100", "101", "102", "103", "104", "105", "106"}));

    openDrawing().setActiveLayout(1); // the layout: paper space
    answerSelection();
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(handlesOf(set), H({"111"}));
}

struct FilterCase {
    const char *label;
    bool ticked;
    const char *color;    // entry of the colour combo
    const char *linetype; // entry of the linetype combo
    const char *type;     // entry of the type combo
    std::set<QString> handles;
};

class SelectionFilters : public ObjectSelection, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SelectionFilters, CollectsWhatTheFilterSays)
{
    const FilterCase &c = GetParam();
    start(kModelLayers);
    harness::choose(*f().CboTab0[0], QString::fromUtf8(c.color));
    harness::choose(*f().CboTab0[1], QString::fromUtf8(c.linetype));
    answerSelection([&c](QWidget &w) {
        if (c.ticked)
            harness::click(w, QStringLiteral("ChkFilter"));
        harness::choose(*harness::findAs<QComboBox>(w, QStringLiteral("CboFigType")),
                        QString::fromUtf8(c.type));
    });
    acad::SelectionSetPtr set;
    bool filter = !c.ticked;
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(filter, c.ticked);
    EXPECT_EQ(handlesOf(set), c.handles);
}

const char *const kNone = "(指定しない)";
const char *const kNoType = "（指定しない）";

INSTANTIATE_TEST_SUITE_P(
    ObjectSelection, SelectionFilters,
    ::testing::Values(
        FilterCase{"NoFilter", false, kNone, kNone, kNoType,
                   H({"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"})},
        FilterCase{"TickedButNothingChosen", true, kNone, kNone, kNoType,
                   H({"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"})},
        FilterCase{"ColourChosenButNotTicked", false, "ByBlock", "DASHED", kNoType,
                   H({"100", "101", "102", "103", "104", "105", "106", "107", "108", "109"})},
        FilterCase{"ByLayerColourIs256", true, "ByLayer", kNone, kNoType,
                   H({"100", "102", "103", "104", "105", "107", "108"})},
        FilterCase{"ByBlockColourIs0", true, "ByBlock", kNone, kNoType, H({"109"})},
        FilterCase{"ColourNumber", true, "青(5:acBlue)", kNone, kNoType, H({"101"})},
        FilterCase{"Linetype", true, kNone, "DASHED", kNoType, H({"108"})},
        FilterCase{"ByLayerLinetype", true, kNone, "ByLayer", kNoType,
                   H({"100", "101", "102", "103", "104", "105", "106", "107", "109"})},
        FilterCase{"TypeLine", false, kNone, kNone, "Line", H({"100", "101", "107", "108"})},
        FilterCase{"TypeText", false, kNone, kNone, "Text", H({"104", "109"})},
        FilterCase{"TypeArc", false, kNone, kNone, "Arc", H({"103"})},
        // Not an object name of the drawing (those are LWPOLYLINE, INSERT).
        FilterCase{"TypeNoObjectHas", false, kNone, kNone, "LightweightPolyline", {}},
        FilterCase{"ColourLinetypeAndType", true, "ByLayer", "ByLayer", "Line", H({"100", "107"})}),
    [](const ::testing::TestParamInfo<FilterCase> &i) { return std::string(i.param.label); });

TEST_F(ObjectSelection, OnScreenTakesThePickedObjectsThroughTheFilter)
{
    start({});
    acad::SelectionSetPtr set;
    bool filter = false;
    m_host->queuePick({QStringLiteral("100"), QStringLiteral("102"), QStringLiteral("108")});
    answerSelection([](QWidget &w) { harness::click(w, QStringLiteral("OptWindow")); });
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(handlesOf(set), H({"100", "102", "108"}));

    m_host->queuePick({QStringLiteral("100"), QStringLiteral("102"), QStringLiteral("108")});
    harness::choose(*f().CboTab0[1], QStringLiteral("DASHED"));
    answerSelection([](QWidget &w) {
        harness::click(w, QStringLiteral("OptWindow"));
        harness::click(w, QStringLiteral("ChkFilter"));
        harness::choose(*harness::findAs<QComboBox>(w, QStringLiteral("CboFigType")),
                        QStringLiteral("Line"));
    });
    ASSERT_TRUE(show(set, filter));
    EXPECT_TRUE(filter);
    EXPECT_EQ(handlesOf(set), H({"108"}));

    // The user ends the pick without choosing: OK with nothing selected.
    m_host->queuePickCancel();
    answerSelection([](QWidget &w) { harness::click(w, QStringLiteral("OptWindow")); });
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(set->Count(), 0);
}

struct CancelCase {
    const char *label;
    std::function<void(QWidget &)> cancel;
};

class SelectionCancel : public ObjectSelection, public ::testing::WithParamInterface<CancelCase> {};

// Every way of leaving without OK gives false and the empty "cSet"; the
// selection sets that were there before are gone.
TEST_P(SelectionCancel, EarlierSetsAreGone)
{
    start(kModelLayers);
    const acad::SelectionSetsPtr sets = program().gAcadDoc->SelectionSets();
    sets->Add(QStringLiteral("OTHER"))->Select(5);
    sets->Add(QStringLiteral("cSet"));
    ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), GetParam().cancel);
    acad::SelectionSetPtr set;
    bool filter = true;
    EXPECT_FALSE(show(set, filter));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Count(), 0);
    EXPECT_FALSE(filter);
    EXPECT_EQ(selectionSetNames(), QStringList{QStringLiteral("cSet")});
}

INSTANTIATE_TEST_SUITE_P(
    ObjectSelection, SelectionCancel,
    ::testing::Values(
        CancelCase{"CancelButton", [](QWidget &w) { harness::click(w, QStringLiteral("CancelButton")); }},
        CancelCase{"EscKey", [](QWidget &w) { harness::pressKey(w, Qt::Key_Escape); }},
        CancelCase{"CloseBox", [](QWidget &w) { w.close(); }},
        // Ticking the filter and then cancelling hands back no filter.
        CancelCase{"TickedThenCancel",
                   [](QWidget &w) {
                       harness::click(w, QStringLiteral("ChkFilter"));
                       harness::click(w, QStringLiteral("CancelButton"));
                   }}),
    [](const ::testing::TestParamInfo<CancelCase> &i) { return std::string(i.param.label); });

TEST_F(ObjectSelection, FormOnOpening)
{
    start(kModelLayers);
    f().SSTab1->setCurrentIndex(1);
    ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [this](QWidget &w) {
        tools::FrmGetAcadSelectionSet &d = dialog(w);
        EXPECT_EQ(d.windowTitle(), kAppTitle);
        EXPECT_EQ(d.Label1->text(),
                  QStringLiteral("ByLayerに変換する\r\nオブジェクトの取得方法を選択してOKボタンをクリックしてください。"));
        EXPECT_TRUE(d.OptLayer->isChecked());
        EXPECT_FALSE(d.OptWindow->isChecked());
        EXPECT_FALSE(d.ChkFilter->isChecked());
        EXPECT_EQ(harness::itemTexts(*d.CboFigType), tools::FrmGetAcadSelectionSet::figureTypes());
        EXPECT_EQ(d.CboFigType->count(), 39);
        EXPECT_EQ(d.CboFigType->currentIndex(), 0);
        EXPECT_TRUE(d.CboFigType->isEnabled());
        // The check box shows the page where the filter values are chosen.
        harness::click(*d.ChkFilter);
        EXPECT_EQ(f().SSTab1->currentIndex(), 0);
        harness::click(*d.ChkFilter);
        EXPECT_EQ(f().SSTab1->currentIndex(), 1);
        harness::click(*d.CancelButton);
    });
    acad::SelectionSetPtr set;
    bool filter = false;
    EXPECT_FALSE(show(set, filter));
}

// The text commands fix the type to Text: the combo cannot be changed and
// only texts are collected.
TEST_F(ObjectSelection, TypeFixedToText)
{
    start(kModelLayers);
    ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [](QWidget &w) {
        tools::FrmGetAcadSelectionSet &d = dialog(w);
        EXPECT_EQ(d.CboFigType->currentText(), QStringLiteral("Text"));
        EXPECT_FALSE(d.CboFigType->isEnabled());
        harness::click(*d.OKButton);
    });
    acad::SelectionSetPtr set;
    bool filter = false;
    ASSERT_TRUE(show(set, filter, true));
    EXPECT_EQ(handlesOf(set), H({"104", "109"}));
}

// A layer name is matched literally, even with characters that are
// wildcards in a selection filter ("." stands for any punctuation there, a
// leading "~" for every other name): the objects of "A-WALL-NEW" and of the
// other layers, on the OFF list, are not collected.
TEST_F(ObjectSelection, LayerNamesAreNotPatterns)
{
    start({QStringLiteral("A.WALL-NEW"), QStringLiteral("~A.WALL-NEW")}, [](host::Drawing &d) {
        d.setLayerName(d.findLayer(QStringLiteral("A-DOOR")), QStringLiteral("A.WALL-NEW"));
        d.setLayerName(d.findLayer(QStringLiteral("EMPTY")), QStringLiteral("~A.WALL-NEW"));
    });
    answerSelection();
    acad::SelectionSetPtr set;
    bool filter = false;
    ASSERT_TRUE(show(set, filter));
    EXPECT_EQ(handlesOf(set), H({"102", "103", "105", "106"}));
}

// The drawing refusing the selection (here: closed while the status note is
// up) is reported; the program goes on and the note does not stay.
TEST_F(ObjectSelection, RefusedSelectionIsReportedAndNothingStays)
{
    start(kModelLayers);
    bool closed = false;
    ui().onDoEvents([&] {
        if (!closed && program().frmSplash().isLoaded()) {
            closed = true;
            m_host->close(&openDrawing());
        }
    });
    ui().expectMsgBox(objectstest::errorText(QStringLiteral("OKButton_Click"), acad::err::NoDocument,
                                             QStringLiteral("The drawing has been closed")),
                      vbOKOnly + vbCritical, vbOK);
    answerSelection();
    acad::SelectionSetPtr set;
    bool filter = false;
    EXPECT_FALSE(show(set, filter));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(program().frmSplash().isLoaded());
    EXPECT_FALSE(program().hasEnded());
}

} // namespace
