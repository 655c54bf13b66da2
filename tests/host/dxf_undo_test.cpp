// Undo and redo of the drawing model: after an undo the drawing saves the
// bytes it saved before the change and answers every question as before;
// after redo, as after the change.
#include "dxf_test_util.h"
#include "host_test_drawing.h"

#include "host/dxf/drawing.h"

#include <gtest/gtest.h>

#include <functional>

using host::Drawing;
using host::LayerId;
using host::EntityId;

namespace {

// Everything a reader of the model could see, as text.
QString modelState(const Drawing &dr)
{
    // The text covers layer attributes, each layer's object handles, a name lookup round trip, the
    // current layer, top-level objects, and each viewport's frozen layers. Two models that read
    // the same give the same string.
    QString out;
    // Layers are listed in table order, so an undo that restores a layer in a different position
    // shows up as a difference.
    for (int i = 0; i < dr.layerCount(); ++i) {
        const LayerId l = dr.layerAt(i);
        out += QStringLiteral("%1 on%2 fr%3 lk%4 c%5 %6 lw%7 vp%8 n%9 [")
                   .arg(dr.layerName(l))
                   .arg(dr.layerOn(l))
                   .arg(dr.layerFrozen(l))
                   .arg(dr.layerLocked(l))
                   .arg(dr.layerColor(l))
                   .arg(dr.layerLinetype(l))
                   .arg(dr.layerLineweight(l))
                   .arg(dr.layerFrozenInNewViewports(l))
                   .arg(dr.layerObjectCount(l));
        for (EntityId e : dr.layerEntities(l))
            out += dr.entityHandle(e) + QLatin1Char(' ');
        // find1 only when looking up the layer's own name gives back the same id, which catches a
        // stale name index after a rename or an undo.
        out += QStringLiteral("] find%1\n").arg(dr.findLayer(dr.layerName(l)) == l);
    }
    out += QStringLiteral("current %1\n").arg(dr.layerName(dr.currentLayer()));
    // Text is printed only for objects that have it; others print an empty field.
    for (EntityId e : dr.topLevelEntities())
        out += QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(dr.entityHandle(e), dr.entityLayer(e))
                   .arg(dr.entityColor(e))
                   .arg(dr.entityLinetype(e), dr.hasText(e) ? dr.entityText(e) : QString());
    // Covers every layout, so paper-space viewports are compared too.
    for (int lay = 0; lay < int(dr.layouts().size()); ++lay)
        for (const host::ViewportInfo &v : dr.viewports(lay)) {
            out += QStringLiteral("vp %1:").arg(dr.entityHandle(v.entity));
            for (LayerId l : v.frozenLayers)
                out += QLatin1Char(' ') + (dr.layerIndex(l) >= 0 ? dr.layerName(l) : QStringLiteral("?"));
            out += QLatin1Char('\n');
        }
    return out;
}

LayerId layer(const Drawing &dr, const char *name)
{
    return dr.findLayer(QString::fromUtf8(name));
}

// Handles are given as the hexadecimal strings found in the file, for example "100".
EntityId handle(const Drawing &dr, const char *h)
{
    return dr.findEntity(QString::fromLatin1(h));
}

// The name serves both as the undo step's name and as the failure trace label.
struct Change {
    const char *name;
    std::function<void(Drawing &)> apply;
};

// Applies the change, undoes, redoes, and compares bytes and model each time.
void checkUndoRedo(const QByteArray &source, const Change &c)
{
    SCOPED_TRACE(c.name);
    // The before and after snapshots come from saving the parsed model, not from the source, so
    // the comparisons are save against save.
    auto dr = Drawing::fromBytes(source);
    const QByteArray before = dr->toBytes();
    const QString modelBefore = modelState(*dr);
    // All of apply's edits sit inside one named step, so one undo must take them all back.
    dr->beginUndoStep(QString::fromUtf8(c.name));
    c.apply(*dr);
    dr->endUndoStep();
    const QByteArray after = dr->toBytes();
    const QString modelAfter = modelState(*dr);
    // Guards against a change that alters nothing, for which every later equality would pass
    // trivially.
    ASSERT_NE(before, after) << "the change changed nothing";
    ASSERT_TRUE(dr->canUndo());
    EXPECT_EQ(dr->undoName(), QString::fromUtf8(c.name));

    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), before);
    EXPECT_EQ(modelState(*dr), modelBefore);
    // Loading the drawing leaves no step of its own, so undoing the single step empties the undo
    // list.
    EXPECT_FALSE(dr->canUndo());
    EXPECT_EQ(dr->redoName(), QString::fromUtf8(c.name));

    ASSERT_TRUE(dr->redo());
    EXPECT_EQ(dr->toBytes(), after);
    EXPECT_EQ(modelState(*dr), modelAfter);

    // And once more, so the entries survive a full round.
    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), before);
    ASSERT_TRUE(dr->redo());
    EXPECT_EQ(dr->toBytes(), after);

    // Undone and done again: the same drawing as the first time.
    ASSERT_TRUE(dr->undo());
    // apply looks layers and objects up by name again on the restored model. Doing the change a
    // second time must give the same bytes, so ids and handles are assigned the same way as the
    // first time.
    dr->beginUndoStep(QString::fromUtf8(c.name));
    c.apply(*dr);
    dr->endUndoStep();
    EXPECT_EQ(dr->toBytes(), after);
    EXPECT_EQ(modelState(*dr), modelAfter);
}

const std::vector<Change> &changes()
{
    // Every layer name and handle used here, such as "A-DOOR", "EMPTY", "100" and the viewport
    // "110", must exist in hosttest::testDrawing().
    static const std::vector<Change> list = {
        {"layer off", [](Drawing &d) { d.setLayerOn(layer(d, "A-DOOR"), false); }},
        {"layer on", [](Drawing &d) { d.setLayerOn(layer(d, "HIDDEN"), true); }},
        {"freeze and thaw", [](Drawing &d) {
             d.setLayerFrozen(layer(d, "A-DOOR"), true);
             d.setLayerFrozen(layer(d, "FROZEN"), false);
         }},
        {"lock, plot, vp default", [](Drawing &d) {
             d.setLayerLocked(layer(d, "A-DOOR"), true);
             d.setLayerPlottable(layer(d, "A-DOOR"), false);
             d.setLayerFrozenInNewViewports(layer(d, "A-DOOR"), true);
         }},
        {"colour, linetype, lineweight", [](Drawing &d) {
             d.setLayerColor(layer(d, "A-WALL-NEW"), 30);
             d.setLayerLinetype(layer(d, "A-WALL-NEW"), QStringLiteral("DASHED"));
             d.setLayerLineweight(layer(d, "A-WALL-NEW"), 50);
         }},
        {"every layer touched twice", [](Drawing &d) {
             for (int i = 0; i < d.layerCount(); ++i)
                 d.setLayerOn(d.layerAt(i), false);
             for (int i = 0; i < d.layerCount(); ++i)
                 d.setLayerColor(d.layerAt(i), 3);
         }},
        {"rename layer with objects and current", [](Drawing &d) {
             d.setLayerName(layer(d, "A-WALL-NEW"), QStringLiteral("壁"));
             // The refused rename of layer "0" happens inside the step and must leave no trace in
             // the undo or redo of the step's real rename.
             EXPECT_NE(dxftest::errorOf([&] { d.setLayerName(layer(d, "0"), QStringLiteral("ZERO")); }), 0);
         }},
        {"rename current layer", [](Drawing &d) {
             d.setCurrentLayer(layer(d, "A-DOOR"));
             // The current layer is printed by name, so renaming it must show up in the current
             // line and be undone there too.
             d.setLayerName(layer(d, "A-DOOR"), QStringLiteral("DOOR2"));
         }},
        {"add layers", [](Drawing &d) {
             d.addLayer(QStringLiteral("NEW1"));
             d.addLayer(QStringLiteral("NEW2"));
             d.setLayerColor(layer(d, "NEW2"), 4);
         }},
        {"delete layers", [](Drawing &d) {
             d.deleteLayer(layer(d, "EMPTY"));
         }},
        {"add, rename and delete", [](Drawing &d) {
             // Adding, renaming and deleting a layer in one step, then adding the same name again,
             // shows that a deleted layer frees its name.
             const LayerId n = d.addLayer(QStringLiteral("TMP"));
             d.setLayerName(n, QStringLiteral("TMP2"));
             d.deleteLayer(n);
             d.addLayer(QStringLiteral("TMP"));
         }},
        {"current layer", [](Drawing &d) { d.setCurrentLayer(layer(d, "A-DOOR")); }},
        {"move objects to another layer", [](Drawing &d) {
             d.setEntityLayer(handle(d, "100"), QStringLiteral("A-DOOR"));
             d.setEntityLayer(handle(d, "102"), QStringLiteral("EMPTY"));
             d.setEntityLayer(handle(d, "101"), QStringLiteral("EMPTY"));
         }},
        {"merge by moving then deleting", [](Drawing &d) {
             // Every object leaves A-DOOR first, so the layer is empty before deleteLayer is
             // called.
             for (EntityId e : d.layerEntities(layer(d, "A-DOOR")))
                 d.setEntityLayer(e, QStringLiteral("A-WALL-NEW"));
             d.deleteLayer(layer(d, "A-DOOR"));
         }},
        {"object colour, linetype, text", [](Drawing &d) {
             d.setEntityColor(handle(d, "100"), 1);
             // 256 is the DXF colour number meaning ByLayer, just as "BYLAYER" is for the linetype
             // below.
             d.setEntityColor(handle(d, "101"), 256);
             d.setEntityLinetype(handle(d, "108"), QStringLiteral("BYLAYER"));
             d.setEntityLinetype(handle(d, "102"), QStringLiteral("DASHED"));
             d.setEntityText(handle(d, "104"), QStringLiteral("壁 W"));
         }},
        {"viewport freeze", [](Drawing &d) {
             d.setViewportLayerFrozen(handle(d, "110"), layer(d, "A-DOOR"), true);
         }},
        {"delete layer frozen in a viewport", [](Drawing &d) {
             // The viewport refers to EMPTY before EMPTY is deleted; after undo the viewport must
             // list it by name again instead of "?".
             d.setViewportLayerFrozen(handle(d, "110"), layer(d, "EMPTY"), true);
             d.deleteLayer(layer(d, "EMPTY"));
         }},
    };
    return list;
}

} // namespace

TEST(DxfUndo, EachChangeUndoneAndRedoneExactly)
{
    const QByteArray source = hosttest::testDrawing();
    for (const Change &c : changes())
        checkUndoRedo(source, c);
}

TEST(DxfUndo, SamplesInEveryFormUndoExactly)
{
    if (!dxftest::haveSamples())
        GTEST_SKIP() << "no samples";
    for (const QString &name : dxftest::sampleNames()) {
        const QByteArray bytes = dxftest::readAll(dxftest::samplesDir() + QLatin1Char('/') + name);
        // Files the model refuses to read are skipped instead of failed. The probe parse passes
        // the file name, while checkUndoRedo parses again without it.
        std::unique_ptr<Drawing> probe;
        try {
            probe = Drawing::fromBytes(bytes, name);
        } catch (const acad::AcadError &) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        checkUndoRedo(bytes, {"add, rename, toggle every layer", [](Drawing &d) {
                                  // n is read before the layer is added, so the loop never touches
                                  // the new layer.
                                  const int n = d.layerCount();
                                  for (int i = 0; i < n; ++i) {
                                      const LayerId l = d.layerAt(i);
                                      // The current layer is left alone because freezing it is
                                      // refused with InvalidLayer, as
                                      // StepStoppedByAnErrorIsUndoneWhole shows.
                                      if (l == d.currentLayer())
                                          continue;
                                      d.setLayerOn(l, !d.layerOn(l));
                                      d.setLayerFrozen(l, !d.layerFrozen(l));
                                  }
                                  // Adding a layer makes the bytes change even in a sample whose
                                  // only layer is the current one.
                                  const LayerId added = d.addLayer(QStringLiteral("UNDO-NEW"));
                                  d.setLayerName(added, QStringLiteral("UNDO-NEW2"));
                                  d.setCurrentLayer(added);
                              }});
    }
}

// A file of objects only: no header, no tables.  The layers its objects
// name get their table records (and the file its layer table and header)
// when first changed; undo takes all of that back.
TEST(DxfUndo, LayersTheTableLacksUndoExactly)
{
    const QByteArray source = hosttest::dxfFromLines({
        "0 SECTION", "2 ENTITIES",
        "0 LINE", "8 WALL", "10 0.0", "20 0.0", "30 0.0", "11 10.0", "21 0.0", "31 0.0",
        "0 LINE", "8 DOOR", "10 0.0", "20 5.0", "30 0.0", "11 10.0", "21 5.0", "31 0.0",
        "0 ENDSEC", "0 EOF"});
    const std::vector<Change> list = {
        {"a layer only objects name, changed", [](Drawing &d) { d.setLayerColor(layer(d, "WALL"), 3); }},
        {"made current", [](Drawing &d) { d.setCurrentLayer(layer(d, "WALL")); }},
        {"current, then another current", [](Drawing &d) {
             d.setCurrentLayer(layer(d, "WALL"));
             d.setCurrentLayer(layer(d, "DOOR"));
         }},
        {"its last object moved away", [](Drawing &d) {
             // DOOR holds one LINE, so after this move the layer has no objects left.
             d.setEntityLayer(d.layerEntities(layer(d, "DOOR")).front(), QStringLiteral("WALL"));
         }},
        {"renamed", [](Drawing &d) { d.setLayerName(layer(d, "WALL"), QStringLiteral("W2")); }},
        {"added", [](Drawing &d) { d.addLayer(QStringLiteral("NEW")); }},
    };
    for (const Change &c : list)
        checkUndoRedo(source, c);
}

TEST(DxfUndo, StepsNestAndEachLooseChangeIsAStep)
{
    auto dr = Drawing::fromBytes(hosttest::testDrawing());
    const QByteArray b0 = dr->toBytes();
    // A change made outside any open step becomes a step of its own.
    dr->setLayerOn(layer(*dr, "A-DOOR"), false); // a step of its own
    const QByteArray b1 = dr->toBytes();
    // The inner begin and end only nest. Everything up to the outer end forms one step named
    // "outer".
    dr->beginUndoStep(QStringLiteral("outer"));
    dr->setLayerColor(layer(*dr, "A-DOOR"), 2);
    dr->beginUndoStep(QStringLiteral("inner"));
    dr->setLayerLocked(layer(*dr, "A-DOOR"), true);
    dr->endUndoStep();
    dr->setLayerOn(layer(*dr, "EMPTY"), false);
    dr->endUndoStep();
    dr->endUndoStep(); // unbalanced: nothing
    const QByteArray b2 = dr->toBytes();

    EXPECT_EQ(dr->undoName(), QStringLiteral("outer"));
    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), b1);
    // Two undos reach the loaded state: the loose change and the outer step.
    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), b0);
    EXPECT_FALSE(dr->undo());
    ASSERT_TRUE(dr->redo());
    ASSERT_TRUE(dr->redo());
    EXPECT_EQ(dr->toBytes(), b2);
    EXPECT_FALSE(dr->redo());

    // A new change after an undo drops what could be redone.
    ASSERT_TRUE(dr->undo());
    // After an undo back to b1, this change clears the redo list.
    dr->setLayerOn(layer(*dr, "LOCKED"), false);
    EXPECT_FALSE(dr->canRedo());
    // A step that changed nothing is no step.
    dr->beginUndoStep(QStringLiteral("nothing"));
    // LOCKED is already off from the call above, so this step records nothing and the previous
    // step's name stays on top.
    dr->setLayerOn(layer(*dr, "LOCKED"), false);
    dr->endUndoStep();
    EXPECT_NE(dr->undoName(), QStringLiteral("nothing"));
}

TEST(DxfUndo, StepStoppedByAnErrorIsUndoneWhole)
{
    auto dr = Drawing::fromBytes(hosttest::testDrawing());
    const QByteArray before = dr->toBytes();
    dr->beginUndoStep(QStringLiteral("partial"));
    dr->setLayerOn(layer(*dr, "A-DOOR"), false);
    dr->setLayerName(layer(*dr, "EMPTY"), QStringLiteral("E2"));
    // Each refused call raises an error but leaves the step open. The rename and the switch-off
    // that succeeded stay, and are undone together as one step.
    EXPECT_EQ(dxftest::errorOf([&] { dr->setLayerFrozen(dr->currentLayer(), true); }),
              acad::err::InvalidLayer);
    EXPECT_EQ(dxftest::errorOf([&] { dr->deleteLayer(layer(*dr, "A-DOOR")); }),
              acad::err::LockedOrInUse);
    dr->endUndoStep();
    const QByteArray after = dr->toBytes();
    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), before);
    EXPECT_FALSE(dr->canUndo());
    ASSERT_TRUE(dr->redo());
    EXPECT_EQ(dr->toBytes(), after);

    // Undo while a step is open closes it: what it held is one step.
    dr->beginUndoStep(QStringLiteral("open"));
    dr->setLayerOn(layer(*dr, "LOCKED"), false);
    ASSERT_TRUE(dr->undo());
    EXPECT_EQ(dr->toBytes(), after);
    dr->endUndoStep(); // the opener's end comes late: nothing
    // The late endUndoStep() neither opens a new step nor clears what can be redone.
    EXPECT_TRUE(dr->canRedo());
}

TEST(DxfUndo, HistoryIsBoundedAndKeptAcrossSave)
{
    QTemporaryDir dir;
    auto dr = Drawing::fromBytes(hosttest::testDrawing());
    // With a limit of 3, only the last three of the five colour steps are kept. They set 3, 4 and
    // 5, so undoing all of them leaves colour 2.
    dr->setUndoLimit(3);
    const LayerId l = layer(*dr, "A-DOOR");
    for (int c = 1; c <= 5; ++c)
        dr->setLayerColor(l, c);
    const QString path = dir.filePath(QStringLiteral("a.dxf"));
    // Saving in between keeps the history. The undos then move the drawing away from the saved
    // colour 5, so it is dirty.
    dr->save(path);
    int undone = 0;
    while (dr->undo())
        ++undone;
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(dr->layerColor(l), 2);
    EXPECT_TRUE(dr->isDirty());
    // clearUndo empties both the undo list and the redo list.
    dr->clearUndo();
    EXPECT_FALSE(dr->canUndo());
    EXPECT_FALSE(dr->canRedo());
}
