// The layer window (pictures per layer, layer states set back, the picture
// fitted into the frame, resizing) and the hand-off to the layer viewer.
#include "harness/program/program_fixture.h"

#include "../../bench/dxf_generate.h"
#include "lists/list_fill.h"
#include "tools/frm_layer_view.h"
#include "tools/layer_images.h"
#include "host/ui/host_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace {

using platform::vbCritical;
using platform::vbExclamation;
using platform::vbOK;
using platform::vbCancel;
using platform::vbOKCancel;
using platform::vbOKOnly;
using platform::vbQuestion;

// Tests the layer tool window, which writes one picture file per layer that holds objects into a
// LAYER folder beside the program, and the hand-off of the ON list to an external viewer. Drawings
// are built as DXF with the builder, written to the temporary area and opened in the host. The
// window is then opened through CmdTool_Divide, which clears the folder, exports the pictures,
// sets the layers' on and frozen flags back and fills the window's combo. State and states() take
// a snapshot of those flags so tests can compare before and after. FitImage tests pu_subFitImage
// alone on bare controls with generated empty pictures, and ViewerHandOff tests how
// CmdTool_Confirmation writes WMF.csv and starts the viewer.
struct State {
    bool on;
    bool frozen;
    // The defaulted comparison lets EXPECT_EQ compare whole maps of states.
    bool operator==(const State &) const = default;
};

class LayerImages : public harness::ProgramFixture {
protected:
    // A drawing with the builder's layers and objects, saved in the test's
    // temporary area.  The layout's own viewport, an object on layer "0"
    // that the whole-drawing selection finds, is left out: layer "0" holds
    // only what the test puts there.
    QString drawing(const QString &name, const std::function<void(dxfgen::Builder &)> &fill)
    {
        dxfgen::Builder b;
        fill(b);
        std::string dxf = b.build();
        // The layout viewport is found by its entity marker and its handle 22; when it is absent,
        // the DXF is written unchanged.
        const std::string viewport = "  0\r\nVIEWPORT\r\n  5\r\n22\r\n";
        const size_t from = dxf.find(viewport);
        if (from != std::string::npos)
            dxf.erase(from, dxf.find("\r\n  0\r\n", from + viewport.size()) + 2 - from);
        const QString path = tempPath(name);
        harness::writeBytes(path, QByteArray(dxf.data(), qsizetype(dxf.size())));
        return path;
    }
    app::Program &startOn(const QString &path)
    {
        startHost({path});
        return startProgram();
    }
    tools::FrmLayerView *openWindow()
    {
        // The window comes back null when the command refused to run or closed it, as the
        // unsaved-drawing test expects.
        frmMain().CmdTool_Divide->click();
        return tools::layerView(program());
    }
    QString layerFolder() const { return programFolder() + QStringLiteral("/LAYER"); }
    QStringList folderEntries() const
    {
        // Hidden entries and subfolders are listed too, sorted by name, so anything left behind
        // would show up in the comparison.
        return QDir(layerFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    std::map<QString, State> states()
    {
        std::map<QString, State> out;
        for (const acad::LayerPtr &l : acad::layersOf(*program().gAcadDoc->Layers()))
            out[l->Name()] = State{l->LayerOn(), l->Freeze()};
        return out;
    }
    QString viewerPath() const
    {
        // platform() is not const, hence the const_cast; the viewer is looked for at a fixed path
        // under the program-files folder.
        return platform::fs::join(const_cast<LayerImages *>(this)->platform().programFilesFolder(),
                                  QStringLiteral("Quorvane/Pelvaro/PELVAR.exe"));
    }
    static QString question()
    {
        // Compared verbatim with the confirmation box that the hand-off shows.
        return QStringLiteral("ON側（左側）のリストボックスにある画層を「Pelvaro」でプレビュー表示します。\r\n\r\n"
                              "本コマンドは、Tarnwickの姉妹ソフト「Pelvaro」がインストールされている必要があります。\r\n"
                              "よろしいですか？");
    }
};

TEST_F(LayerImages, OnlyLayersWithObjectsGetAPictureAndOthersShowNone)
{
    const QString path = drawing(QStringLiteral("plan.dxf"), [](dxfgen::Builder &b) {
        b.layer({QStringLiteral("A"), 1});
        b.layer({QStringLiteral("B"), 3});
        b.line(QStringLiteral("A"), 0, 0, 100, 50);
        b.circle(QStringLiteral("A"), 50, 25, 10);
    });
    startOn(path);
    // Whatever an earlier update left goes.
    harness::writeBytes(layerFolder() + QStringLiteral("/one7.wmf"), "stale");
    harness::writeBytes(layerFolder() + QStringLiteral("/sub/x.txt"), "stale");

    tools::FrmLayerView *view = openWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->isReady());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("plan.dxf"));
    // Above the host's window only, not above every application.
    EXPECT_FALSE(desktop().IsTopMost(platform().hwnd(view)));
    // The window is tied to the host's window handle, which must be a real handle, not zero.
    EXPECT_EQ(desktop().keptAbove(platform().hwnd(view)), program().gAcadHwnd);
    EXPECT_NE(program().gAcadHwnd, 0);
    // A single file is expected because A is the only layer with objects; B is empty, and layer
    // "0" is empty because the viewport was removed.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("one1.wmf")});
    EXPECT_EQ(harness::itemTexts(*view->CboLayer), (QStringList{"0", "A", "B"}));
    EXPECT_EQ(view->CboLayer->currentIndex(), 0);
    // Index 0 is layer "0", which has no picture, so the image shows nothing.
    EXPECT_FALSE(view->ImgLayer->Picture().has_value());

    harness::choose(*view->CboLayer, QStringLiteral("A"));
    ASSERT_TRUE(view->ImgLayer->Picture().has_value());
    EXPECT_TRUE(view->ImgLayer->isVisible());
    harness::choose(*view->CboLayer, QStringLiteral("B"));
    EXPECT_FALSE(view->ImgLayer->Picture().has_value());
    // The working selection set is gone with the command.
    EXPECT_EQ(program().gAcadDoc->SelectionSets()->Count(), 0);
}

// The picture in the window shows the layer in its colour on the drawing's
// background; with LAMORIA_SCREENSHOT_DIR set the window and the host's
// window are saved there to be compared by eye.
TEST_F(LayerImages, PictureShowsTheLayerInItsColour)
{
    const QString path = drawing(QStringLiteral("look.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("RED"), .color = 1});
        b.layer({.name = QStringLiteral("GREEN"), .color = 3});
        b.polyline(QStringLiteral("RED"), {{0, 0}, {300, 0}, {300, 100}, {0, 100}}, true);
        b.circle(QStringLiteral("RED"), 150, 50, 40);
        b.text(QStringLiteral("RED"), 20, 20, 12, QStringLiteral("RED 赤"));
        b.line(QStringLiteral("GREEN"), 0, 0, 300, 100);
    });
    // The host is kept so that its window can be saved as well.
    auto host = startHost({path});
    startProgram();
    tools::FrmLayerView *view = openWindow();
    ASSERT_NE(view, nullptr);
    // The window is resized before the choice, so the picture is fitted into this size.
    view->resize(420, 260);
    harness::choose(*view->CboLayer, QStringLiteral("RED"));
    const QImage shot = view->FraLayer->grab().toImage();
    // Counts pixels that are clearly red and clearly green; over 300 red pixels show RED drawn in
    // its colour, and no green pixels show that GREEN's line is not part of RED's picture.
    int red = 0, green = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb v = shot.pixel(x, y);
            red += qRed(v) > 150 && qGreen(v) < 80 && qBlue(v) < 80;
            green += qGreen(v) > 150 && qRed(v) < 80;
        }
    EXPECT_GT(red, 300);
    EXPECT_EQ(green, 0);
    // Wider than high, as the layer: the picture fills the frame's width.
    EXPECT_EQ(view->ImgLayer->Width(), view->FraLayer->Width());
    EXPECT_LT(view->ImgLayer->Height(), view->FraLayer->Height());
    const QString dir = qEnvironmentVariable("LAMORIA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        harness::saveScreenshot(*view, dir + QStringLiteral("/frmLayerView.png"));
        if (host->window())
            harness::saveScreenshot(*host->window(), dir + QStringLiteral("/host.png"));
    }
}

TEST_F(LayerImages, LayerStatesAfterAnUpdateEqualThoseBefore)
{
    const QString path = drawing(QStringLiteral("states.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("ON")});
        b.layer({.name = QStringLiteral("OFF"), .on = false});
        b.layer({.name = QStringLiteral("FROZEN"), .frozen = true});
        b.layer({.name = QStringLiteral("OFF_FROZEN"), .on = false, .frozen = true});
        b.layer({.name = QStringLiteral("CUR"), .on = false});
        for (const char *l : {"ON", "OFF", "FROZEN", "OFF_FROZEN", "CUR"})
            b.line(QLatin1String(l), 0, 0, 10, 10);
    });
    app::Program &p = startOn(path);
    // CUR is made current while it is off, before the snapshot, so the current layer's state is
    // part of what must come back.
    p.gAcadDoc->setActiveLayer(p.gAcadDoc->Layers()->Item(QStringLiteral("CUR")));
    const auto before = states();

    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(states(), before);
    // Every layer was thawed and on while it was exported.
    EXPECT_EQ(folderEntries(), (QStringList{"one1.wmf", "one2.wmf", "one3.wmf", "one4.wmf", "one5.wmf"}));
    for (int i = 1; i <= 4; ++i) {
        // Each of the first four files must load as a picture, not merely exist.
        const auto picture = tools::LayerPicture::load(layerFolder() + QStringLiteral("/one%1.wmf").arg(i));
        ASSERT_TRUE(picture.has_value()) << i;
    }
    // A second activation makes everything anew and sets the states back again.
    QFile::remove(layerFolder() + QStringLiteral("/one2.wmf"));
    activate(&frmMain());
    activate(tools::layerView(p));
    EXPECT_TRUE(QFile::exists(layerFolder() + QStringLiteral("/one2.wmf")));
    EXPECT_EQ(states(), before);
}

TEST_F(LayerImages, FailedExportStillSetsTheLayersBack)
{
    const QString path = drawing(QStringLiteral("fail.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("OFF"), .on = false});
        b.layer({.name = QStringLiteral("FROZEN"), .frozen = true});
        b.line(QStringLiteral("OFF"), 0, 0, 10, 10);
    });
    app::Program &p = startOn(path);
    const auto before = states();
    // The export is run directly, after the program has recorded the layer states.
    p.pu_subAcadGetLayersState();
    QStringList seen;
    EXPECT_THROW(tools::pu_subExportLayers(p, p.gAcadDoc, tempPath(QStringLiteral("no/such/folder")),
                                           [&seen](const QString &n) { seen << n; }),
                 acad::AcadError);
    // The callback sees "0" and then "OFF", where the unwritable folder makes the export throw;
    // FROZEN is never reached, yet every layer is set back.
    EXPECT_EQ(seen, (QStringList{"0", "OFF"}));
    EXPECT_EQ(states(), before);
}

TEST_F(LayerImages, NamesWithPatternCharactersSelectThatLayerOnly)
{
    const QString path = drawing(QStringLiteral("wild.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("A*")});
        b.layer({.name = QStringLiteral("A#,B")});
        b.layer({.name = QStringLiteral("AB")});
        b.layer({.name = QStringLiteral("A1")});
        b.line(QStringLiteral("AB"), 0, 0, 10, 10);
        b.line(QStringLiteral("A1"), 0, 0, 10, 10);
    });
    startOn(path);
    ASSERT_NE(openWindow(), nullptr);
    // Only AB and A1 hold objects; if "A*" or "A#,B" had worked as patterns, those empty layers
    // would have picked up their objects and got files too.
    EXPECT_EQ(folderEntries(), (QStringList{"one3.wmf", "one4.wmf"}));
}

TEST_F(LayerImages, UnsavedDrawingIsRefusedAndTheWindowCloses)
{
    // Without a file the host has an unsaved drawing; the refusal must come before any LAYER
    // folder is made.
    startHost();
    startProgram();
    ui().expectMsgBox(QStringLiteral("『 Drawing1.dxf 』は保存されていません。\r\n保存してから実行してください。"),
                      vbOKOnly + vbExclamation, vbOK);
    openWindow();
    EXPECT_EQ(tools::layerView(program()), nullptr);
    EXPECT_FALSE(QFileInfo::exists(layerFolder()));
}

TEST_F(LayerImages, LinkInPlaceOfTheFolderIsNeitherFollowedNorDeleted)
{
    const QString path = drawing(QStringLiteral("link.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("OFF"), .on = false});
        b.line(QStringLiteral("OFF"), 0, 0, 10, 10);
    });
    startOn(path);
    const auto before = states();
    const QString outside = tempPath(QStringLiteral("outside"));
    harness::writeBytes(outside + QStringLiteral("/keep.txt"), "keep");
    // LAYER is a symbolic link to a folder outside; the update reports an error from pu_subUpdate,
    // leaves the link in place, leaves the outside folder's content untouched and still restores
    // the states.
    ASSERT_TRUE(QFile::link(outside, layerFolder()));
    ui().expectMsgBox().textContains(QStringLiteral("pu_subUpdate")).style(vbOKOnly + vbCritical).answer(vbOK);
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_TRUE(QFileInfo(layerFolder()).isSymLink());
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(harness::readBytes(outside + QStringLiteral("/keep.txt")), "keep");
    EXPECT_EQ(states(), before);
}

TEST_F(LayerImages, ShrinkingBelowTheMinimumKeepsThePictureArea)
{
    const QString path = drawing(QStringLiteral("size.dxf"), [](dxfgen::Builder &b) {
        b.layer({.name = QStringLiteral("A")});
        b.line(QStringLiteral("A"), 0, 0, 100, 50);
    });
    startOn(path);
    tools::FrmLayerView *view = openWindow();
    ASSERT_NE(view, nullptr);
    // 15 twips per pixel: outer width = 15 * pixels + 120, height + 390.
    view->resize(400, 300);
    EXPECT_EQ(view->Width(), 6120);
    EXPECT_EQ(view->Height(), 4890);
    EXPECT_EQ(view->FraLayer->Width(), 6000);
    EXPECT_EQ(view->FraLayer->Height(), 4185);
    EXPECT_EQ(view->CboLayer->width(), (6120 - 90) / 15);

    // 10 pixels give 150 + 390 = 540 twips, below 705, so the frame keeps its earlier size while
    // the combo still follows the new width, (3120 - 90) / 15 = 202 pixels.
    view->resize(200, 10); // height 540 twips: below 705
    EXPECT_EQ(view->FraLayer->Width(), 6000);
    EXPECT_EQ(view->FraLayer->Height(), 4185);
    EXPECT_EQ(view->CboLayer->width(), (3120 - 90) / 15);
}

// ---- the picture fitted into the frame ------------------------------------------

// A placeable metafile of w x h twips that draws nothing.
QByteArray emptyPicture(int w, int h)
{
    // Writes 16-bit values low byte first: ten header words with w and h among them, their XOR as
    // the eleventh, then nine more words and the three-word end record.
    QByteArray b;
    auto put16 = [&b](int v) {
        b += char(v & 0xff);
        b += char((v >> 8) & 0xff);
    };
    const int head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, w, h, 1440, 0, 0};
    int sum = 0;
    for (int v : head) {
        put16(v);
        // XOR-ing all ten header values produces the checksum word that is appended after them.
        sum ^= v;
    }
    put16(sum);
    for (int v : {1, 9, 0x300, 12, 0, 0, 3, 0, 0})
        put16(v);
    for (int v : {3, 0, 0})
        put16(v); // end of file
    return b;
}

// pictureW and pictureH are the picture's size and margin and offset are passed to the fit; the
// other fields are the image's expected place, size and stretch flag afterwards.
struct FitCase {
    const char *name;
    int pictureW, pictureH, margin, offset;
    int left, top, width, height;
    bool stretch;
};

std::ostream &operator<<(std::ostream &os, const FitCase &c)
{
    return os << c.name;
}

class FitImage : public harness::PlatformFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitImage, FitsKeepsProportionsAndCentres)
{
    const FitCase &c = GetParam();
    QWidget window;
    // A 3000 by 2000 twip frame at 15 twips per pixel; the image starts out filling it with
    // stretch on, so every field checked afterwards was set by the fit.
    tools::FrameControl frame(&window, 15, 15);
    frame.place(0, 315, 3000, 2000);
    tools::ImageControl image(&frame, 15, 15);
    image.place(0, 0, 3000, 2000);
    image.setStretch(true);
    image.setPicture(tools::LayerPicture::fromBytes(emptyPicture(c.pictureW, c.pictureH)));
    ASSERT_TRUE(image.Picture().has_value());
    window.show();
    tools::pu_subFitImage(image, frame, c.margin, c.offset);
    EXPECT_EQ(image.Left(), c.left);
    EXPECT_EQ(image.Top(), c.top);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(image.Stretch(), c.stretch);
    EXPECT_TRUE(image.isVisible());
}

// 6000 by 1000 scales by half to 3000 by 500, centred at top (2000 - 500) / 2 = 750; 1000 by 8000
// scales by a quarter to 250 by 2000 at left 1375; 1500 by 1000 keeps its size at 750, 500 with
// stretch off; with margin 400 the 4000 square fits 2600 by 1600 as 1600, at left (3000 - 1600) /
// 2 = 700, and top is the centred 200 less the offset 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitImage,
    ::testing::Values(FitCase{"SmallerIsNeverEnlarged", 1500, 1000, 0, 0, 750, 500, 1500, 1000, false},
                      FitCase{"WiderShrinksToTheWidth", 6000, 1000, 0, 0, 0, 750, 3000, 500, true},
                      FitCase{"HigherShrinksToTheHeight", 1000, 8000, 0, 0, 1375, 0, 250, 2000, true},
                      FitCase{"LargerBothWaysFitsBoth", 9000, 9000, 0, 0, 500, 0, 2000, 2000, true},
                      FitCase{"WideAndHighFitsTheWidth", 12000, 4000, 0, 0, 0, 500, 3000, 1000, true},
                      FitCase{"MarginAndOffset", 4000, 4000, 400, 100, 700, 100, 1600, 1600, true}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

// ---- the viewer -------------------------------------------------------------------

class ViewerHandOff : public LayerImages {
protected:
    void startOnAandB()
    {
        const QString path = drawing(QStringLiteral("viewer.dxf"), [](dxfgen::Builder &b) {
            b.layer({.name = QStringLiteral("A")});
            b.layer({.name = QStringLiteral("壁-B")});
            b.layer({.name = QStringLiteral("OFF"), .on = false});
        });
        startHost({path});
        startProgram();
        // Layer 0 to the OFF side: the ON list holds A and 壁-B.
        lists::pr_subMoveToOFF(program(), lists::NameArray{QString(), QStringLiteral("0")});
        ASSERT_EQ(harness::itemTexts(*frmMain().LstON), (QStringList{"A", "壁-B"}));
    }
    QString csvPath() const { return programFolder() + QStringLiteral("/WMF.csv"); }
};

TEST_F(ViewerHandOff, WritesTheListAndStartsTheViewerWithoutWaiting)
{
    startOnAandB();
    // A file at the viewer's path is enough for the viewer to count as installed.
    harness::writeBytes(viewerPath(), "viewer");
    ui().expectMsgBox(question(), vbOKCancel + vbQuestion, vbOK);
    frmMain().CmdTool_Confirmation->click();
    // Each name is quoted on its own CRLF line, with the non-ASCII name in the ANSI code page, and
    // no buff_WMF.csv file may be left behind.
    EXPECT_EQ(harness::readBytes(csvPath()),
              "\"A\"\r\n\"" + platform::toAnsi(u"壁-B") + "\"\r\n");
    EXPECT_FALSE(QFile::exists(programFolder() + QStringLiteral("/buff_WMF.csv")));
    ASSERT_EQ(ui().started().size(), 1u);
    EXPECT_EQ(ui().started()[0].program, viewerPath());
    EXPECT_EQ(ui().started()[0].arguments, QStringList{csvPath()});
    // The drawing host came to the front and the main window back.
    const auto &calls = desktop().foregroundCalls();
    ASSERT_GE(calls.size(), 2u);
    // At least two foreground calls are expected, and the last one must bring back the program's
    // main window.
    EXPECT_EQ(calls.back(), program().mainHwnd());
}

TEST_F(ViewerHandOff, MissingViewerIsNamedWithItsFullPath)
{
    startOnAandB();
    ui().expectMsgBox(question(), vbOKCancel + vbQuestion, vbOK);
    ui().expectMsgBox(QStringLiteral("「Pelvaro」が下記パスに見つかりませんでした。\r\n") + viewerPath()
                          + QStringLiteral("\r\n「Pelvaro」と連携するには、上記フォルダーに「Pelvaro」をインストールしてください。"),
                      vbOKOnly + vbCritical, vbOK);
    frmMain().CmdTool_Confirmation->click();
    EXPECT_TRUE(ui().started().empty());
    // The list is written before the viewer is looked for, so it exists even though nothing was
    // started.
    EXPECT_TRUE(QFile::exists(csvPath()));
}

TEST_F(ViewerHandOff, CancelWritesNothing)
{
    startOnAandB();
    harness::writeBytes(viewerPath(), "viewer");
    ui().expectMsgBox(question(), vbOKCancel + vbQuestion, vbCancel);
    frmMain().CmdTool_Confirmation->click();
    EXPECT_FALSE(QFile::exists(csvPath()));
    EXPECT_TRUE(ui().started().empty());
}

TEST_F(ViewerHandOff, ListThatCannotBeWrittenIsReportedAndTheViewerStillStarts)
{
    startOnAandB();
    harness::writeBytes(viewerPath(), "viewer");
    harness::writeBytes(csvPath(), "\"OLD\"\r\n");
    // Making the list read-only forces the write to fail; the old content must survive and the
    // viewer must still start.
    QFile::setPermissions(csvPath(), QFile::ReadOwner);
    ui().expectMsgBox(question(), vbOKCancel + vbQuestion, vbOK);
    ui().expectMsgBox(QStringLiteral("エラー！\r\n表示する画層のリストを作成中にエラーが発生しました。"),
                      vbOKOnly + vbCritical, vbOK);
    frmMain().CmdTool_Confirmation->click();
    QFile::setPermissions(csvPath(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(harness::readBytes(csvPath()), "\"OLD\"\r\n");
    EXPECT_EQ(ui().started().size(), 1u);
}

TEST_F(ViewerHandOff, EmptyOnListIsReported)
{
    startOnAandB();
    harness::writeBytes(viewerPath(), "viewer");
    // Moving the last two layers empties the ON list, so the command reports this after the
    // confirmation and starts nothing.
    lists::pr_subMoveToOFF(program(), lists::NameArray{QString(), QStringLiteral("A"), QStringLiteral("壁-B")});
    ui().expectMsgBox(question(), vbOKCancel + vbQuestion, vbOK);
    ui().expectMsgBox(QStringLiteral("9\r\nON側（左側）のリストボックスに画層がありません。"), vbOKOnly + vbCritical, vbOK);
    frmMain().CmdTool_Confirmation->click();
    EXPECT_TRUE(ui().started().empty());
}

} // namespace
