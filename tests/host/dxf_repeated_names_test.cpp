// Two layer records whose names differ only in letter case (a damaged
// file's table): both are read as they are, the reader says so once, and
// every edit addresses the layer it was given, through the drawing's own
// bytes and after a reload.
#include "dxf_test_util.h"
#include "host_test_support.h"

#include "host/automation.h"

using namespace dxftest;
using host::Drawing;
using host::EntityId;
using host::LayerId;
using host::NoLayer;
namespace err = acad::err;

namespace {

// R12: "a-wall-new" (red) before "A-WALL-NEW" (green), the current layer;
// a line on each, one on a third spelling, and a paper-space viewport that
// freezes "A-WALL-NEW" by name.
QByteArray twinsFixture()
{
    const char *lines[] = {
        "  0", "SECTION", "  2", "HEADER",
        "  9", "$ACADVER", "  1", "AC1009",
        "  9", "$CLAYER", "  8", "A-WALL-NEW",
        "  9", "$HANDLING", " 70", "     1",
        "  9", "$HANDSEED", "  5", "100",
        "  0", "ENDSEC",
        "  0", "SECTION", "  2", "TABLES",
        "  0", "TABLE", "  2", "LTYPE", " 70", "     1",
        "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "     0", "  3", "Solid line",
        " 72", "    65", " 73", "     0", " 40", "0.0",
        "  0", "ENDTAB",
        "  0", "TABLE", "  2", "LAYER", " 70", "     3",
        "  0", "LAYER", "  2", "0", " 70", "     0", " 62", "     7", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "a-wall-new", " 70", "     0", " 62", "     1", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "A-WALL-NEW", " 70", "     0", " 62", "     3", "  6", "CONTINUOUS",
        "  0", "ENDTAB",
        "  0", "ENDSEC",
        "  0", "SECTION", "  2", "ENTITIES",
        "  0", "LINE", "  5", "30", "  8", "a-wall-new", " 10", "0.0", " 20", "0.0", " 30", "0.0",
        " 11", "1.0", " 21", "0.0", " 31", "0.0",
        "  0", "LINE", "  5", "31", "  8", "A-WALL-NEW", " 10", "0.0", " 20", "1.0", " 30", "0.0",
        " 11", "1.0", " 21", "1.0", " 31", "0.0",
        "  0", "LINE", "  5", "32", "  8", "A-Wall-New", " 10", "0.0", " 20", "2.0", " 30", "0.0",
        " 11", "1.0", " 21", "2.0", " 31", "0.0",
        "  0", "VIEWPORT", "  5", "3A", "  8", "0", " 67", "     1", " 10", "5.0", " 20", "5.0",
        " 30", "0.0", " 40", "10.0", " 41", "8.0", " 68", "     2", " 69", "     2",
        "1001", "ACAD", "1000", "MVIEW", "1002", "{", "1070", "    16", "1010", "0.0",
        "1020", "0.0", "1030", "0.0", "1002", "{", "1003", "A-WALL-NEW", "1002", "}",
        "1002", "}",
        "  0", "ENDSEC",
        "  0", "EOF",
    };
    QByteArray out;
    for (const char *l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

// What a test looks at: the layers in order with their colours, the layer
// each line is on, the layers the viewport freezes, the current layer.
struct State {
    QStringList layers;        // "name colour"
    QStringList objectLayers;  // lines 30, 31, 32: the name of their layer
    QStringList frozenInViewport;
    QString current;

    bool operator==(const State &o) const
    {
        return layers == o.layers && objectLayers == o.objectLayers && frozenInViewport == o.frozenInViewport
               && current == o.current;
    }
};

std::ostream &operator<<(std::ostream &os, const State &s)
{
    return os << str(s.layers.join(QLatin1Char(','))) << " | " << str(s.objectLayers.join(QLatin1Char(',')))
              << " | " << str(s.frozenInViewport.join(QLatin1Char(','))) << " | " << str(s.current);
}

State stateOf(const Drawing &d)
{
    State s;
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayerId l = d.layerAt(i);
        s.layers << d.layerName(l) + QLatin1Char(' ') + QString::number(d.layerColor(l));
    }
    for (const char *h : {"30", "31", "32"})
        s.objectLayers << d.layerName(d.entityLayerId(d.findEntity(QLatin1String(h))));
    for (const host::ViewportInfo &vp : d.viewports(1))
        for (const LayerId l : vp.frozenLayers)
            s.frozenInViewport << d.layerName(l);
    s.current = d.layerName(d.currentLayer());
    return s;
}

LayerId first(const Drawing &d) { return d.layerAt(1); }  // "a-wall-new"
LayerId second(const Drawing &d) { return d.layerAt(2); } // "A-WALL-NEW"

} // namespace

TEST(DxfRepeatedNames, ReadAsTheyAreAndSaidOnce)
{
    const QByteArray bytes = twinsFixture();
    const auto d = Drawing::fromBytes(bytes, QStringLiteral("twins.dxf"));
    // Each line is on the layer it spells; the third spelling is on the
    // first layer of the name, as is anything that names it otherwise.
    EXPECT_EQ(stateOf(*d), (State{{"0 7", "a-wall-new 1", "A-WALL-NEW 3"},
                                  {"a-wall-new", "A-WALL-NEW", "a-wall-new"},
                                  {"A-WALL-NEW"},
                                  "A-WALL-NEW"}));
    EXPECT_EQ(d->findLayer(QStringLiteral("a-wall-new")), first(*d));
    EXPECT_EQ(d->findLayer(QStringLiteral("A-WALL-NEW")), second(*d));
    EXPECT_EQ(d->findLayer(QStringLiteral("A-Wall-New")), first(*d));
    EXPECT_EQ(d->addLayer(QStringLiteral("A-WALL-NEW")), second(*d));
    EXPECT_EQ(d->layerCount(), 3);
    ASSERT_EQ(d->repairs().size(), 1);
    EXPECT_TRUE(d->repairs().front().contains(QLatin1String("\"a-wall-new\", \"A-WALL-NEW\"")))
        << str(d->repairs().front());
    // Nothing was mended: the file saves as it is.
    EXPECT_FALSE(d->isDirty());
    EXPECT_EQ(d->toBytes(), bytes);
}

// The layer table after the objects: the lines find the layers they spell
// all the same.
TEST(DxfRepeatedNames, ObjectsBeforeTheTableFindTheLayerTheySpell)
{
    QByteArray bytes = twinsFixture();
    const qsizetype tables = bytes.indexOf("  0\nSECTION\n  2\nTABLES\n");
    const qsizetype entities = bytes.indexOf("  0\nSECTION\n  2\nENTITIES\n");
    const qsizetype eof = bytes.indexOf("  0\nEOF\n");
    const QByteArray swapped = bytes.left(tables) + bytes.mid(entities, eof - entities)
                               + bytes.mid(tables, entities - tables) + bytes.mid(eof);
    const auto d = Drawing::fromBytes(swapped);
    EXPECT_EQ(stateOf(*d).objectLayers, QStringList({"a-wall-new", "A-WALL-NEW", "a-wall-new"}));
}

struct EditCase {
    const char *name;
    std::function<void(Drawing &)> edit;
    long error; // 0: accepted
    State after;
};

void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

class DxfRepeatedNameEdit : public ::testing::TestWithParam<EditCase> {};

// Each edit addresses its own layer, the other keeps its name, objects,
// viewport entry and findability; the saved file reads back the same, and
// undo gives the file back byte for byte.
TEST_P(DxfRepeatedNameEdit, AddressesItsOwnLayer)
{
    const EditCase &c = GetParam();
    const QByteArray bytes = twinsFixture();
    const auto d = Drawing::fromBytes(bytes, QStringLiteral("twins.dxf"));
    ASSERT_EQ(errorOf([&] { c.edit(*d); }), c.error);
    if (c.error) {
        EXPECT_EQ(d->findLayer(QStringLiteral("a-wall-new")), first(*d));
        EXPECT_EQ(d->findLayer(QStringLiteral("A-WALL-NEW")), second(*d));
        EXPECT_EQ(str(d->layerName(first(*d))), "a-wall-new");
        EXPECT_EQ(str(d->layerName(second(*d))), "A-WALL-NEW");
        return;
    }
    EXPECT_EQ(stateOf(*d), c.after);
    // Every layer is found by its own name.
    for (int i = 0; i < d->layerCount(); ++i)
        EXPECT_EQ(d->findLayer(d->layerName(d->layerAt(i))), d->layerAt(i)) << str(d->layerName(d->layerAt(i)));
    const auto again = Drawing::fromBytes(d->toBytes(), QStringLiteral("saved.dxf"));
    EXPECT_EQ(stateOf(*again), c.after);
    while (d->undo()) {
    }
    EXPECT_EQ(d->toBytes(), bytes);
    EXPECT_EQ(d->findLayer(QStringLiteral("A-WALL-NEW")), second(*d));
    EXPECT_EQ(d->findLayer(QStringLiteral("a-wall-new")), first(*d));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DxfRepeatedNameEdit,
    ::testing::Values(
        EditCase{"colour_of_the_second",
                 [](Drawing &d) { d.setLayerColor(d.findLayer(QStringLiteral("A-WALL-NEW")), 5); }, 0,
                 State{{"0 7", "a-wall-new 1", "A-WALL-NEW 5"},
                       {"a-wall-new", "A-WALL-NEW", "a-wall-new"},
                       {"A-WALL-NEW"},
                       "A-WALL-NEW"}},
        EditCase{"rename_the_second",
                 [](Drawing &d) { d.setLayerName(d.findLayer(QStringLiteral("A-WALL-NEW")), QStringLiteral("B")); },
                 0,
                 State{{"0 7", "a-wall-new 1", "B 3"}, {"a-wall-new", "B", "a-wall-new"}, {"B"}, "B"}},
        // The first one goes: the second is then the layer of the name.
        EditCase{"rename_the_first",
                 [](Drawing &d) {
                     d.setLayerName(d.findLayer(QStringLiteral("a-wall-new")), QStringLiteral("C"));
                     EXPECT_EQ(d.findLayer(QStringLiteral("a-wall-new")), second(d));
                 },
                 0,
                 State{{"0 7", "C 1", "A-WALL-NEW 3"}, {"C", "A-WALL-NEW", "C"}, {"A-WALL-NEW"}, "A-WALL-NEW"}},
        EditCase{"rename_both_one_after_the_other",
                 [](Drawing &d) {
                     d.setLayerName(d.findLayer(QStringLiteral("A-WALL-NEW")), QStringLiteral("B"));
                     d.setLayerName(d.findLayer(QStringLiteral("a-wall-new")), QStringLiteral("A-WALL-NEW"));
                 },
                 0,
                 State{{"0 7", "A-WALL-NEW 1", "B 3"}, {"A-WALL-NEW", "B", "A-WALL-NEW"}, {"B"}, "B"}},
        EditCase{"rename_to_the_other_ones_name",
                 [](Drawing &d) { d.setLayerName(first(d), QStringLiteral("A-WALL-NEW")); }, err::DuplicateKey, {}},
        EditCase{"rename_to_a_third_spelling",
                 [](Drawing &d) { d.setLayerName(second(d), QStringLiteral("A-Wall-New")); }, err::DuplicateKey,
                 {}},
        EditCase{"rename_another_layer_to_the_name",
                 [](Drawing &d) { d.setLayerName(d.addLayer(QStringLiteral("X")), QStringLiteral("a-WALL-new")); },
                 err::DuplicateKey, {}},
        // The viewport lists layers by name in R12: each by its own.
        EditCase{"freeze_the_first_thaw_the_second_in_the_viewport",
                 [](Drawing &d) {
                     const EntityId vp = d.findEntity(QStringLiteral("3A"));
                     d.setViewportLayerFrozen(vp, d.findLayer(QStringLiteral("a-wall-new")), true);
                     d.setViewportLayerFrozen(vp, d.findLayer(QStringLiteral("A-WALL-NEW")), false);
                 },
                 0,
                 State{{"0 7", "a-wall-new 1", "A-WALL-NEW 3"},
                       {"a-wall-new", "A-WALL-NEW", "a-wall-new"},
                       {"a-wall-new"},
                       "A-WALL-NEW"}},
        // Objects moved by the name the second has, then the first deleted:
        // the second stays with its own.
        EditCase{"merge_the_first_into_the_second",
                 [](Drawing &d) {
                     for (const EntityId e : d.layerEntities(d.findLayer(QStringLiteral("a-wall-new"))))
                         d.setEntityLayer(e, QStringLiteral("A-WALL-NEW"));
                     d.deleteLayer(d.findLayer(QStringLiteral("a-wall-new")));
                     EXPECT_EQ(d.findLayer(QStringLiteral("a-wall-new")), d.layerAt(1));
                 },
                 0,
                 State{{"0 7", "A-WALL-NEW 3"}, {"A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW"}, {"A-WALL-NEW"},
                       "A-WALL-NEW"}},
        EditCase{"current_layer_the_first",
                 [](Drawing &d) { d.setCurrentLayer(d.findLayer(QStringLiteral("a-wall-new"))); }, 0,
                 State{{"0 7", "a-wall-new 1", "A-WALL-NEW 3"},
                       {"a-wall-new", "A-WALL-NEW", "a-wall-new"},
                       {"A-WALL-NEW"},
                       "a-wall-new"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The host says once what it found, as a file read as it is (nothing to
// save), and the layers are the automation's as the file has them.
class DxfRepeatedNamesInHost : public hosttest::HostFixture {};

TEST_F(DxfRepeatedNamesInHost, OneMessageAndTheDrawingUnchanged)
{
    const QString file = writeFile(QStringLiteral("twins.dxf"), twinsFixture());
    auto h = registry->start({file});
    ASSERT_EQ(dialogs->warnings.size(), 1);
    const QString w = dialogs->warnings.front();
    EXPECT_TRUE(w.startsWith(QLatin1String("twins.dxf is damaged and has been read as it is:\n- "))) << str(w);
    EXPECT_TRUE(w.contains(QLatin1String("\"a-wall-new\", \"A-WALL-NEW\""))) << str(w);
    EXPECT_FALSE(w.contains(QLatin1String("Save the drawing"))) << str(w);
    ASSERT_EQ(h->drawings().size(), 1u);
    EXPECT_FALSE(h->drawings().front()->drawing().isDirty());
    const acad::LayersPtr layers = host::applicationFor(h)->ActiveDocument()->Layers();
    ASSERT_EQ(layers->Count(), 3);
    EXPECT_EQ(str(layers->Item(1L)->Name()), "a-wall-new");
    EXPECT_EQ(str(layers->Item(2L)->Name()), "A-WALL-NEW");
    layers->Item(QStringLiteral("A-WALL-NEW"))->setColor(5);
    layers->Item(QStringLiteral("a-wall-new"))->setName(QStringLiteral("B"));
    EXPECT_EQ(layers->Item(QStringLiteral("A-WALL-NEW"))->Color(), 5);
    EXPECT_EQ(layers->Item(QStringLiteral("B"))->Color(), 1);
}
