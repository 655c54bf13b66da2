#include "app/host_wait.h"

#include "app/frm_main.h"
#include "app/program.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace app {

namespace {

constexpr long kObjectNotSet = 91;

} // namespace

// A press on the strip (or its title bar activating it) while it waits
// brings the host forward: the host is where the wait is ended.
class HostWait::ClickFilter : public QObject {
public:
    ClickFilter(Program &p, QWidget *window) : m_p(p), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::WindowActivate)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_window || widget->window() != m_window)
            return false;
        if (type == QEvent::WindowActivate) {
            if (widget != m_window)
                return false;
            // Not from inside the activation itself.
            QTimer::singleShot(0, this, [this] { raiseHost(); });
            return false;
        }
        raiseHost();
        return true;
    }

private:
    void raiseHost()
    {
        if (m_p.gAcadHwnd)
            m_p.SetForegroundWindow(m_p.gAcadHwnd);
    }

    Program &m_p;
    QPointer<QWidget> m_window;
};

HostWait::HostWait(Program &p, const QString &what) : m_p(p), m_window(&p.frmMain())
{
    ++m_p.gHostWaits;
    m_height = p.frmMain().Height();
    m_wasEnabled = m_window->isEnabled();
    m_window->setEnabled(false);
    m_caption = m_window->windowTitle();
    m_waitCaption = m_caption + QStringLiteral(" ［") + what + QStringLiteral("］");
    m_window->setWindowTitle(m_waitCaption);
    m_filter = std::make_unique<ClickFilter>(p, m_window.data());
    qApp->installEventFilter(m_filter.get());
}

HostWait::~HostWait()
{
    qApp->removeEventFilter(m_filter.get());
    --m_p.gHostWaits;
    if (!m_window)
        return;
    // The strip was left while it waited (the host came forward) without
    // the window hook noting its height: coming back must restore the
    // height it had, not an older one.
    if (m_p.gHostWaits == 0)
        m_p.gNormalHeight = m_height;
    m_window->setEnabled(m_wasEnabled);
    // A caption set meanwhile (a reload) stays.
    if (m_window->windowTitle() == m_waitCaption)
        m_window->setWindowTitle(m_caption);
}

void waitUntilHostIdle(Program &p)
{
    if (!p.gAcadApp)
        throw acad::AcadError(kObjectNotSet, QStringLiteral("Object variable not set"));
    QEventLoop loop;
    const std::shared_ptr<void> advised = p.gAcadApp->AdviseStateChanged([&loop] { loop.quit(); });
    QTimer poll;
    if (!advised) {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start();
    }
    QObject::connect(&p, &Program::ended, &loop, &QEventLoop::quit);
    for (;;) {
        const acad::StatePtr state = p.gAcadApp->GetAcadState();
        if (!state)
            throw acad::AcadError(kObjectNotSet, QStringLiteral("Object variable not set"));
        if (state->IsQuiescent() || p.hasEnded())
            return;
        // Woken by the host's next change of state; nothing runs between
        // the question above and this, so no change is missed.
        loop.exec();
    }
}

} // namespace app
