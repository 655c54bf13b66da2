#include "dxf_check.h"

#include "host/dxf/drawing.h"

#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace dxffuzz {

namespace {

using host::Drawing;
using host::LayerId;
using host::NoLayer;

[[noreturn]] void failed(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "dxf check failed: %s %s\n", what, detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

bool sameReal(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool samePoint(const host::Point &a, const host::Point &b)
{
    return sameReal(a.x, b.x) && sameReal(a.y, b.y) && sameReal(a.z, b.z);
}

// Both readings of an object alike in every field, reals to the bit.
bool sameGeometry(const host::EntityGeometry &a, const host::EntityGeometry &b)
{
    if (a.points.size() != b.points.size() || a.bulges.size() != b.bulges.size())
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!samePoint(a.points[i], b.points[i]))
            return false;
    for (size_t i = 0; i < a.bulges.size(); ++i)
        if (!sameReal(a.bulges[i], b.bulges[i]))
            return false;
    return a.type == b.type && a.closed == b.closed && sameReal(a.radius, b.radius)
           && sameReal(a.startAngle, b.startAngle) && sameReal(a.endAngle, b.endAngle) && a.text == b.text
           && sameReal(a.height, b.height) && sameReal(a.rotation, b.rotation)
           && sameReal(a.widthFactor, b.widthFactor) && a.hAlign == b.hAlign && a.vAlign == b.vAlign
           && samePoint(a.alignPoint, b.alignPoint) && sameReal(a.boxWidth, b.boxWidth)
           && a.blockName == b.blockName && sameReal(a.xScale, b.xScale) && sameReal(a.yScale, b.yScale)
           && sameReal(a.zScale, b.zScale) && a.columns == b.columns && a.rows == b.rows
           && sameReal(a.columnSpacing, b.columnSpacing) && sameReal(a.rowSpacing, b.rowSpacing)
           && samePoint(a.extrusion, b.extrusion) && a.invisible == b.invisible && a.color == b.color
           && a.linetype == b.linetype && sameReal(a.linetypeScale, b.linetypeScale);
}

// What the reader reports, read as an application would: every layer and its
// properties, the layouts and their viewports, the geometry of the objects
// (the commonest read the short way too, which must read them alike).
void readEverything(const Drawing &d)
{
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayerId l = d.layerAt(i);
        // Its name finds a layer of that very spelling (the first of them).
        const QString name = d.layerName(l);
        const LayerId found = d.findLayer(name);
        if (found == NoLayer || d.layerName(found) != name)
            failed("a layer's name finds another layer:", name);
        d.layerOn(l);
        d.layerFrozen(l);
        d.layerPlotStyleName(l);
        d.layerLinetype(l);
        d.layerLineweight(l);
        d.layerObjectCount(l);
        Drawing::aciToRgb(d.layerColor(l));
    }
    d.currentLayer();
    const auto layouts = d.layouts();
    for (int i = 0; i < int(layouts.size()); ++i)
        d.viewports(i);
    int n = 0;
    host::EntityGeometry plain;
    for (host::EntityId e : d.topLevelEntities()) {
        if (++n > 500)
            break;
        const host::EntityGeometry g = d.entityGeometry(e);
        if (d.readPlainGeometry(e, plain) != host::PlainKind::None && !sameGeometry(plain, g))
            failed("the short reading of an object differs from the general one", g.type);
        d.effectiveColor(e);
        d.entityText(e);
        d.entityLayerId(e);
    }
}

// Whether two layers have one name, but for letter case: the reader keeps
// both and says so in one sentence of its repairs, which mends nothing.
bool repeatsNames(const Drawing &d)
{
    QSet<QString> seen;
    for (int i = 0; i < d.layerCount(); ++i) {
        const QString folded = d.layerName(d.layerAt(i)).toCaseFolded();
        if (seen.contains(folded))
            return true;
        seen.insert(folded);
    }
    return false;
}

// The sentences of what the reader mended.
int mendings(const Drawing &d)
{
    const int n = int(d.repairs().size()) - (repeatsNames(d) ? 1 : 0);
    if (n < 0)
        failed("layers of one name read without a word");
    return n;
}

std::unique_ptr<Drawing> loadClean(const QByteArray &bytes, const char *what)
{
    std::unique_ptr<Drawing> d;
    try {
        d = Drawing::fromBytes(bytes, QStringLiteral("saved.dxf"));
    } catch (const acad::AcadError &e) {
        failed(what, e.description());
    }
    if (mendings(*d) != 0 || d->isDirty())
        failed(what, QStringLiteral("needs repairs: ") + d->repairs().join(QStringLiteral("; ")));
    if (d->toBytes() != bytes)
        failed(what, QStringLiteral("does not save byte for byte"));
    return d;
}

// A layer to change: not "0", not an xref layer, not current, not `other`.
LayerId pick(const Drawing &d, LayerId other)
{
    const LayerId current = d.currentLayer();
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayerId l = d.layerAt(i);
        if (l != current && l != other && d.layerName(l) != QLatin1String("0") && !d.layerIsXref(l))
            return l;
    }
    return NoLayer;
}

// The layer of `after` that is `layer` of `before`: of the layers of its
// name (a damaged file may hold two records of one name, and both are kept
// as they are), the one at its place among them.
LayerId sameLayer(const Drawing &before, LayerId layer, const Drawing &after)
{
    const QString name = before.layerName(layer).toCaseFolded();
    int rank = 0;
    for (int i = 0; i < before.layerCount() && before.layerAt(i) != layer; ++i)
        rank += before.layerName(before.layerAt(i)).toCaseFolded() == name;
    for (int i = 0; i < after.layerCount(); ++i)
        if (after.layerName(after.layerAt(i)).toCaseFolded() == name && rank-- == 0)
            return after.layerAt(i);
    return NoLayer;
}

void editAndReload(const QByteArray &clean)
{
    const auto d = loadClean(clean, "reload of the saved file");
    readEverything(*d);
    const QString renamed = QStringLiteral("FUZZ-RENAMED");
    const QString added = QStringLiteral("FUZZ-NEW");
    if (d->findLayer(renamed) != NoLayer || d->findLayer(added) != NoLayer)
        return;
    const LayerId a = pick(*d, NoLayer);
    int aObjects = 0;
    const LayerId b = pick(*d, a);
    bool bFrozen = false;
    int bColor = 0;
    try {
        if (a != NoLayer) {
            aObjects = d->layerObjectCount(a);
            d->setLayerName(a, renamed);
        }
        if (b != NoLayer) {
            bFrozen = !d->layerFrozen(b);
            d->setLayerFrozen(b, bFrozen);
            bColor = d->layerColor(b) == 42 ? 43 : 42;
            d->setLayerColor(b, bColor);
        }
        const LayerId n = d->addLayer(added);
        d->setCurrentLayer(n);
    } catch (const acad::AcadError &e) {
        failed("layer edit refused", e.description());
    }
    const QByteArray edited = d->toBytes();
    const auto e = loadClean(edited, "reload of the edited file");
    readEverything(*e);
    if (e->layerCount() != d->layerCount()) {
        QStringList before, after;
        for (int i = 0; i < d->layerCount(); ++i)
            before << d->layerName(d->layerAt(i));
        for (int i = 0; i < e->layerCount(); ++i)
            after << e->layerName(e->layerAt(i));
        failed("layer count changed on reload:", before.join(QLatin1Char('|')) + QStringLiteral(" -> ")
                                                     + after.join(QLatin1Char('|')));
    }
    if (a != NoLayer) {
        const LayerId r = e->findLayer(renamed);
        if (r == NoLayer)
            failed("renamed layer lost");
        if (e->layerObjectCount(r) != aObjects)
            failed("renamed layer lost objects");
    }
    if (b != NoLayer) {
        const LayerId r = sameLayer(*d, b, *e);
        if (r == NoLayer || e->layerFrozen(r) != bFrozen || e->layerColor(r) != bColor)
            failed("frozen or colour change lost", d->layerName(b));
    }
    const LayerId cur = e->currentLayer();
    if (cur == NoLayer || e->layerName(cur) != added)
        failed("new current layer lost");
}

} // namespace

void checkDxf(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<Drawing> d;
    try {
        d = Drawing::fromBytes(input, QStringLiteral("input.dxf"));
    } catch (const host::DxfError &) {
        return; // refused with the reader's error: fine
    } catch (const std::exception &e) {
        failed("load threw something else than DxfError:", QString::fromLocal8Bit(e.what()));
    }
    readEverything(*d);
    const QByteArray saved = d->toBytes();
    if (mendings(*d) == 0) {
        // Byte for byte up to the EOF marker: a prefix of the input that
        // reads back whole.
        if (!input.startsWith(saved))
            failed("a sound file does not save byte for byte");
        if (d->isDirty())
            failed("a sound file is dirty after loading");
    } else if (!d->isDirty()) {
        failed("a mended file is not dirty");
    }
    editAndReload(saved);
}

} // namespace dxffuzz
