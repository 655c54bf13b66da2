// Objects: their type, layer, colour, linetype and text, read and changed.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace host {

using namespace dxf;

QString Drawing::entityHandle(EntityId entity) const
{
    return QString::fromStdString(formatHandle(d->ent(entity).handle()));
}

// The type text is read as Latin-1 and upper-cased, so "line" comes back as "LINE".
QString Drawing::entityType(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const std::string_view t = typeOf(*d, p);
    return QString::fromLatin1(t.data(), qsizetype(t.size())).toUpper();
}

// With no layer group, the object is on layer "0".
QString Drawing::entityLayer(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const int i = layerRef(p.gs, p.bytes, d->fmt);
    if (i < 0)
        return QStringLiteral("0");
    return d->decode(stringValue(p.bytes, p.gs[size_t(i)], d->fmt));
}

// Works from the cached layer id, not the record. NoLayer maps to layer "0" via findLayer; an id
// whose layer no longer exists gives NoLayer.
LayerId Drawing::entityLayerId(EntityId entity) const
{
    const Ent &e = d->ent(entity);
    if (e.layer == NoLayer)
        return findLayer(QStringLiteral("0"));
    return layerExists(e.layer) ? e.layer : NoLayer;
}

// Looks for a 62 group only inside the common range; with none the colour is 256. std::abs folds a
// negative stored value, so -5 reads as 5.
int Drawing::entityColor(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const auto [from, to] = commonRange(p.gs, p.bytes, d->fmt);
    const int i = findMain(p.gs, p.bytes, d->fmt, 62, from, to);
    if (i < 0)
        return 256;
    return std::abs(intIn(intValue(p.bytes, p.gs[size_t(i)], d->fmt), -256, 256, 256));
}

QString Drawing::entityLinetype(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const auto [from, to] = commonRange(p.gs, p.bytes, d->fmt);
    const int i = findMain(p.gs, p.bytes, d->fmt, 6, from, to);
    if (i < 0)
        return QStringLiteral("BYLAYER");
    return d->decode(stringValue(p.bytes, p.gs[size_t(i)], d->fmt));
}

double Drawing::entityLinetypeScale(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const auto [from, to] = commonRange(p.gs, p.bytes, d->fmt);
    const int i = findMain(p.gs, p.bytes, d->fmt, 48, from, to);
    if (i < 0)
        return 1.0;
    const auto v = realValue(p.bytes, p.gs[size_t(i)], d->fmt);
    // Zero, negative, NaN or infinite scales fall back to 1.0, as does a missing or unreadable
    // value.
    return v && std::isfinite(*v) && *v > 0 ? *v : 1.0;
}

bool Drawing::hasText(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    return isTextType(typeOf(*d, p));
}

// Returns an empty string for non-text types. MTEXT text is assembled from its 3 groups in order,
// followed by the 1 group, stopping at the 1 group or at extended data. Other text types use the
// first 1 group found by findMain.
QString Drawing::entityText(EntityId entity) const
{
    const Parsed p = parseEntity(*d, entity);
    const std::string_view type = typeOf(*d, p);
    if (!isTextType(type))
        return QString();
    if (ieq(type, "MTEXT")) {
        // 3 chunks then 1, in the MTEXT's own groups.
        std::string raw;
        for (const Group &g : p.gs) {
            if (g.code >= 1000)
                break;
            if (g.code == 3)
                raw.append(stringValue(p.bytes, g, d->fmt));
            else if (g.code == 1) {
                raw.append(stringValue(p.bytes, g, d->fmt));
                break;
            }
        }
        return d->decode(raw);
    }
    const int i = findMain(p.gs, p.bytes, d->fmt, 1);
    return i < 0 ? QString() : d->decode(stringValue(p.bytes, p.gs[size_t(i)], d->fmt));
}

// Returns 1 for paper space and 0 for model space, based only on the EntPaper flag.
int Drawing::entitySpace(EntityId entity) const { return (d->ent(entity).flags & EntPaper) ? 1 : 0; }

// An object in a block reports that block's name; otherwise "*Paper_Space" or "*Model_Space" is
// chosen by EntPaper.
QString Drawing::entityBlock(EntityId entity) const
{
    const Ent &e = d->ent(entity);
    if (const std::int32_t b = d->blockOf(entity); b >= 0)
        return d->blocks[size_t(b)].name;
    return (e.flags & EntPaper) ? QStringLiteral("*Paper_Space") : QStringLiteral("*Model_Space");
}

bool Drawing::isTopLevel(EntityId entity) const { return d->ent(entity).flags & EntTop; }

std::vector<EntityId> Drawing::subEntities(EntityId entity) const
{
    // Those of an INSERT or POLYLINE follow it; a sub-object has none.
    std::vector<EntityId> out;
    if (d->ent(entity).flags & EntSub)
        return out;
    // Sub-objects sit right after their parent in ents, so the loop ends at the first object
    // without EntSub.
    for (size_t i = size_t(entity) + 1; i < d->ents.size() && (d->ents[i].flags & EntSub); ++i) {
        const std::string_view b = d->recBytes(d->ents[i].rec);
        std::vector<Group> gs;
        // Only the first 64 bytes are scanned, enough to read the leading type group; SEQEND
        // markers are left out of the result.
        scanGroups(b.substr(0, std::min<size_t>(b.size(), 64)), d->fmt, gs);
        if (!gs.empty() && ieq(trimmed(stringValue(b, gs[0], d->fmt)), "SEQEND"))
            continue;
        out.push_back(EntityId(i));
    }
    return out;
}

// Raises KeyNotFound for an unknown layer and writes the layer's stored spelling, not the
// caller's. A missing 8 group is inserted at the start of the common range. The record is
// committed before the cached id is relinked, and the layer indexes are dropped only when the
// layer really changes.
void Drawing::setEntityLayer(EntityId entity, const QString &layer)
{
    UndoScope step(*d);
    d->ent(entity);
    const LayerId target = findLayer(layer);
    if (target == NoLayer)
        raise(acad::err::KeyNotFound);
    const Slot &s = d->layerSlots[size_t(target)];
    const std::int32_t r = d->ents[size_t(entity)].rec;
    RecordEditor ed = d->editor(r);
    const int i = layerRef(ed.groups(), ed.bytes(), d->fmt);
    if (i >= 0)
        ed.setString(i, d->encode(s.name));
    else
        ed.insertString(commonRange(ed.groups(), ed.bytes(), d->fmt).first, 8, d->encode(s.name));
    d->commit(r, ed);
    const LayerId before = d->ents[size_t(entity)].layer;
    if (before != target)
        d->dropLayerIndexes();
    d->unlinkRef(entity);
    d->linkRef(entity, target);
    d->keepLayer(before);
}

// Accepts 0 to 256. Writing 256 removes the 62 group, since a missing 62 already reads as 256. A
// new 62 goes after the last 8 or 6 group in the common range. The record is committed only if
// something changed.
void Drawing::setEntityColor(EntityId entity, int color)
{
    UndoScope step(*d);
    d->ent(entity);
    if (color < 0 || color > 256)
        raise(acad::err::InvalidInput);
    const std::int32_t r = d->ents[size_t(entity)].rec;
    RecordEditor ed = d->editor(r);
    auto range = commonRange(ed.groups(), ed.bytes(), d->fmt);
    const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 62, range.first, range.second);
    bool changed = false;
    if (color == 256) {
        if (i >= 0) {
            ed.remove(i);
            changed = true;
        }
    } else if (i >= 0) {
        if (intValue(ed.bytes(), ed.groups()[size_t(i)], d->fmt).value_or(-1) != color) {
            ed.setInt(i, color);
            changed = true;
        }
    } else {
        ed.insertInt(afterLast(ed.groups(), ed.bytes(), d->fmt, {8, 6}, range.first, range.first,
                               range.second),
                     62, color);
        changed = true;
    }
    // An index colour replaces a true colour.
    for (int code : {430, 420}) {
        // The range is found again on each pass because the removals above shift group indexes.
        range = commonRange(ed.groups(), ed.bytes(), d->fmt);
        if (int k = findMain(ed.groups(), ed.bytes(), d->fmt, code, range.first, range.second); k >= 0) {
            ed.remove(k);
            changed = true;
        }
    }
    if (changed)
        d->commit(r, ed);
}

// The name is matched case-insensitively against the linetype list, and the last match's spelling
// is written. BYBLOCK is accepted even when it is not listed. BYLAYER removes the 6 group, and an
// unknown name raises KeyNotFound.
void Drawing::setEntityLinetype(EntityId entity, const QString &linetype)
{
    UndoScope step(*d);
    d->ent(entity);
    const bool byLayer = linetype.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0;
    QString spelled;
    for (const QString &lt : d->linetypes)
        if (lt.compare(linetype, Qt::CaseInsensitive) == 0)
            spelled = lt;
    if (spelled.isEmpty() && linetype.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
        spelled = QStringLiteral("BYBLOCK");
    if (!byLayer && spelled.isEmpty())
        raise(acad::err::KeyNotFound);
    const std::int32_t r = d->ents[size_t(entity)].rec;
    RecordEditor ed = d->editor(r);
    const auto [from, to] = commonRange(ed.groups(), ed.bytes(), d->fmt);
    const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 6, from, to);
    if (byLayer) {
        // Both early returns skip the commit when the record would not change.
        if (i < 0)
            return;
        ed.remove(i);
    } else if (i >= 0) {
        if (d->decode(stringValue(ed.bytes(), ed.groups()[size_t(i)], d->fmt)) == spelled)
            return;
        ed.setString(i, d->encode(spelled));
    } else {
        // A new 6 group goes after the last 8 group in the common range.
        ed.insertString(afterLast(ed.groups(), ed.bytes(), d->fmt, {8}, from, from, to), 6,
                        d->encode(spelled));
    }
    d->commit(r, ed);
}

// The record must be a text type, and the text must not contain CR, LF or NUL, or InvalidInput is
// raised. MTEXT is rewritten as 3-group chunks plus a final 1 group; other types have their first
// 1 group replaced.
void Drawing::setEntityText(EntityId entity, const QString &text)
{
    UndoScope step(*d);
    d->ent(entity);
    const std::int32_t r = d->ents[size_t(entity)].rec;
    RecordEditor ed = d->editor(r);
    const std::string_view type = ed.groups().empty()
                                      ? std::string_view()
                                      : trimmed(stringValue(ed.bytes(), ed.groups()[0], d->fmt));
    if (!isTextType(type))
        raise(acad::err::InvalidInput);
    // A line break or NUL would end the value inside the file.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0)))
        raise(acad::err::InvalidInput);
    if (ieq(type, "MTEXT")) {
        // Drop the old chunks, then write 250-character chunks and the rest.
        int one = -1;
        // The loop walks backward, so one ends at the lowest-indexed 1 group outside extended
        // data.
        for (int i = int(ed.groups().size()) - 1; i >= 0; --i) {
            const int code = ed.groups()[size_t(i)].code;
            if (code >= 1000)
                continue;
            if (code == 1)
                one = i;
        }
        if (one < 0)
            raise(acad::err::InvalidInput);
        std::vector<int> chunks;
        for (int i = 1; i < one; ++i)
            if (ed.groups()[size_t(i)].code == 3)
                chunks.push_back(i);
        // All removed chunks lie before the 1 group, so its index drops by their count.
        one -= int(chunks.size());
        ed.removeAll(std::move(chunks));
        std::vector<std::pair<int, std::string>> parts;
        qsizetype from = 0;
        // Chunks are 250 characters, or 249 when the 250th is a high surrogate, so a surrogate
        // pair is never split. For 600 characters there are two 3 chunks of 250 each, and the last
        // 100 characters go to the 1 group; for exactly 500, one chunk is written and 250
        // characters go to the 1 group.
        while (text.size() - from > 250) {
            qsizetype n = 250;
            if (text[from + n - 1].isHighSurrogate())
                --n;
            parts.emplace_back(3, d->encode(text.mid(from, n)));
            from += n;
        }
        ed.insertStrings(one, parts);
        // Inserting the chunks before the 1 group moves it forward by their number.
        one += int(parts.size());
        ed.setString(one, d->encode(text.mid(from)));
    } else {
        const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 1);
        // A text object with no 1 group raises InvalidInput.
        if (i < 0)
            raise(acad::err::InvalidInput);
        ed.setString(i, d->encode(text));
    }
    d->commit(r, ed);
}

} // namespace host
