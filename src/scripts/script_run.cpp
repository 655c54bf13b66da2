// Running scripts: the preview, the keystrokes that start the script in the
// drawing host, the wait until the host is idle, the script buttons and the
// current-viewport freeze.
#include "scripts/frm_script.h"
#include "scripts/frm_script_execute.h"
#include "scripts/scripts.h"

#include "app/frm_main.h"
#include "app/host_wait.h"
#include "app/program.h"
#include "lists/list_fill.h"
#include "lists/undo_steps.h"

#include <QPushButton>

#include <optional>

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

// What became of the script the keystrokes started, by the host's record of
// its scripts: anything but a run to its end is an error of the run.
void checkScriptRan(const std::optional<acad::ScriptRecord> &before,
                    const std::optional<acad::ScriptRecord> &after)
{
    if (!before || !after)
        return; // a host without a record: taken as run, as before
    if (after->serial == before->serial)
        throw acad::AcadError(acad::err::Busy,
                              QStringLiteral("図面ホストでスクリプトが開始されませんでした。"));
    switch (after->end) {
    case acad::ScriptEnd::Completed:
    case acad::ScriptEnd::Running:
        return;
    case acad::ScriptEnd::Refused:
        throw acad::AcadError(acad::err::FileError,
                              QStringLiteral("図面ホストがスクリプトを実行できませんでした。") + after->message);
    case acad::ScriptEnd::Stopped:
        throw acad::AcadError(acad::err::InvalidInput,
                              QStringLiteral("スクリプトは %1 行目で止まりました。").arg(after->line)
                                  + after->message);
    case acad::ScriptEnd::Cancelled:
        throw acad::AcadError(acad::err::InvalidInput,
                              QStringLiteral("スクリプトは途中で中止されました。"));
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
        // The keys go to the host's command line whichever window has the
        // focus; the strip waits, disabled, until the host is idle again.
        app::HostWait wait(p, app::wait_text::kScript);
        const std::optional<acad::ScriptRecord> before = p.gAcadApp->LastScript();
        p.platform().SendKeysTo(p.gAcadHwnd, QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r")
                                                 + literalKeys(joined) + QStringLiteral("\r"));
        app::waitUntilHostIdle(p);
        if (p.hasEnded()) {
            bCancel = true;
            return;
        }
        checkScriptRan(before, p.gAcadApp->LastScript());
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
