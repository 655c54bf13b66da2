// What the view needs to draw objects the way the CAD application does: the
// dash patterns of the linetype table and a few header variables.
#include "host/dxf/drawing_impl.h"

#include <cmath>

namespace host {

using namespace dxf;

namespace {

bool isLtypeRecord(std::string_view bytes, Format fmt, std::vector<Group> &gs)
{
    // In text the first group is the record's first two lines: a record
    // whose first two lines do not spell the type is passed over without
    // reading its groups (the layers of a large drawing are thousands).
    if (fmt == Format::Ascii) {
        const size_t first = bytes.find('\n');
        const size_t second = first == std::string_view::npos ? first : bytes.find('\n', first + 1);
        const std::string_view head = bytes.substr(0, second);
        if (head.find("LTYPE") == std::string_view::npos && head.find("ltype") == std::string_view::npos)
            return false;
    }
    scanGroups(bytes, fmt, gs);
    if (gs.empty() || gs.front().code != 0)
        return false;
    const std::string_view type = trimmed(stringValue(bytes, gs.front(), fmt));
    return type.size() == 5 && (type == "LTYPE" || type == "ltype");
}

// The groups of one header variable: from after its group 9 to the next 9.
struct HeaderVariable {
    std::string_view bytes;
    std::vector<Group> gs;
    size_t from = 0, to = 0;
};

HeaderVariable headerVariable(const Drawing::Impl &d, const QString &var)
{
    HeaderVariable v;
    if (d.headerRec < 0)
        return v;
    v.bytes = d.recBytes(d.headerRec);
    scanGroups(v.bytes, d.fmt, v.gs);
    const std::string name = var.toStdString();
    for (size_t i = 0; i < v.gs.size(); ++i) {
        if (v.gs[i].code != 9 || trimmed(stringValue(v.bytes, v.gs[i], d.fmt)) != name)
            continue;
        v.from = i + 1;
        v.to = i + 1;
        while (v.to < v.gs.size() && v.gs[v.to].code != 9 && v.gs[v.to].code != 0)
            ++v.to;
        break;
    }
    return v;
}

} // namespace

std::map<QString, std::vector<double>> Drawing::linetypePatterns() const
{
    std::map<QString, std::vector<double>> out;
    std::vector<Group> gs;
    // Linetypes are table entries: objects (a million in a large drawing)
    // are passed over by their kind, and the layers' entries (tens of
    // thousands) by being known as layers, without reading their bytes.
    std::vector<bool> layerRec(d->recs.size());
    for (const Slot &s : d->layerSlots)
        if (s.rec >= 0 && size_t(s.rec) < layerRec.size())
            layerRec[size_t(s.rec)] = true;
    for (std::int32_t r = 0; r < std::int32_t(d->recs.size()); ++r) {
        const RecKind kind = d->recs[size_t(r)].kind;
        if (d->recs[size_t(r)].deleted || kind == RecKind::Entity || kind == RecKind::Object
            || layerRec[size_t(r)])
            continue;
        const std::string_view bytes = d->recBytes(r);
        if (!isLtypeRecord(bytes, d->fmt, gs))
            continue;
        QString name;
        std::vector<double> pattern;
        for (const Group &g : gs) {
            if (g.code == 2) {
                name = d->decode(trimmed(stringValue(bytes, g, d->fmt))).toUpper();
            } else if (g.code == 49) {
                const auto v = realValue(bytes, g, d->fmt);
                if (v && std::isfinite(*v))
                    pattern.push_back(*v);
            }
        }
        // A pattern without any dash or without length draws solid.
        double total = 0;
        bool anyGap = false;
        for (double v : pattern) {
            total += std::abs(v);
            anyGap = anyGap || v < 0;
        }
        if (!anyGap || !(total > 0))
            pattern.clear();
        if (!name.isEmpty())
            out[name] = std::move(pattern);
    }
    return out;
}

std::optional<double> Drawing::headerReal(const QString &var) const
{
    const HeaderVariable v = headerVariable(*d, var);
    for (size_t i = v.from; i < v.to; ++i)
        if (v.gs[i].code == 40) {
            const auto value = realValue(v.bytes, v.gs[i], d->fmt);
            if (value && std::isfinite(*value))
                return *value;
        }
    return std::nullopt;
}

std::optional<QPointF> Drawing::headerPoint(const QString &var) const
{
    const HeaderVariable v = headerVariable(*d, var);
    std::optional<double> x, y;
    for (size_t i = v.from; i < v.to; ++i) {
        if (v.gs[i].code == 10)
            x = realValue(v.bytes, v.gs[i], d->fmt);
        else if (v.gs[i].code == 20)
            y = realValue(v.bytes, v.gs[i], d->fmt);
    }
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return std::nullopt;
    return QPointF(*x, *y);
}

} // namespace host
