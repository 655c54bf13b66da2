/*
 * Main window of the host, with a tab bar of open drawings on top, the DrawingView in the middle,
 * a bar of layout tabs under it and a command line at the bottom. CommandLineWidget mirrors the
 * Host's CommandLine: each `changed` signal appends the newly printed history lines and rewrites
 * the prompt, and every key, whether typed, sent to the window or injected, goes through
 * `handleKey`, which first serves a running pick of the view and then feeds the command line.
 * HostWindow keeps the tab bars in step with the Host's signals, setting `m_rebuilding` around its
 * own tab changes so that the tab handlers do not feed them back as user choices. A 300 ms timer
 * polls names, unsaved marks and the current layer through `syncState`. The window also registers
 * the interactive picker the Host calls, and it asks about each unsaved drawing before an exit.
 */
#include "host/ui/host_window.h"

#include "host/host.h"
#include "host/ui/drawing_view.h"

#include "host/ui/recent_files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QVBoxLayout>

namespace host {

// ---- command line -----------------------------------------------------------

CommandLineWidget::CommandLineWidget(Host &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("CommandLine"));
    // Strong focus because the window and its central widget hand their focus to this widget, so
    // typing lands here.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    m_history = new QPlainTextEdit(this);
    m_history->setObjectName(QStringLiteral("CommandHistory"));
    m_history->setReadOnly(true);
    // The history never takes focus, so keys stay with the widget that interprets them.
    m_history->setFocusPolicy(Qt::NoFocus);
    // The history holds at most 500 blocks; `refresh` only ever appends, so the oldest lines are
    // dropped by the editor itself.
    m_history->setMaximumBlockCount(500);
    // Tall enough for four lines plus 10 pixels of frame and margin.
    m_history->setFixedHeight(fontMetrics().lineSpacing() * 4 + 10);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("CommandPrompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_history);
    layout->addWidget(m_prompt);
    connect(&host.commandLine(), &CommandLine::changed, this, &CommandLineWidget::refresh);
    refresh();
}

void CommandLineWidget::refresh()
{
    const CommandLine &cl = m_host.commandLine();
    const QStringList lines = cl.history();
    // The history keeps its last lines; show those printed since last time
    // (all it keeps, when more came than it keeps).
    const qint64 added = std::min<qint64>(cl.printedTotal() - m_shownLines, lines.size());
    for (qsizetype i = lines.size() - added; i < lines.size(); ++i)
        m_history->appendPlainText(lines[i]);
    m_shownLines = cl.printedTotal();
    // Prompt, one space, the typed input, then the character U+2581 after it; the label is plain
    // text, so nothing in the input is read as markup.
    m_prompt->setText(m_host.commandLine().prompt() + QLatin1Char(' ') + m_host.commandLine().input()
                      + QChar(0x2581));
}

// Returns true when the key was used. It serves the widget's and the window's `keyPressEvent` and
// the events built by `typeKeys`, so all three paths treat keys alike.
bool CommandLineWidget::handleKey(QKeyEvent *event)
{
    auto *window = qobject_cast<HostWindow *>(this->window());
    DrawingView *view = window ? window->view() : nullptr;
    const int key = event->key();
    const QString text = event->text();
    // Enter and Esc are recognised by key code or by their text alone, so a stroke that carries
    // only the character still counts.
    const bool isEnter = key == Qt::Key_Return || key == Qt::Key_Enter || text == QLatin1String("\r")
                         || text == QLatin1String("\n");
    const bool isEsc = key == Qt::Key_Escape || text == QString(QChar(0x1b));
    // While the view picks, every key is swallowed: Enter or Space end the pick with what was
    // picked, Esc cancels it, and other keys are dropped rather than typed into the command line.
    if (view && view->picking()) {
        if (isEnter || key == Qt::Key_Space)
            view->endPick(false);
        else if (isEsc)
            view->endPick(true);
        return true;
    }
    CommandLine &cl = m_host.commandLine();
    if (isEsc) {
        cl.escape();
    } else if (isEnter) {
        cl.enter();
    } else if (key == Qt::Key_Backspace) {
        cl.backspace();
    } else if (!text.isEmpty() && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        cl.typeText(text);
    } else {
        return false;
    }
    return true;
}

void CommandLineWidget::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

// ---- window ---------------------------------------------------------------

HostWindow::HostWindow(Host &host) : m_host(host)
{
    setObjectName(QStringLiteral("HostWindow"));
    // Closing must not delete the window; `closeEvent` decides whether a close goes through at
    // all.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1000, 720);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_drawingTabs = new QTabBar(central);
    m_drawingTabs->setObjectName(QStringLiteral("DrawingTabs"));
    m_drawingTabs->setFocusPolicy(Qt::NoFocus);
    m_drawingTabs->setDocumentMode(true);
    m_drawingTabs->setExpanding(false);
    m_view = new DrawingView(host, central);
    m_layoutTabs = new QTabBar(central);
    m_layoutTabs->setObjectName(QStringLiteral("LayoutTabs"));
    m_layoutTabs->setFocusPolicy(Qt::NoFocus);
    // The layout tabs sit under the view with their tabs facing down.
    m_layoutTabs->setShape(QTabBar::RoundedSouth);
    m_layoutTabs->setExpanding(false);
    m_commandLine = new CommandLineWidget(host, central);
    layout->addWidget(m_drawingTabs);
    // Stretch 1: the view takes all height the tab bars and command line leave.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_layoutTabs);
    layout->addWidget(m_commandLine);
    setCentralWidget(central);
    // Both focus proxies point at the command line, so activating the window puts keyboard input
    // there.
    central->setFocusProxy(m_commandLine);
    setFocusProxy(m_commandLine);

    buildMenus();

    m_coordinates = new QLabel(this);
    m_coordinates->setObjectName(QStringLiteral("StatusCoordinates"));
    // Minimum width measured on a sample of the widest expected text, so the status bar does not
    // shift as coordinates change.
    m_coordinates->setMinimumWidth(m_coordinates->fontMetrics().horizontalAdvance(QStringLiteral("-00000000.0000, -00000000.0000")));
    m_layer = new QLabel(this);
    m_layer->setObjectName(QStringLiteral("StatusLayer"));
    statusBar()->addWidget(m_coordinates);
    statusBar()->addWidget(m_layer, 1);
    connect(m_view, &DrawingView::cursorMoved, this, [this](const QPointF &pt) {
        // Both coordinates with four decimals.
        m_coordinates->setText(QStringLiteral("%1, %2").arg(pt.x(), 0, 'f', 4).arg(pt.y(), 0, 'f', 4));
    });
    connect(m_view, &DrawingView::cursorLeft, this, [this] { m_coordinates->clear(); });
    setAcceptDrops(true);
    // Polling catches changes the drawings make on their own (unsaved mark, current layer) for
    // which no signal is connected here.
    m_syncTimer = new QTimer(this);
    m_syncTimer->setInterval(300);
    connect(m_syncTimer, &QTimer::timeout, this, &HostWindow::syncState);
    m_syncTimer->start();

    connect(m_drawingTabs, &QTabBar::currentChanged, this, [this](int index) {
        // Tab index i is drawing i, because `rebuildDrawingTabs` adds the tabs in the order of
        // `drawings()`; tab changes made during a rebuild are ignored.
        if (m_rebuilding || index < 0 || index >= static_cast<int>(m_host.drawings().size()))
            return;
        m_host.setActiveDrawing(m_host.drawings()[static_cast<size_t>(index)].get());
    });
    connect(m_layoutTabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab index is the layout index, in the order of `layouts()` as `rebuildLayoutTabs`
        // adds them.
        auto d = m_host.activeDrawing();
        if (m_rebuilding || !d || index < 0)
            return;
        d->setActiveLayout(index);
    });

    connect(&m_host, &Host::drawingsChanged, this, [this] {
        // Caches of closed drawings are dropped before the tabs are rebuilt.
        m_view->forgetClosed();
        rebuildDrawingTabs();
    });
    connect(&m_host, &Host::activeDrawingChanged, this, &HostWindow::activeChanged);
    connect(&m_host, &Host::drawingRenamed, this, [this](OpenDrawing *) {
        rebuildDrawingTabs();
        updateTitle();
    });
    connect(&m_host, &Host::drawingChanged, this, [this](OpenDrawing *d) {
        if (d == m_view->drawing())
            m_view->update();
    });
    connect(&m_host, &Host::redrawRequested, this, [this](OpenDrawing *d) {
        if (d == m_view->drawing())
            m_view->update();
    });
    connect(&m_host, &Host::spaceChanged, this, [this](OpenDrawing *d) {
        if (d != m_view->drawing())
            return;
        // The layout tab follows the drawing's active layout without being fed back, then the view
        // shows the new space.
        m_rebuilding = true;
        m_layoutTabs->setCurrentIndex(d->activeLayout());
        m_rebuilding = false;
        m_view->showDrawing(d);
    });

    // The Host calls this to let the user pick: the drawing is made active, the window brought
    // forward, the prompt printed, and the view's pick answer is returned once Enter, the right
    // button or Esc ends it.
    m_host.setInteractivePicker([this](OpenDrawing &d) {
        m_host.setActiveDrawing(&d);
        if (isHidden())
            show();
        raise();
        activateWindow();
        m_host.commandLine().print(tr("Select objects: (pick or drag a window, Enter ends, Esc cancels)"));
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close(); // a menu left open would take the pick's keys
        return m_view->runPick();
    });

    rebuildDrawingTabs();
    activeChanged();
}

HostWindow::~HostWindow()
{
    // The picker lambda captures `this`, so it is withdrawn from the Host first; then the Host's
    // and command line's connections to this window go.
    m_host.setInteractivePicker(nullptr);
    disconnect(&m_host, nullptr, this, nullptr);
    disconnect(&m_host.commandLine(), nullptr, m_commandLine, nullptr);
}

void HostWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *a = file->addAction(tr("&New"), this, [this] { m_host.newDrawing(); });
    a->setShortcut(QKeySequence::New);
    a = file->addAction(tr("&Open..."), this, &HostWindow::openDrawing);
    a->setShortcut(QKeySequence::Open);
    m_recentMenu = file->addMenu(tr("&Recent Drawings"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &HostWindow::rebuildRecentMenu);
    rebuildRecentMenu();
    file->addSeparator();
    a = file->addAction(tr("&Save"), this, [this] {
        if (auto d = m_host.activeDrawing())
            saveDrawing(d.get());
    });
    a->setShortcut(QKeySequence::Save);
    a = file->addAction(tr("Save &As..."), this, [this] {
        if (auto d = m_host.activeDrawing())
            saveDrawingAs(d.get());
    });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    a = file->addAction(tr("&Close"), this, [this] {
        if (auto d = m_host.activeDrawing())
            closeDrawing(d.get());
    });
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    file->addSeparator();
    a = file->addAction(tr("E&xit"), this, [this] { close(); });
    a->setShortcut(QKeySequence::Quit);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // Undo and redo are submitted as commands, so `runCommand` ignores them while a command or
    // script is running.
    QAction *undo = edit->addAction(QString(), this, [this] { runCommand(QStringLiteral("_U")); });
    undo->setObjectName(QStringLiteral("UndoAction"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = edit->addAction(QString(), this, [this] { runCommand(QStringLiteral("_REDO")); });
    redo->setObjectName(QStringLiteral("RedoAction"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The items name the step they take back or bring again; the shortcuts
    // work whatever the menu showed last.
    auto nameSteps = [this, undo, redo] {
        const auto d = m_host.activeDrawing();
        const QString u = d ? d->drawing().undoName() : QString();
        const QString r = d ? d->drawing().redoName() : QString();
        undo->setText(u.isEmpty() ? tr("&Undo") : tr("&Undo: %1").arg(u));
        redo->setText(r.isEmpty() ? tr("&Redo") : tr("&Redo: %1").arg(r));
        undo->setEnabled(d && d->drawing().canUndo());
        redo->setEnabled(d && d->drawing().canRedo());
    };
    nameSteps();
    // A disabled QAction also ignores its shortcut, so the items are enabled except while the menu
    // is open, and `runCommand` is where the shortcuts are refused.
    undo->setEnabled(true);
    redo->setEnabled(true);
    connect(edit, &QMenu::aboutToShow, this, nameSteps);
    connect(edit, &QMenu::aboutToHide, this, [undo, redo] {
        undo->setEnabled(true);
        redo->setEnabled(true);
    });

    QMenu *viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->addAction(tr("Zoom &Extents"), this, [this] { m_view->zoomExtents(); });
    viewMenu->addAction(tr("Zoom &All"), this, [this] { m_view->zoomAll(); });
    viewMenu->addAction(tr("Zoom &Previous"), this, [this] { m_view->zoomPrevious(); });

    m_toolsMenu = menuBar()->addMenu(tr("&Tools"));
    m_companionAction = m_toolsMenu->addAction(QString(), this, [this] {
        if (m_companionRun)
            m_companionRun();
    });
    // The Tools menu stays hidden until `setCompanionCommand` gives it a name.
    m_toolsMenu->menuAction()->setVisible(false);

    m_windowMenu = menuBar()->addMenu(tr("&Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, [this] {
        // Rebuilt on each opening: one checkable item per open drawing, the active one checked;
        // saved drawings show their full name.
        m_windowMenu->clear();
        const auto active = m_host.activeDrawing();
        for (const auto &d : m_host.drawings()) {
            QAction *item = m_windowMenu->addAction(d->isSaved() ? d->fullName() : d->name());
            item->setCheckable(true);
            item->setChecked(d == active);
            OpenDrawing *raw = d.get();
            // The raw pointer is only used when the item is triggered, and the menu is rebuilt
            // from `drawings()` each time it opens.
            connect(item, &QAction::triggered, this, [this, raw] { m_host.setActiveDrawing(raw); });
        }
    });

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    a = help->addAction(tr("&Command List"), this, [this] { m_host.commandLine().printCommandList(); });
    a->setShortcut(QKeySequence::HelpContents);
}

void HostWindow::runCommand(const QString &name)
{
    // Not in the middle of another command or a script: they own the drawing.
    if (m_host.commandLine().commandActive() || m_host.scriptRunning())
        return;
    m_host.commandLine().submit(name);
}

void HostWindow::rebuildRecentMenu()
{
    m_recentMenu->clear();
    // The list is read afresh each time the menu is about to show.
    const QStringList files = RecentFiles().files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // Files are numbered from 1 as accelerators, e.g. the first reads "&1 " and its path in
        // native separators.
        const QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path));
        m_recentMenu->addAction(label, this, [this, path] { openPath(path); });
    }
    if (files.isEmpty()) {
        // With no recent files the menu holds one disabled "(none)" item and no clear action.
        m_recentMenu->addAction(tr("(none)"))->setEnabled(false);
        return;
    }
    m_recentMenu->addSeparator();
    m_recentMenu->addAction(tr("Clear the List"), this, [] { RecentFiles().clear(); });
}

QString HostWindow::drawingLabel(const OpenDrawing &drawing) const
{
    // A trailing asterisk marks a drawing with unsaved changes.
    return drawing.drawing().isDirty() ? drawing.name() + QLatin1Char('*') : drawing.name();
}

void HostWindow::updateTitle()
{
    auto d = m_host.activeDrawing();
    if (!d) {
        setWindowTitle(m_host.caption());
        return;
    }
    setWindowTitle(Host::hostName() + QStringLiteral(" - [") + drawingLabel(*d) + QLatin1Char(']'));
}

void HostWindow::syncState()
{
    // One string for everything shown that the drawings can change alone.
    QString state;
    // Example: drawings "a.dxf*" and "b.dxf" with current layer "Walls" give
    // "a.dxf*\nb.dxf\nWalls"; only a different string from last time rewrites the title, tab texts
    // and layer label.
    for (const auto &d : m_host.drawings())
        state += drawingLabel(*d) + QLatin1Char('\n');
    auto active = m_host.activeDrawing();
    QString layer;
    if (active) {
        const Drawing &dr = active->drawing();
        const LayerId current = dr.currentLayer();
        // The layer name stays empty when there is no current layer or its id no longer exists.
        if (current != NoLayer && dr.layerExists(current))
            layer = dr.layerName(current);
    }
    state += layer;
    if (state == m_shownState)
        return;
    m_shownState = state;
    updateTitle();
    // Tabs are renamed by index, bounded by both counts in case the tabs and drawings differ in
    // number.
    for (size_t i = 0; i < m_host.drawings().size() && int(i) < m_drawingTabs->count(); ++i)
        m_drawingTabs->setTabText(int(i), drawingLabel(*m_host.drawings()[i]));
    m_layer->setText(active ? tr("Layer: %1").arg(layer) : QString());
}

void HostWindow::rebuildDrawingTabs()
{
    // Removing and adding tabs emits `currentChanged`; the flag makes those handlers ignore it.
    m_rebuilding = true;
    while (m_drawingTabs->count() > 0)
        m_drawingTabs->removeTab(0);
    const auto active = m_host.activeDrawing();
    int current = -1;
    for (size_t i = 0; i < m_host.drawings().size(); ++i) {
        const auto &d = m_host.drawings()[i];
        m_drawingTabs->addTab(drawingLabel(*d));
        m_drawingTabs->setTabToolTip(static_cast<int>(i), d->isSaved() ? d->fullName() : d->name());
        if (d == active)
            current = static_cast<int>(i);
    }
    // If the active drawing has no tab, the tab bar is left with whatever current tab it chose
    // itself.
    if (current >= 0)
        m_drawingTabs->setCurrentIndex(current);
    m_rebuilding = false;
}

void HostWindow::rebuildLayoutTabs()
{
    m_rebuilding = true;
    while (m_layoutTabs->count() > 0)
        m_layoutTabs->removeTab(0);
    if (auto d = m_host.activeDrawing()) {
        // The model tab in the user's language; layouts keep their names.
        for (const LayoutInfo &l : d->drawing().layouts())
            m_layoutTabs->addTab(l.isModel ? tr("Model") : l.name);
        // Model tab name is translated; layout names are shown as stored.
        m_layoutTabs->setCurrentIndex(d->activeLayout());
    }
    m_rebuilding = false;
}

void HostWindow::activeChanged()
{
    // Clearing the remembered state makes `syncState` rewrite everything even if the string came
    // out the same.
    m_shownState.clear();
    syncState();
    updateTitle();
    rebuildDrawingTabs();
    rebuildLayoutTabs();
    auto d = m_host.activeDrawing();
    m_view->showDrawing(d.get());
}

void HostWindow::setWindowStateCode(int state)
{
    // Code 2 minimises, 3 maximises, any other value restores the normal state.
    const Qt::WindowStates s = state == 2   ? Qt::WindowMinimized
                               : state == 3 ? Qt::WindowMaximized
                                            : Qt::WindowNoState;
    setWindowState(s);
}

// Pixels include the window frame: with a 16-pixel frame, asking 1016 resizes the client to 1000.
// The request is kept so `event` can redo it once a frame is known.
void HostWindow::setOuterWidth(int pixels)
{
    m_outerWidth = pixels;
    const int frame = frameGeometry().width() - width();
    resize(std::max(1, pixels - frame), height());
}

void HostWindow::setOuterHeight(int pixels)
{
    m_outerHeight = pixels;
    const int frame = frameGeometry().height() - height();
    resize(width(), std::max(1, pixels - frame));
}

bool HostWindow::event(QEvent *event)
{
    // The base class handles the event first; the frame correction only follows it.
    const bool handled = QMainWindow::event(event);
    // An outer size asked for before the window manager framed the window
    // counted no frame: once the frame is known, the size is made to fit.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        && (m_outerWidth > 0 || m_outerHeight > 0) && isVisible() && !isMaximized() && !isMinimized()) {
        const int frameW = frameGeometry().width() - width();
        const int frameH = frameGeometry().height() - height();
        // With no frame measured yet nothing is done; once one is, both requests are cleared so
        // the correction happens only once.
        if (frameW > 0 || frameH > 0) {
            const int w = m_outerWidth > 0 ? std::max(1, m_outerWidth - frameW) : width();
            const int h = m_outerHeight > 0 ? std::max(1, m_outerHeight - frameH) : height();
            m_outerWidth = m_outerHeight = 0;
            if (w != width() || h != height())
                resize(w, h);
        }
    }
    return handled;
}

void HostWindow::setOuterTop(int pixels)
{
    // `move` places the frame's corner, so the other coordinate is taken from the frame geometry.
    move(frameGeometry().x(), pixels);
}

void HostWindow::setOuterLeft(int pixels)
{
    move(pixels, frameGeometry().y());
}

void HostWindow::refresh()
{
    syncState();
    updateTitle();
    m_view->update();
}

void HostWindow::openDrawing()
{
    // Only DXF files are offered; an empty path means the dialog was cancelled.
    const QString path = m_host.dialogs().openFileName(this, tr("Drawings (*.dxf)"));
    if (!path.isEmpty())
        openPath(path);
}

bool HostWindow::openPath(const QString &path)
{
    try {
        // `open` throws `AcadError` on failure; the user sees its description and false is
        // returned.
        m_host.open(path);
        // The user's own open (the Open dialog, the recent list, a drop):
        // the only opens the recent drawings keep, with the command line's
        // and Save As.
        RecentFiles().add(path);
        return true;
    } catch (const acad::AcadError &e) {
        m_host.dialogs().showError(this, tr("Cannot open the drawing.\n%1").arg(e.description()));
        return false;
    }
}

bool HostWindow::saveDrawing(OpenDrawing *drawing)
{
    if (!drawing->isSaved())
        return saveDrawingAs(drawing);
    try {
        drawing->save();
        // The asterisk goes at once rather than at the next timer tick.
        syncState();
        return true;
    } catch (const acad::AcadError &e) {
        m_host.dialogs().showError(this, tr("Cannot save %1.\n%2").arg(drawing->fullName(), e.description()));
        return false;
    }
}

bool HostWindow::saveDrawingAs(OpenDrawing *drawing)
{
    QString suggested = drawing->isSaved() ? drawing->fullName() : drawing->name();
    // An unsaved drawing named ".dwg" is suggested as ".dxf", e.g. "plan.dwg" becomes "plan.dxf".
    if (!drawing->isSaved() && suggested.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        suggested = suggested.left(suggested.size() - 4) + QStringLiteral(".dxf");
    QString path = m_host.dialogs().saveFileName(this, suggested);
    if (path.isEmpty())
        return false;
    // A path typed without a suffix gets ".dxf": "plan" becomes "plan.dxf", while "plan.txt" is
    // kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dxf");
    try {
        drawing->saveAs(path);
        RecentFiles().add(path);
        syncState();
        updateTitle();
        return true;
    } catch (const acad::AcadError &e) {
        m_host.dialogs().showError(this, tr("Cannot save %1.\n%2").arg(path, e.description()));
        return false;
    }
}

bool HostWindow::closeDrawing(OpenDrawing *drawing)
{
    if (drawing->drawing().isDirty()) {
        // Cancel, or a save that fails or is cancelled, leaves the drawing open and returns false,
        // which also stops `exitHost`.
        switch (m_host.dialogs().askSaveChanges(this, drawing->name())) {
        case HostDialogs::SaveAnswer::Cancel:
            return false;
        case HostDialogs::SaveAnswer::Save:
            if (!saveDrawing(drawing))
                return false;
            break;
        case HostDialogs::SaveAnswer::Discard:
            break;
        }
    }
    m_host.close(drawing);
    return true;
}

void HostWindow::setCompanionCommand(const QString &name, std::function<void()> run)
{
    // An empty name drops the callback, blanks the item and hides the Tools menu.
    m_companionRun = name.isEmpty() ? nullptr : std::move(run);
    m_companionAction->setText(name.isEmpty() ? QString() : tr("&Show %1").arg(name));
    m_toolsMenu->menuAction()->setVisible(!name.isEmpty());
}

bool HostWindow::exitHost()
{
    // A running pick is cancelled before any drawing closes, so its caller gets an answer.
    if (m_view->picking())
        m_view->endPick(true);
    // Drawings close from the last; the first refused close ends the exit with the rest still
    // open.
    while (!m_host.drawings().empty()) {
        if (!closeDrawing(m_host.drawings().back().get()))
            return false;
    }
    m_host.quit();
    return true;
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    // After one accepted exit, or when the host is no longer running, later close events go
    // through without asking again.
    if (m_closing || !m_host.isRunning() || exitHost()) {
        m_closing = true;
        event->accept();
    } else {
        event->ignore();
    }
}

bool HostWindow::openDropped(const QList<QUrl> &urls)
{
    bool any = false;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        // Only local files ending in .dxf, in any case, are opened; the result says whether any
        // matched, not whether they opened.
        if (path.isEmpty() || QFileInfo(path).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        openPath(path);
    }
    return any;
}

void HostWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // The drag is accepted as soon as one of its URLs is a DXF file.
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl &url : event->mimeData()->urls())
        if (QFileInfo(url.toLocalFile()).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0) {
            event->acceptProposedAction();
            return;
        }
}

void HostWindow::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasUrls() && openDropped(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void HostWindow::typeKeys(const QList<platform::KeyStroke> &keys)
{
    // Keys sent to the host are typed on its command line whatever has the
    // focus, as if typed there: a menu left open or a focused tab bar
    // takes none of them.
    for (const platform::KeyStroke &k : keys) {
        // Each stroke goes straight to `handleKey`, bypassing focus and open menus; strokes it
        // does not handle are dropped.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        m_commandLine->handleKey(&press);
    }
}

void HostWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys reaching the window go to the command line first, and only unused ones to the main
    // window's base handler.
    if (!m_commandLine->handleKey(event))
        QMainWindow::keyPressEvent(event);
}

} // namespace host
