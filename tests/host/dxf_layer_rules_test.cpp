// The layer rules of the drawing model as a table of cases, and what a
// change writes into the file.
#include "dxf_test_util.h"
#include "host_test_drawing.h"

using namespace dxftest;
using host::Drawing;
using host::EntityId;
using host::LayerId;
using host::NoEntity;
using host::NoLayer;
namespace err = acad::err;

namespace {

// One row of the rule table: a label that SCOPED_TRACE shows on failure, a call run against a
// freshly loaded drawing, and the error code errorOf is expected to report for that call.
struct RuleCase {
    const char *what;
    std::function<void(Drawing &)> call;
    long error; // 0: accepted
};

// The example drawing (R2000, ANSI_932) with current layer A-WALL-NEW, and
// the R12 fixture.
std::unique_ptr<Drawing> example()
{
    // Each call reads the file again, so every caller owns a separate Drawing and an edit made in
    // one case cannot reach another.
    auto d = Drawing::load(examplePath());
    // The file's $CLAYER names layer "0" (the "current layer" row of ChangesRewriteOnlyTheirValues
    // replaces exactly that text). Without this step, the cases about freezing, renaming or
    // deleting the current layer would act on a layer that is not current.
    d->setCurrentLayer(d->findLayer(QStringLiteral("A-WALL-NEW")));
    return d;
}

// Looks a layer up by name and records a failure naming it when it is missing. The lookup still
// returns NoLayer, so the calling code goes on and passes NoLayer to the method under test.
LayerId L(Drawing &d, const char *name)
{
    const LayerId l = d.findLayer(QString::fromUtf8(name));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
    // return void.
    EXPECT_NE(l, NoLayer) << name;
    return l;
}

} // namespace

// Every row runs on its own copy of the example drawing. The row passes when errorOf gives the
// listed code, and 0 means the call went through.
TEST(DxfLayerRules, TableOfCases)
{
    // The rows check the model's rules, not just the file format. Limits on names, colours and
    // lineweights, and refusals tied to the current layer, layer "0", Defpoints and layers still
    // in use, all come back as acad::err codes.
    const RuleCase cases[] = {
        // Names
        {"add empty name", [](Drawing &d) { d.addLayer(QString()); }, err::InvalidInput},
        {"add 255 characters", [](Drawing &d) { d.addLayer(QString(255, QLatin1Char('x'))); }, 0},
        {"add 256 characters", [](Drawing &d) { d.addLayer(QString(256, QLatin1Char('x'))); },
         err::InvalidInput},
        {"add Japanese name", [](Drawing &d) { d.addLayer(QStringLiteral("設備-照明")); }, 0},
        {"add name with spaces and -", [](Drawing &d) { d.addLayer(QStringLiteral("A WALL-x")); }, 0},
        // Rename
        {"rename 0", [](Drawing &d) { d.setLayerName(L(d, "0"), QStringLiteral("ZERO")); },
         err::InvalidInput},
        {"rename to another layer's name, other case",
         [](Drawing &d) { d.setLayerName(L(d, "A-DOOR-NEW"), QStringLiteral("a-glaz-new")); },
         err::DuplicateKey},
        {"rename to own name, other case",
         [](Drawing &d) { d.setLayerName(L(d, "A-DOOR-NEW"), QStringLiteral("a-door-new")); }, 0},
        {"rename to invalid name",
         [](Drawing &d) { d.setLayerName(L(d, "A-DOOR-NEW"), QStringLiteral("A:DOOR")); },
         err::InvalidInput},
        {"rename to empty", [](Drawing &d) { d.setLayerName(L(d, "A-DOOR-NEW"), QString()); },
         err::InvalidInput},
        {"rename current layer",
         [](Drawing &d) { d.setLayerName(L(d, "A-WALL-NEW"), QStringLiteral("A-WALL-NEU")); }, 0},
        // Delete
        {"delete 0", [](Drawing &d) { d.deleteLayer(L(d, "0")); }, err::LockedOrInUse},
        {"delete Defpoints", [](Drawing &d) { d.deleteLayer(L(d, "defpoints")); }, err::LockedOrInUse},
        {"delete current layer", [](Drawing &d) { d.deleteLayer(L(d, "A-WALL-NEW")); },
         err::LockedOrInUse},
        {"delete layer with objects", [](Drawing &d) { d.deleteLayer(L(d, "A-GLAZ-NEW")); },
         err::LockedOrInUse},
        {"delete layer with objects only inside a block",
         [](Drawing &d) {
             // Move the model-space columns away; the block COL-400 still
             // has objects on S-COLS-EXST.
             for (EntityId e : d.layerEntities(L(d, "S-COLS-EXST")))
                 d.setEntityLayer(e, QStringLiteral("0"));
             // The move empties the list that layerEntities gives. Because of this check, the
             // LockedOrInUse that follows can only come from the objects inside the block
             // definition, which layerEntities does not list.
             EXPECT_TRUE(d.layerEntities(L(d, "S-COLS-EXST")).empty());
             // This must throw: the error the row checks is the one raised here. If the delete
             // were accepted, errorOf would report 0.
             d.deleteLayer(L(d, "S-COLS-EXST"));
         },
         err::LockedOrInUse},
        {"delete unused layer",
         [](Drawing &d) { d.deleteLayer(d.addLayer(QStringLiteral("TEMP"))); }, 0},
        // Current layer and freezing
        {"freeze current layer", [](Drawing &d) { d.setLayerFrozen(L(d, "A-WALL-NEW"), true); },
         err::InvalidLayer},
        {"thaw current layer", [](Drawing &d) { d.setLayerFrozen(L(d, "A-WALL-NEW"), false); }, 0},
        {"make frozen layer current", [](Drawing &d) { d.setCurrentLayer(L(d, "E-POWR-NEW")); },
         err::InvalidLayer},
        {"turn current layer off", [](Drawing &d) { d.setLayerOn(L(d, "A-WALL-NEW"), false); }, 0},
        {"lock current layer", [](Drawing &d) { d.setLayerLocked(L(d, "A-WALL-NEW"), true); }, 0},
        // Colour, lineweight, linetype
        {"colour 0", [](Drawing &d) { d.setLayerColor(L(d, "A-DOOR-NEW"), 0); }, err::InvalidInput},
        {"colour 256", [](Drawing &d) { d.setLayerColor(L(d, "A-DOOR-NEW"), 256); }, err::InvalidInput},
        {"colour 1", [](Drawing &d) { d.setLayerColor(L(d, "A-DOOR-NEW"), 1); }, 0},
        {"colour 255", [](Drawing &d) { d.setLayerColor(L(d, "A-DOOR-NEW"), 255); }, 0},
        {"lineweight 7", [](Drawing &d) { d.setLayerLineweight(L(d, "A-DOOR-NEW"), 7); },
         err::InvalidInput},
        {"lineweight -1 (by layer)", [](Drawing &d) { d.setLayerLineweight(L(d, "A-DOOR-NEW"), -1); },
         err::InvalidInput},
        {"lineweight 211", [](Drawing &d) { d.setLayerLineweight(L(d, "A-DOOR-NEW"), 211); }, 0},
        {"lineweight -3", [](Drawing &d) { d.setLayerLineweight(L(d, "A-WALL-NEW"), -3); }, 0},
        {"linetype not loaded",
         [](Drawing &d) { d.setLayerLinetype(L(d, "A-DOOR-NEW"), QStringLiteral("DASHDOT")); },
         err::KeyNotFound},
        {"linetype ByLayer",
         [](Drawing &d) { d.setLayerLinetype(L(d, "A-DOOR-NEW"), QStringLiteral("ByLayer")); },
         err::KeyNotFound},
        {"linetype loaded, other case",
         [](Drawing &d) { d.setLayerLinetype(L(d, "A-DOOR-NEW"), QStringLiteral("dashed")); }, 0},
        // Erased layers and indexes
        {"property of a deleted layer",
         [](Drawing &d) {
             // A layer added and deleted at once, so the case needs no knowledge of the fixture.
             const LayerId l = d.addLayer(QStringLiteral("GONE"));
             d.deleteLayer(l);
             // After deletion, the id still refers to an erased record. A property read then
             // throws ObjectErased instead of returning a value.
             d.layerOn(l);
         },
         err::ObjectErased},
        {"layer index out of range", [](Drawing &d) { d.layerAt(d.layerCount()); }, err::InvalidIndex},
        // Entities
        {"object to a missing layer",
         [](Drawing &d) { d.setEntityLayer(d.layerEntities(L(d, "A-GLAZ-NEW"))[0], QStringLiteral("NOPE")); },
         err::KeyNotFound},
        {"object colour 257",
         [](Drawing &d) { d.setEntityColor(d.layerEntities(L(d, "A-GLAZ-NEW"))[0], 257); },
         err::InvalidInput},
        {"object linetype not loaded",
         [](Drawing &d) {
             // The same first object on A-GLAZ-NEW as the neighbouring rows, which the "text of a
             // line" row treats as a line.
             d.setEntityLinetype(d.layerEntities(L(d, "A-GLAZ-NEW"))[0], QStringLiteral("DASHDOT"));
         },
         err::KeyNotFound},
        {"text of a line",
         [](Drawing &d) { d.setEntityText(d.layerEntities(L(d, "A-GLAZ-NEW"))[0], QStringLiteral("x")); },
         err::InvalidInput},
    };
    // Rows that rename or delete would break later rows if they shared a drawing, for example
    // "delete current layer" after "rename current layer".
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = example();
        // errorOf runs the call and turns a thrown error into its code; a call that throws nothing
        // counts as 0.
        EXPECT_EQ(errorOf([&] { c.call(*d); }), c.error);
    }
}

// Refused characters must fail in both addLayer and setLayerName, and must leave the table as it
// was.
TEST(DxfLayerRules, EveryForbiddenCharacterIsRefused)
{
    auto d = example();
    const int before = d->layerCount();
    // Walks the 13 characters of the literal one at a time; the backslash and the quote are
    // escaped in the source.
    for (QChar c : QStringLiteral("<>/\\\":;?*|,=`")) {
        SCOPED_TRACE(QString(c).toStdString());
        // The character sits inside the name ("A<c>B"), so a check that only looked at the first
        // or last character would not pass.
        EXPECT_EQ(errorOf([&] { d->addLayer(QStringLiteral("A") + c + QStringLiteral("B")); }),
                  err::InvalidInput);
        // Here the character is the last one of the new name ("X<c>").
        EXPECT_EQ(errorOf([&] { d->setLayerName(L(*d, "A-DOOR-NEW"), QStringLiteral("X") + c); }),
                  err::InvalidInput);
    }
    // No failed add may leave a layer behind.
    EXPECT_EQ(d->layerCount(), before);
    // No failed rename may change the old name.
    EXPECT_NE(d->findLayer(QStringLiteral("A-DOOR-NEW")), NoLayer);
}

// Lookups and adds compare names without regard to letter case, yet each layer keeps the spelling
// it was given.
TEST(DxfLayerRules, NamesAreFoundAndAddedIgnoringCase)
{
    auto d = example();
    const LayerId wall = L(*d, "A-WALL-NEW");
    EXPECT_EQ(d->findLayer(QStringLiteral("a-wall-new")), wall);
    // Only the Latin letters differ between the two spellings; the Japanese characters must match
    // as they are.
    EXPECT_EQ(d->findLayer(QStringLiteral("a-壁-既存")), L(*d, "A-壁-既存"));
    const int count = d->layerCount();
    // Adding a name that exists in another case returns the existing id rather than adding a
    // layer. This differs from renaming to another layer's name, which the rule table expects to
    // fail with DuplicateKey.
    EXPECT_EQ(d->addLayer(QStringLiteral("a-Wall-NEW")), wall);
    EXPECT_EQ(d->layerCount(), count);
    // The stored spelling stays the one from the file, not the one passed to addLayer.
    EXPECT_EQ(str(d->layerName(wall)), "A-WALL-NEW");
    // Names are compared whole: a prefix finds nothing.
    EXPECT_EQ(d->findLayer(QStringLiteral("A-WALL")), NoLayer);
    // A case-only rename keeps the layer findable under both spellings.
    d->setLayerName(wall, QStringLiteral("a-wall-new"));
    EXPECT_EQ(d->findLayer(QStringLiteral("A-WALL-NEW")), wall);
    // After a rename that only changes letter case, the name reads back in the new spelling.
    EXPECT_EQ(str(d->layerName(wall)), "a-wall-new");
}

// Objects find their layer by its name as the table spells it or in other
// letters: of two records whose names differ only in letter case the one
// they spell, else the first; layer "0" for a name of blanks; wherever in
// the file the table lies.
TEST(DxfLayerRules, ObjectsFindTheLayerTheySpellElseTheFirstOfTheirName)
{
    // A local LINE builder that always writes a handle, so each object can be found with
    // findEntity.
    const auto line = [](const char *handle, const char *layer) {
        return std::string("  0\nLINE\n  5\n") + handle + "\n  8\n" + layer +
               "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
    };
    // Four records: "0", "Wall" with colour 1, "WALL" with colour 2, and a name of three blanks
    // with colour 3. The 70 count of 4 matches them.
    const std::string table = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     4\n"
                              "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                              "  0\nLAYER\n  2\nWall\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n"
                              "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     2\n  6\nCONTINUOUS\n"
                              "  0\nLAYER\n  2\n   \n 70\n     0\n 62\n     3\n  6\nCONTINUOUS\n"
                              "  0\nENDTAB\n  0\nENDSEC\n";
    // Handles 30 to 33 spell the layer as Wall, WALL, wall and blanks, one spelling each.
    const std::string entities = "  0\nSECTION\n  2\nENTITIES\n" + line("30", "Wall") + line("31", "WALL") +
                                 line("32", "wall") + line("33", "   ") + "  0\nENDSEC\n";
    const std::string header = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
    // With the table after the entities, the layer names of the objects must be resolved only once
    // the whole file has been read.
    for (const bool tableFirst : {true, false}) {
        const std::string text = header + (tableFirst ? table + entities : entities + table) + "  0\nEOF\n";
        const auto d = Drawing::fromBytes(QByteArray::fromStdString(text));
        // "wall" matches neither record exactly, so the lookup lands on the first record of the
        // name, "Wall", whose colour is 1.
        const LayerId wall = d->findLayer(QStringLiteral("wall"));
        ASSERT_NE(wall, NoLayer);
        EXPECT_EQ(d->layerColor(wall), 1) << "the first record of the name";
        const LayerId upper = d->findLayer(QStringLiteral("WALL"));
        EXPECT_EQ(d->layerColor(upper), 2) << "the record of that spelling";
        // 30 spells "Wall", which is the first record; 32 spells "wall", which matches no record
        // exactly. Both must land on the first record.
        for (const char *h : {"30", "32"})
            EXPECT_EQ(d->entityLayerId(d->findEntity(QString::fromLatin1(h))), wall) << h << tableFirst;
        // 31 spells "WALL" exactly, so it takes that record (colour 2), not the first one.
        EXPECT_EQ(d->entityLayerId(d->findEntity(QStringLiteral("31"))), upper) << tableFirst;
        // A name made only of blanks goes to layer "0", not to the record whose name is three
        // blanks (colour 3).
        EXPECT_EQ(d->entityLayerId(d->findEntity(QStringLiteral("33"))), d->findLayer(QStringLiteral("0")))
            << tableFirst;
    }
}

// A new layer's defaults as the model reports them, and the record and handle it gets when saved.
TEST(DxfLayerRules, NewLayerDefaultsAndHandle)
{
    auto d = example();
    // Taken before the add, so $HANDSEED here is the value the new handle should come from.
    const QByteArray before = d->toBytes();
    const LayerId l = d->addLayer(QStringLiteral("Z-NEW-LAYER"));
    EXPECT_TRUE(d->layerOn(l));
    EXPECT_FALSE(d->layerFrozen(l));
    EXPECT_FALSE(d->layerLocked(l));
    EXPECT_TRUE(d->layerPlottable(l));
    EXPECT_EQ(d->layerColor(l), 7);
    EXPECT_EQ(str(d->layerLinetype(l)), "Continuous");
    // -3 is the default lineweight. The rule table accepts -3 and refuses -1.
    EXPECT_EQ(d->layerLineweight(l), -3);
    // A new layer goes at the end of the layer order.
    EXPECT_EQ(d->layerIndex(l), d->layerCount() - 1);
    // Reloaded: a record with a fresh handle, owned by the layer table, and
    // $HANDSEED above it.
    const auto again = Drawing::fromBytes(d->toBytes());
    const LayerId m = again->findLayer(QStringLiteral("Z-NEW-LAYER"));
    ASSERT_NE(m, NoLayer);
    const QByteArray bytes = again->toBytes();
    // The CRLF on both sides matches the name's own line, not a longer name that contains it.
    const qsizetype at = bytes.indexOf("\r\nZ-NEW-LAYER\r\n");
    // The stretch runs from the last "LAYER\r\n" before the name up to the name. It therefore
    // holds the groups written ahead of group 2 (handle, owner and subclass markers), and the
    // checks below look only there.
    const QByteArray record = bytes.mid(bytes.lastIndexOf("LAYER\r\n", at), at - bytes.lastIndexOf("LAYER\r\n", at));
    EXPECT_TRUE(record.contains("\r\n330\r\n2\r\n")) << record.toStdString();
    EXPECT_TRUE(record.contains("AcDbLayerTableRecord"));
    // A new record carries no extension dictionary reference.
    EXPECT_FALSE(record.contains("{ACAD_XDICTIONARY"));
    // The +5 skips the five bytes of "  5\r\n" so that the value starts at the handle.
    const qsizetype h = record.indexOf("  5\r\n") + 5;
    const QByteArray handle = record.mid(h, record.indexOf("\r\n", h) - h);
    // The handle is the old $HANDSEED, which moved past it.
    auto seed = [](const QByteArray &b) {
        // The +16 skips "$HANDSEED\r\n  5\r\n": 9 + 2 + 3 + 2 bytes. The value is then read as hex
        // up to the next CRLF.
        const qsizetype s = b.indexOf("$HANDSEED\r\n  5\r\n") + 16;
        return b.mid(s, b.indexOf("\r\n", s) - s).toULongLong(nullptr, 16);
    };
    EXPECT_EQ(handle.toULongLong(nullptr, 16), seed(before));
    // In the old file the pattern matches only the $HANDSEED entry itself. A count of 1 therefore
    // shows that no object held that handle before.
    EXPECT_EQ(before.count("\r\n  5\r\n" + handle + "\r\n"), 1) << "handle in use";
    // The seed in the saved file must be larger than the handle just used, so a later add cannot
    // give out the same handle again.
    EXPECT_GT(seed(bytes), handle.toULongLong(nullptr, 16));
}

// Each edit must rewrite only its own values and keep the rest of the file byte for byte.
TEST(DxfLayerRules, ChangesRewriteOnlyTheirValues)
{
    // Each change against the unchanged file: the lines that differ.
    struct Case {
        // Each removed stretch begins at the layer name, so indexOf anchors it in that layer's
        // record. Text such as " 70\r\n     0\r\n" appears in many records. For example, locking
        // writes flag 4 into group 70 where freezing writes 1, and an off layer's colour is
        // written negated (-1 becomes -42).
        const char *what;
        // Each change runs on an unedited copy of the file. The linetype row passes "hidden" and
        // expects the loaded spelling HIDDEN, and the plot rows add a 290 group or flip its value.
        std::function<void(Drawing &)> change;
        QByteArray removed, added; // the one changed stretch
    } cases[] = {
        {"colour keeps the off sign",
         [](Drawing &d) { d.setLayerColor(L(d, "A-WALL-DEMO"), 42); },
         "A-WALL-DEMO\r\n 70\r\n     0\r\n 62\r\n    -1\r\n", "A-WALL-DEMO\r\n 70\r\n     0\r\n 62\r\n   -42\r\n"},
        {"off", [](Drawing &d) { d.setLayerOn(L(d, "A-DOOR-NEW"), false); },
         "A-DOOR-NEW\r\n 70\r\n     0\r\n 62\r\n     3\r\n", "A-DOOR-NEW\r\n 70\r\n     0\r\n 62\r\n    -3\r\n"},
        {"freeze", [](Drawing &d) { d.setLayerFrozen(L(d, "A-DOOR-NEW"), true); },
         "A-DOOR-NEW\r\n 70\r\n     0\r\n", "A-DOOR-NEW\r\n 70\r\n     1\r\n"},
        {"frozen in new viewports off",
         [](Drawing &d) { d.setLayerFrozenInNewViewports(L(d, "M-HVAC-NEW"), false); },
         "M-HVAC-NEW\r\n 70\r\n     2\r\n", "M-HVAC-NEW\r\n 70\r\n     0\r\n"},
        {"lock", [](Drawing &d) { d.setLayerLocked(L(d, "A-DOOR-NEW"), true); },
         "A-DOOR-NEW\r\n 70\r\n     0\r\n", "A-DOOR-NEW\r\n 70\r\n     4\r\n"},
        {"not plotted adds 290",
         [](Drawing &d) { d.setLayerPlottable(L(d, "A-DOOR-NEW"), false); },
         "A-DOOR-NEW\r\n 70\r\n     0\r\n 62\r\n     3\r\n  6\r\nContinuous\r\n370",
         "A-DOOR-NEW\r\n 70\r\n     0\r\n 62\r\n     3\r\n  6\r\nContinuous\r\n290\r\n     0\r\n370"},
        {"plotted again", [](Drawing &d) { d.setLayerPlottable(L(d, "P-PIPE-DEMO"), true); },
         "P-PIPE-DEMO\r\n 70\r\n     0\r\n 62\r\n     5\r\n  6\r\nDASHED\r\n290\r\n     0\r\n",
         "P-PIPE-DEMO\r\n 70\r\n     0\r\n 62\r\n     5\r\n  6\r\nDASHED\r\n290\r\n     1\r\n"},
        {"lineweight", [](Drawing &d) { d.setLayerLineweight(L(d, "A-WALL-NEW"), 25); },
         "Continuous\r\n370\r\n    50\r\n", "Continuous\r\n370\r\n    25\r\n"},
        {"linetype", [](Drawing &d) { d.setLayerLinetype(L(d, "A-DOOR-NEW"), QStringLiteral("hidden")); },
         "     3\r\n  6\r\nContinuous\r\n", "     3\r\n  6\r\nHIDDEN\r\n"},
        {"current layer", [](Drawing &d) { d.setCurrentLayer(L(d, "A-DOOR-NEW")); },
         "$CLAYER\r\n  8\r\n0\r\n", "$CLAYER\r\n  8\r\nA-DOOR-NEW\r\n"},
    };
    // The raw file is used, not example(). example() makes A-WALL-NEW current, which would rewrite
    // $CLAYER and add a second changed stretch to every row.
    const QByteArray original = readAll(examplePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Drawing::fromBytes(original);
        c.change(*d);
        EXPECT_TRUE(d->isDirty());
        const QByteArray out = d->toBytes();
        // The first match is used, and the replace below acts at that position.
        const qsizetype at = original.indexOf(c.removed);
        ASSERT_GE(at, 0) << "fixture text not found";
        QByteArray expected = original;
        // The expected output is the original with the one stretch exchanged: removed.size() bytes
        // at that position.
        expected.replace(at, c.removed.size(), c.added);
        // EXPECT_TRUE on == keeps gtest from printing both whole files when they differ.
        EXPECT_TRUE(out == expected) << "the file changed elsewhere too";
    }
}

// Setters given the value a layer already has must write nothing.
TEST(DxfLayerRules, NoChangeWhenTheValueIsAlreadySet)
{
    auto d = example();
    // Taken after example() has changed the current layer, so only the setters below are tested.
    const QByteArray before = d->toBytes();
    d->setDirty(false);
    const LayerId l = L(*d, "A-DOOR-NEW");
    // A-DOOR-NEW is on, thawed, unlocked and has no 290 group. Each call therefore repeats the
    // state the file already holds.
    d->setLayerOn(l, true);
    d->setLayerFrozen(l, false);
    d->setLayerLocked(l, false);
    d->setLayerPlottable(l, true);
    // "Continuous" is the spelling the file holds for A-DOOR-NEW; see the linetype row above.
    d->setLayerLinetype(l, QStringLiteral("Continuous"));
    // In particular, setLayerPlottable(true) must not add a "290 1" group to a record that had
    // none.
    EXPECT_TRUE(d->toBytes() == before);
}

// Renaming reaches every place the R12 fixture names a layer, and reading the file back gives the
// same assignments.
TEST(DxfLayerRules, RenameUpdatesEveryReference)
{
    // R12: objects in blocks, ATTRIB/SEQEND of an INSERT, VERTEX/SEQEND of a
    // POLYLINE, $CLAYER and the viewport's frozen-layer names.
    auto d = Drawing::fromBytes(r12Fixture());
    EXPECT_EQ(str(d->versionName()), "R12");
    EXPECT_EQ(str(d->layerName(d->currentLayer())), "WALL");
    // Found by the other case spelling, as any lookup is.
    d->setLayerName(d->findLayer(QStringLiteral("wall")), QStringLiteral("MAUER"));
    d->setLayerName(d->findLayer(QStringLiteral("DOOR")), QStringLiteral("TUER"));
    d->setLayerName(d->findLayer(QStringLiteral("INBLOCK")), QStringLiteral("IM-BLOCK"));
    const QByteArray out = d->toBytes();
    // r12Fixture uses LF endings. Newlines on both sides match whole value lines only, so "WALL"
    // inside a longer name does not count.
    for (const char *old : {"\nWALL\n", "\nDOOR\n", "\nINBLOCK\n"})
        EXPECT_FALSE(out.contains(old)) << old;
    // The count adds up one occurrence per reference kind in the comment: 1 + 1 + 1 + 5 + 1 = 9.
    EXPECT_EQ(out.count("\nMAUER\n"), 1 /*table*/ + 1 /*$CLAYER*/ + 1 /*LINE*/ + 5 /*POLYLINE..SEQEND*/ + 1 /*viewport*/);
    // One in the table plus three objects that name DOOR.
    EXPECT_EQ(out.count("\nTUER\n"), 1 + 3);
    // The table record plus the one object inside the block.
    EXPECT_EQ(out.count("\nIM-BLOCK\n"), 2);
    // The viewport's list keeps its order: the renamed entry stays ahead of UNUSED.
    EXPECT_TRUE(out.contains("1003\nMAUER\n1003\nUNUSED\n"));
    // Read back: the same objects on the renamed layers.
    const auto again = Drawing::fromBytes(out);
    EXPECT_EQ(str(again->layerName(again->currentLayer())), "MAUER");
    EXPECT_EQ(again->layerObjectCount(again->findLayer(QStringLiteral("MAUER"))), 2);
    EXPECT_EQ(again->layerObjectCount(again->findLayer(QStringLiteral("IM-BLOCK"))), 1);
    // viewports(1) lists the viewports of layout 1, the paper space layout that entitySpace
    // reports for the fixture's viewport.
    const auto vps = again->viewports(1);
    ASSERT_EQ(vps.size(), 1u);
    ASSERT_EQ(vps[0].frozenLayers.size(), 2u);
    // The first frozen entry resolves to the renamed layer after the reload.
    EXPECT_EQ(vps[0].frozenLayers[0], again->findLayer(QStringLiteral("MAUER")));
}

// Deleting a layer also removes it from every viewport's frozen list. In R12 this is a name in
// xdata; in R2000 it is a 331 handle.
TEST(DxfLayerRules, DeleteDropsViewportEntries)
{
    // R12: the name in the viewport's xdata list.
    {
        auto d = Drawing::fromBytes(r12Fixture());
        // INBLOCK still holds an object inside a block, so it cannot be deleted.
        EXPECT_EQ(errorOf([&] { d->deleteLayer(d->findLayer(QStringLiteral("INBLOCK"))); }),
                  err::LockedOrInUse);
        // The fixture holds a layer whose name contains '|', a character that addLayer would
        // refuse. Deleting it is refused as well.
        EXPECT_EQ(errorOf([&] { d->deleteLayer(d->findLayer(QStringLiteral("XREF|WALL"))); }),
                  err::LockedOrInUse);
        // UNUSED has no objects but sits in the viewport's frozen list. Deleting it must take the
        // name out of the list.
        d->deleteLayer(d->findLayer(QStringLiteral("UNUSED")));
        const QByteArray out = d->toBytes();
        EXPECT_FALSE(out.contains("UNUSED"));
        // The nested xdata list keeps only WALL.
        EXPECT_TRUE(out.contains("1002\n{\n1003\nWALL\n1002\n}\n"));
        // The fixture has 7 layers; one deleted leaves 6 after the reload.
        EXPECT_EQ(Drawing::fromBytes(out)->layerCount(), 6);
    }
    // R2000: 331 handles.
    {
        auto d = example();
        const auto vp = d->viewports(1);
        ASSERT_EQ(vp.size(), 2u);
        ASSERT_EQ(vp[1].frozenLayers.size(), 2u);
        const LayerId furn = L(*d, "A-FURN-NEW");
        EXPECT_EQ(vp[1].frozenLayers[0], furn);
        // The layer's objects must leave first, or the delete below throws LockedOrInUse.
        for (EntityId e : d->layerEntities(furn))
            d->setEntityLayer(e, QStringLiteral("0"));
        d->deleteLayer(furn);
        // Read again after the delete; the copy taken at 572 still shows both entries.
        const auto after = d->viewports(1)[1].frozenLayers;
        ASSERT_EQ(after.size(), 1u);
        // Only E-LITE-NEW remains.
        EXPECT_EQ(after[0], L(*d, "E-LITE-NEW"));
        const auto again = Drawing::fromBytes(d->toBytes());
        EXPECT_EQ(again->findLayer(QStringLiteral("A-FURN-NEW")), NoLayer);
        EXPECT_EQ(again->viewports(1)[1].frozenLayers.size(), 1u);
    }
}

// R12 has no plot flag and no lineweight. Setting them to anything but the implied values is
// refused, and the implied values are accepted without a change.
TEST(DxfLayerRules, R12HasNoPlotFlagOrLineweight)
{
    auto d = Drawing::fromBytes(r12Fixture());
    const LayerId wall = d->findLayer(QStringLiteral("WALL"));
    EXPECT_TRUE(d->layerPlottable(wall));
    // Not plotted cannot be stored in R12, so false is refused. True matches what layerPlottable
    // reports and is accepted.
    EXPECT_EQ(errorOf([&] { d->setLayerPlottable(wall, false); }), err::InvalidInput);
    EXPECT_EQ(errorOf([&] { d->setLayerPlottable(wall, true); }), 0);
    // Only -3 is accepted, the value a new layer gets by default.
    EXPECT_EQ(errorOf([&] { d->setLayerLineweight(wall, 50); }), err::InvalidInput);
    EXPECT_EQ(errorOf([&] { d->setLayerLineweight(wall, -3); }), 0);
    // Neither accepted call marks the drawing as changed.
    EXPECT_FALSE(d->isDirty());
    EXPECT_TRUE(d->toBytes() == r12Fixture());
    // A new R12 layer has no handle or subclass markers.
    d->addLayer(QStringLiteral("NEU"));
    const QByteArray out = d->toBytes();
    // The new record has only name, flags, colour and linetype, and stands directly before ENDTAB.
    EXPECT_TRUE(out.contains("  0\nLAYER\n  2\nNEU\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n  0\nENDTAB\n"));
    // The table's 70 count goes from the fixture's 7 layers to 8.
    EXPECT_TRUE(out.contains("  0\nTABLE\n  2\nLAYER\n 70\n     8\n"));
}

// With colour-dependent plot styles a layer's style name comes from its colour. With named styles
// it comes from the plot style dictionary.
TEST(DxfLayerRules, PlotStyleNames)
{
    // Colour-dependent plot styles: named after the colour.
    auto d = example();
    // A-DOOR-NEW has colour 3 in the file, so its style name is Color_3.
    EXPECT_EQ(str(d->layerPlotStyleName(L(*d, "A-DOOR-NEW"))), "Color_3");
    // Colours across the range, a layer turned off (negative in the file),
    // and a colour out of the range that a foreign file may hold: named as
    // the colour the layer reads as.
    const LayerId door = L(*d, "A-DOOR-NEW");
    for (const int color : {1, 7, 10, 99, 100, 255}) {
        d->setLayerColor(door, color);
        EXPECT_EQ(str(d->layerPlotStyleName(door)), "Color_" + std::to_string(color));
        // Turning the layer off stores the colour negated, but the name still uses the positive
        // colour, for example Color_7 and not Color_-7.
        d->setLayerOn(door, false);
        EXPECT_EQ(str(d->layerPlotStyleName(door)), "Color_" + std::to_string(color));
        d->setLayerOn(door, true);
    }
    QByteArray odd = readAll(examplePath());
    const qsizetype at = odd.indexOf("  2\r\nA-DOOR-NEW\r\n");
    // The pattern starts with the LF that ends the previous line, so it matches group 62 and not a
    // value that ends in "62".
    const qsizetype code = odd.indexOf("\n 62\r\n", at);
    ASSERT_GT(at, 0);
    ASSERT_GT(code, at);
    // The +6 skips "\n 62\r\n": 1 + 3 + 2 bytes. The value then runs to the next CRLF.
    const qsizetype value = code + 6, end = odd.indexOf("\r\n", value);
    // 300 lies above the 1 to 255 that setLayerColor accepts, so only a file could hold it.
    odd.replace(value, end - value, "   300");
    auto o = Drawing::fromBytes(odd);
    const LayerId oddDoor = o->findLayer(QStringLiteral("A-DOOR-NEW"));
    // The expected name uses whatever colour layerColor reports for the odd value. The test does
    // not fix how 300 is read, only that the name agrees with it.
    EXPECT_EQ(str(o->layerPlotStyleName(oddDoor)), "Color_" + std::to_string(o->layerColor(oddDoor)));
    // Named plot styles: the name in the plot style dictionary.
    QByteArray named = readAll(examplePath());
    // A $PSTYLEMODE value of 0 switches the drawing to named plot styles.
    named.replace("$PSTYLEMODE\r\n290\r\n     1", "$PSTYLEMODE\r\n290\r\n     0");
    auto n = Drawing::fromBytes(named);
    // The name comes from the dictionary, not from the colour.
    EXPECT_EQ(str(n->layerPlotStyleName(n->findLayer(QStringLiteral("A-DOOR-NEW")))), "Normal");
}

TEST(DxfText, CodePageNamesAndEscapes)
{
    // ANSI_932: Japanese names round trip in Shift-JIS; characters outside
    // the code page are written as \U+XXXX and read back as themselves.
    auto d = example();
    EXPECT_EQ(str(d->encoding()), "ANSI_932");
    const LayerId jp = L(*d, "A-壁-既存");
    // é cannot be written in code page 932, so the saved name needs an escape for it.
    d->setLayerName(jp, QStringLiteral("A-壁-é€-新"));
    const QByteArray out = d->toBytes();
    const QByteArray sjisWall("\x95\xc7", 2); // 壁
    // é must appear as \U+00E9. For the character after it, either of the two spellings shown is
    // accepted.
    EXPECT_TRUE(out.contains("A-" + sjisWall + "-\\U+00E9\x80-")
                || out.contains("A-" + sjisWall + "-\\U+00E9\\U+20AC-"))
        << "é is not in code page 932";
    const auto again = Drawing::fromBytes(out);
    EXPECT_NE(again->findLayer(QStringLiteral("A-壁-é€-新")), NoLayer);
    // The renamed layer still holds its one object after the reload.
    EXPECT_EQ(again->layerObjectCount(again->findLayer(QStringLiteral("A-壁-é€-新"))), 1);
}

// Files from AC1027 are read and written as UTF-8 instead of a code page.
TEST(DxfText, Utf8FromR2007)
{
    auto d = Drawing::fromBytes(templateAs("AC1027"));
    EXPECT_EQ(str(d->encoding()), "UTF-8");
    d->addLayer(QStringLiteral("é-壁"));
    const QByteArray out = d->toBytes();
    // Non-ASCII names are written as raw UTF-8 and are not escaped.
    EXPECT_TRUE(out.contains(QStringLiteral("\r\né-壁\r\n").toUtf8()));
    // Escapes in a UTF-8 file are read too.
    QByteArray esc = out;
    // Both characters are replaced with \U+ escapes; reading must turn them back into the same
    // name.
    esc.replace(QStringLiteral("é-壁").toUtf8(), "\\U+00E9-\\U+58C1");
    EXPECT_NE(Drawing::fromBytes(esc)->findLayer(QStringLiteral("é-壁")), NoLayer);
}

TEST(DxfText, BinaryDrawingsStayBinary)
{
    // The binary sample comes from a shared directory that may not be present, and the test is
    // skipped without it.
    if (!haveSamples())
        GTEST_SKIP() << "no shared samples at " << str(samplesDir());
    auto d = Drawing::load(samplesDir() + QStringLiteral("/acadsharp_sample_AC1015_binary.dxf"));
    ASSERT_TRUE(d->isBinary());
    const LayerId l = d->findLayer(QStringLiteral("Layer1"));
    d->setLayerName(l, QStringLiteral("Layer1-renamed"));
    d->setLayerPlottable(l, false);
    d->setLayerColor(l, 200);
    d->addLayer(QStringLiteral("Binary-New"));
    const auto again = Drawing::fromBytes(d->toBytes());
    EXPECT_TRUE(again->isBinary());
    const LayerId m = again->findLayer(QStringLiteral("Layer1-renamed"));
    ASSERT_NE(m, NoLayer);
    EXPECT_FALSE(again->layerPlottable(m));
    EXPECT_EQ(again->layerColor(m), 200);
    // l still refers to the renamed layer in d, so the counts compare the same layer before and
    // after the round trip.
    EXPECT_EQ(again->layerObjectCount(m), d->layerObjectCount(l));
    EXPECT_NE(again->findLayer(QStringLiteral("Binary-New")), NoLayer);
}

// The VERTEXes of a POLYLINE are its own up to its SEQEND (left out); one
// after the SEQEND belongs to nothing, and a sub-object has none.
TEST(DxfEntities, SubObjectsEndAtTheSeqend)
{
    // A VERTEX is placed after the polyline's SEQEND and before TEXT 39, where no POLYLINE is
    // open.
    QByteArray bytes = r12Fixture();
    bytes.replace("  0\nTEXT\n  5\n39\n",
                  "  0\nVERTEX\n  5\n3F\n  8\nWALL\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                  "  0\nTEXT\n  5\n39\n");
    const auto d = Drawing::fromBytes(bytes);
    const auto id = [&](const char *handle) { return d->findEntity(QString::fromLatin1(handle)); };
    // The order follows the file: 35, 36 and 37, with the SEQEND left out.
    EXPECT_EQ(d->subEntities(id("34")), (std::vector<EntityId>{id("35"), id("36"), id("37")}));
    EXPECT_TRUE(d->subEntities(id("35")).empty());
    const EntityId stray = id("3F");
    ASSERT_NE(stray, NoEntity);
    // No POLYLINE owns the stray VERTEX, so it counts as top-level.
    EXPECT_TRUE(d->isTopLevel(stray));
    EXPECT_TRUE(d->subEntities(stray).empty());
    EXPECT_TRUE(d->subEntities(id("39")).empty());
}

// Properties of each entity kind in the R12 fixture, and the exact groups each setter writes.
TEST(DxfEntities, PropertiesAndChanges)
{
    auto d = Drawing::fromBytes(r12Fixture());
    const EntityId line = d->findEntity(QStringLiteral("30"));
    ASSERT_NE(line, NoEntity);
    EXPECT_EQ(d->findEntity(QStringLiteral("ZZZ")), NoEntity);
    // FFFF is well-formed hex but names no object. ZZZ is not hex. Both give NoEntity.
    EXPECT_EQ(d->findEntity(QStringLiteral("FFFF")), NoEntity);
    EXPECT_EQ(str(d->entityType(line)), "LINE");
    EXPECT_EQ(str(d->entityHandle(line)), "30");
    EXPECT_EQ(str(d->entityLayer(line)), "WALL");
    EXPECT_EQ(d->entityColor(line), 2);
    EXPECT_EQ(str(d->entityLinetype(line)), "BYLAYER");
    EXPECT_TRUE(d->isTopLevel(line));
    // Space 0 is model space; the viewport below is in space 1.
    EXPECT_EQ(d->entitySpace(line), 0);

    // ATTRIB, VERTEX and SEQEND belong to their INSERT / POLYLINE.
    const EntityId insert = d->findEntity(QStringLiteral("31"));
    const EntityId attrib = d->findEntity(QStringLiteral("32"));
    EXPECT_FALSE(d->isTopLevel(attrib));
    EXPECT_EQ(d->subEntities(insert), std::vector<EntityId>{attrib});
    EXPECT_TRUE(d->subEntities(attrib).empty());
    EXPECT_TRUE(d->subEntities(line).empty());
    EXPECT_EQ(str(d->entityText(attrib)), "D-01");
    const EntityId text = d->findEntity(QStringLiteral("39"));
    EXPECT_TRUE(d->hasText(text));
    EXPECT_FALSE(d->hasText(line));

    // Objects in block definitions are not top-level.
    const EntityId inBlock = d->findEntity(QStringLiteral("21"));
    EXPECT_FALSE(d->isTopLevel(inBlock));
    EXPECT_EQ(str(d->entityBlock(inBlock)), "B1");
    const auto top = d->topLevelEntities();
    // The 5 top-level objects are 4 in layout 0 plus the viewport in layout 1.
    EXPECT_EQ(top.size(), 5u); // LINE, INSERT, POLYLINE, TEXT, VIEWPORT
    const auto viewport = d->findEntity(QStringLiteral("3A"));
    EXPECT_EQ(d->entitySpace(viewport), 1);
    EXPECT_EQ(d->layoutEntities(1), std::vector<EntityId>{viewport});
    EXPECT_EQ(d->layoutEntities(0).size(), 4u);

    // Changes write the groups the CAD application writes.
    d->setEntityColor(line, 256);
    d->setEntityLinetype(line, QStringLiteral("dashed"));
    // "door" is written in the table's spelling, DOOR.
    d->setEntityLayer(line, QStringLiteral("door"));
    d->setEntityText(text, QStringLiteral("Grüße"));
    // Colour 0 is written as an explicit "62 0" group rather than dropped.
    d->setEntityColor(text, 0);
    const QByteArray out = d->toBytes();
    EXPECT_TRUE(out.contains("  0\nLINE\n  5\n30\n  8\nDOOR\n  6\nDASHED\n 10\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("  1\nGr\xFC\xDF" "e\n"));
    EXPECT_TRUE(out.contains("  0\nTEXT\n  5\n39\n  8\n0\n 62\n     0\n"));
    // The layer index follows.
    EXPECT_EQ(d->layerEntities(d->findLayer(QStringLiteral("DOOR"))),
              (std::vector<EntityId>{line, insert}));
    EXPECT_EQ(d->layerEntities(d->findLayer(QStringLiteral("WALL"))).size(), 1u);
    // ByLayer removes the 6 group altogether, so group 10 follows the layer line.
    d->setEntityLinetype(line, QStringLiteral("ByLayer"));
    EXPECT_TRUE(d->toBytes().contains("  0\nLINE\n  5\n30\n  8\nDOOR\n 10\n"));
}

// MTEXT text longer than one group must survive a save, a reload and a shortening.
TEST(DxfEntities, MTextLongerThanOneChunk)
{
    auto d = example();
    EntityId mtext = NoEntity;
    // If the layer holds more than one MTEXT, the last one in the list is used.
    for (EntityId e : d->layerEntities(L(*d, "A-ANNO-NOTE")))
        if (d->entityType(e) == QLatin1String("MTEXT"))
            mtext = e;
    ASSERT_NE(mtext, NoEntity);
    EXPECT_EQ(str(d->entityText(mtext)), "既存壁は一部撤去\\P(demolition shown dashed)");
    QString longText;
    for (int i = 0; i < 100; ++i)
        longText += QStringLiteral("壁%1-").arg(i % 10);
    // 100 rounds of three characters ("壁3-") give 300, above 250, so the text cannot fit in one
    // chunk.
    ASSERT_GT(longText.size(), 250);
    d->setEntityText(mtext, longText);
    EXPECT_EQ(d->entityText(mtext), longText);
    const auto again = Drawing::fromBytes(d->toBytes());
    // The id from d is used in the reloaded drawing. This works because reading the same objects
    // in the same order gives the same ids.
    EXPECT_EQ(again->entityText(mtext), longText);
    // Shortening after a long text must leave no old chunks behind in what entityText returns.
    d->setEntityText(mtext, QStringLiteral("short"));
    EXPECT_EQ(str(d->entityText(mtext)), "short");
}

// entityGeometry gives the points, bulges, text, height, rotation and block reference the view
// draws.
TEST(DxfEntities, GeometryForTheView)
{
    auto d = Drawing::fromBytes(r12Fixture());
    const auto line = d->entityGeometry(d->findEntity(QStringLiteral("30")));
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_EQ(line.points[1].x, 10.0);
    const auto poly = d->entityGeometry(d->findEntity(QStringLiteral("34")));
    EXPECT_TRUE(poly.closed);
    ASSERT_EQ(poly.points.size(), 3u);
    EXPECT_EQ(poly.bulges[1], 1.0);
    EXPECT_EQ(poly.points[2].y, 3.0);
    const auto text = d->entityGeometry(d->findEntity(QStringLiteral("39")));
    EXPECT_EQ(str(text.text), "Hello");
    EXPECT_EQ(text.height, 2.5);
    EXPECT_EQ(text.rotation, 30.0);
    const auto ins = d->entityGeometry(d->findEntity(QStringLiteral("31")));
    EXPECT_EQ(str(ins.blockName), "B1");
    EXPECT_EQ(ins.points[0].x, 5.0);
    // The block name "b1" matches B1, since block lookups also ignore case.
    EXPECT_EQ(d->blockEntities(QStringLiteral("b1")).size(), 2u);
    EXPECT_EQ(d->effectiveColor(d->findEntity(QStringLiteral("30"))), 2);
    // The polyline has colour ByLayer, so its effective colour is its layer WALL's colour, 1.
    EXPECT_EQ(d->effectiveColor(d->findEntity(QStringLiteral("34"))), 1); // ByLayer: WALL
    // aciToRgb is static and needs no drawing.
    EXPECT_EQ(Drawing::aciToRgb(1), 0xFF0000u);
    EXPECT_EQ(Drawing::aciToRgb(11), 0xFF7F7Fu);
    EXPECT_EQ(Drawing::aciToRgb(23), 0xA56752u);
}

// Freezing a layer in one viewport appends it to that viewport's frozen list only once, and
// thawing removes it.
TEST(DxfLayerRules, FreezeInOneViewport)
{
    // R2000: 331 handles.
    {
        auto d = example();
        // The second viewport of layout 1, which the fixture gives two frozen layers.
        const host::ViewportInfo vp = d->viewports(1)[1];
        const LayerId door = L(*d, "A-DOOR-NEW");
        const LayerId furn = L(*d, "A-FURN-NEW");
        d->setViewportLayerFrozen(vp.entity, door, true);
        d->setViewportLayerFrozen(vp.entity, door, true); // once only
        // A-FURN-NEW leaves the list, E-LITE-NEW stays first, and A-DOOR-NEW is appended after it.
        d->setViewportLayerFrozen(vp.entity, furn, false);
        const auto again = Drawing::fromBytes(d->toBytes());
        EXPECT_EQ(again->viewports(1)[1].frozenLayers,
                  (std::vector<LayerId>{again->findLayer(QStringLiteral("E-LITE-NEW")),
                                        again->findLayer(QStringLiteral("A-DOOR-NEW"))}));
        // An ordinary object on A-DOOR-NEW is passed where a viewport is expected, and the call is
        // refused.
        EXPECT_EQ(errorOf([&] { d->setViewportLayerFrozen(d->layerEntities(door)[0], door, true); }),
                  err::InvalidInput);
    }
    // R12: names inside the ACAD xdata list.
    {
        auto d = Drawing::fromBytes(r12Fixture());
        const host::EntityId vp = d->findEntity(QStringLiteral("3A"));
        // Looked up in another case; the list gets the table's spelling, DOOR.
        d->setViewportLayerFrozen(vp, d->findLayer(QStringLiteral("door")), true);
        d->setViewportLayerFrozen(vp, d->findLayer(QStringLiteral("WALL")), false);
        // WALL leaves the list, UNUSED keeps its place and DOOR is appended. The two "1002 }"
        // close the inner list and then the outer one.
        EXPECT_TRUE(d->toBytes().contains("1002\n{\n1003\nUNUSED\n1003\nDOOR\n1002\n}\n1002\n}\n"));
    }
}

// ---- the layer index --------------------------------------------------------

namespace {

// The host's test drawing with a layer index, as the CAD application keeps
// it: the extension dictionary of model space holds a dictionary of indexes
// whose entry "LAYER" is a LAYER_INDEX listing A-WALL-NEW and A-DOOR, each
// with a buffer of its objects' handles.
QByteArray layerIndexFixture()
{
    QByteArray b = hosttest::testDrawing();
    // The model space block record with handle 1F. The EXPECT catches a fixture change that would
    // make the replace find nothing.
    const QByteArray modelRecord = "  5\r\n1F\r\n330\r\n1\r\n";
    EXPECT_TRUE(b.contains(modelRecord));
    // Adds a reference from 1F to the extension dictionary 1F0, which is appended below.
    b.replace(modelRecord, "  5\r\n1F\r\n102\r\n{ACAD_XDICTIONARY\r\n360\r\n1F0\r\n102\r\n}\r\n330\r\n1\r\n");
    // The end of the CLASSES section, whose last class ends with "281 0". The two new classes are
    // inserted before its ENDSEC.
    const QByteArray layoutClass = "281\r\n0\r\n  0\r\nENDSEC\r\n";
    EXPECT_TRUE(b.contains(layoutClass));
    b.replace(layoutClass,
              "281\r\n0\r\n"
              + hosttest::dxfFromLines({"0 CLASS", "1 LAYER_INDEX", "2 AcDbLayerIndex", "3 ObjectDBX Classes",
                                        "90 0", "280 0", "281 0", "0 CLASS", "1 IDBUFFER", "2 AcDbIdBuffer",
                                        "3 ObjectDBX Classes", "90 0", "280 0", "281 0"})
              + "  0\r\nENDSEC\r\n");
    // The appended objects go into the section that closes the file, before its ENDSEC and EOF.
    const QByteArray end = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    EXPECT_TRUE(b.endsWith(end));
    b.chop(end.size());
    // The chain runs 1F to 1F0 (ACAD_INDEX) to 1F1 (LAYER) to the LAYER_INDEX 1F2 to the buffers
    // 1F3 and 1F4. Each 90 count matches its buffer's length: 3 handles for A-WALL-NEW and 4 for
    // A-DOOR.
    b += hosttest::dxfFromLines({
        "0 DICTIONARY", "5 1F0", "102 {ACAD_REACTORS", "330 1F", "102 }", "330 1F", "100 AcDbDictionary",
        "280 1", "281 1", "3 ACAD_INDEX", "360 1F1",
        "0 DICTIONARY", "5 1F1", "102 {ACAD_REACTORS", "330 1F0", "102 }", "330 1F0", "100 AcDbDictionary",
        "280 1", "281 1", "3 LAYER", "360 1F2",
        "0 LAYER_INDEX", "5 1F2", "102 {ACAD_REACTORS", "330 1F1", "102 }", "330 1F1", "100 AcDbIndex",
        "40 2460000.5", "100 AcDbLayerIndex", "8 A-WALL-NEW", "360 1F3", "90 3", "8 A-DOOR", "360 1F4",
        "90 4",
        "0 IDBUFFER", "5 1F3", "102 {ACAD_REACTORS", "330 1F2", "102 }", "330 1F2", "100 AcDbIdBuffer",
        "330 100", "330 101", "330 104",
        "0 IDBUFFER", "5 1F4", "102 {ACAD_REACTORS", "330 1F2", "102 }", "330 1F2", "100 AcDbIdBuffer",
        "330 102", "330 103", "330 105", "330 106"});
    b += end;
    return b;
}

} // namespace

// A rename, a delete or an object moved to another layer leaves the index
// stale: it goes with its buffers and its dictionary entry (the CAD
// application builds the index anew when it saves); other changes and a
// drawing left as it is keep every byte of it.  Undo brings it back.
TEST(DxfLayerIndex, DroppedWhenItGoesStale)
{
    // Edits that change which objects sit on which layer, or the layer names, make the stored
    // buffers stale and remove the index. Other edits keep it.
    const QByteArray bytes = layerIndexFixture();
    const struct {
        const char *what;
        std::function<void(Drawing &)> edit;
        bool dropped;
    } cases[] = {
        {"nothing", [](Drawing &) {}, false},
        {"colour and freeze", [](Drawing &d) {
             d.setLayerColor(L(d, "A-DOOR"), 5);
             d.setLayerFrozen(L(d, "A-WALL-NEW"), true);
         }, false},
        {"new layer", [](Drawing &d) { d.addLayer(QStringLiteral("NEW")); }, false},
        {"rename", [](Drawing &d) { d.setLayerName(L(d, "A-WALL-NEW"), QStringLiteral("A-WALL-X")); }, true},
        {"object to another layer",
         [](Drawing &d) { d.setEntityLayer(d.findEntity(QStringLiteral("102")), QStringLiteral("EMPTY")); }, true},
        {"delete", [](Drawing &d) { d.deleteLayer(L(d, "EMPTY")); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = Drawing::fromBytes(bytes, QStringLiteral("indexed.dxf"));
        // The fixture must load without repairs, or a repair could account for the bytes that
        // differ.
        EXPECT_TRUE(d->repairs().isEmpty()) << str(d->repairs().join(QLatin1Char('\n')));
        c.edit(*d);
        const QByteArray saved = d->toBytes();
        if (!c.dropped) {
            EXPECT_TRUE(saved.contains("  0\r\nLAYER_INDEX\r\n  5\r\n1F2\r\n"));
            // Only the unedited drawing must match byte for byte; the other kept cases change
            // layer records.
            if (QByteArray(c.what) == "nothing") {
                EXPECT_EQ(saved, bytes);
            }
            continue;
        }
        EXPECT_FALSE(saved.contains("  0\r\nLAYER_INDEX\r\n")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("  0\r\nIDBUFFER\r\n")) << saved.toStdString();
        // Its dictionary stays, without the entry; the dictionary above it
        // and the classes are as they were.
        EXPECT_TRUE(saved.contains("  5\r\n1F1\r\n102\r\n{ACAD_REACTORS\r\n330\r\n1F0\r\n102\r\n}\r\n330\r\n1F0\r\n"
                                   "100\r\nAcDbDictionary\r\n280\r\n1\r\n281\r\n1\r\n  0\r\n"))
            << saved.toStdString();
        EXPECT_TRUE(saved.contains("  3\r\nACAD_INDEX\r\n360\r\n1F1\r\n"));
        EXPECT_TRUE(saved.contains("  1\r\nLAYER_INDEX\r\n"));
        // The file without the index must itself load cleanly and save back unchanged.
        const auto again = Drawing::fromBytes(saved, QStringLiteral("saved.dxf"));
        EXPECT_TRUE(again->repairs().isEmpty());
        EXPECT_EQ(again->toBytes(), saved);
        // Undoing every step must restore the index, its buffers and its entry, byte for byte.
        while (d->undo()) {
        }
        EXPECT_EQ(d->toBytes(), bytes);
    }
}

// The independent reader reads the indexed drawing and the renamed one
// without audit errors.
TEST(DxfLayerIndex, RenamedDrawingReadByEzdxf)
{
    // Skipped when the ezdxf Python package is not installed.
    if (!haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = dir.filePath(QStringLiteral("indexed.dxf"));
    const QString after = dir.filePath(QStringLiteral("renamed.dxf"));
    writeAll(before, layerIndexFixture());
    const auto d = Drawing::load(before);
    d->setLayerName(L(*d, "A-WALL-NEW"), QStringLiteral("A-WALL-X"));
    d->save(after);
    // Both files are read in a single ezdxf run, and the results come back in the order of the
    // paths given.
    const std::vector<EzdxfView> v = ezdxfReadMany({before, after});
    for (const EzdxfView &x : v) {
        ASSERT_TRUE(x.ran) << str(x.failure);
        EXPECT_FALSE(x.auditErrors) << str(x.auditMessages.join(QStringLiteral("; ")));
    }
    // The rename and the dropped index must not change the entities ezdxf sees.
    EXPECT_EQ(v[0].entities, v[1].entities);
    EXPECT_FALSE(v[1].layer(QStringLiteral("A-WALL-X")).isEmpty());
    EXPECT_TRUE(v[1].layer(QStringLiteral("A-WALL-NEW")).isEmpty());
}
