// Keeping the main window in step with the drawing host's window: the
// activation hook (reload after a drawing switch, auto-hide), the
// second-instance check, and the small window procedures other parts use.
#include "app/frm_main.h"
#include "app/program.h"
#include "app/suppressed.h"
#include "platform/instance_channel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

const QString kPropName = QStringLiteral("prophwnd");
const QString kSection = QStringLiteral("prophwnd");
const QString kFirstWnd = QStringLiteral("FirstWnd");

const QString kSyncFailed = QStringLiteral("AutoCADとの同期処理で予期せぬエラーが") + platform::vbCrLf +
                            QStringLiteral("発生しましたので強制終了します。");

// The height the deactivation asks for; the resize handler snaps it to the
// small view.
constexpr int kHiddenHeight = 780;

// How long a script may hold back drawings handed over by a later start
// before they are tried again (milliseconds).
constexpr int kRetryMs = 250;

// How long a later start waits before it asks the running copy again when
// that one is not listening yet, or is going (milliseconds).
constexpr int kAskAgainMs = 20;

} // namespace

// ---- the activation hook ----------------------------------------------------------

void FrmMain::pr_subSetHook()
{
    m_p.gHookedHwnd = m_p.mainHwnd();
    // Every message goes on to the window's own handling afterwards.
    m_p.gOldWndProc = [](platform::Hwnd, long, long, long) { return 0L; };
    m_p.platform().setActivationListener(this, [this](bool active) {
        m_p.pu_fun_lWndProc(m_p.gHookedHwnd, kWM_ACTIVATEAPP, active ? 1 : 0, 0);
    });
}

void FrmMain::pr_subReleaseHook()
{
    m_p.pu_subRestoreWndProc();
}

void Program::pu_subRestoreWndProc()
{
    if (!gOldWndProc)
        return;
    m_platform.clearActivationListener();
    gOldWndProc = nullptr;
}

long Program::pu_fun_lWndProc(platform::Hwnd hwnd, long msg, long wParam, long lParam)
{
    try {
        if (msg == kWM_ACTIVATEAPP && !waitingForHost()) {
            FrmMain &f = *m_frmMain;
            if (wParam != 0) {
                QString sFullName;
                const bool bRead = step([&] {
                    if (!gAcadApp)
                        throw acad::AcadError(acad::err::NotRunning, QString());
                    const acad::DocumentPtr doc = gAcadApp->ActiveDocument();
                    if (!doc)
                        throw acad::AcadError(acad::err::NotRunning, QString());
                    sFullName = doc->FullName();
                });
                // The drawing read last may have been closed in the host
                // while another of the same name became active: its objects
                // no longer work, so it counts as a switch.
                const bool bHeld = step([&] {
                    if (!gAcadDoc)
                        throw acad::AcadError(acad::err::NotRunning, QString());
                    gAcadDoc->FullName();
                });
                if (!bRead || (gActivatedOnce && (sFullName != gDocFullName || !bHeld))) {
                    pu_subReloadDrawing();
                    // No drawing left: the main window was unloaded (the
                    // program ends through its normal exit).
                    if (gDocNotFound || m_ended)
                        return 0;
                }
                gActivatedOnce = true;
                if (f.WindowState() == FrmMain::vbNormal && gAutoHide != 0) {
                    gResizeSnap = false;
                    f.setHeight(gNormalHeight);
                    // Also when the height did not change and no resize ran.
                    gResizeSnap = true;
                }
                // The drawing may have been undone or redone meanwhile.
                emit applicationActivated();
                if (m_ended)
                    return 0;
            } else if (f.WindowState() == FrmMain::vbNormal && gAutoHide != 0) {
                gNormalHeight = f.Height();
                f.setHeight(kHiddenHeight);
            }
        }
        return gOldWndProc ? gOldWndProc(hwnd, msg, wParam, lParam) : 0;
    } catch (const std::exception &) {
        MsgBox(kSyncFailed, platform::vbCritical);
        pu_subRestoreWndProc();
        End();
        return 0;
    }
}

// ---- one running copy ---------------------------------------------------------------

QString firstCopyNotAnsweringText()
{
    return QStringLiteral("既に起動しているLamoriaが応答しません。") + platform::vbCrLf +
           QStringLiteral("しばらく待ってから、もう一度起動して下さい。");
}

bool Program::pu_fun_bCheckDoubleRun()
{
    const platform::Hwnd hFirst =
        m_platform.GetSetting(m_platform.appName(), kSection, kFirstWnd, QStringLiteral("0"))
            .toLongLong();
    // A copy in this process: its window carries the mark.
    if (hFirst != 0 && m_platform.IsWindow(hFirst) &&
        m_platform.GetProp(hFirst, kPropName) == hFirst) {
        m_platform.ShowRestored(hFirst);
        return true;
    }
    // A copy in another process, or one starting at this moment: the
    // first-copy mark decides (the program's entry took it already).  A
    // stored handle alone proves nothing: a copy that ended abnormally
    // leaves it behind.
    if (!m_platform.holdsFirstCopy()) {
        if (pu_fun_iHandToFirstCopy(m_platform, {}) != StartOutcome::FirstCopy)
            return true;
        m_ownsFirstCopy = true;
    }

    const platform::Hwnd hOwn = mainHwnd();
    m_platform.SetProp(hOwn, kPropName, hOwn);
    m_platform.SaveSetting(m_platform.appName(), kSection, kFirstWnd, QString::number(hOwn));
    if (!m_platform.hasLaterStartHandler()) {
        m_platform.setLaterStartHandler(
            [this](const QJsonObject &request) { return pu_fun_bTakeLaterStart(request); });
        m_answersLaterStarts = true;
    }
    return false;
}

StartOutcome pu_fun_iHandToFirstCopy(platform::Platform &platform, const QStringList &drawings,
                                     int waitMs, int startWaitMs)
{
    QJsonObject request;
    request.insert(kFirstWnd,
                   platform.GetSetting(platform.appName(), kSection, kFirstWnd, QStringLiteral("0")));
    request.insert(QStringLiteral("drawings"), QJsonArray::fromStringList(drawings));
    QElapsedTimer timer;
    timer.start();
    const QString lockPath = platform.firstCopyLockPath();
    const auto stillStarting = [&] {
        return timer.elapsed() < startWaitMs && !platform::InstanceLock::holderRunning(lockPath);
    };
    for (;;) {
        if (platform.claimFirstCopy())
            return StartOutcome::FirstCopy;
        const qint64 left = waitMs - timer.elapsed();
        if (left <= 0 && !stillStarting())
            break;
        const platform::AskResult r = platform::askInstance(
            platform.firstCopySocketPath(), request,
            static_cast<int>(std::max<qint64>(left, kAskAgainMs)), stillStarting);
        if (r == platform::AskResult::Taken)
            return StartOutcome::HandedOver;
        if (r == platform::AskResult::NoAnswer)
            break;
        // Not listening yet (it took the lock a moment ago) or going (it
        // lets go of the lock in a moment): ask again.
        QThread::msleep(kAskAgainMs);
    }
    const qint64 holder = platform::InstanceLock::holderOf(lockPath);
    std::fprintf(stderr, "%s: the running copy%s does not answer; this start ends\n",
                 qPrintable(platform.appName()),
                 holder > 0 ? qPrintable(QStringLiteral(" (process %1)").arg(holder)) : "");
    std::fflush(stderr);
    platform.MsgBox(firstCopyNotAnsweringText(), platform::vbOKOnly + platform::vbExclamation);
    return StartOutcome::NotAnswering;
}

bool Program::pu_fun_bTakeLaterStart(const QJsonObject &request)
{
    // Any start of this user on this display reaches this copy: the handle
    // it read from the store may be another display's copy's.
    const platform::Hwnd hOwn = mainHwnd();
    if (m_ended || m_unloaded || m_platform.GetProp(hOwn, kPropName) != hOwn)
        return false;
    QStringList drawings;
    for (const QJsonValue &v : request.value(QStringLiteral("drawings")).toArray())
        if (!v.toString().isEmpty())
            drawings.append(v.toString());
    m_handedOver.push_back(drawings);
    // Answered first; the work follows from the event loop.
    QTimer::singleShot(0, this, [this] { pr_subTakeHandedOver(); });
    return true;
}

void Program::pr_subTakeHandedOver()
{
    if (m_ended || m_handedOver.empty())
        return;
    // Not in the middle of the start-up or of a script: later.
    if (m_loading || waitingForHost()) {
        QTimer::singleShot(kRetryMs, this, [this] { pr_subTakeHandedOver(); });
        return;
    }
    QStringList drawings;
    for (const QStringList &d : m_handedOver)
        drawings.append(d);
    m_handedOver.clear();
    if (!drawings.isEmpty()) {
        emit drawingsHandedOver(drawings);
        pu_subReloadDrawing();
        if (m_ended)
            return;
    }
    const platform::Hwnd hOwn = mainHwnd();
    m_platform.ShowRestored(hOwn);
    m_platform.SetForegroundWindow(hOwn);
}

void Program::pu_subRemoveProp(platform::Hwnd hwnd)
{
    m_platform.RemoveProp(hwnd, kPropName);
    if (m_answersLaterStarts) {
        m_platform.setLaterStartHandler(nullptr);
        m_answersLaterStarts = false;
    }
    if (m_ownsFirstCopy) {
        m_platform.releaseFirstCopy();
        m_ownsFirstCopy = false;
    }
}

// ---- window procedures ------------------------------------------------------------

platform::Hwnd Program::pu_fun_lFindWindow(const QString &, const QString &sTitle)
{
    return m_platform.FindWindow(sTitle);
}

void Program::pu_fun_vSetForegroundWindow(platform::Hwnd hwnd)
{
    m_platform.SetForegroundWindow(hwnd);
}

void Program::pu_fun_vSetTopMost(platform::Hwnd hwnd)
{
    m_platform.SetTopMost(hwnd);
}

qint64 Program::pu_fun_lGetProp(platform::Hwnd hwnd, const QString &sPropName)
{
    return m_platform.GetProp(hwnd, sPropName);
}

qint64 Program::pu_fun_lSetProp(platform::Hwnd hwnd, const QString &sPropName, qint64 lValue)
{
    return m_platform.SetProp(hwnd, sPropName, lValue) ? 1 : 0;
}

} // namespace app
