/*
 * Gives each top-level widget of the process a stable integer handle and answers Windows-style
 * window queries on those handles. Two hashes keep the registry both ways (handle to entry, widget
 * to handle), and a widget's destruction drops it from both and from the stacking list. The
 * stacking list is rebuilt by raiseInStack whenever a window is activated, made top-most or kept
 * above another, and isAbove reads it. Activation either follows Qt focus signals, checked once
 * the event loop has settled, or only follows activate() calls; both paths end in
 * notifyActivation, which updates the foreground window, calls the observers and signals a change.
 * Screen metrics come from the primary screen unless a test has set an override.
 */
#include "desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

// Handles start at a value drawn from the process id so that a handle a
// previous run stored (and never cleared) is unlikely to name one of ours.
Hwnd firstHandle()
{
    // For pid 5 this gives 0x10000 + 5 * 0x10000 = 0x60000; the largest start, 0x10000 + 0x3FFF *
    // 0x10000 = 0x40000000, leaves about 2^30 handles below 2^31.
    const qint64 pid = QCoreApplication::applicationPid();
    return 0x10000 + (pid % 0x4000) * 0x10000;
}

// Case folding makes "Foo" and "FOO" one property key, for set, get and remove alike.
QString propKey(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

// Only Qt mode with a GUI application listens to focus; both signals only schedule a check, so a
// burst of them gives one notification.
Desktop::Desktop(ActivationSource source) : m_source(source), m_nextHandle(firstHandle())
{
    if (m_source == ActivationSource::Qt) {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(app, &QGuiApplication::focusWindowChanged, this, [this] { scheduleQtCheck(); });
            connect(app, &QGuiApplication::applicationStateChanged, this, [this] { scheduleQtCheck(); });
        }
    }
}

Desktop::~Desktop() = default;

// A handle whose widget is gone counts as missing even while its entry is still in the hash.
Desktop::Entry *Desktop::entry(Hwnd h)
{
    auto it = m_entries.find(h);
    if (it == m_entries.end() || it->widget.isNull())
        return nullptr;
    return &it.value();
}

const Desktop::Entry *Desktop::entry(Hwnd h) const
{
    auto it = m_entries.constFind(h);
    if (it == m_entries.constEnd() || it->widget.isNull())
        return nullptr;
    return &it.value();
}

Hwnd Desktop::handleOf(QWidget *w)
{
    if (!w)
        return 0;
    // A widget already registered keeps its first handle, so repeated calls never make duplicates.
    if (auto it = m_byWidget.constFind(w); it != m_byWidget.constEnd())
        return it.value();
    // The counter only grows, so a handle freed by forget is never handed out again.
    const Hwnd h = m_nextHandle++;
    Entry e;
    e.widget = w;
    m_entries.insert(h, e);
    m_byWidget.insert(w, h);
    connect(w, &QObject::destroyed, this, [this](QObject *o) { forget(o); });
    return h;
}

// The lookup goes by QObject pointer because destroyed delivers the object once its widget part is
// already torn down.
void Desktop::forget(QObject *o)
{
    const auto it = m_byWidget.find(o);
    if (it == m_byWidget.end())
        return;
    const Hwnd h = it.value();
    m_entries.remove(h);
    m_byWidget.erase(it);
    // Dropping the handle from the stack keeps isAbove and raiseInStack from meeting a dead
    // window.
    std::erase(m_stack, h);
}

QWidget *Desktop::widgetOf(Hwnd h) const
{
    const Entry *e = entry(h);
    return e ? e->widget.data() : nullptr;
}

Hwnd Desktop::FindWindow(const QString &title)
{
    QWidget *hidden = nullptr;
    const QWidgetList all = QApplication::topLevelWidgets();
    // The first visible match wins at once; otherwise the first hidden one is kept, and with none
    // handleOf(nullptr) gives 0.
    for (QWidget *w : all) {
        if (!w->isWindow() || w->windowTitle().compare(title, Qt::CaseInsensitive) != 0)
            continue;
        if (w->isVisible())
            return handleOf(w);
        if (!hidden)
            hidden = w;
    }
    return handleOf(hidden);
}

bool Desktop::SetForegroundWindow(Hwnd h)
{
    // The call is recorded before the handle is checked, so tests see calls on invalid handles
    // too.
    m_foregroundCalls.push_back(h);
    QWidget *w = widgetOf(h);
    if (!w)
        return false;
    w->raise();
    activate(w);
    return true;
}

bool Desktop::SetTopMost(Hwnd h)
{
    Entry *e = entry(h);
    if (!e)
        return false;
    QWidget *w = e->widget;
    e->topMost = true;
    if (!(w->windowFlags() & Qt::WindowStaysOnTopHint)) {
        const QRect geometry = w->geometry();
        // Changing the flag hides the widget and may drop its place; the geometry is put back only
        // when the window had one (moved or shown), so an unplaced window is still placed by the
        // window system.
        const bool positioned = w->testAttribute(Qt::WA_Moved) || w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true); // hides the window
        if (positioned)
            w->setGeometry(geometry);
    }
    w->show();
    w->raise();
    raiseInStack(h);
    return true;
}

bool Desktop::IsTopMost(Hwnd h) const
{
    const Entry *e = entry(h);
    return e && e->topMost;
}

bool Desktop::KeepAbove(Hwnd h, Hwnd below)
{
    Entry *e = entry(h);
    QWidget *under = widgetOf(below);
    // Walking the chain from `below` finds a circle: with A kept above B, KeepAbove(B, A) reaches
    // B and fails.
    if (!e || (below && !under) || h == below)
        return false;
    // No circle: `below` must not be kept above `h` itself.
    for (Hwnd b = below; b; b = keptAbove(b))
        if (b == h)
            return false;
    e->above = below;
    QWidget *w = e->widget;
    if (m_source == ActivationSource::Qt) {
        // The window system reads the relation when the window is mapped: a
        // shown window is mapped again.
        const bool visible = w->isVisible();
        const QPoint pos = w->pos();
        const bool positioned = w->testAttribute(Qt::WA_Moved) || visible;
        if (visible)
            w->hide();
        // X11 window managers keep only a dialog (or a tool window) above
        // the window it is transient for; a plain window they ignore.
        if (below && w->windowType() == Qt::Window) {
            // Changing the window flags hides the widget and may drop its position, hence the move
            // back to the saved point.
            w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
            if (positioned)
                w->move(pos);
        }
        w->removeEventFilter(this);
        w->installEventFilter(this);
        // This call covers a window whose native window exists now; the event filter applies the
        // relation again at every later Show.
        applyTransientParent(w);
        if (visible)
            w->show();
    }
    // Raising `below` takes `h` along, since raiseInStack moves everything kept above it as one
    // group.
    if (below)
        raiseInStack(below);
    return true;
}

void Desktop::applyTransientParent(QWidget *w)
{
    // The native windows are not made here: a window made before it is
    // first shown would lose its frame's place on the screen.
    QWindow *window = w->windowHandle();
    if (!window)
        return;
    // A window below that has been destroyed yields 0 from keptAbove, so the transient parent is
    // cleared.
    QWidget *under = widgetOf(keptAbove(handleOf(w)));
    window->setTransientParent(under ? under->windowHandle() : nullptr);
}

bool Desktop::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Show && o->isWidgetType())
        applyTransientParent(static_cast<QWidget *>(o));
    return QObject::eventFilter(o, e);
}

Hwnd Desktop::keptAbove(Hwnd h) const
{
    const Entry *e = entry(h);
    // The stored handle may outlive its window; the check returns 0 for it instead of the stale
    // value.
    return e && widgetOf(e->above) ? e->above : 0;
}

bool Desktop::isAbove(Hwnd a, Hwnd b) const
{
    // The stack is top first, so the lower index lies higher; `a` missing gives false, while `b`
    // missing with `a` present gives true.
    const auto ia = std::find(m_stack.begin(), m_stack.end(), a);
    const auto ib = std::find(m_stack.begin(), m_stack.end(), b);
    return ia != m_stack.end() && ia < ib;
}

// Example: stack [C, A, B], A kept above B; raising B collects group [A, B] and leaves [C]; if C
// alone is top-most the result is [C, A, B], otherwise [A, B, C].
void Desktop::raiseInStack(Hwnd h)
{
    if (!entry(h))
        return;
    // The window with those kept above it (directly or through another),
    // in their present order, above it.
    auto keptOver = [this, h](Hwnd x) {
        for (Hwnd b = keptAbove(x); b; b = keptAbove(b))
            if (b == h)
                return true;
        return false;
    };
    std::vector<Hwnd> group;
    for (Hwnd x : m_stack)
        if (keptOver(x))
            group.push_back(x);
    // Windows kept above `h` that were never stacked follow the stacked ones, in the hash's
    // unspecified order.
    for (const auto &[x, e] : m_entries.asKeyValueRange())
        if (e.widget && keptOver(x) && std::find(group.begin(), group.end(), x) == group.end())
            group.push_back(x);
    group.push_back(h);
    std::erase_if(m_stack, [&group](Hwnd x) { return std::find(group.begin(), group.end(), x) != group.end(); });
    // Top-most windows stay above the others.
    auto at = m_stack.begin();
    // A top-most window goes to the very top; another goes after the leading run of top-most
    // windows.
    if (!IsTopMost(h))
        while (at != m_stack.end() && IsTopMost(*at))
            ++at;
    m_stack.insert(at, group.begin(), group.end());
}

bool Desktop::IsZoomed(Hwnd h) const
{
    const QWidget *w = widgetOf(h);
    return w && w->isMaximized();
}

QRect Desktop::WindowRect(Hwnd h) const
{
    const QWidget *w = widgetOf(h);
    return w ? w->frameGeometry() : QRect();
}

QRect Desktop::DocumentRect(Hwnd h, bool maximised) const
{
    QWidget *w = widgetOf(h);
    if (!w)
        return QRect();
    const QWidget *part = w;
    // The largest visible direct child of the central widget by area is taken, the earlier one on
    // a tie; with no such child, the central widget itself.
    if (auto *main = qobject_cast<QMainWindow *>(w); main && main->centralWidget()) {
        part = main->centralWidget();
        int largest = 0;
        for (QObject *o : main->centralWidget()->children()) {
            auto *child = qobject_cast<QWidget *>(o);
            if (!child || child->isWindow() || !child->isVisibleTo(w))
                continue;
            const int area = child->width() * child->height();
            if (area > largest) {
                largest = area;
                part = child;
            }
        }
    }
    // mapTo gives the part's offset within the window, and adding the window's client position
    // turns it into screen pixels.
    const QRect now(part->mapTo(w, QPoint(0, 0)) + w->geometry().topLeft(), part->size());
    if (!maximised)
        return now;
    const QRect frame = w->frameGeometry();
    const QRect area = workArea();
    // The margins between frame and part are kept: frame (0,0)-(799,599), part (8,60)-(791,591)
    // and work area (0,0)-(1919,1039) give (8,60)-(1911,1031).
    return QRect(QPoint(area.left() + now.left() - frame.left(), area.top() + now.top() - frame.top()),
                 QPoint(area.right() - (frame.right() - now.right()), area.bottom() - (frame.bottom() - now.bottom())));
}

bool Desktop::ShowRestored(Hwnd h)
{
    QWidget *w = widgetOf(h);
    if (!w)
        return false;
    w->showNormal();
    return true;
}

qint64 Desktop::GetProp(Hwnd h, const QString &name) const
{
    const Entry *e = entry(h);
    // A missing window or property gives 0, so a stored 0 cannot be told from an absent one.
    return e ? e->props.value(propKey(name), 0) : 0;
}

bool Desktop::SetProp(Hwnd h, const QString &name, qint64 value)
{
    Entry *e = entry(h);
    if (!e || name.isEmpty())
        return false;
    e->props.insert(propKey(name), value);
    return true;
}

qint64 Desktop::RemoveProp(Hwnd h, const QString &name)
{
    Entry *e = entry(h);
    return e ? e->props.take(propKey(name)) : 0;
}

QRect Desktop::workArea() const
{
    if (m_workArea)
        return *m_workArea;
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    // Overrides come first; without a primary screen, as in a process with no GUI, a fixed
    // 1024x768 is used.
    return QRect(0, 0, 1024, 768);
}

QRect Desktop::screenGeometry() const
{
    if (m_screen)
        return *m_screen;
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

double Desktop::twipsPerPixelX() const
{
    double dpi = 96;
    if (m_dpi)
        dpi = *m_dpi;
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        dpi = s->logicalDotsPerInchX();
    // At 96 dpi this gives 1440 / 96 = 15, at 120 gives 12 and at 144 gives 10; a dpi of zero or
    // below falls back to 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double Desktop::twipsPerPixelY() const
{
    double dpi = 96;
    if (m_dpi)
        dpi = *m_dpi;
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        dpi = s->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

QWidget *Desktop::activeWindow() const
{
    if (m_source == ActivationSource::Simulated)
        return m_simulatedActive.data();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return nullptr;
    return QApplication::activeWindow();
}

QWidget *Desktop::foregroundWindow() const
{
    // A foreground window counts only while it is shown; in Simulated mode the active window is
    // the same one after activate() anyway.
    if (m_source == ActivationSource::Qt && m_foreground && m_foreground->isVisible())
        return m_foreground.data();
    return activeWindow();
}

void Desktop::activate(QWidget *w)
{
    // Activating a child widget stacks and activates its top-level window.
    if (w)
        w = w->window();
    if (w)
        raiseInStack(handleOf(w));
    m_foreground = w;
    // Clearing the flag makes notifyActivation hold on to `w` until the window system reports it
    // active.
    m_foregroundReached = false;
    if (m_source == ActivationSource::Simulated) {
        m_simulatedActive = w;
        notifyActivation();
        return;
    }
    if (w) {
        w->raise();
        w->activateWindow();
    }
    // Qt applies the request later; the scheduled check sees the result, and the focus signals
    // schedule one as well.
    scheduleQtCheck();
}

void Desktop::scheduleQtCheck()
{
    // Focus moves between two windows of the process through "no window";
    // look once the window system has settled, so such a passage is not
    // taken for another program becoming active.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        notifyActivation();
    });
}

void Desktop::notifyActivation()
{
    QWidget *now = activeWindow();
    // Once the asked-for window has been active, another window of this process taking over
    // releases it; a null active window (another program) does not.
    if (m_foreground && now == m_foreground.data())
        m_foregroundReached = true;
    else if (m_foregroundReached && now)
        m_foreground = nullptr;
    // Observers run on every notification, while the signal fires only when the active window
    // really changed.
    const bool changed = now != m_lastActive.data();
    m_lastActive = now;
    // Observers decide for themselves whether the change concerns them.
    // One may add or remove observers meanwhile: call only those still here.
    std::vector<int> ids;
    ids.reserve(m_observers.size());
    for (const auto &o : m_observers)
        ids.push_back(o.first);
    // Looking each id up again skips observers removed by an earlier one and leaves out those
    // added during this round; the copy keeps the function alive even if it removes itself.
    for (int id : ids) {
        const auto it = std::find_if(m_observers.begin(), m_observers.end(),
                                     [id](const auto &o) { return o.first == id; });
        if (it == m_observers.end())
            continue;
        const std::function<void()> observer = it->second;
        observer();
    }
    if (changed)
        emit activeWindowChanged();
}

int Desktop::addActivationObserver(std::function<void()> observer)
{
    // Ids start at 1 and only grow, so a removed id is not given to a later observer.
    const int id = m_nextObserver++;
    m_observers.emplace_back(id, std::move(observer));
    return id;
}

void Desktop::removeActivationObserver(int id)
{
    std::erase_if(m_observers, [id](const auto &o) { return o.first == id; });
}

void Desktop::setOwner(QWidget *w, const void *owner)
{
    if (!w)
        return;
    // Setting an owner registers the widget if it has no handle yet.
    if (Entry *e = entry(handleOf(w)))
        e->owner = owner;
}

const void *Desktop::ownerOf(const QWidget *w) const
{
    // Unlike setOwner this only looks up, so an unregistered widget is left unregistered and has
    // no owner.
    const auto it = m_byWidget.constFind(w);
    if (it == m_byWidget.constEnd())
        return nullptr;
    const Entry *e = entry(it.value());
    return e ? e->owner : nullptr;
}

} // namespace platform
