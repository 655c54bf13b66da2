/*
 * Turns an automation filter, given as parallel arrays of group codes and values, into conditions
 * that must all hold for an entity. Codes 0 (type), 6 (linetype) and 8 (layer) hold wildcard
 * patterns, and 62 (colour) and 67 (space) hold numbers. Any other code is rejected when the
 * filter is built. When a code 8 value is a plain layer name, selectAll looks the layer up once
 * and scans only that layer's entities instead of every top-level entity.
 */
#include "host/selection_filter.h"
#include "host/dxf/error_texts.h"

namespace host {

namespace {

[[noreturn]] void invalid(const QString &why)
{
    // Every rejection is an InvalidInput AcadError whose translated text ends in the reason.
    throw acad::AcadError(acad::err::InvalidInput, errorText(QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: %1")).arg(why));
}

int toNumber(const QVariant &v, int code)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    // A value that does not convert to an int, such as "red" for code 62, is rejected.
    if (!ok)
        invalid(errorText(QT_TRANSLATE_NOOP("host::AcadError", "filter value of code %1 is not a number")).arg(code));
    return n;
}

} // namespace

SelectionFilter::SelectionFilter(const acad::FilterTypes &types, const acad::FilterData &data)
{
    // Checked before any condition is built, so a mismatched pair of arrays never yields a partial
    // filter.
    if (types.size() != data.size())
        invalid(errorText(QT_TRANSLATE_NOOP("host::AcadError", "filter arrays differ in length")));
    for (size_t i = 0; i < types.size(); ++i) {
        Condition c;
        c.code = types[i];
        const QVariant &v = data[i];
        switch (c.code) {
        case 0:
        case 6:
        case 8: {
            if (v.typeId() != QMetaType::QString && !v.canConvert<QString>())
                invalid(errorText(QT_TRANSLATE_NOOP("host::AcadError", "filter value of code %1 is not a name")).arg(c.code));
            const QString text = v.toString();
            c.pattern = WildcardPattern(text);
            // Only the first plain layer name is remembered; with types {0, 8} and data {"LINE",
            // "Walls"}, "Walls" becomes the layer that selectAll scans.
            if (c.code == 8 && c.pattern.isPlainName() && !m_plainLayer)
                m_plainLayer = c.pattern.plainName();
            break;
        }
        case 62:
        case 67:
            c.number = toNumber(v, c.code);
            break;
        default:
            invalid(errorText(QT_TRANSLATE_NOOP("host::AcadError", "filter code %1 is not supported")).arg(c.code));
        }
        m_conditions.push_back(std::move(c));
    }
}

bool SelectionFilter::matches(const Drawing &drawing, EntityId e) const
{
    // This form looks the layer up on every call; selectAll does it once and passes the result to
    // the overload below.
    return matches(drawing, e, m_plainLayer ? drawing.findLayer(*m_plainLayer) : NoLayer);
}

bool SelectionFilter::matches(const Drawing &drawing, EntityId e, LayerId plainLayer) const
{
    // Every condition must hold, and the first that fails ends the check.
    for (const Condition &c : m_conditions) {
        switch (c.code) {
        case 0:
            if (!c.pattern.matches(drawing.entityType(e)))
                return false;
            break;
        case 8:
            // Here a plain name is first tried as a pattern against the layer name; the identity
            // check below then narrows it to one layer.
            if (!c.pattern.matches(drawing.entityLayer(e)))
                return false;
            // A plain name is the layer it finds: of two layers whose names
            // differ only in letter case, the one spelled so.
            if (c.pattern.isPlainName()
                && drawing.entityLayerId(e)
                       != (c.pattern.plainName() == m_plainLayer ? plainLayer
                                                                 : drawing.findLayer(c.pattern.plainName())))
                return false;
            break;
        case 6:
            if (!c.pattern.matches(drawing.entityLinetype(e)))
                return false;
            break;
        case 62:
            if (drawing.entityColor(e) != c.number)
                return false;
            break;
        case 67:
            if (drawing.entitySpace(e) != c.number)
                return false;
            break;
        default:
            return false;
        }
    }
    // With no conditions at all, every entity matches.
    return true;
}

std::vector<EntityId> SelectionFilter::selectAll(const Drawing &drawing) const
{
    std::vector<EntityId> candidates;
    const LayerId plainLayer = m_plainLayer ? drawing.findLayer(*m_plainLayer) : NoLayer;
    if (m_plainLayer) {
        // When the named layer does not exist, nothing can match, so the entity scan is skipped.
        if (plainLayer == NoLayer)
            return {};
        candidates = drawing.layerEntities(plainLayer);
    } else {
        // Without a plain layer name every top-level entity is tested, which is the slower path.
        candidates = drawing.topLevelEntities();
    }
    std::vector<EntityId> out;
    out.reserve(candidates.size());
    for (EntityId e : candidates)
        if (matches(drawing, e, plainLayer))
            out.push_back(e);
    return out;
}

} // namespace host
