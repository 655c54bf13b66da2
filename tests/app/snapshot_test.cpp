// The layer-table snapshot, the combos and lists filled from it, the six
// processing modes, and the error boxes of a failing read.
#include "fake_acad.h"

#include "harness/program/program_fixture.h"
#include "harness/widgets.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/sorted.h"
#include "util/splash.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace platform;

namespace {

// Fixture for the snapshot tests. It keeps the log, the fake application and the connector as
// fields, so a test can still reach the document and its recorded calls after start-up. Each call
// to startOn replaces all three.
class SnapshotTest : public harness::ProgramFixture {
protected:
    // A program started on a stand-in host holding these layers.
    app::Program &startOn(std::vector<fake::LayerData> layers,
                          std::function<void()> expectAfterTiling = {},
                          QStringList linetypes = {"ByBlock", "ByLayer", "Continuous", "DASHED"})
    {
        // A new log for each start, so call counts and positions checked afterwards cover only
        // this program's start-up.
        log = std::make_shared<fake::Log>();
        app = std::make_shared<fake::Application>();
        // The layer vector's order is the order of the host's collection, which the snapshot
        // walks. The default linetype list holds ByBlock and ByLayer so the linetype combo can be
        // seen to drop them.
        app->document = std::make_shared<fake::Document>(log, QStringLiteral("/work/plans"),
                                                        QStringLiteral("p.dwg"), std::move(layers),
                                                        std::move(linetypes));
        // With running set, the program attaches to this application. Left unset, it asks the
        // not-running question instead, as HostThatCannotBeStartedIsReported relies on.
        connector.running = app;
        app::Program &p = makeProgram(connector);
        // The tiling question is the first box Main shows. Cancel leaves the host window where it
        // is. Expected boxes are matched in the order they are queued.
        expectTilingQuestion(vbCancel);
        // Main runs to the end before returning, so any box it shows after the tiling question has
        // to be queued here first. The callback lets a test do that.
        if (expectAfterTiling)
            expectAfterTiling();
        // When Main returns, start-up is finished and the snapshot, lists and combos are already
        // filled.
        p.Main();
        return p;
    }

    // Builds the common error box text: the fixed lead, the procedure name and the tail of the
    // first line, then the number and the description, each on its own CRLF line. For example,
    // proc "Form_Load", number 5 and description "x" give lead + "Form_Load" + tail +
    // "\r\n5\r\nx".
    static QString errorText(const QString &proc, long number, const QString &description)
    {
        return QStringLiteral("エラーが ") + proc + QStringLiteral(" で発生しました。\r\n") +
               QString::number(number) + QStringLiteral("\r\n") + description;
    }

    // Each call made on the fake objects is recorded here as "Owner.Member" text. The first test
    // compares these entries in order.
    std::shared_ptr<fake::Log> log;
    std::shared_ptr<fake::Application> app;
    fake::Connector connector;
};

// Only the name and the on flag are set. Every other property keeps the LayerData default, and the
// mode cases rely on those defaults: the plain layer "0" lands on the ON side in mode 3.
fake::LayerData layer(const char *name, bool on = true)
{
    fake::LayerData d;
    d.name = QString::fromUtf8(name);
    d.on = on;
    return d;
}

// The snapshot is indexed from 1 and stays in drawing order. Zeta comes before alpha, which a
// case-insensitive sort would reverse.
TEST_F(SnapshotTest, OnePassInDrawingOrderWithTheTenReads)
{
    fake::LayerData a = layer("Zeta");
    a.color = 3;
    a.lineweight = 25;
    a.linetype = QStringLiteral("DASHED");
    a.freeze = true;
    a.lock = true;
    a.plottable = false;
    a.vpDefault = true;
    a.plotStyle = QStringLiteral("Style1");
    app::Program &p = startOn({layer("0"), a, layer("alpha", false)});

    ASSERT_EQ(p.gLayersState.UBound(), 3);
    EXPECT_EQ(p.gLayersState(1).Name, QStringLiteral("0"));
    EXPECT_EQ(p.gLayersState(2).Name, QStringLiteral("Zeta"));
    EXPECT_EQ(p.gLayersState(3).Name, QStringLiteral("alpha"));
    const app::typLayerState &z = p.gLayersState(2);
    EXPECT_EQ(z.Linetype, QStringLiteral("DASHED"));
    EXPECT_EQ(z.PlotStyleName, QStringLiteral("Style1"));
    EXPECT_TRUE(z.Freeze);
    EXPECT_TRUE(z.LayerOn);
    EXPECT_TRUE(z.Lock);
    EXPECT_TRUE(z.ViewportDefault);
    EXPECT_FALSE(z.Plottable);
    EXPECT_EQ(z.Color, 3);
    EXPECT_EQ(z.Lineweight, 25);
    EXPECT_FALSE(p.gLayersState(3).LayerOn);

    // The collection is fetched once; every layer is read once, in order.
    const QStringList calls = log->calls;
    // Item(1) answers Zeta, the second layer, so the host collection counts from zero while the
    // snapshot counts from one. Finding the call exactly once shows that the layer is read only
    // once.
    EXPECT_EQ(calls.count(QStringLiteral("Layers.Item(1)")), 1);
    const qsizetype from = calls.indexOf(QStringLiteral("Layers.Item(1)"));
    ASSERT_GE(from, 0);
    // Eleven entries: the Item call and then the ten property reads, in this fixed order with no
    // other call between them. Adding, removing or reordering a read breaks this check.
    EXPECT_EQ(calls.mid(from, 11),
              (QStringList{"Layers.Item(1)", "Zeta.Name", "Zeta.Linetype", "Zeta.PlotStyleName",
                           "Zeta.Freeze", "Zeta.LayerOn", "Zeta.Lock", "Zeta.ViewportDefault",
                           "Zeta.Plottable", "Zeta.Color", "Zeta.Lineweight"}));
}

// With only layer "0", the OFF caption still shows a count of [0個] for the empty list.
TEST_F(SnapshotTest, OnlyLayerZero)
{
    app::Program &p = startOn({layer("0")});
    ASSERT_EQ(p.gLayersState.UBound(), 1);
    EXPECT_EQ(harness::itemTexts(*p.frmMain().CboLayer), (QStringList{"   (ALL)   ", "0"}));
    EXPECT_EQ(harness::itemTexts(*p.frmMain().LstON), (QStringList{"0"}));
    EXPECT_EQ(p.frmMain().LblOFF->text(), QStringLiteral("OFFﾘｽﾄ：非表示 [0個]"));
}

TEST_F(SnapshotTest, CombosSortIgnoringCaseAndKeepAllFirst)
{
    // "!x" and " lead" begin with characters that come before "(" in code order. They would sort
    // ahead of "(ALL)" if that entry were sorted along with the names.
    app::Program &p = startOn({layer("0"), layer("b"), layer("A"), layer("a2"), layer("C"),
                               layer("!x"), layer(" lead")});
    // "(ALL)" stays first even against names that sort before it.
    const QStringList combo = harness::itemTexts(*p.frmMain().CboLayer);
    // Seven layers plus the fixed "(ALL)" entry give eight items.
    ASSERT_EQ(combo.size(), 8);
    EXPECT_EQ(combo[0], QStringLiteral("   (ALL)   "));
    QStringList rest = combo.mid(1);
    QStringList sorted = rest;
    // The order rule is whatever lists::sortNames does. The three checks that follow pin it as
    // case-insensitive: A < a2 < b < C, whereas a case-sensitive order would put C before a2.
    lists::sortNames(sorted);
    EXPECT_EQ(rest, sorted);
    EXPECT_LT(rest.indexOf("A"), rest.indexOf("a2"));
    EXPECT_LT(rest.indexOf("a2"), rest.indexOf("b"));
    EXPECT_LT(rest.indexOf("b"), rest.indexOf("C"));
    // Linetype combo, as the reload leaves it (the attribute page fills it
    // last): the fixed entries, then the collection in its own order
    // without its ByBlock and ByLayer.
    EXPECT_EQ(harness::itemTexts(*p.frmMain().CboTab0[1]),
              (QStringList{"(指定しない)", "ByLayer", "ByBlock", "Continuous", "DASHED"}));
    // Index 0 is the "(指定しない)" entry, so a reload leaves no linetype chosen.
    EXPECT_EQ(p.frmMain().CboTab0[1]->currentIndex(), 0);
}

// Each layer differs from the plain ones in exactly one property, and "Off" is the only layer that
// is hidden.
TEST_F(SnapshotTest, SixModesFillTheListsByTheirProperty)
{
    fake::LayerData f = layer("Frozen");
    f.freeze = true;
    fake::LayerData l = layer("Locked");
    l.lock = true;
    fake::LayerData n = layer("NoPlot");
    n.plottable = false;
    fake::LayerData v = layer("VpFrozen");
    v.vpDefault = true;
    app::Program &p = startOn({layer("0"), f, l, n, v, layer("Off", false)});
    app::FrmMain &m = p.frmMain();
    m.setHeight(app::FrmMain::kFullHeight);
    struct Case {
        int mode;
        QStringList on, off;
        const char *onCaption;
    };
    const QStringList all{"0", "Frozen", "Locked", "NoPlot", "Off", "VpFrozen"};
    // Except in mode 4, the six layers are split between the two lists, so the counts add up to
    // six: mode 1 gives 1 + 5 and mode 3 gives 5 + 1. In mode 4 both lists are empty and the
    // caption says 0.
    const Case cases[] = {
        {0, {"0", "Frozen", "Locked", "NoPlot", "VpFrozen"}, {"Off"}, "ONﾘｽﾄ：表示 [5個]"},
        {1, {"Frozen"}, {"0", "Locked", "NoPlot", "Off", "VpFrozen"},
         "ONﾘｽﾄ：全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [1個]"},
        {2, {"Locked"}, {"0", "Frozen", "NoPlot", "Off", "VpFrozen"}, "ONﾘｽﾄ：編集ロック [1個]"},
        {3, {"0", "Frozen", "Locked", "Off", "VpFrozen"}, {"NoPlot"}, "ONﾘｽﾄ：印刷する [5個]"},
        {4, {}, {}, "ONﾘｽﾄ：現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [0個]"},
        {5, {"VpFrozen"}, {"0", "Frozen", "Locked", "NoPlot", "Off"},
         "ONﾘｽﾄ：新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [1個]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The button is enabled again before each click. That way the check below proves that this
        // mode change disables it, not an earlier case.
        m.CmdListDWG->setEnabled(true);
        harness::click(*m.OptExeMode[c.mode]);
        EXPECT_EQ(m.selectedExeMode(), c.mode);
        EXPECT_EQ(harness::itemTexts(*m.LstON), c.on);
        EXPECT_EQ(harness::itemTexts(*m.LstOFF), c.off);
        EXPECT_EQ(m.LblON->text(), QString::fromUtf8(c.onCaption));
        EXPECT_FALSE(m.CmdListDWG->isEnabled());
        // Only the selected option carries the highlight colour; the other five must not.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(m.OptExeMode[i]->styleSheet().contains(QStringLiteral("rgb(255,128,128)")),
                      i == c.mode);
    }
}

TEST_F(SnapshotTest, FailingLayerReadShowsTheCommonErrorBox)
{
    // failOn makes the read of Color fail. Color is the ninth of the ten reads, so Name has
    // already been stored when the read fails.
    fake::LayerData bad = layer("Bad");
    bad.failOn = QStringLiteral("Color");
    // The failing read happens inside Main after the tiling question, so its box has to be queued
    // through the callback.
    app::Program &p = startOn({layer("0"), bad, layer("After")}, [&] {
        ui().expectMsgBox(errorText(QStringLiteral("pu_subAcadGetLayersState"), -2147467259,
                                    QStringLiteral("Color を読めません")),
                          vbCritical, vbOK);
    });
    ASSERT_FALSE(p.hasEnded()); // no error here ends the program
    // The array is still sized for all three layers, although the loop stopped at the second one.
    ASSERT_EQ(p.gLayersState.UBound(), 3);
    EXPECT_EQ(p.gLayersState(2).Name, QStringLiteral("Bad"));
    EXPECT_TRUE(p.gLayersState(3).Name.isEmpty()); // after the failure: empty
    // "After" is never read: the walk ends at the first failure rather than skipping the bad
    // layer.
    EXPECT_FALSE(log->calls.contains(QStringLiteral("After.Name")));
    // The splash is unloaded even though the snapshot failed.
    EXPECT_FALSE(p.frmSplash().isLoaded());
}

TEST_F(SnapshotTest, FailingCountShowsBothBoxesAndLeavesNoStaleSnapshot)
{
    app::Program &p = startOn({layer("0"), layer("Old")});
    ASSERT_EQ(p.gLayersState.UBound(), 2);
    // The count read fails from the next reload on. Two boxes follow: the count function's own
    // box, then the snapshot procedure's box, which is matched only by its first two lines.
    app->document->layers->failCount = true;
    ui().expectMsgBox(errorText(QStringLiteral("pu_fun_lnAcad_Layers_Count"), acad::err::Busy,
                                QStringLiteral("Call was rejected by callee")),
                      vbCritical, vbOK);
    ui().expectMsgBox().textContains(QStringLiteral("エラーが pu_subAcadGetLayersState で発生しました。\r\n9\r\n"))
        .style(vbCritical);
    p.pu_subReloadDrawing();
    EXPECT_FALSE(p.hasEnded());
    // UBound 0 shows the earlier two-layer snapshot is cleared rather than kept when the count
    // cannot be read.
    EXPECT_EQ(p.gLayersState.UBound(), 0);
    EXPECT_EQ(p.frmMain().LstON->count(), 0);
    // Only the fixed "(ALL)" entry is left in the layer combo.
    EXPECT_EQ(harness::itemTexts(*p.frmMain().CboLayer), (QStringList{"   (ALL)   "}));
}

TEST_F(SnapshotTest, HostThatCannotBeStartedIsReported)
{
    // The connector has no running application and cannot start one.
    app::Program &p = makeProgram(connector); // nothing running, nothing startable
    // Yes asks for a host to be started. The start fails, so a second box follows, with its own
    // title given as the last argument.
    ui().expectMsgBox(harness::ProgramFixture::notRunningQuestion(), vbYesNo + vbExclamation, vbYes);
    ui().expectMsgBox(QStringLiteral("AutoCADが見つかりません。AutoCADを起動してから試して下さい"),
                      vbCritical, vbOK, QStringLiteral("404 Not Find AutoCAD.Application"));
    p.Main();
    EXPECT_TRUE(p.hasEnded());
    EXPECT_FALSE(p.frmSplash().isLoaded());
}

// Unlike the failed snapshot read, an error inside the load ends the program.
TEST_F(SnapshotTest, UnexpectedErrorInLoadIsReportedAndEndsTheProgram)
{
    // The document answers the reload, then is gone when the load sets the
    // caption again.
    log = std::make_shared<fake::Log>();
    app = std::make_shared<fake::Application>();
    app->document = std::make_shared<fake::Document>(log, "/d", "x.dwg",
                                                    std::vector<fake::LayerData>{layer("0")},
                                                    QStringList{});
    // The first path read, done by the reload, succeeds. The next one, when the load sets the
    // caption again, fails with ObjectErased.
    app->document->pathReadsLeft = 1;
    connector.running = app;
    app::Program &p = makeProgram(connector);
    expectTilingQuestion(vbCancel);
    ui().expectMsgBox(errorText(QStringLiteral("Form_Load"), acad::err::ObjectErased,
                                QStringLiteral("Object was erased")),
                      vbCritical, vbOK);
    p.Main();
    EXPECT_TRUE(p.hasEnded());
    EXPECT_FALSE(p.frmMain().isVisible());
}

} // namespace
