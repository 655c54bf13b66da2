// Running scripts: the preview, the keystrokes that start the script in the
// drawing host, the wait until the host is idle, the script buttons and the
// current-viewport freeze.
#include "scripts/frm_script.h"
#include "scripts/frm_script_execute.h"
#include "scripts/scripts.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/list_fill.h"
#include "lists/undo_steps.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QThread>

namespace scripts {

namespace {

const QString kLayerKeyword = QStringLiteral("<LAYER>");
const QString kDwgNameKeyword = QStringLiteral("<DWGNAME>");
const QString kDwgPathKeyword = QStringLiteral("<DWGPATH>");
constexpr long kObjectNotSet = 91;

QString appFile(app::Program &p, const QString &name)
{
    return appFolderSlash(p) + name;
}

// Text typed through the key-string notation: its special characters are
// sent as themselves.
QString literalKeys(const QString &text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '+': case '^': case '%': case '~': case '(': case ')': case '{': case '}':
        case '[': case ']':
            out += QLatin1Char('{') + c + QLatin1Char('}');
            break;
        default:
            out += c;
        }
    }
    return out;
}

// gScriptRunning and the script page's own flag for as long as a script is
// made and run.
class RunningScope {
public:
    explicit RunningScope(app::Program &p) : m_p(p), m_page(ScriptPage::of(p))
    {
        m_p.gScriptRunning = true;
        m_page.running = true;
    }
    ~RunningScope()
    {
        m_p.gScriptRunning = false;
        m_page.running = false;
    }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;

private:
    app::Program &m_p;
    ScriptPage &m_page;
};

// The main window takes no input while the host runs a script; the host
// window stays usable, so a script that leaves a command waiting can be
// finished or cancelled there.
class MainWindowLock {
public:
    explicit MainWindowLock(app::Program &p) : m_window(&p.frmMain()), m_was(m_window->isEnabled())
    {
        m_window->setEnabled(false);
    }
    ~MainWindowLock()
    {
        if (m_window)
            m_window->setEnabled(m_was);
    }
    MainWindowLock(const MainWindowLock &) = delete;
    MainWindowLock &operator=(const MainWindowLock &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_was;
};

// Until the host is idle.  Each poll lets a running script take one more
// line; between bursts of polls pending events run (the host window's
// input among them) and, while the host stays busy, the program rests a
// little so a command waiting for the user does not keep a core busy.
void waitUntilQuiescent(app::Program &p)
{
    constexpr qint64 kBurstMs = 20;
    constexpr unsigned long kRestMs = 10;
    MainWindowLock lock(p);
    for (;;) {
        QElapsedTimer burst;
        burst.start();
        do {
            const acad::StatePtr state = p.gAcadApp->GetAcadState();
            if (!state)
                throw acad::AcadError(kObjectNotSet, QStringLiteral("Object variable not set"));
            if (state->IsQuiescent())
                return;
        } while (burst.elapsed() < kBurstMs);
        p.DoEvents();
        if (p.hasEnded())
            return;
        const acad::StatePtr state = p.gAcadApp->GetAcadState();
        if (state && state->IsQuiescent())
            return;
        QThread::msleep(kRestMs);
    }
}

} // namespace

void pu_subExecuteScript(app::Program &p, bool &bCancel, const QString &sScriptPath)
{
    try {
        const QStringList paths{appFile(p, kHeaderFile), sScriptPath, appFile(p, kFooterFile)};
        {
            FrmScriptExecute form(p, &p.frmMain());
            form.pu_subShow(bCancel, paths[0], paths[1], paths[2]);
        }
        if (bCancel)
            return;
        if (!p.gAcadApp)
            throw acad::AcadError(kObjectNotSet, QStringLiteral("Object variable not set"));
        p.SetForegroundWindow(p.gAcadHwnd);
        p.gAcadApp->Update();
        const QString joined = appFile(p, kJoinedPrefix + kScriptFile);
        pr_subJoinFiles(joined, paths);
        p.platform().SendKeys(QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r") + literalKeys(joined) +
                              QStringLiteral("\r"));
        waitUntilQuiescent(p);
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("pu_subExecuteScript"), e);
        // The script did not run (whole): callers must not go on as after a
        // completed run.
        bCancel = true;
    }
}

void pu_subJoinAndExecuteScript(app::Program &p, bool &bCancel, const QString &sFirstScriptPath,
                                const QString &sSecondScriptPath)
{
    const QString joined = appFile(p, kScriptFile);
    pr_subJoinFiles(joined, {sFirstScriptPath, sSecondScriptPath});
    pu_subExecuteScript(p, bCancel, joined);
}

void pu_subRunViewportFreeze(app::Program &p, bool bFreeze, const QStringList &aOn, bool bThaw,
                             const QStringList &aOff, bool &bCancel)
{
    RunningScope running(p);
    // The host reads names at the VPLAYER prompt as patterns.
    auto literal = [](const QStringList &names) {
        QStringList out;
        out.reserve(names.size());
        for (const QString &n : names)
            out.append(literalLayerName(n));
        return out;
    };
    const QString freezeScript = appFile(p, kVpFreezeScript);
    const QString thawScript = appFile(p, kVpThawScript);
    if (bFreeze)
        pu_subMakeScript(appFile(p, kVpFreezeTemplate), freezeScript, literal(aOn), kLayerKeyword,
                         kDwgNameKeyword, kDwgPathKeyword, QString(), QString());
    if (bThaw)
        pu_subMakeScript(appFile(p, kVpThawTemplate), thawScript, literal(aOff), kLayerKeyword,
                         kDwgNameKeyword, kDwgPathKeyword, QString(), QString());
    if (bFreeze && bThaw)
        pu_subJoinAndExecuteScript(p, bCancel, thawScript, freezeScript);
    else
        pu_subExecuteScript(p, bCancel, bFreeze ? freezeScript : thawScript);
}

void CmdScript_Click(app::Program &p, int index)
{
    app::FrmMain &f = p.frmMain();
    ScriptPage &page = ScriptPage::of(p);
    if (index < 0 || index >= kScriptCount || page.running)
        return;
    const int savedHeight = f.Height();
    const QString scriptFile = appFile(p, kScriptFile);
    const QString path = f.CmdScript[static_cast<size_t>(index)]->toolTip();
    if (path.isEmpty() || path == kUndefined)
        return;
    const QString keyword = page.layerKeyword[static_cast<size_t>(index)];
    bool bCancel = false;
    try {
        const QString baseFile = page.relative ? appFolderSlash(p) + path : path;
        if (!p.gAcadDoc)
            throw acad::AcadError(kObjectNotSet, QStringLiteral("Object variable not set"));
        const QString docName = p.gAcadDoc->Name();
        const QString dwgName = docName.left(std::max<qsizetype>(0, docName.size() - 4));
        const QString dwgPath = p.gAcadDoc->Path();
        if (!platform::fs::FileExists(baseFile)) {
            p.MsgBox(QStringLiteral("スクリプトのベースファイルが見つかりませんので実行できません"),
                     platform::vbOKOnly + platform::vbCritical);
            return;
        }
        RunningScope running(p);
        lists::NameArray aOn;
        lists::NameArray aOff;
        lists::pr_subGetListArrays(p, aOn, aOff);
        pu_subMakeScript(baseFile, scriptFile, aOn, keyword, page.dwgNameKeyword,
                         page.dwgPathKeyword, dwgName, dwgPath);
        // What the script does to the drawing is one undo step, named after
        // the button.
        const acad::UndoMark mark(
            p.gAcadDoc, lists::pu_fun_sUndoStepName(p, f.CmdScript[static_cast<size_t>(index)], false));
        pu_subExecuteScript(p, bCancel, scriptFile);
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("CmdScript_Click"), e);
        return;
    }
    if (bCancel)
        return;
    p.SetForegroundWindow(p.mainHwnd());
    p.DoEvents();
    if (p.hasEnded())
        return;
    p.MsgBox(QStringLiteral("スクリプトの実行が完了しました。"),
             platform::vbOKOnly + platform::vbInformation);
    p.DoEvents();
    if (p.hasEnded())
        return;
    f.setHeight(savedHeight);
}

void connect(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    for (int i = 0; i < kScriptCount; ++i)
        QObject::connect(f.CmdScript[static_cast<size_t>(i)], &QPushButton::clicked, &p,
                         [&p, i] { CmdScript_Click(p, i); });
    QObject::connect(f.CmdScriptSetting, &QPushButton::clicked, &p,
                     [&p] { CmdScriptSetting_Click(p); });
}

} // namespace scripts
