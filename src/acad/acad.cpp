#include "acad/acad.h"

namespace acad {

AcadError::AcadError(long number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(m_description.toStdString())
{
}

std::vector<LayerPtr> layersOf(const AcadLayers &layers)
{
    std::vector<LayerPtr> out;
    const long n = layers.Count();
    out.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        out.push_back(layers.Item(i));
    return out;
}

std::vector<LinetypePtr> linetypesOf(const AcadLinetypes &linetypes)
{
    std::vector<LinetypePtr> out;
    const long n = linetypes.Count();
    out.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        out.push_back(linetypes.Item(i));
    return out;
}

std::vector<EntityPtr> entitiesOf(const AcadSelectionSet &set)
{
    std::vector<EntityPtr> out;
    const long n = set.Count();
    out.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        out.push_back(set.Item(i));
    return out;
}

UndoMark::UndoMark(DocumentPtr document, const QString &name) : m_document(std::move(document))
{
    if (!m_document)
        return;
    try {
        m_document->StartUndoMark(name);
    } catch (const AcadError &) {
        // A drawing that cannot open a step (closed, the host gone) fails
        // the command's own first call, which reports it as that command
        // does: the bracket never changes a command's error path.
        m_document.reset();
    }
}

UndoMark::~UndoMark()
{
    if (!m_document)
        return;
    try {
        m_document->EndUndoMark();
    } catch (const AcadError &) {
        // The drawing or the host is gone: there is no step left to close.
    }
}

} // namespace acad
