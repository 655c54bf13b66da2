/*
 * Holds one open drawing with its file name, its active layout and viewport, and the counters that
 * views and automation clients poll. Changes go out as signals on the owning Host, and only when a
 * host was given: a null host (as on the command line) works silently. undo and redo run through
 * replayed, which bumps both counters and asks for a redraw.
 */
#include "host/open_drawing.h"
#include "host/dxf/error_texts.h"

#include "host/host.h"

#include <QDir>
#include <QFileInfo>

namespace host {

OpenDrawing::OpenDrawing(std::unique_ptr<Drawing> drawing, QString fullName, QString name, Host *host)
    : m_drawing(std::move(drawing)), m_fullName(std::move(fullName)), m_name(std::move(name)),
      m_host(host)
{
    // Example: fullName "/work/plan.dxf" with an empty name gives name "plan.dxf"; a new drawing
    // keeps the name it was given.
    if (m_name.isEmpty() && !m_fullName.isEmpty())
        m_name = QFileInfo(m_fullName).fileName();
}

QString OpenDrawing::path() const
{
    if (m_fullName.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(m_fullName).absolutePath());
}

void OpenDrawing::save()
{
    if (m_fullName.isEmpty())
        throw acad::AcadError(acad::err::FileError, errorText(QT_TRANSLATE_NOOP("host::AcadError", "Drawing has no file name")));
    m_drawing->save(m_fullName);
}

void OpenDrawing::saveAs(const QString &fullName)
{
    // The drawing is saved before any name changes, so a save that throws leaves fullName and name
    // as they were.
    m_drawing->save(fullName);
    // Stored absolute here, whereas the constructor keeps fullName as given.
    m_fullName = QFileInfo(fullName).absoluteFilePath();
    m_name = QFileInfo(fullName).fileName();
    if (m_host)
        emit m_host->drawingRenamed(this);
}

void OpenDrawing::setActiveLayout(int layout)
{
    const int count = static_cast<int>(m_drawing->layouts().size());
    if (layout < 0 || layout >= count)
        return;
    // The table is sized lazily; when the layout count has changed, every remembered viewport is
    // reset to NoEntity.
    if (m_viewportPerLayout.size() != static_cast<size_t>(count))
        m_viewportPerLayout.assign(static_cast<size_t>(count), NoEntity);
    // Example: leaving layout 2 with viewport V active stores V in slot 2. Going back to 2
    // restores V, unless V has since been erased.
    if (m_activeLayout >= 0 && m_activeLayout < count)
        m_viewportPerLayout[static_cast<size_t>(m_activeLayout)] = m_activeViewport;
    m_activeLayout = layout;
    // A layout comes back with the space it was left in.
    m_activeViewport = layout == 0 ? NoEntity : m_viewportPerLayout[static_cast<size_t>(layout)];
    if (m_activeViewport != NoEntity && !m_drawing->entityExists(m_activeViewport))
        m_activeViewport = NoEntity;
    // Emitted even when the same layout is chosen again; an index out of range returns silently
    // above, with no signal.
    if (m_host)
        emit m_host->spaceChanged(this);
}

void OpenDrawing::setActiveViewport(EntityId viewport)
{
    // The model tab has no floating viewports, so any request there becomes paper space.
    if (m_activeLayout == 0)
        viewport = NoEntity;
    if (viewport == m_activeViewport)
        return;
    m_activeViewport = viewport;
    if (m_host)
        emit m_host->spaceChanged(this);
}

void OpenDrawing::touch()
{
    ++m_generation;
    if (m_host)
        emit m_host->drawingChanged(this);
}

void OpenDrawing::requestRedraw()
{
    if (m_host)
        emit m_host->redrawRequested(this);
}

bool OpenDrawing::undo()
{
    return replayed(m_drawing->undo());
}

bool OpenDrawing::redo()
{
    return replayed(m_drawing->redo());
}

bool OpenDrawing::replayed(bool done)
{
    if (!done)
        return false;
    ++m_undoRedoCount;
    // Bumping the generation makes views rebuild what they draw after the drawing changed under
    // them.
    touch();
    requestRedraw();
    return true;
}

} // namespace host
