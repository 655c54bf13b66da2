// The current-viewport mode end to end: "図面に反映" and the three class
// commands with a floating viewport's model space active make the VPLAYER
// scripts from the shipped templates, preview them and run them in the
// host; the layers freeze and thaw in that viewport only.
#include "lists_fixture.h"
#include "../host/dxf_test_util.h"
#include "../host/host_test_drawing.h"

#include "host/host.h"
#include "lists/apply_lists.h"
#include "lists/frm_match_layer.h"
#include "scripts/frm_script_execute.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>

#include <algorithm>

using namespace platform;
using harness::readBytes;
using liststest::L;

namespace {

// Text of the information box that ends each script run; the class-command tests answer it after a
// run, and CancelRunsNothing shows that no box appears when the preview is closed.
const QString kDone = QStringLiteral("スクリプトの実行が完了しました。");

// Fixture for the current-viewport tests; startOnViewport must run first, because m_vp, drawing(),
// program() and every helper below rely on the host and program it starts.
class ViewportFreeze : public liststest::ListsFixture {
protected:
    // The host's test drawing (a layout with the floating viewport 110) plus
    // the layers P.1 and P-1, the shipped templates in the program folder,
    // the viewport's model space active, the current-viewport mode chosen.
    app::Program &startOnViewport(bool templates = true)
    {
        const QString path = tempPath(QStringLiteral("drawings/vp.dxf"));
        EXPECT_TRUE(harness::writeBytes(path, hosttest::testDrawing()));
        m_host = startHost({path});
        // P.1 and P-1 both exist so that an unescaped P.1 pattern could also reach P-1; the apply
        // test expects P`.1 in the script, and P-1, frozen beforehand, ends up thawed.
        openDrawing().drawing().addLayer(QStringLiteral("P.1"));
        openDrawing().drawing().addLayer(QStringLiteral("P-1"));
        // With templates false the program folder lacks both VPLAYER templates, which
        // MissingTemplateEndsInTheErrorBox uses to reach error 53.
        if (templates) {
            for (const char *name : {"VPLAYER_FREEZE_ON.txt", "VPLAYER_FREEZE_OFF.txt"}) {
                EXPECT_TRUE(QFile::copy(QStringLiteral(LAMORIA_SOURCE_DIR "/data/") + QString::fromLatin1(name),
                                        programFolder() + QLatin1Char('/') + QString::fromLatin1(name)));
            }
        }
        // The host and drawing are ready before the program starts; the layout, viewport and mode
        // are then switched on the running program. The tests that check sentKeys() right after
        // this expect the list to be empty, so no keys may be left pending when this returns.
        app::Program &p = startProgram();
        p.frmMain().setHeight(app::FrmMain::kFullHeight);
        // Layout 1 holds the floating viewport with handle 110; making it the active viewport puts
        // its model space in use, and the current-viewport mode acts on that viewport.
        openDrawing().setActiveLayout(1);
        m_vp = drawing().findEntity(QStringLiteral("110"));
        openDrawing().setActiveViewport(m_vp);
        chooseMode(app::ModeNowFreeze);
        deliverSentKeys();
        return p;
    }
    // Names of the layers frozen in a viewport, sorted.
    QStringList frozenIn(const QString &handle)
    {
        // Only viewports of layout 1 are searched, so a handle on another layout yields an empty
        // list. Sorting keeps comparisons with L() lists independent of the host's order.
        const host::EntityId e = drawing().findEntity(handle);
        QStringList names;
        for (const host::ViewportInfo &vp : drawing().viewports(1))
            if (vp.entity == e)
                for (host::LayerId id : vp.frozenLayers)
                    names << drawing().layerName(id);
        names.sort();
        return names;
    }
    // Names of layers frozen for the whole drawing, in the host's layer order; tests compare them
    // before and after to show that viewport freezing leaves the global flag alone.
    QStringList frozenLayers()
    {
        QStringList names;
        for (int i = 0; i < drawing().layerCount(); ++i)
            if (drawing().layerFrozen(drawing().layerAt(i)))
                names << drawing().layerName(drawing().layerAt(i));
        return names;
    }
    // MatchFixedString matches case-insensitively, so an existing item is selected when found; the
    // edit text is set in every case, so a pattern missing from the list still reaches the class
    // commands.
    void setClass(const QString &text)
    {
        QComboBox *c = f().CboItem[0];
        const int k = c->findText(text, Qt::MatchFixedString);
        if (k >= 0)
            c->setCurrentIndex(k);
        c->setEditText(text);
    }
    // Types VPLAYER into the host followed by the given answers. For example,
    // "F\rP-1,HIDDEN\rC\r\r" freezes P-1 and HIDDEN in the current viewport and ends the command
    // with the empty answer.
    void vplayer(const QString &answers) { m_host->commandLine().typeText(QStringLiteral("VPLAYER\r") + answers); }
    // Registers the handler for the preview dialog; like every onForm call, it must come before
    // the click that opens that dialog.
    void runPreview()
    {
        ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) {
            harness::click(*static_cast<scripts::FrmScriptExecute &>(w).CmdExecute);
        });
    }
    static lists::FrmMatchLayer &dialog(QWidget &w) { return static_cast<lists::FrmMatchLayer &>(w); }
    QString app(const QString &name) const { return programFolder() + QLatin1Char('/') + name; }
    // Returns the last string sent to the host, or an empty string when nothing was sent, so
    // back() is never called on an empty list.
    QString lastKeys() { return ui().sentKeys().isEmpty() ? QString() : ui().sentKeys().back(); }

    host::EntityId m_vp = host::NoEntity;
};

// "図面に反映": the ON list frozen and the OFF list thawed in the active
// viewport only (thaw first), a name with pattern characters meaning that
// layer alone; then Regen.
TEST_F(ViewportFreeze, ApplyFreezesAndThawsInTheViewport)
{
    // Before the apply, viewport 110 has HIDDEN and P-1 frozen; both are on the OFF list, so the
    // apply must thaw them and freeze only P.1.
    startOnViewport();
    vplayer(QStringLiteral("F\rP-1,HIDDEN\rC\r\r"));
    ASSERT_EQ(frozenIn(QStringLiteral("110")), L({"HIDDEN", "P-1"}));
    const QStringList frozenBefore = frozenLayers();
    // The lists of this mode come from the class commands: P.1 alone on the
    // ON list, everything else on the OFF list.
    setClass(QStringLiteral("P.1"));
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) {
        EXPECT_EQ(harness::itemTexts(*dialog(w).LstON), L({"P.1"}));
        harness::click(*dialog(w).CmdONList);
    });
    harness::click(*f().CmdItemExclusiveON);
    ASSERT_EQ(on(), L({"P.1"}));
    // The generation counter is taken here so the test can tell that the apply ended with a Regen.
    const quint64 before = openDrawing().generation();
    runPreview();
    harness::click(*f().CmdListDWG);

    EXPECT_EQ(frozenIn(QStringLiteral("110")), L({"P.1"}));
    EXPECT_TRUE(frozenIn(QStringLiteral("22")).isEmpty());
    EXPECT_EQ(frozenLayers(), frozenBefore);
    EXPECT_NE(openDrawing().generation(), before);
    // Two escapes cancel any running host command, FILEDIA 0 makes SCRIPT take its path from the
    // command line, and the path is the temporary copy of the joined script.
    EXPECT_EQ(lastKeys(), QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r") + app(QStringLiteral("tmp_lamo_script.scr")) +
                              QStringLiteral("\r"));
    const QByteArray joined = readBytes(app(QStringLiteral("lamo_script.scr")));
    // The thaw section (VPLAYER T) comes first and the freeze section last, with the dot in P.1
    // written as P`.1.
    EXPECT_TRUE(joined.startsWith("VPLAYER\r\nT\r\n")) << joined.left(40).toStdString();
    EXPECT_TRUE(joined.endsWith("VPLAYER\r\nF\r\nP`.1\r\nC\r\n\r\n")) << joined.right(40).toStdString();
    EXPECT_EQ(readBytes(app(QStringLiteral("tmp_lamo_script.scr"))), joined);
    // After the run, no script is flagged as running and the host has nothing left to process.
    EXPECT_FALSE(program().gScriptRunning);
    EXPECT_TRUE(m_host->isQuiescent());
}

// One class command in the current-viewport mode; for example, Off thaws A-DOOR in viewport 110,
// so of HIDDEN and A-DOOR only HIDDEN stays frozen, and the ON list stays empty.
struct ClassCase {
    const char *name;
    int command; // 0 ON, 1 OFF, 2 exclusive
    const char *body; // the script previewed
    QStringList frozen; // in viewport 110 afterwards (HIDDEN and A-DOOR before)
    QStringList on;     // the main window's ON list afterwards (empty before)
};

// Gives gtest the case name, so failure messages name the case instead of dumping its fields.
void PrintTo(const ClassCase &c, std::ostream *os)
{
    *os << c.name;
}

class ViewportFreezeClass : public ViewportFreeze, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(ViewportFreezeClass, RunsTheScriptAndPutsTheResultIntoTheLists)
{
    const ClassCase &c = GetParam();
    startOnViewport();
    // Freezes HIDDEN and A-DOOR in viewport 110 as the starting state that every ClassCase
    // describes.
    vplayer(QStringLiteral("F\rHIDDEN,A-DOOR\rC\r\r"));
    const QStringList frozenBefore = frozenLayers();
    setClass(QStringLiteral("A"));
    // All three handlers are queued before the click: the match dialog's OK, the preview (its text
    // captured, then executed), and the completion box.
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    QString previewed;
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        auto &d = static_cast<scripts::FrmScriptExecute &>(w);
        previewed = d.TxtScript->toPlainText();
        harness::click(*d.CmdExecute);
    });
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    QPushButton *buttons[] = {f().CmdItemON, f().CmdItemOFF, f().CmdItemExclusiveON};
    harness::click(*buttons[c.command]);

    // Only a prefix is compared; the Exclusive case checks just the opening thaw line.
    EXPECT_TRUE(previewed.startsWith(QString::fromUtf8(c.body))) << previewed.toStdString();
    EXPECT_EQ(frozenIn(QStringLiteral("110")), c.frozen);
    EXPECT_TRUE(frozenIn(QStringLiteral("22")).isEmpty());
    EXPECT_EQ(frozenLayers(), frozenBefore);
    EXPECT_EQ(on(), c.on);
    // After a class command the lists match the drawing, so there is nothing left to apply.
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
    EXPECT_EQ(lastKeys(), QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r") + app(QStringLiteral("tmp_lamo_script.scr")) +
                              QStringLiteral("\r"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ViewportFreezeClass,
    ::testing::Values(
        ClassCase{"On", 0, "VPLAYER\nF\nA-DOOR\nC\n\nVPLAYER\nF\nA-WALL-NEW\nC\n\n", L({"A-DOOR", "A-WALL-NEW", "HIDDEN"}),
                  L({"A-DOOR", "A-WALL-NEW"})},
        ClassCase{"Off", 1, "VPLAYER\nT\nA-DOOR\nC\n\nVPLAYER\nT\nA-WALL-NEW\nC\n\n", L({"HIDDEN"}), L({})},
        ClassCase{"Exclusive", 2, "VPLAYER\nT\n", L({"A-DOOR", "A-WALL-NEW"}), L({"A-DOOR", "A-WALL-NEW"})}),
    [](const auto &info) { return std::string(info.param.name); });

// The body of each caller runs as "tmp_lamo_script.scr"; the freeze and
// thaw scripts are written under their own names.
TEST_F(ViewportFreeze, ScriptFilesOfTheClassCommands)
{
    startOnViewport();
    setClass(QStringLiteral("A"));
    // ON, then OFF, on class A, each run through the match dialog, the preview and the completion
    // box.
    for (QPushButton *b : {f().CmdItemON, f().CmdItemOFF}) {
        ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
        runPreview();
        ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
        harness::click(*b);
    }
    // The ON run wrote the freeze script and the OFF run wrote the thaw script, each under its own
    // name with CRLF line ends.
    EXPECT_EQ(readBytes(app(QStringLiteral("lamo_script_vpfreeze.scr"))),
              QByteArray("VPLAYER\r\nF\r\nA-DOOR\r\nC\r\n\r\nVPLAYER\r\nF\r\nA-WALL-NEW\r\nC\r\n\r\n"));
    EXPECT_EQ(readBytes(app(QStringLiteral("lamo_script_vpnotfreeze.scr"))),
              QByteArray("VPLAYER\r\nT\r\nA-DOOR\r\nC\r\n\r\nVPLAYER\r\nT\r\nA-WALL-NEW\r\nC\r\n\r\n"));
    // The temporary script holds the body of the last run, which here is the OFF run.
    EXPECT_EQ(readBytes(app(QStringLiteral("tmp_lamo_script.scr"))),
              readBytes(app(QStringLiteral("lamo_script_vpnotfreeze.scr"))));
    // lamo_script.scr is written only by the apply, never by the class commands.
    EXPECT_FALSE(QFileInfo::exists(app(QStringLiteral("lamo_script.scr"))));
    // Freezing and then thawing A-DOOR and A-WALL-NEW leaves viewport 110 with nothing frozen.
    EXPECT_TRUE(frozenIn(QStringLiteral("110")).isEmpty());
}

// Cancel in the preview: nothing runs, no Regen, the lists stay, no message.
TEST_F(ViewportFreeze, CancelRunsNothing)
{
    startOnViewport();
    setClass(QStringLiteral("A"));
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    // Closing the preview window instead of clicking Execute acts as the cancel.
    ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) { w.close(); });
    harness::click(*f().CmdItemON);
    EXPECT_TRUE(on().isEmpty());
    EXPECT_TRUE(ui().sentKeys().isEmpty());
    EXPECT_TRUE(frozenIn(QStringLiteral("110")).isEmpty());
    EXPECT_FALSE(program().gScriptRunning);
}

// A missing template: the command's error box, nothing run, no Regen.
TEST_F(ViewportFreeze, MissingTemplateEndsInTheErrorBox)
{
    startOnViewport(false);
    const quint64 before = openDrawing().generation();
    // Error 53 names the calling routine and the full path of the missing freeze template.
    ui().expectMsgBox(errorText(QStringLiteral("pu_subUpdateDWG_NowFreeze"), 53,
                                QStringLiteral("ファイルが見つかりません。(%1)").arg(app(QStringLiteral("VPLAYER_FREEZE_ON.txt")))),
                      vbOKOnly + vbCritical, vbOK);
    // The apply routine is called directly with the lists given here, so the error box comes from
    // pu_subUpdateDWG_NowFreeze itself.
    lists::pu_subUpdateDWG_NowFreeze(program(), L({"", "A-DOOR"}), L({""}));
    EXPECT_EQ(openDrawing().generation(), before);
    EXPECT_TRUE(ui().sentKeys().isEmpty());

    setClass(QStringLiteral("A"));
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    // Through the OFF button, the error names the click handler and the missing thaw template.
    ui().expectMsgBox(errorText(QStringLiteral("CmdItemOFF_Click"), 53,
                                QStringLiteral("ファイルが見つかりません。(%1)").arg(app(QStringLiteral("VPLAYER_FREEZE_OFF.txt")))),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(*f().CmdItemOFF);
    EXPECT_TRUE(ui().sentKeys().isEmpty());
    EXPECT_FALSE(program().gScriptRunning);
}

// The saved drawing read by ezdxf: the viewport's frozen-layer list holds
// the matched layers and nothing else changed.
TEST_F(ViewportFreeze, SavedDrawingReadByEzdxf)
{
    // The test is skipped, not failed, when the Python library is missing.
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    startOnViewport();
    const QString beforePath = tempPath(QStringLiteral("saved/before.dxf"));
    const QString afterPath = tempPath(QStringLiteral("saved/after.dxf"));
    QDir().mkpath(QFileInfo(beforePath).absolutePath());
    // The drawing is saved before the command so ezdxf can compare both files.
    openDrawing().saveAs(beforePath);
    setClass(QStringLiteral("A"));
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    runPreview();
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    harness::click(*f().CmdItemExclusiveON);
    openDrawing().saveAs(afterPath);

    // Prints JSON that maps each path to its viewports' sorted frozen layers by handle, each
    // layer's name with its frozen, on and locked flags, and whether the audit found errors.
    static const char *script = R"PY(
import sys, json, ezdxf
out = {}
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    vps = {}
    for layout in doc.layouts:
        for vp in layout.query('VIEWPORT'):
            vps[vp.dxf.handle] = sorted(vp.frozen_layers)
    out[path] = {'viewports': vps,
                 'layers': sorted([l.dxf.name, l.is_frozen(), l.is_on(), l.is_locked()] for l in doc.layers),
                 'audit': doc.audit().has_errors}
print(json.dumps(out))
)PY";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), beforePath, afterPath});
    // The process gets up to 300000 ms, that is five minutes, to finish.
    ASSERT_TRUE(py.waitForFinished(300000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonObject b = o[beforePath].toObject();
    const QJsonObject a = o[afterPath].toObject();
    EXPECT_FALSE(a[QStringLiteral("audit")].toBool());
    const QJsonObject vpsBefore = b[QStringLiteral("viewports")].toObject();
    const QJsonObject vpsAfter = a[QStringLiteral("viewports")].toObject();
    EXPECT_TRUE(vpsBefore[QStringLiteral("110")].toArray().isEmpty());
    // Only viewport 110 gains A-DOOR and A-WALL-NEW; viewport 22 and the layer table must match
    // the file saved before.
    EXPECT_EQ(vpsAfter[QStringLiteral("110")].toVariant().toStringList(), L({"A-DOOR", "A-WALL-NEW"}));
    EXPECT_EQ(vpsAfter[QStringLiteral("22")], vpsBefore[QStringLiteral("22")]);
    EXPECT_EQ(a[QStringLiteral("layers")], b[QStringLiteral("layers")]);
}

} // namespace
