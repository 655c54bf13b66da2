// Input that used to be misread or to corrupt a saved file: one small
// drawing per fault, checked by what a user sees and by reading the saved
// file back.  Also the mending of damaged files other readers open.
#include "dxf_test_util.h"
#include "host_test_support.h"

#include "host/dxf/groups.h"

#include <QElapsedTimer>

#include <cmath>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <variant>

using namespace dxftest;
using host::Drawing;
using host::LayerId;
using host::NoLayer;

namespace {

// One group of a hand-made drawing.
struct G {
    // Written as a 2-byte integer in binary files; also selects the value type used for integer
    // values.
    int code;
    // A string is written NUL-terminated and a double as 8 raw bytes, whatever the code. Only a
    // long long takes its width from the code's value type.
    std::variant<const char *, double, long long> value;
};

// Binary DXF with 2-byte group codes; each value in its group's own type
// unless the case writes another (a double after $HANDLING, say).
QByteArray binaryDxf(std::initializer_list<G> groups)
{
    // The 22-byte sentinel. The explicit length keeps its trailing NUL, and every call includes
    // it, so callers that join calls strip it with mid(22).
    QByteArray out("AutoCAD Binary DXF\r\n\x1a\0", 22);
    // Appends raw bytes in the host's byte order.
    auto put = [&](const void *p, size_t n) { out.append(static_cast<const char *>(p), qsizetype(n)); };
    for (const G &g : groups) {
        // Codes are truncated to 16 bits.
        const std::int16_t code = std::int16_t(g.code);
        put(&code, 2);
        // Looked up only to choose the width of an integer value.
        const auto type = host::dxf::valueType(g.code);
        if (auto s = std::get_if<const char *>(&g.value)) {
            out += *s;
            out += '\0';
        } else if (auto d = std::get_if<double>(&g.value)) {
            put(d, 8);
        } else {
            const long long v = std::get<long long>(g.value);
            // Example: a long long becomes 4 bytes for an Int32 code, 1 byte for a Bool code and 2
            // bytes for any other type.
            if (type == host::dxf::ValueType::Int32) {
                const std::int32_t x = std::int32_t(v);
                put(&x, 4);
            } else if (type == host::dxf::ValueType::Bool) {
                out += char(v);
            } else {
                const std::int16_t x = std::int16_t(v);
                put(&x, 2);
            }
        }
    }
    return out;
}

// The sections around a header and a layer table: a small R12 drawing
// with layers "0", WALL and DOOR and a LINE on WALL.
QByteArray r12(const char *headerVars, const char *layers = nullptr, const char *entities = nullptr)
{
    // headerVars is pasted in unchanged after $ACADVER, so it must be whole ASCII groups with
    // their line ends.
    QByteArray b = QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n") + headerVars
                   + "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     3\n";
    // The layer table's count group stays 3 whatever records are passed in.
    b += layers ? layers
                : "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                  "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n"
                  "  0\nLAYER\n  2\nDOOR\n 70\n     0\n 62\n     3\n  6\nCONTINUOUS\n";
    b += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    b += entities ? entities : "  0\nLINE\n  8\nWALL\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
    b += "  0\nENDSEC\n  0\nEOF\n";
    return b;
}

// Binary AC1015 drawing: $ACADVER, then the caller's header groups, then a layer table with "0"
// and WALL and one LINE on WALL.
QByteArray binaryWithHeader(std::initializer_list<G> header)
{
    QByteArray b = binaryDxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}});
    // mid(22) strips the sentinel that each later binaryDxf call adds, so only the first one
    // remains.
    b += binaryDxf(header).mid(22);
    b += binaryDxf({{0, "ENDSEC"},
                    {0, "SECTION"}, {2, "TABLES"},
                    {0, "TABLE"}, {2, "LAYER"}, {70, 2LL},
                    {0, "LAYER"}, {2, "0"}, {70, 0LL}, {62, 7LL}, {6, "Continuous"},
                    {0, "LAYER"}, {2, "WALL"}, {70, 0LL}, {62, 1LL}, {6, "Continuous"},
                    {0, "ENDTAB"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "ENTITIES"},
                    {0, "LINE"}, {8, "WALL"}, {10, 0.0}, {20, 0.0}, {11, 1.0}, {21, 1.0},
                    {0, "ENDSEC"}, {0, "EOF"}})
             .mid(22);
    return b;
}

// Saves, reads back (a sound file: no repairs) and returns the new drawing.
std::unique_ptr<Drawing> reload(const Drawing &d)
{
    const QByteArray bytes = d.toBytes();
    std::unique_ptr<Drawing> again;
    try {
        again = Drawing::fromBytes(bytes, QStringLiteral("saved.dxf"));
    } catch (const acad::AcadError &e) {
        ADD_FAILURE() << "the saved file does not load: " << str(e.description());
        return nullptr;
    }
    EXPECT_TRUE(again->repairs().isEmpty()) << str(again->repairs().join(QLatin1Char('\n')));
    // A second save of the reloaded drawing must be byte-identical to the first.
    EXPECT_TRUE(again->toBytes() == bytes);
    return again;
}

// Empty when the drawing has no current layer.
QString currentName(const Drawing &d)
{
    const LayerId l = d.currentLayer();
    return l == NoLayer ? QString() : d.layerName(l);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// ---- the faults, one fixture each --------------------------------------------

struct FaultCase {
    const char *name;
    std::function<QByteArray()> bytes;
    // Reads, edits and checks; the drawing was loaded from bytes().
    std::function<void(Drawing &)> check;
};

// Each FaultCase's bytes must load without any AcadError; its check then reads, edits and reloads.
class DxfFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DxfFault, ReadsAndWritesSoundly)
{
    const FaultCase &c = GetParam();
    std::unique_ptr<Drawing> d;
    try {
        d = Drawing::fromBytes(c.bytes(), QStringLiteral("fault.dxf"));
    } catch (const acad::AcadError &e) {
        FAIL() << "refused: " << str(e.description());
    }
    c.check(*d);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DxfFault,
    ::testing::Values(
        // A header variable followed by a double where an integer belongs:
        // a double beyond long long (or NaN) is no integer at all.
        FaultCase{"header_integer_given_as_huge_double",
                  [] {
                      // 3.9e59 is far beyond long long and NaN is no number, so neither may be
                      // read as an integer.
                      return binaryWithHeader({{9, "$HANDLING"}, {40, 3.9e59},
                                               {9, "$PSTYLEMODE"}, {40, kNaN}});
                  },
                  [](Drawing &d) {
                      // $PSTYLEMODE unreadable: colour-dependent, the default.
                      const LayerId wall = d.findLayer(QStringLiteral("WALL"));
                      ASSERT_NE(wall, NoLayer);
                      // Colour-dependent plot style names follow the layer colour: WALL has colour
                      // 1, hence "Color_1".
                      EXPECT_EQ(str(d.layerPlotStyleName(wall)), "Color_1");
                  }},
        // $CLAYER followed by an integer group: the current layer is
        // written as a group 8 in place of it, and the file still loads.
        FaultCase{"binary_clayer_followed_by_integer",
                  [] { return binaryWithHeader({{9, "$CLAYER"}, {70, 5LL}}); },
                  [](Drawing &d) {
                      // The integer after $CLAYER names no layer, so the current layer is "0".
                      EXPECT_EQ(str(currentName(d)), "0");
                      d.setCurrentLayer(d.findLayer(QStringLiteral("WALL")));
                      // Renaming after making WALL current checks that the saved $CLAYER follows
                      // the rename and that the LINE moves with its layer.
                      d.setLayerName(d.findLayer(QStringLiteral("WALL")), QStringLiteral("WALL2"));
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_EQ(str(currentName(*again)), "WALL2");
                      EXPECT_EQ(again->layerObjectCount(again->findLayer(QStringLiteral("WALL2"))), 1);
                  }},
        FaultCase{"ascii_clayer_followed_by_integer",
                  [] { return r12("  9\n$CLAYER\n 70\n     5\n"); },
                  [](Drawing &d) {
                      d.setCurrentLayer(d.findLayer(QStringLiteral("DOOR")));
                      const QByteArray saved = d.toBytes();
                      // The header's $CLAYER must be saved with a group 8 in place of the integer
                      // group.
                      EXPECT_TRUE(saved.contains("  9\n$CLAYER\n  8\nDOOR\n")) << saved.left(200).toStdString();
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_EQ(str(currentName(*again)), "DOOR");
                  }},
        // The current layer of a drawing without a HEADER section, and of
        // one with $CLAYER twice (the last one counts).
        FaultCase{"current_layer_without_header",
                  [] {
                      QByteArray b = r12("");
                      // Everything before the TABLES section is dropped, so there is no HEADER
                      // section at all.
                      return b.mid(b.indexOf("  0\nSECTION\n  2\nTABLES"));
                  },
                  [](Drawing &d) {
                      d.setCurrentLayer(d.findLayer(QStringLiteral("WALL")));
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_EQ(str(currentName(*again)), "WALL");
                  }},
        FaultCase{"clayer_twice",
                  [] { return r12("  9\n$CLAYER\n  8\nDOOR\n  9\n$CLAYER\n  8\nWALL\n"); },
                  [](Drawing &d) {
                      // With $CLAYER given twice, the second value, WALL, counts.
                      EXPECT_EQ(str(currentName(d)), "WALL");
                      d.setCurrentLayer(d.findLayer(QStringLiteral("DOOR")));
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_EQ(str(currentName(*again)), "DOOR");
                  }},
        // A colour outside -255..255 reads as 7 (off when negative).
        FaultCase{"layer_colour_int_min",
                  [] {
                      // WALL gets INT_MIN and DOOR gets 99999, both outside -255..255.
                      return r12("", "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                                     "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n-2147483648\n  6\nCONTINUOUS\n"
                                     "  0\nLAYER\n  2\nDOOR\n 70\n     0\n 62\n99999\n  6\nCONTINUOUS\n");
                  },
                  [](Drawing &d) {
                      const LayerId wall = d.findLayer(QStringLiteral("WALL"));
                      const LayerId door = d.findLayer(QStringLiteral("DOOR"));
                      // Both become colour 7. WALL's value was negative, so WALL is off while DOOR
                      // stays on.
                      EXPECT_EQ(d.layerColor(wall), 7);
                      EXPECT_FALSE(d.layerOn(wall));
                      EXPECT_EQ(d.layerColor(door), 7);
                      EXPECT_TRUE(d.layerOn(door));
                      // aciToRgb also treats INT_MIN as colour 7.
                      EXPECT_EQ(Drawing::aciToRgb(INT_MIN), Drawing::aciToRgb(7));
                      // Turning WALL on must survive a save, though its stored colour was out of
                      // range.
                      d.setLayerOn(wall, true);
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_TRUE(again->layerOn(again->findLayer(QStringLiteral("WALL"))));
                  }},
        // An integer padded wider than any buffer keeps its width.
        FaultCase{"integer_padded_to_41_columns",
                  [] {
                      // 40 blanks plus the digit make a 41-column value.
                      const QByteArray wide = QByteArray(40, ' ') + "0";
                      return r12("", QByteArray("  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                                                "  0\nLAYER\n  2\nWALL\n 70\n" + wide + "\n 62\n     1\n  6\nCONTINUOUS\n")
                                         .constData());
                  },
                  [](Drawing &d) {
                      d.setLayerFrozen(d.findLayer(QStringLiteral("WALL")), true);
                      // Freezing writes the new flag value 1 in the same 41-column width.
                      EXPECT_TRUE(d.toBytes().contains(" 70\n" + QByteArray(40, ' ') + "1\n"));
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_TRUE(again->layerFrozen(again->findLayer(QStringLiteral("WALL"))));
                  }},
        // Layers the table lacks: named by an object, layer "0", the
        // current layer.  Listed with default properties, not written until
        // changed.
        FaultCase{"implicit_layers",
                  [] {
                      // The table holds only WALL. The LINEs use GHOST and ghost, and $CLAYER
                      // names CURRENT, none of which is in the table.
                      return r12("  9\n$CLAYER\n  8\nCURRENT\n",
                                 "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n",
                                 "  0\nLINE\n  8\nGHOST\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n"
                                 "  0\nLINE\n  8\nghost\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n");
                  },
                  [](Drawing &d) {
                      QStringList names;
                      for (int i = 0; i < d.layerCount(); ++i)
                          names << d.layerName(d.layerAt(i));
                      // Order: "0", then the table's layers, then object layers as first met, then
                      // the current layer. "ghost" adds no layer of its own, since it matches
                      // GHOST.
                      EXPECT_EQ(names, (QStringList{"0", "WALL", "GHOST", "CURRENT"}));
                      const LayerId ghost = d.findLayer(QStringLiteral("ghost"));
                      ASSERT_NE(ghost, NoLayer);
                      // Both LINEs count on GHOST, so the lookup ignores case.
                      EXPECT_EQ(d.layerObjectCount(ghost), 2);
                      EXPECT_EQ(d.layerColor(ghost), 7);
                      EXPECT_TRUE(d.layerOn(ghost));
                      EXPECT_FALSE(d.layerFrozen(ghost));
                      EXPECT_EQ(str(d.layerLinetype(ghost)), "CONTINUOUS");
                      EXPECT_EQ(str(currentName(d)), "CURRENT");
                      // Layers added on reading do not make the drawing dirty.
                      EXPECT_FALSE(d.isDirty());
                      {
                          // A reload before any change: the implied layers must not have been
                          // written.
                          const auto same = reload(d); // nothing written for them
                          ASSERT_TRUE(same);
                      }
                      // Changing the colour is what makes GHOST get a record of its own.
                      d.setLayerColor(ghost, 3);
                      const auto again = reload(d);
                      ASSERT_TRUE(again);
                      EXPECT_EQ(again->layerCount(), 4);
                      const LayerId g = again->findLayer(QStringLiteral("GHOST"));
                      ASSERT_NE(g, NoLayer);
                      EXPECT_EQ(again->layerColor(g), 3);
                      EXPECT_EQ(again->layerObjectCount(g), 2);
                      EXPECT_EQ(str(currentName(*again)), "CURRENT");
                      // Only the changed one got a record.
                      EXPECT_EQ(d.toBytes().count("\n  0\nLAYER\n"), 2);
                  }},
        // Versions before R12 are neither R2007 (UTF-8) nor R12 by name.
        FaultCase{"release_2_10_is_not_utf8",
                  [] {
                      // Byte E4 is "ä" in code page 1252.
                      QByteArray b = r12("", "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                                             "  0\nLAYER\n  2\nW\xE4ND\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n");
                      return b.replace("AC1009", "AC2.10");
                  },
                  [](Drawing &d) {
                      // AC2.10 is named R2.10, and its names are read as ANSI_1252, not UTF-8.
                      EXPECT_EQ(str(d.versionName()), "R2.10");
                      EXPECT_NE(d.findLayer(QStringLiteral("WÄND")), NoLayer);
                      EXPECT_EQ(str(d.encoding()), "ANSI_1252");
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- versions and code pages --------------------------------------------------

TEST(DxfVersions, NamedByNumber)
{
    const struct {
        const char *acadver;
        const char *name;
    } cases[] = {
        {"AC2.10", "R2.10"}, {"AC1003", "R2.6"}, {"AC1006", "R10"}, {"AC1009", "R12"},
        {"AC1015", "R2000"}, {"AC1032", "R2018"}, {"AC1033", "AC1033"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.acadver);
        QByteArray b = r12("");
        // replace changes b in place and returns it.
        const auto d = Drawing::fromBytes(b.replace("AC1009", c.acadver));
        EXPECT_EQ(str(d->versionName()), c.name);
        // Only R2007 and later are UTF-8.
        EXPECT_EQ(d->encoding() == QLatin1String("UTF-8"),
                  QByteArray(c.acadver) >= "AC1021" && QByteArray(c.acadver).startsWith("AC1"));
    }
}

TEST(DxfVersions, CodePagesMapToTheirCodecOrToAnsi1252)
{
    const struct {
        const char *codePage;
        QByteArray raw;   // a layer name as written
        QString name;     // as read
    } cases[] = {
        {"MAC-ROMAN", "W\x8A" "ND", QStringLiteral("WäND")},
        {"mac-roman", "W\x8A" "ND", QStringLiteral("WäND")},
        {"ansi_1251", "\xC0\xC1", QStringLiteral("АБ")},
        {"dos850", "\x84", QStringLiteral("ä")},
        // Names that promise nothing beyond ASCII read as ANSI_1252.
        {"ASCII", "W\xE4ND", QStringLiteral("WäND")},
        {"UNDEFINED", "W\xE4ND", QStringLiteral("WäND")},
        {"NO-SUCH-PAGE", "W\xE4ND", QStringLiteral("WäND")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codePage);
        // Layer "0", then one layer named with the raw bytes of the case.
        const QByteArray layers = "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                                  "  0\nLAYER\n  2\n" + c.raw + "\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n";
        const QByteArray vars = QByteArray("  9\n$DWGCODEPAGE\n  3\n") + c.codePage + "\n";
        const auto d = Drawing::fromBytes(r12(vars.constData(), layers.constData()));
        const LayerId l = d->findLayer(c.name);
        // On failure, prints the second layer's name, the one with the raw name, as it was read.
        ASSERT_NE(l, NoLayer) << str(d->layerName(d->layerAt(1)));
        // encoding() reports $DWGCODEPAGE exactly as written, in its case and even when unknown.
        EXPECT_EQ(str(d->encoding()), c.codePage);
        // A rename in the same code page writes the same bytes back.
        d->setLayerName(l, c.name + QStringLiteral("2"));
        // The new name is encoded back to the same raw bytes with "2" added.
        EXPECT_TRUE(d->toBytes().contains("\n" + c.raw + "2\n"));
    }
}

// ---- removals in one pass -------------------------------------------------------

TEST(DxfHardening, AddLayerCostsTheRecordOnce)
{
    // Layer "0" with 40,000 xdata groups: the copy for a new layer drops
    // them all at once (group by group it took half a minute).
    QByteArray zero = "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n1001\nAPP\n";
    // Layer "0" carries 40,000 xdata groups of code 1000.
    for (int i = 0; i < 40000; ++i)
        zero += "1000\nvalue\n";
    QByteArray b = r12("", zero.constData());
    const auto d = Drawing::fromBytes(b);
    QElapsedTimer t;
    t.start();
    const LayerId l = d->addLayer(QStringLiteral("NEW"));
    // addLayer must finish within 3 seconds despite the 40,000 groups.
    EXPECT_LT(t.elapsed(), 3000);
    const auto again = reload(*d);
    ASSERT_TRUE(again);
    EXPECT_NE(again->findLayer(QStringLiteral("NEW")), NoLayer);
    // All 40,000 groups are still in the file once, on layer "0" only.
    EXPECT_EQ(d->toBytes().count("1000\nvalue\n"), 40000); // none copied
    (void)l;
}

TEST(DxfHardening, RemoveAllDropsExactlyTheListedGroups)
{
    for (const host::dxf::Format fmt : {host::dxf::Format::Ascii, host::dxf::Format::Binary}) {
        // Starts from empty bytes and no groups, in each format.
        host::dxf::RecordEditor ed(std::string(), fmt, {});
        for (int i = 0; i < 10; ++i)
            ed.insertString(i, 1000, std::to_string(i));
        // Indexes are unsorted, 3 is listed twice and 42 is out of range. Only 0, 3, 7 and 9 go,
        // leaving 1, 2, 4, 5, 6 and 8, so "124568".
        ed.removeAll({7, 0, 3, 3, 9, 42});
        std::string kept;
        for (const auto &g : ed.groups())
            kept += host::dxf::stringValue(ed.bytes(), g, fmt);
        EXPECT_EQ(kept, "124568");
    }
}

TEST(DxfHardening, NumbersOutOfRangeAreNoNumbers)
{
    using host::dxf::Format;
    using host::dxf::Group;
    // The double's 8 bytes in host byte order, as a binary value.
    const auto bin = [](double v) { return std::string(reinterpret_cast<const char *>(&v), 8); };
    const struct {
        std::string bytes;
        Format fmt;
        int code;
        bool isInt;
        bool ok;
    } cases[] = {
        {bin(3.9e59), Format::Binary, 40, true, false},
        {bin(-9.3e18), Format::Binary, 40, true, false},
        {bin(std::numeric_limits<double>::quiet_NaN()), Format::Binary, 40, true, false},
        {bin(std::numeric_limits<double>::quiet_NaN()), Format::Binary, 40, false, false},
        {bin(std::numeric_limits<double>::infinity()), Format::Binary, 40, false, false},
        {bin(42.9), Format::Binary, 40, true, true},
        {"nan", Format::Ascii, 40, false, false},
        {"inf", Format::Ascii, 40, false, false},
        {"99999999999999999999", Format::Ascii, 70, true, false},
        {"-2147483648", Format::Ascii, 62, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        Group g;
        g.code = c.code;
        // The group's value and the group end at the end of the string; other Group fields keep
        // their defaults.
        g.valEnd = std::uint32_t(c.bytes.size());
        g.end = g.valEnd;
        if (c.isInt)
            EXPECT_EQ(host::dxf::intValue(c.bytes, g, c.fmt).has_value(), c.ok);
        else
            EXPECT_EQ(host::dxf::realValue(c.bytes, g, c.fmt).has_value(), c.ok);
    }
    // intIn(value, low, high, fallback): INT64_MIN is outside -255..255, so it gives the fallback
    // 7.
    EXPECT_EQ(host::dxf::intIn(INT64_MIN, -255, 255, 7), 7);
    // The bounds are inclusive: -255 is kept.
    EXPECT_EQ(host::dxf::intIn(-255, -255, 255, 7), -255);
}

// A group code line is blanks, one to four digits, an optional '\r' and
// '\n'; anything else is left to the careful reading (-1).  Every line of
// up to six bytes from characters at the edges of those classes, read with
// more bytes after it and with the buffer ending right after it.
TEST(DxfHardening, GroupCodeLinesAreReadAlikeWhereverTheBufferEnds)
{
    // The reference reading: sets nlAt to the index of the LF and returns the code, or -1.
    const auto expected = [](std::string_view s, size_t &nlAt) {
        size_t i = 0;
        // Only spaces count as leading blanks.
        while (i < s.size() && s[i] == ' ')
            ++i;
        size_t j = i;
        int value = 0;
        // Reads up to five digits, so a fifth digit marks the code as too long. "10000\n" gives
        // -1.
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 5)
            value = value * 10 + (s[j++] - '0');
        if (j == i || j - i > 4)
            return -1;
        // At most one CR may come before the LF. "999\r\r\n" gives -1.
        if (j < s.size() && s[j] == '\r')
            ++j;
        if (j >= s.size() || s[j] != '\n')
            return -1;
        nlAt = j;
        return value;
    };
    const auto check = [&](const std::string &line) {
        // The line alone ends the buffer, the line then a whole group shows it with more bytes
        // after it, and the line then digits runs digits on: "1" + "9999999999" reads eleven
        // digits, so -1.
        for (const std::string &buf : {line, line + "\n  0\r\nSECTION\r\n", line + "9999999999"}) {
            size_t wantAt = 0;
            const int want = expected(buf, wantAt);
            const char *nl = nullptr;
            const int got = host::dxf::quickGroupCode(buf.data(), buf.data() + buf.size(), nl);
            // The newline position is compared only when a code was expected.
            if (got != want || (want >= 0 && size_t(nl - buf.data()) != wantAt)) {
                ADD_FAILURE() << "line \"" << QByteArray::fromStdString(line).toPercentEncoding().toStdString()
                              << "\" read as " << got << ", not " << want;
                return false;
            }
        }
        return true;
    };
    // Blank, the digits 0, 1 and 9, '/' and ':' just outside '0'..'9', CR, LF, a letter and two
    // bytes with the high bit set.
    const char alphabet[] = {' ', '0', '1', '9', '/', ':', '\r', '\n', 'x', '\x80', '\xB9'};
    std::string line;
    // Depth-first over every string of up to six characters from the alphabet: 1,948,717 lines,
    // each checked in three buffers. Stops at the first mismatch.
    std::function<bool(int)> all = [&](int left) {
        if (!check(line))
            return false;
        if (left == 0)
            return true;
        for (const char c : alphabet) {
            line.push_back(c);
            const bool ok = all(left - 1);
            line.pop_back();
            if (!ok)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(all(6));
    // Lines longer than six bytes: wider padding, five digits, a sign, stray CRs, and bare line
    // ends.
    for (const char *longer : {"1071\r\n", "  1071\r\n", "   1071\n", "      10\r\n", "10000\n", " 12345\r\n",
                               "       0\n", "999\r\r\n", "1\r2\n", " -5\n", "\n", "\r\n"})
        check(longer);
}

TEST(DxfHardening, TextWithALineBreakIsRefused)
{
    const auto d = Drawing::fromBytes(r12("", nullptr,
                                          "  0\nTEXT\n  8\nWALL\n 10\n0.0\n 20\n0.0\n 40\n1.0\n  1\nHi\n"));
    const host::EntityId t = d->topLevelEntities().front();
    // A line break in a TEXT value is refused with InvalidInput.
    EXPECT_EQ(errorOf([&] { d->setEntityText(t, QStringLiteral("a\nb")); }), acad::err::InvalidInput);
    // A one-line text is accepted and saves a sound file.
    d->setEntityText(t, QStringLiteral("ab"));
    const auto again = reload(*d);
    ASSERT_TRUE(again);
}

// ---- damaged files other readers open ---------------------------------------------

namespace {

// A LINE on WALL from (0,0) to (1,1), twelve lines of text.
const char *kLine = "  0\nLINE\n  8\nWALL\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";

} // namespace

struct MendCase {
    const char *name;
    QByteArray bytes;
    // Compared with the number of entries in repairs().
    int repairs;             // sentences in repairs()
    int objects;             // top-level objects read
    QStringList layers;      // layer names, in order
    QByteArray savedStart;   // the saved file starts so
    QByteArray savedHas;     // and holds this
};

class DxfMend : public ::testing::TestWithParam<MendCase> {};

// A mended load must report its repairs, be dirty, keep the expected objects and layers, save a
// file ending in EOF and reload sound.
TEST_P(DxfMend, OpensMendedAndSavesAValidFile)
{
    const MendCase &c = GetParam();
    std::unique_ptr<Drawing> d;
    try {
        d = Drawing::fromBytes(c.bytes, QStringLiteral("damaged.dxf"));
    } catch (const acad::AcadError &e) {
        FAIL() << "refused: " << str(e.description());
    }
    EXPECT_EQ(d->repairs().size(), c.repairs) << str(d->repairs().join(QLatin1Char('\n')));
    EXPECT_TRUE(d->isDirty());
    EXPECT_EQ(int(d->topLevelEntities().size()), c.objects);
    QStringList names;
    for (int i = 0; i < d->layerCount(); ++i)
        names << d->layerName(d->layerAt(i));
    EXPECT_EQ(names, c.layers);
    const QByteArray saved = d->toBytes();
    EXPECT_TRUE(saved.startsWith(c.savedStart)) << saved.left(300).toStdString();
    EXPECT_TRUE(saved.contains(c.savedHas)) << saved.toStdString();
    // Every mended save ends with the EOF group on its own line.
    EXPECT_TRUE(saved.endsWith("  0\nEOF\n")) << saved.right(40).toStdString();
    const auto again = reload(*d);
    ASSERT_TRUE(again);
    EXPECT_EQ(int(again->topLevelEntities().size()), c.objects);
    EXPECT_EQ(again->layerCount(), d->layerCount());
}

// Expectations include: variables before the first section move into HEADER after its own
// variables, with the 999 comment kept first. A stray LAYER table gets a TABLES section. The last
// case saves both LINEs inside one ENTITIES section, followed by ENDSEC and EOF.
INSTANTIATE_TEST_SUITE_P(
    Table, DxfMend,
    ::testing::Values(
        MendCase{"variables_before_the_first_section",
                 QByteArray("999\nmade by a plotter\n  9\n$ACADVER\n  1\nAC1009\n  9\n$CLAYER\n  8\nWALL\n"
                            "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n") + kLine + "  0\nENDSEC\n  0\nEOF\n",
                 1, 1, {"0", "WALL"},
                 "999\nmade by a plotter\n  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n1\n"
                 "  9\n$ACADVER\n  1\nAC1009\n  9\n$CLAYER\n  8\nWALL\n  0\nENDSEC\n",
                 "ENTITIES"},
        MendCase{"table_outside_any_section",
                 QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                            "  0\nTABLE\n  2\nLAYER\n 70\n     1\n"
                            "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     3\n  6\nCONTINUOUS\n  0\nENDTAB\n"
                            "  0\nSECTION\n  2\nENTITIES\n") + kLine + "  0\nENDSEC\n  0\nEOF\n",
                 1, 1, {"0", "WALL"},
                 "  0\nSECTION\n  2\nHEADER\n",
                 "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"},
        // Right after a section of its kind ended: that section goes on (a
        // section of its own there would be a second of one name).
        MendCase{"table_right_after_the_tables_section",
                 QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLTYPE\n 70\n     0\n  0\nENDTAB\n"
                            "  0\nENDSEC\n"
                            "  0\nTABLE\n  2\nLAYER\n 70\n     1\n"
                            "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     3\n  6\nCONTINUOUS\n  0\nENDTAB\n"
                            "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n") + kLine + "  0\nENDSEC\n  0\nEOF\n",
                 1, 1, {"0", "WALL"},
                 "  0\nSECTION\n  2\nHEADER\n",
                 "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n"},
        MendCase{"block_right_after_the_blocks_section_up_to_the_next_section",
                 QByteArray("  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nA\n 70\n     0\n 10\n0\n 20\n0\n"
                            "  0\nENDBLK\n  0\nENDSEC\n"
                            "  0\nBLOCK\n  2\nB\n 70\n     0\n 10\n0\n 20\n0\n") + kLine
                     + "  0\nENDBLK\n  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nENDSEC\n  0\nEOF\n",
                 1, 1, {"0", "WALL"},
                 "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nA\n",
                 "  0\nENDBLK\n  0\nBLOCK\n  2\nB\n"},
        MendCase{"variables_after_endsec_second_endsec_no_eof",
                 QByteArray("  0\nSECTION\n  2\nENTITIES\n") + kLine
                     + "  0\nENDSEC\n  9\n$EXTMIN\n 10\n1.5\n 20\n2.5\n 30\n0\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nENTITIES\n" + kLine + "  0\nENDSEC",
                 5, 2, {"0", "WALL"},
                 "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n1.5\n 20\n2.5\n 30\n0\n  0\nENDSEC\n"
                 "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n",
                 QByteArray(kLine) + kLine + "  0\nENDSEC\n  0\nEOF\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Damage that cannot be mended still raises a DxfError whose description starts with the file name
// and "line ".
TEST(DxfMend, BeyondRepairIsStillAnErrorNamingTheLine)
{
    const struct {
        const char *what;
        QByteArray bytes;
        // 0 checks only the description's prefix, not the exact line.
        int line;
    } cases[] = {
        {"object outside any section",
         QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n") + kLine + "  0\nEOF\n", 7},
        {"cut inside a section", QByteArray("  0\nSECTION\n  2\nENTITIES\n") + kLine, 0},
        {"table not closed before the next section",
         QByteArray("  0\nTABLE\n  2\nLAYER\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Drawing::fromBytes(c.bytes, QStringLiteral("broken.dxf"));
            ADD_FAILURE() << "loaded";
        } catch (const host::DxfError &e) {
            EXPECT_TRUE(e.description().startsWith(QLatin1String("broken.dxf: line "))) << str(e.description());
            if (c.line) {
                EXPECT_EQ(e.line(), c.line) << str(e.description());
            }
        }
    }
}

// A mended file whose last line has no line end: the table standing outside
// any section is closed by an ENDSEC on a line of its own, and the saved
// file reads back to the same drawing (line ends LF or CR LF, as the file's).
TEST(DxfMend, LastLineWithoutItsLineEnd)
{
    for (const char *eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        // Group codes without leading blanks, section H, table U, and a last line "ENDTAB" with no
        // line end.
        QByteArray bytes = "0\nSECTION\n2\nH\n0\nENDSEC\n0\nTABLE\n2\nU\n0\nENDTAB";
        bytes.replace("\n", eol);
        std::unique_ptr<Drawing> d;
        try {
            d = Drawing::fromBytes(bytes, QStringLiteral("cut.dxf"));
        } catch (const acad::AcadError &e) {
            FAIL() << "refused: " << str(e.description());
        }
        // Two repairs for this file.
        EXPECT_EQ(d->repairs().size(), 2) << str(d->repairs().join(QLatin1Char('\n')));
        EXPECT_TRUE(d->isDirty());
        const QByteArray saved = d->toBytes();
        // ENDTAB gets the file's own line end before the ENDSEC that is added.
        EXPECT_TRUE(saved.contains(QByteArray("ENDTAB") + eol)) << saved.toStdString();
        EXPECT_FALSE(saved.contains("ENDTAB0")) << saved.toStdString();
        const auto again = reload(*d);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->layerCount(), d->layerCount());
        // Saved once more, it is the same file.
        EXPECT_EQ(again->toBytes(), saved);
    }
}

// The host tells the user once what it mended, and the drawing waits to be
// saved; a file beyond repair is still refused with its line.
class DxfMendInHost : public hosttest::HostFixture {};

// Opening both files at once gives one warning listing the repairs, one error with the broken
// file's line, and one open drawing.
TEST_F(DxfMendInHost, OneMessageSaysWhatWasRepaired)
{
    // Damaged: a second ENDSEC outside any section and no EOF, both mendable.
    const QString damagedFile = writeFile(
        QStringLiteral("damaged.dxf"),
        QByteArray("  0\nSECTION\n  2\nENTITIES\n") + kLine + "  0\nENDSEC\n  0\nENDSEC\n");
    // Broken: cut inside the ENTITIES section, so it is refused.
    const QString broken = writeFile(QStringLiteral("broken.dxf"),
                                     QByteArray("  0\nSECTION\n  2\nENTITIES\n") + kLine);
    auto h = registry->start({damagedFile, broken});
    ASSERT_EQ(dialogs->warnings.size(), 1);
    const QString w = dialogs->warnings.front();
    EXPECT_TRUE(w.startsWith(QLatin1String("damaged.dxf was damaged and has been repaired:"))) << str(w);
    EXPECT_TRUE(w.contains(QLatin1String("- an ENDSEC outside any section has been removed"))) << str(w);
    EXPECT_TRUE(w.contains(QLatin1String("- the end-of-file marker was missing and has been added"))) << str(w);
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors.front().contains(QLatin1String("broken.dxf: line "))) << str(dialogs->errors.front());
    ASSERT_EQ(h->drawings().size(), 1u);
    // The mended drawing waits to be saved.
    EXPECT_TRUE(h->drawings().front()->drawing().isDirty());
    h->drawings().front()->save();
    // Once saved, the file loads with nothing left to mend.
    EXPECT_TRUE(Drawing::load(damagedFile)->repairs().isEmpty());
}
