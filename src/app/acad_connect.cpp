// The connection to the drawing host and the read of the active drawing.
//
// These procedures run with errors suppressed: a failing step does not stop
// them, and they test for failure only at fixed points.
#include "app/frm_main.h"
#include "app/program.h"
#include "app/suppressed.h"
#include "util/splash.h"

#include <cmath>

namespace app {

namespace {

const QString kNotRunning =
    QStringLiteral("AutoCADが起動されていません。") + platform::vbCr + QStringLiteral("起動して宜しいですか？");
const QString kCannotStart = QStringLiteral("AutoCADが見つかりません。AutoCADを起動してから試して下さい");
const QString kCreateFailed = QStringLiteral("404 Not Find AutoCAD.Application");
const QString kNoDocument = QStringLiteral("AutoCADアプリケーション又はアクティブな図面が見つかりません。") +
                            platform::vbCrLf + QStringLiteral("終了します。");

QString tilingQuestion()
{
    return QStringList{
        QStringLiteral("AutoCADをタイリング表示しますか？"),
        QString(),
        QStringLiteral("「は　い」：本ソフトをﾃﾞｸｽﾄｯﾌﾟ上部に配置しAutoCADをその下に配置します。"),
        QStringLiteral("「いいえ」：AutoCADを最大表示します。"),
        QStringLiteral("「ｷｬﾝｾﾙ」：通常起動（AutoCADの大きさは変えない）"),
    }
        .join(platform::vbCrLf);
}

} // namespace

bool Program::pu_fun_bGetAcadApp(bool &bCancelled, QString &sError)
{
    sError.clear();
    bCancelled = false;

    acad::ApplicationPtr app;
    step([&] { app = m_connector.GetObject(); });
    if (app) {
        gAcadApp = app;
        return true;
    }

    if (MsgBox(kNotRunning, platform::vbYesNo + platform::vbExclamation) != platform::vbYes) {
        gAcadApp.reset();
        bCancelled = true;
        return true;
    }
    m_splash->pu_subShow(util::splash::kStartingHost);
    step([&] { app = m_connector.CreateObject(); });
    if (app) {
        gAcadApp = app;
        m_splash->Unload();
        return true;
    }
    sError = kCreateFailed;
    bCancelled = true;
    gAcadApp.reset();
    m_splash->Unload();
    return false;
}

void Program::pu_subAcadConnect(bool &bAbort)
{
    bAbort = false;
    bool bCancelled = false;
    QString sError;
    const bool found = pu_fun_bGetAcadApp(bCancelled, sError);
    if (found && bCancelled) {
        bAbort = true;
        return;
    }
    if (!found) {
        MsgBox(kCannotStart, platform::vbCritical, sError);
        bAbort = true;
        return;
    }

    gAcadHwnd = 0;
    step([&] { gAcadHwnd = m_platform.FindWindow(gAcadApp->Caption()); });
    // The host's window belongs to another application, not to this one.
    if (QWidget *hostWindow = m_platform.widgetOf(gAcadHwnd))
        m_platform.desktop().markForeign(hostWindow);
    step([&] { m_platform.SetProp(gAcadHwnd, m_platform.appName(), mainHwnd()); });

    const int answer = MsgBox(tilingQuestion(), platform::vbYesNoCancel + platform::vbQuestion);
    if (answer == platform::vbYes) {
        const QRect area = m_platform.workArea();
        // The host below the strip's full view, not below its small one: the
        // strip stays above the host, and no height of it may cover the
        // host's menu bar and drawing tabs.
        m_frmMain->setTop(0);
        m_frmMain->setLeft(0);
        const int band = m_frmMain->outerRectAt(FrmMain::kFullHeight).height();
        step([&] { gAcadApp->setWindowState(1); });
        step([&] { gAcadApp->setWidth(area.width()); });
        step([&] { gAcadApp->setHeight(area.height() - band); });
        step([&] { gAcadApp->setWindowTop(band); });
        step([&] { gAcadApp->setWindowLeft(0); });
    } else if (answer == platform::vbNo) {
        step([&] { gAcadApp->setWindowState(3); });
    }
    step([&] { gAcadApp->setVisible(true); });
    // Above the host's window, whatever the answer, so that a click into the
    // drawing does not bury the strip; and only above it, not above every
    // other application.
    m_platform.KeepAbove(mainHwnd(), gAcadHwnd);
    if (answer == platform::vbNo || (answer != platform::vbYes && m_platform.IsZoomed(gAcadHwnd)))
        pr_subKeepHostBarsClear();
    pu_subReloadDrawing();
}

void Program::pr_subKeepHostBarsClear()
{
    // The maximised host's menu bar and drawing tabs lie between the top of
    // the work area and the top of its drawing area (its new size may not
    // have arrived yet: the bars keep theirs); the small strip placed over
    // them (by its saved position) moves down onto the drawing area.
    if (!gAcadHwnd)
        return;
    const QRect host = m_platform.workArea();
    const QRect drawing = m_platform.DocumentRect(gAcadHwnd, true);
    if (host.isEmpty() || drawing.isEmpty() || drawing.top() <= host.top())
        return;
    const QRect bars(host.left(), host.top(), host.width(), drawing.top() - host.top());
    const QRect strip = m_frmMain->outerRectAt(FrmMain::kSmallHeight);
    if (!strip.intersects(bars))
        return;
    m_frmMain->setTop(static_cast<int>(std::lround(drawing.top() * twipsPerPixelY())));
}

void Program::pu_subGetActiveDocument()
{
    gAcadDoc.reset();
    gAcadModelSpace.reset();
    gDocFullName.clear();

    bool ok = gAcadApp != nullptr;
    ok = ok && step([&] { gAcadDoc = gAcadApp->ActiveDocument(); }) && gAcadDoc != nullptr;
    if (ok) {
        ok = step([&] { gAcadModelSpace = gAcadDoc->ModelSpace(); }) && ok;
        ok = step([&] { gDocFullName = gAcadDoc->FullName(); }) && ok;
        ok = step([&] {
                 m_frmMain->setCaption(gAcadDoc->Path() + QStringLiteral(" － ") + gAcadDoc->Name());
             }) && ok;
    }
    gDocNotFound = false;
    if (!ok) {
        MsgBox(kNoDocument, platform::vbCritical);
        gDocNotFound = true;
        // The program ends: during start-up the load handler ends it, later
        // the main window is unloaded.  No command goes on without a drawing.
        if (!m_loading)
            UnloadMain();
    }
}

bool Program::pu_fun_bCheckActiveDocument()
{
    if (m_ended)
        return false;
    if (gAcadDoc && step([&] { gAcadDoc->FullName(); }))
        return true;
    pu_subReloadDrawing();
    return false;
}

} // namespace app
