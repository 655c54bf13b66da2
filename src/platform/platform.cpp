/*
 * Implements Platform. The constructor fills each empty option with a default, keeps the desktop
 * and UI backend, and registers an activation observer on the desktop. Dialog calls go to the
 * backend with boxOwner() as the parent, and boxOwner() picks from the modal-form stack that
 * ShowModal keeps. Settings live in one ini file under the settings folder, which is reopened on
 * every call. The first-copy mark pairs an InstanceLock with an InstanceListener: claimFirstCopy
 * takes both, and releaseFirstCopy or the destructor drops them. Window ownership is recorded on
 * the Desktop, and checkActivation reports changes in it to a single listener.
 */
#include "platform.h"
#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace platform {
namespace {

// Builds the QSettings key "app/section/key". Each part is case-folded, and its slashes and
// backslashes become underscores so it stays one group level. For example, ("My/App", "Win",
// "Top") gives "my_app/win/top".
QString settingsKey(const QString &appName, const QString &section, const QString &key)
{
    // The store compares names without regard to case, as the registry does.
    auto part = [](const QString &s) {
        QString p = s.toCaseFolded();
        p.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        return p;
    };
    return part(appName) + QLatin1Char('/') + part(section) + QLatin1Char('/') + part(key);
}

} // namespace

Platform::Platform(PlatformOptions options) : m_options(std::move(options))
{
    // Without a QCoreApplication there is no executable path, so the program folder falls back to
    // the current folder and the name falls back to the fixed one below.
    const bool haveApp = QCoreApplication::instance() != nullptr;
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = haveApp ? defaultProgramFolder() : QDir::currentPath();
    if (m_options.appName.isEmpty()) {
        m_options.appName = haveApp ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                    : QString();
        if (m_options.appName.isEmpty())
            m_options.appName = QStringLiteral("lamoria");
    }
    if (m_options.settingsFolder.isEmpty())
        m_options.settingsFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lamoria");
    if (m_options.runtimeFolder.isEmpty())
        m_options.runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!m_options.display)
        m_options.display = currentDisplayName();
    if (m_options.programFilesFolder.isEmpty())
        m_options.programFilesFolder = QStringLiteral("/opt");
    // A desktop or backend passed in through the options is shared; otherwise a new default one is
    // made.
    m_desktop = m_options.desktop ? m_options.desktop : std::make_shared<Desktop>();
    m_backend = m_options.backend ? m_options.backend : std::make_shared<QtBackend>();
    // From here on the options hold neither pointer, so m_desktop and m_backend are the platform's
    // only references to them.
    m_options.desktop.reset();
    m_options.backend.reset();
    // The observer captures this, and the destructor removes it by this id.
    m_observerId = m_desktop->addActivationObserver([this] { checkActivation(); });
}

Platform::~Platform()
{
    // Listener and lock are dropped first, and the observer goes last.
    releaseFirstCopy();
    m_desktop->removeActivationObserver(m_observerId);
}

QWidget *Platform::boxOwner() const
{
    // The innermost form shown modally that is still up, then the main
    // window, then whichever window of the program is active.
    for (auto it = m_modalForms.crbegin(); it != m_modalForms.crend(); ++it)
        if (*it && (*it)->isVisible())
            return it->data();
    // Form entries are QPointers that turn null when a form is destroyed, so the loop above skips
    // dead forms.
    if (m_listenerWindow && m_listenerWindow->isVisible())
        return m_listenerWindow.data();
    // An active window counts only when this platform owns it (see ownsWindow). An active window
    // of another instance or program gives null.
    QWidget *active = m_desktop->activeWindow();
    if (active && ownsWindow(active) && active->isVisible())
        return active;
    return nullptr;
}

int Platform::MsgBox(const QString &prompt, int buttons, const QString &title)
{
    return m_backend->messageBox(boxOwner(), prompt, buttons, title);
}

QString Platform::errorBoxText(const QString &procName, long number, const QString &description)
{
    return QStringLiteral("エラーが ") + procName + QStringLiteral(" で発生しました。") + vbCrLf
        + QString::number(number) + vbCrLf + description;
}

void Platform::ErrorBox(const QString &procName, long number, const QString &description)
{
    MsgBox(errorBoxText(procName, number, description), vbOKOnly + vbCritical, kAppTitle);
}

QString Platform::InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    return m_backend->inputBox(boxOwner(), prompt, title, defaultText).value_or(QString());
}

QString Platform::GetOpenFileName(QWidget *owner, const FileFilters &filters, const QString &initialFolder)
{
    // A caller's owner takes precedence; only a null owner falls back to boxOwner().
    return m_backend->openFileDialog(owner ? owner : boxOwner(), filters, initialFolder, QStringLiteral("ファイルを開く"));
}

int Platform::ShowModal(QWidget &form)
{
    claimWindow(&form);
    // Boxes its handlers show while it is up are its own.
    m_modalForms.emplace_back(&form);
    // The guard runs however showModal leaves, including by exception. It removes this form and
    // every destroyed entry, so boxOwner never sees a stale one.
    const auto popForm = qScopeGuard([this, &form] {
        std::erase_if(m_modalForms, [&form](const QPointer<QWidget> &f) { return !f || f == &form; });
    });
    return m_backend->showModal(form);
}

void Platform::DoEvents()
{
    m_backend->doEvents();
}

void Platform::SendKeys(const QString &keys, bool wait)
{
    m_backend->sendKeysTo(m_desktop->foregroundWindow(), keys, wait);
}

void Platform::SendKeysTo(Hwnd window, const QString &keys, bool wait)
{
    QWidget *target = m_desktop->widgetOf(window);
    // A handle that maps to no widget sends the keys to the foreground window instead.
    m_backend->sendKeysTo(target ? target : m_desktop->foregroundWindow(), keys, wait);
}

bool Platform::AppActivate(const QString &title)
{
    const Hwnd h = FindWindow(title);
    // A null handle short-circuits, so no foreground change is attempted.
    return h && SetForegroundWindow(h);
}

bool Platform::StartProgram(const QString &program, const QStringList &arguments)
{
    return m_backend->startDetached(program, arguments);
}

QString Platform::programPath(const QString &name) const
{
    return fs::join(m_options.programFolder, name);
}

QString Platform::GetSetting(const QString &appName, const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    // Each call opens settings.ini anew, so values saved by any platform using the same folder are
    // read back.
    QSettings s(m_options.settingsFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    return s.value(settingsKey(appName, section, key), defaultValue).toString();
}

void Platform::SaveSetting(const QString &appName, const QString &section, const QString &key,
                           const QString &value)
{
    // The folder is created first so QSettings can write the file on the first save.
    QDir().mkpath(m_options.settingsFolder);
    QSettings s(m_options.settingsFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    s.setValue(settingsKey(appName, section, key), value);
    s.sync();
}

void Platform::DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    QSettings s(m_options.settingsFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    s.remove(settingsKey(appName, section, key));
    s.sync();
}

// ---- one running copy ----------------------------------------------------------------

QString Platform::firstCopyLockPath() const
{
    // Lock and socket share one name derived from the settings folder, app name and display.
    // Platforms that agree on all three contend for the same mark.
    return m_options.runtimeFolder + QLatin1Char('/')
        + instanceChannelName(m_options.settingsFolder, m_options.appName, *m_options.display)
        + QStringLiteral(".lock");
}

QString Platform::firstCopySocketPath() const
{
    return m_options.runtimeFolder + QLatin1Char('/')
        + instanceChannelName(m_options.settingsFolder, m_options.appName, *m_options.display)
        + QStringLiteral(".socket");
}

bool Platform::claimFirstCopy()
{
    // A second claim by the holder changes nothing.
    if (m_firstCopyHeld)
        return true;
    QDir().mkpath(m_options.runtimeFolder);
    // Any result other than Busy counts as holding the mark. That includes a result that left
    // m_firstCopyLock null, which is why the timer below is guarded.
    if (InstanceLock::tryAcquire(firstCopyLockPath(), m_firstCopyLock) == InstanceLock::Result::Busy)
        return false;
    m_firstCopyHeld = true;
    // The listener is created only after the lock is won, so a losing copy never listens.
    m_firstCopyListener = std::make_unique<InstanceListener>(firstCopySocketPath());
    // Running once the event loop first turns: until then a later start
    // gives this copy the longer time of a start-up (reading a big drawing,
    // say) before it says that it does not answer.
    if (m_firstCopyLock)
        QTimer::singleShot(0, m_firstCopyListener.get(), [lock = m_firstCopyLock.get()] { lock->markRunning(); });
    return true;
}

void Platform::releaseFirstCopy()
{
    // The socket goes first: a later start that finds the lock free then
    // finds nobody listening either.
    m_firstCopyListener.reset();
    m_firstCopyLock.reset();
    // Resetting empty pointers does nothing, so a repeated call (the destructor's after an
    // explicit release) changes nothing.
    m_firstCopyHeld = false;
}

void Platform::setLaterStartHandler(InstanceListener::Handler handler)
{
    // Without a held mark there is no listener, and the handler is discarded.
    if (m_firstCopyListener)
        m_firstCopyListener->setHandler(std::move(handler));
}

void Platform::setActivationListener(QWidget *mainWindow, std::function<void(bool)> listener)
{
    m_listenerWindow = mainWindow;
    // The main window's top-level window becomes this program's, so its activation counts.
    claimWindow(mainWindow);
    m_listener = std::move(listener);
    // Like a window procedure installed late: only later changes are told.
    m_lastActive = isActiveApplication();
}

void Platform::clearActivationListener()
{
    m_listener = nullptr;
    m_listenerWindow = nullptr;
}

void Platform::claimWindow(QWidget *w)
{
    if (w && !m_desktop->isForeign(w->window()))
        m_desktop->setOwner(w->window(), this);
}

Hwnd Platform::hwnd(QWidget *w)
{
    // Only a window with no owner yet is claimed, so a window another instance holds stays with
    // it.
    if (w && !m_desktop->ownerOf(w->window()))
        claimWindow(w);
    return m_desktop->handleOf(w);
}

bool Platform::ownsWindow(const QWidget *w) const
{
    // Walks each top-level window, then that window's parent, and so on. For example, a
    // parentless-window dialog whose parent is the claimed main window fails at the dialog itself
    // and succeeds at the main window.
    while (w) {
        w = w->window();
        if (m_desktop->ownerOf(w) == this)
            return true;
        w = w->parentWidget();
    }
    return false;
}

bool Platform::isActiveApplication() const
{
    return ownsWindow(m_desktop->activeWindow());
}

void Platform::checkActivation()
{
    // m_delivering stops a change raised inside the listener from starting a second delivery loop;
    // the running loop picks that change up instead.
    if (!m_listener || m_delivering)
        return;
    m_delivering = true;
    // A listener may change the active window itself; tell each change in
    // turn until the state holds still.
    while (m_listener) {
        const bool now = isActiveApplication();
        if (now == m_lastActive)
            break;
        m_lastActive = now;
        // The callable is copied so the listener may replace or clear m_listener while it runs.
        // Clearing it ends the loop.
        const std::function<void(bool)> listener = m_listener;
        listener(now);
    }
    m_delivering = false;
}

} // namespace platform
