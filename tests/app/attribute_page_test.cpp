// The layer attribute page: its combos, the attributes of a picked layer,
// the ByLayer toggle and the change command with its refusal, question,
// values, writes in order, reread and regeneration.
#include "objects_fixture.h"
#include "../host/dxf_test_util.h"

#include "attributes/attribute_page.h"

#include <QLabel>

using namespace platform;

namespace {

// The entries for an unspecified value and for every layer; the spaces around "(ALL)" must match
// the combo's text exactly.
const QString kNone = QStringLiteral("(指定しない)");
const QString kAll = QStringLiteral("   (ALL)   ");

// Combos 0, 1 and 2 of CboTab0 are colour, linetype and lineweight; start takes the ON list and an
// optional setup run on the drawing.
class AttributePage : public objectstest::ObjectsFixture {
protected:
    QStringList texts(int k) { return harness::itemTexts(*f().CboTab0[static_cast<size_t>(k)]); }
    QString text(int k) { return f().CboTab0[static_cast<size_t>(k)]->currentText(); }
    int index(int k) { return f().CboTab0[static_cast<size_t>(k)]->currentIndex(); }
    void choose3(const QString &color, const QString &linetype, const QString &lineweight)
    {
        harness::choose(*f().CboTab0[0], color);
        harness::choose(*f().CboTab0[1], linetype);
        harness::choose(*f().CboTab0[2], lineweight);
    }

    // These read the drawing itself; snapshot reads the program's own layer table, so comparing
    // the two shows whether the program read the table again.
    host::LayerId layer(const char *name) { return drawing().findLayer(QLatin1String(name)); }
    int color(const char *name) { return drawing().layerColor(layer(name)); }
    QString linetype(const char *name) { return drawing().layerLinetype(layer(name)); }
    int lineweight(const char *name) { return drawing().layerLineweight(layer(name)); }
    const app::typLayerState &snapshot(const char *name)
    {
        for (const app::typLayerState &s : program().gLayersState)
            if (s.Name == QLatin1String(name))
                return s;
        // A missing name fails the test but returns an empty state, so the calling expectations
        // can still run.
        ADD_FAILURE() << name;
        static app::typLayerState none;
        return none;
    }

    // Queues the expected box and its answer; it must come before the click that shows it.
    void expectQuestion(int answer)
    {
        ui().expectMsgBox(
            QStringLiteral("ON側（左側）のリストボックスにある画層の属性を変更します。\r\nよろしいですか？"),
            vbOKCancel + vbQuestion, answer);
    }
    void expectRefusal()
    {
        ui().expectMsgBox(QStringLiteral("ByLayer,ByBlock以外を選択して実行してください"),
                          vbOKOnly + vbExclamation, vbOK);
    }
};

TEST_F(AttributePage, CombosAfterTheReload)
{
    start({});
    EXPECT_FALSE(f().LblTab0[3]->isVisibleTo(&f()));
    EXPECT_FALSE(f().CboTab0[3]->isVisibleTo(&f()));
    EXPECT_EQ(f().CboTab0[3]->count(), 0);

    const QStringList colors = texts(0);
    // kNone, ByLayer and ByBlock, then colours 1 to 255: 3 + 255 = 258, with the seven named
    // colours at 3..9 and plain numbers from 8 at index 10.
    ASSERT_EQ(colors.size(), 258);
    EXPECT_EQ(colors.mid(0, 10),
              (QStringList{kNone, QStringLiteral("ByLayer"), QStringLiteral("ByBlock"),
                           QStringLiteral("赤(1:acRed)"), QStringLiteral("黄(2:acYellow)"),
                           QStringLiteral("緑(3:acGreen)"), QStringLiteral("ｼｱﾝ(4:acCyan)"),
                           QStringLiteral("青(5:acBlue)"), QStringLiteral("ﾏｾﾞﾝﾀﾞ(6:acMagenta)"),
                           QStringLiteral("白(7:acWhite)")}));
    EXPECT_EQ(colors[10], QStringLiteral("8"));
    EXPECT_EQ(colors[257], QStringLiteral("255"));

    // The drawing's linetypes without its ByBlock and ByLayer.
    EXPECT_EQ(texts(1), (QStringList{kNone, QStringLiteral("ByLayer"), QStringLiteral("ByBlock"),
                                     QStringLiteral("Continuous"), QStringLiteral("DASHED")}));

    const QStringList lineweights = texts(2);
    // Four fixed entries, kNone, ByLayer, ByBlock and Default, then 24 widths from "0.00 mm" at
    // index 4 to "2.11 mm" at 27.
    ASSERT_EQ(lineweights.size(), 28);
    EXPECT_EQ(lineweights.mid(0, 5), (QStringList{kNone, QStringLiteral("ByLayer"), QStringLiteral("ByBlock"),
                                                  QStringLiteral("Default"), QStringLiteral("0.00 mm")}));
    EXPECT_EQ(lineweights[22], QStringLiteral("1.06 mm"));
    EXPECT_EQ(lineweights[27], QStringLiteral("2.11 mm"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(index(k), 0) << k;
}

struct ShowCase {
    const char *label;
    int color;
    const char *linetype;
    int lineweight;
    // The expected colour combo index is the colour plus 2: colour 1 at 3, 255 at 257.
    int colorIndex;
    const char *colorText, *linetypeText, *lineweightText;
};

class AttributeDisplay : public AttributePage, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(AttributeDisplay, PickedLayerShown)
{
    const ShowCase &c = GetParam();
    // The setup runs on the drawing before the program reads it, so the picked layer already has
    // the case's values.
    start({}, [&c](host::Drawing &d) {
        const host::LayerId l = d.findLayer(QStringLiteral("EMPTY"));
        d.setLayerColor(l, c.color);
        d.setLayerLinetype(l, QLatin1String(c.linetype));
        d.setLayerLineweight(l, c.lineweight);
    });
    harness::choose(*f().CboLayer, QStringLiteral("EMPTY"));
    EXPECT_EQ(index(0), c.colorIndex);
    EXPECT_EQ(text(0), QString::fromUtf8(c.colorText));
    EXPECT_EQ(text(1), QString::fromUtf8(c.linetypeText));
    EXPECT_EQ(text(2), QString::fromUtf8(c.lineweightText));

    // "(ALL)" puts the three back on "(指定しない)".
    harness::choose(*f().CboLayer, kAll);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(index(k), 0) << k;
}

INSTANTIATE_TEST_SUITE_P(
    AttributePage, AttributeDisplay,
    ::testing::Values(ShowCase{"Red_Default", 1, "Continuous", -3, 3, "赤(1:acRed)", "Continuous", "Default"},
                      ShowCase{"Eight_Zero", 8, "DASHED", 0, 10, "8", "DASHED", "0.00 mm"},
                      ShowCase{"Last_106", 255, "Continuous", 106, 257, "255", "Continuous", "1.06 mm"},
                      ShowCase{"White_211", 7, "DASHED", 211, 9, "白(7:acWhite)", "DASHED", "2.11 mm"}),
    [](const ::testing::TestParamInfo<ShowCase> &i) { return std::string(i.param.label); });

TEST_F(AttributePage, LayerGoneWhenPickedIsReported)
{
    start({});
    // Removed after the start, so the layer combo still lists EMPTY.
    drawing().deleteLayer(layer("EMPTY")); // behind the program's back
    ui().expectMsgBox(objectstest::errorText(QStringLiteral("pr_subChange_AttributeCbo"),
                                             acad::err::KeyNotFound, QStringLiteral("Key not found")),
                      vbOKOnly + vbCritical, vbOK);
    // The combo's click alone (picking from the list also changes its text,
    // which runs the same handling again).
    const int i = f().CboLayer->findText(QStringLiteral("EMPTY"));
    // Blocked signals keep setCurrentIndex from running the handling; the one activated signal
    // makes the box appear exactly once.
    f().CboLayer->blockSignals(true);
    f().CboLayer->setCurrentIndex(i);
    f().CboLayer->blockSignals(false);
    emit f().CboLayer->activated(i);
}

TEST_F(AttributePage, ByLayerToggle)
{
    start({});
    // A colour chosen first shows the toggle overwrites a real value with ByLayer.
    harness::choose(*f().CboTab0[0], QStringLiteral("8"));
    harness::click(*f().CmdByLayer);
    EXPECT_EQ(f().CmdByLayer->text(), QStringLiteral("指定しない(&B)"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(text(k), QStringLiteral("ByLayer")) << k;
    harness::click(*f().CmdByLayer);
    EXPECT_EQ(f().CmdByLayer->text(), QStringLiteral("ByLayer(&B)"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(text(k), kNone) << k;
}

// Without a drawing the combos hold "(指定しない)" only; the toggle still
// switches its caption and selects nothing that is not there.
TEST_F(AttributePage, WithoutDrawing)
{
    app::Program &p = start({});
    // With the document reset, the combos are filled again from nothing.
    p.gAcadDoc.reset();
    attributes::pu_subLayerAttributeCbo_Init(p);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(texts(k), QStringList{kNone}) << k;
    harness::click(*f().CmdByLayer);
    EXPECT_EQ(f().CmdByLayer->text(), QStringLiteral("指定しない(&B)"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(index(k), 0) << k;
    harness::click(*f().CmdByLayer);
    EXPECT_EQ(f().CmdByLayer->text(), QStringLiteral("ByLayer(&B)"));
}

TEST_F(AttributePage, ChangeWritesTheOnListLayers)
{
    // A-DOOR and LOCKED stay off the ON list, so their values below show only ON-list layers are
    // written.
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("EMPTY")});
    choose3(QStringLiteral("緑(3:acGreen)"), QStringLiteral("DASHED"), QStringLiteral("0.00 mm"));
    const quint64 generation = openDrawing().generation();
    expectQuestion(vbOK);
    harness::click(*f().CmdChange);
    for (const char *name : {"A-WALL-NEW", "EMPTY"}) {
        EXPECT_EQ(color(name), 3) << name;
        EXPECT_EQ(linetype(name), QStringLiteral("DASHED")) << name;
        EXPECT_EQ(lineweight(name), 0) << name; // not the default
        EXPECT_EQ(snapshot(name).Color, 3) << name; // read again
        EXPECT_EQ(snapshot(name).Linetype, QStringLiteral("DASHED")) << name;
        EXPECT_EQ(snapshot(name).Lineweight, 0) << name;
    }
    EXPECT_EQ(color("A-DOOR"), 3);
    EXPECT_EQ(linetype("A-DOOR"), QStringLiteral("Continuous"));
    EXPECT_EQ(lineweight("A-DOOR"), -3);
    EXPECT_EQ(color("LOCKED"), 6);
    // Regeneration is seen as a higher generation count.
    EXPECT_GT(openDrawing().generation(), generation); // regenerated
}

struct WeightCase {
    const char *entry;
    int value;
};

class AttributeLineweight : public AttributePage, public ::testing::WithParamInterface<WeightCase> {};

// Only the lineweight is written; colour and linetype stay.
TEST_P(AttributeLineweight, ValueWritten)
{
    // A-DOOR starts at 50, which no case uses, so every case shows a change.
    start({QStringLiteral("A-DOOR")},
          [](host::Drawing &d) { d.setLayerLineweight(d.findLayer(QStringLiteral("A-DOOR")), 50); });
    choose3(kNone, kNone, QString::fromUtf8(GetParam().entry));
    expectQuestion(vbOK);
    harness::click(*f().CmdChange);
    EXPECT_EQ(lineweight("A-DOOR"), GetParam().value);
    EXPECT_EQ(color("A-DOOR"), 3);
    EXPECT_EQ(linetype("A-DOOR"), QStringLiteral("Continuous"));
}

INSTANTIATE_TEST_SUITE_P(AttributePage, AttributeLineweight,
                         ::testing::Values(WeightCase{"Default", -3}, WeightCase{"0.00 mm", 0},
                                           WeightCase{"0.05 mm", 5}, WeightCase{"0.09 mm", 9},
                                           WeightCase{"1.20 mm", 120}, WeightCase{"2.11 mm", 211}),
                         [](const ::testing::TestParamInfo<WeightCase> &i) {
                             // Test names allow no '-', so Default's -3 is named 999.
                             return "Value" + std::to_string(i.param.value < 0 ? 999 : i.param.value);
                         });

struct RefuseCase {
    const char *label;
    const char *color, *linetype, *lineweight;
};

class AttributeRefusal : public AttributePage, public ::testing::WithParamInterface<RefuseCase> {};

// ByLayer or ByBlock in any of the three: the warning, no question, nothing
// written, no regeneration.
TEST_P(AttributeRefusal, NothingWritten)
{
    const RefuseCase &c = GetParam();
    start({QStringLiteral("A-DOOR")});
    choose3(QString::fromUtf8(c.color), QString::fromUtf8(c.linetype), QString::fromUtf8(c.lineweight));
    const quint64 generation = openDrawing().generation();
    expectRefusal();
    harness::click(*f().CmdChange);
    EXPECT_EQ(color("A-DOOR"), 3);
    EXPECT_EQ(linetype("A-DOOR"), QStringLiteral("Continuous"));
    EXPECT_EQ(lineweight("A-DOOR"), -3);
    EXPECT_EQ(openDrawing().generation(), generation);
}

INSTANTIATE_TEST_SUITE_P(
    AttributePage, AttributeRefusal,
    ::testing::Values(RefuseCase{"ColourByLayer", "ByLayer", "DASHED", "0.25 mm"},
                      RefuseCase{"ColourByBlock", "ByBlock", "(指定しない)", "(指定しない)"},
                      RefuseCase{"LinetypeByLayer", "8", "ByLayer", "(指定しない)"},
                      RefuseCase{"LinetypeByBlock", "(指定しない)", "ByBlock", "Default"},
                      RefuseCase{"OnlyLineweightByLayer", "(指定しない)", "(指定しない)", "ByLayer"},
                      RefuseCase{"LineweightByBlock", "8", "DASHED", "ByBlock"}),
    [](const ::testing::TestParamInfo<RefuseCase> &i) { return std::string(i.param.label); });

struct NoWriteCase {
    const char *label;
    QStringList on;
    // The colour is chosen only in the empty ON-list case, so there is a value but no layer to
    // write.
    bool chooseColour;
};

class AttributeNoWrite : public AttributePage, public ::testing::WithParamInterface<NoWriteCase> {};

// Nothing to write (all three unspecified, or no layer in the ON list): the
// question is still asked, then the layer table is read again and the
// drawing regenerated.
TEST_P(AttributeNoWrite, QuestionRereadAndRegen)
{
    const NoWriteCase &c = GetParam();
    start(c.on);
    if (c.chooseColour)
        harness::choose(*f().CboTab0[0], QStringLiteral("8"));
    // Set straight in the drawing, so a snapshot colour of 9 afterwards proves the table was read
    // again.
    drawing().setLayerColor(layer("EMPTY"), 9); // behind the program's back
    const quint64 generation = openDrawing().generation();
    expectQuestion(vbOK);
    harness::click(*f().CmdChange);
    EXPECT_EQ(color("A-DOOR"), 3);
    // A-WALL-NEW keeps its colour 1, so nothing was written.
    EXPECT_EQ(color("A-WALL-NEW"), 1);
    EXPECT_EQ(snapshot("EMPTY").Color, 9);
    EXPECT_GT(openDrawing().generation(), generation);
}

INSTANTIATE_TEST_SUITE_P(
    AttributePage, AttributeNoWrite,
    ::testing::Values(NoWriteCase{"AllNotSpecified", {QStringLiteral("A-DOOR"), QStringLiteral("A-WALL-NEW")}, false},
                      NoWriteCase{"EmptyOnList", {}, true}),
    [](const ::testing::TestParamInfo<NoWriteCase> &i) { return std::string(i.param.label); });

TEST_F(AttributePage, CancelChangesNothing)
{
    start({QStringLiteral("A-DOOR")});
    choose3(QStringLiteral("8"), QStringLiteral("DASHED"), QStringLiteral("Default"));
    drawing().setLayerColor(layer("EMPTY"), 9);
    const quint64 generation = openDrawing().generation();
    expectQuestion(vbCancel);
    harness::click(*f().CmdChange);
    EXPECT_EQ(color("A-DOOR"), 3);
    EXPECT_EQ(linetype("A-DOOR"), QStringLiteral("Continuous"));
    // EMPTY's colour in the snapshot is still 7, not the 9 set in the drawing.
    EXPECT_EQ(snapshot("EMPTY").Color, 7); // not read again
    EXPECT_EQ(openDrawing().generation(), generation);
}

// A layer of the ON list that is gone: the error box; the layers before it
// keep their new attributes, nothing is read again or regenerated.
TEST_F(AttributePage, MissingLayerStopsTheCommand)
{
    // EMPTY sits between the two other layers, so one written layer comes before the error and one
    // after it.
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("EMPTY"), QStringLiteral("FROZEN")});
    drawing().deleteLayer(layer("EMPTY"));
    harness::choose(*f().CboTab0[0], QStringLiteral("8"));
    const quint64 generation = openDrawing().generation();
    expectQuestion(vbOK);
    ui().expectMsgBox(objectstest::errorText(QStringLiteral("CmdChange_Click"), acad::err::KeyNotFound,
                                             QStringLiteral("Key not found")),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(*f().CmdChange);
    // A-WALL-NEW, before the missing layer, got colour 8; FROZEN, after it, keeps 4, and the
    // snapshot keeps A-WALL-NEW's old 1.
    EXPECT_EQ(color("A-WALL-NEW"), 8);
    EXPECT_EQ(color("FROZEN"), 4);
    EXPECT_EQ(snapshot("A-WALL-NEW").Color, 1);
    EXPECT_EQ(openDrawing().generation(), generation);
}

// Saving the options refills the linetype combo with every linetype, ByLayer
// and ByBlock included: those are still refused, the others written.
TEST_F(AttributePage, LinetypesRefilledByTheOptions)
{
    app::Program &p = start({QStringLiteral("A-DOOR")});
    // After the refill, ByBlock comes before ByLayer in the linetype list.
    p.pu_subSetCboLayers();
    EXPECT_EQ(texts(1), (QStringList{kNone, QStringLiteral("ByBlock"), QStringLiteral("ByLayer"),
                                     QStringLiteral("Continuous"), QStringLiteral("DASHED")}));
    // ByLayer chosen from the refilled list is refused; DASHED then goes through the question and
    // is written.
    harness::choose(*f().CboTab0[1], QStringLiteral("ByLayer"));
    expectRefusal();
    harness::click(*f().CmdChange);
    harness::choose(*f().CboTab0[1], QStringLiteral("DASHED"));
    expectQuestion(vbOK);
    harness::click(*f().CmdChange);
    EXPECT_EQ(linetype("A-DOOR"), QStringLiteral("DASHED"));
}

// The written layer table read back by an independent reader.
TEST_F(AttributePage, SavedDrawingReadByEzdxf)
{
    // The test is skipped, not failed, when the reader is missing.
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    start({QStringLiteral("A-DOOR"), QStringLiteral("LOCKED")});
    choose3(QStringLiteral("255"), QStringLiteral("DASHED"), QStringLiteral("0.00 mm"));
    expectQuestion(vbOK);
    harness::click(*f().CmdChange);
    const QString path = tempPath(QStringLiteral("saved/attributes.dxf"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The drawing is saved to a temporary folder made first, then read and audited by ezdxf.
    openDrawing().saveAs(path);
    const dxftest::EzdxfView v = dxftest::ezdxfRead(path);
    ASSERT_TRUE(v.ran) << v.failure.toStdString();
    EXPECT_FALSE(v.auditErrors) << v.auditMessages.join(QStringLiteral("; ")).toStdString();
    for (const char *name : {"A-DOOR", "LOCKED"}) {
        const QJsonObject l = v.layer(QLatin1String(name));
        EXPECT_EQ(l[QStringLiteral("color")].toInt(), 255) << name;
        EXPECT_EQ(l[QStringLiteral("linetype")].toString(), QStringLiteral("DASHED")) << name;
        EXPECT_EQ(l[QStringLiteral("lineweight")].toInt(), 0) << name;
    }
    // A-WALL-NEW, not on the ON list, keeps colour 1 and lineweight -3 in the saved file.
    EXPECT_EQ(v.layer(QStringLiteral("A-WALL-NEW"))[QStringLiteral("color")].toInt(), 1);
    EXPECT_EQ(v.layer(QStringLiteral("A-WALL-NEW"))[QStringLiteral("lineweight")].toInt(), -3);
}

} // namespace
