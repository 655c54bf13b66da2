/*
 * Manages the script buttons of the main window and the dialog that edits them, all stored in the
 * "Script" section of the main window's ini file. CmdScriptSetting_Click hides the main window and
 * shows FrmScript modally. Form_Load fills the dialog from the ini, CmdClose_Click writes every
 * field back and hides it, and then pr_subLoadScriptButtons reloads the buttons from the same
 * keys. Each button's tooltip holds its script path or kUndefined. ScriptPage keeps the
 * relative-path flag and the keywords, and normaliseScriptPath converts paths between the relative
 * and absolute forms.
 */
#include "scripts/frm_script.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "scripts/scripts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace scripts {

namespace {

const QString kSection = QStringLiteral("Script");
const QString kDefaultLayerKeyword = QStringLiteral("<LAYER>");
const QString kDefaultDwgName = QStringLiteral("<DWGNAME>");
const QString kDefaultDwgPath = QStringLiteral("<DWGPATH>");

// Per-script ini keys: key("ChkScript", 0) gives "ChkScript0".
QString key(const char *stem, int i)
{
    return QString::fromLatin1(stem) + QString::number(i);
}

QString arrayName(const char *stem, int i)
{
    // Widget object names: arrayName("ChkScript", 0) gives "ChkScript(0)".
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(stem)).arg(i);
}

// Reads of the "Script" section with the defaults of a missing key.
struct ScriptIni {
    app::Program &p;
    QString path;
    int integer(const QString &k, int def) { return p.pu_fun_vGetIni(path, kSection, k, def, true).toInt(); }
    QString text(const QString &k, const QString &def)
    {
        return p.pu_fun_vGetIni(path, kSection, k, def, false).toString();
    }
};

bool startsWithFolder(const QString &path, const QString &appSlash)
{
    // The comparison ignores case.
    return path.startsWith(appSlash, Qt::CaseInsensitive);
}

bool exists(const QString &path)
{
    return platform::fs::FileExists(path);
}

} // namespace

// ---- the main window's state ------------------------------------------------

ScriptPage &ScriptPage::of(app::Program &p)
{
    return p.state<ScriptPage>();
}

QString appFolderSlash(app::Program &p)
{
    // The result always ends in a slash, so prefix tests and concatenation need no separator
    // handling.
    QString a = p.platform().programFolder();
    if (!a.endsWith(QLatin1Char('/')))
        a += QLatin1Char('/');
    return a;
}

bool normaliseScriptPath(const QString &appSlash, bool relative, QString &path)
{
    // Relative mode accepts a path that resolves under the folder, or strips the folder prefix
    // from an absolute one. With appSlash "/p/" and path "/p/s/a.txt", the first test checks
    // "/p//p/s/a.txt", the second succeeds, and the path becomes "s/a.txt".
    if (relative) {
        if (exists(appSlash + path))
            return true;
        if (startsWithFolder(path, appSlash) && exists(path)) {
            path = path.mid(appSlash.size());
            return true;
        }
        return false;
    }
    if (startsWithFolder(path, appSlash) && exists(path))
        return true;
    // Absolute mode turns a relative path that exists under the folder into a full one: "s/a.txt"
    // becomes "/p/s/a.txt".
    if (exists(appSlash + path)) {
        path = appSlash + path;
        return true;
    }
    // A file outside the program folder, as the file dialog accepts it in
    // this mode, stays usable.
    return exists(path);
}

void pr_subCheckScriptFiles(app::Program &p)
{
    const ScriptPage &page = ScriptPage::of(p);
    const QString a = appFolderSlash(p);
    for (QPushButton *b : p.frmMain().CmdScript) {
        QString path = b->toolTip();
        // An empty path is shown as undefined as well, so every button ends with either a usable
        // path or kUndefined.
        if (path.isEmpty() || path == kUndefined) {
            b->setToolTip(kUndefined);
            continue;
        }
        // A path that does not resolve in the current mode marks the button undefined.
        b->setToolTip(normaliseScriptPath(a, page.relative, path) ? path : kUndefined);
    }
}

void pr_subLoadScriptButtons(app::Program &p, const QString &sIniFile)
{
    ScriptPage &page = ScriptPage::of(p);
    ScriptIni ini{p, sIniFile};
    page.relative = ini.integer(QStringLiteral("ChkAppPath"), 0) != 0;
    page.dwgNameKeyword = ini.text(QStringLiteral("TxtDWGName"), kDefaultDwgName);
    page.dwgPathKeyword = ini.text(QStringLiteral("TxtDWGPath"), kDefaultDwgPath);
    for (int i = 0; i < kScriptCount; ++i) {
        QPushButton *b = p.frmMain().CmdScript[static_cast<size_t>(i)];
        // Each button is reset first (i = 0 gives "Script1"), so an unchecked script keeps no
        // stale name, path or keyword.
        b->setText(QStringLiteral("Script%1").arg(i + 1));
        b->setToolTip(kUndefined);
        page.layerKeyword[static_cast<size_t>(i)].clear();
        if (ini.integer(key("ChkScript", i), 0) != 0) {
            b->setText(ini.text(key("TxtScriptName", i), QString()));
            b->setToolTip(ini.text(key("TxtScriptFile", i), QString()));
            page.layerKeyword[static_cast<size_t>(i)] =
                ini.text(key("TxtScriptKeyword", i), kDefaultLayerKeyword);
        }
    }
    // The stored paths are checked against the mode just read.
    pr_subCheckScriptFiles(p);
}

void CmdScriptSetting_Click(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    f.hide();
    {
        // The form is scoped so it is destroyed before the buttons are reloaded and the main
        // window reappears.
        FrmScript form(p, &f);
        form.Form_Load();
        p.ShowModal(form);
    }
    // Reloads from the ini that CmdClose_Click wrote. A dialog closed without that button leaves
    // the old values in place.
    pr_subLoadScriptButtons(p, f.mIniPath);
    // The main window comes back only if the program did not end while the dialog was up.
    if (!p.hasEnded())
        f.show();
}

// ---- the dialog ------------------------------------------------------------

FrmScript::FrmScript(app::Program &p, QWidget *owner) : QDialog(owner), m_p(p)
{
    setObjectName(QStringLiteral("frmScript"));
    setWindowTitle(QStringLiteral("AutoCADスクリプトの設定"));
    // Row 0 holds the headers, rows 1 to kScriptCount hold one script each, and the three rows
    // after that hold the drawing keywords, then the mode box and Close.
    auto *grid = new QGridLayout(this);

    LblScriptName = new QLabel(QStringLiteral("スクリプト名"), this);
    LblScriptName->setObjectName(QStringLiteral("LblScriptName"));
    LblScriptFile = new QLabel(QStringLiteral("スクリプトのベースファイル"), this);
    LblScriptFile->setObjectName(QStringLiteral("LblScriptFile"));
    LblScriptKeyword = new QLabel(QStringLiteral("画層名置換ｷｰﾜｰﾄﾞ"), this);
    LblScriptKeyword->setObjectName(QStringLiteral("LblScriptKeyword"));
    grid->addWidget(LblScriptName, 0, 1);
    grid->addWidget(LblScriptFile, 0, 2, 1, 2);
    grid->addWidget(LblScriptKeyword, 0, 4);

    static const char *const kDigits[] = {"１", "２", "３", "４", "５", "６", "７", "８"};
    for (int i = 0; i < kScriptCount; ++i) {
        const auto s = static_cast<size_t>(i);
        ChkScript[s] = new QCheckBox(QStringLiteral("スクリプト") + QString::fromUtf8(kDigits[i]), this);
        ChkScript[s]->setObjectName(arrayName("ChkScript", i));
        TxtScriptName[s] = new QLineEdit(this);
        TxtScriptName[s]->setObjectName(arrayName("TxtScriptName", i));
        TxtScriptFile[s] = new QLineEdit(this);
        TxtScriptFile[s]->setObjectName(arrayName("TxtScriptFile", i));
        TxtScriptFile[s]->setMinimumWidth(320);
        CmdScriptFile[s] = new QPushButton(QStringLiteral("．．．"), this);
        CmdScriptFile[s]->setObjectName(arrayName("CmdScriptFile", i));
        // Buttons here are not auto-default, so Enter in a line edit presses none of them.
        CmdScriptFile[s]->setAutoDefault(false);
        TxtScriptKeyword[s] = new QLineEdit(this);
        TxtScriptKeyword[s]->setObjectName(arrayName("TxtScriptKeyword", i));
        grid->addWidget(ChkScript[s], i + 1, 0);
        grid->addWidget(TxtScriptName[s], i + 1, 1);
        grid->addWidget(TxtScriptFile[s], i + 1, 2);
        grid->addWidget(CmdScriptFile[s], i + 1, 3);
        grid->addWidget(TxtScriptKeyword[s], i + 1, 4);
        // The row index is captured by value so each browse button fills its own path box.
        connect(CmdScriptFile[s], &QPushButton::clicked, this, [this, i] { CmdScriptFile_Click(i); });
    }

    auto *lblName = new QLabel(QStringLiteral("アクティブ図面のファイル名で置換"), this);
    lblName->setObjectName(QStringLiteral("Label1"));
    TxtDWGName = new QLineEdit(this);
    TxtDWGName->setObjectName(QStringLiteral("TxtDWGName"));
    auto *lblPath = new QLabel(QStringLiteral("アクティブ図面のパス名で置換"), this);
    lblPath->setObjectName(QStringLiteral("Label2"));
    TxtDWGPath = new QLineEdit(this);
    TxtDWGPath->setObjectName(QStringLiteral("TxtDWGPath"));
    grid->addWidget(lblName, kScriptCount + 1, 2, Qt::AlignRight);
    grid->addWidget(TxtDWGName, kScriptCount + 1, 4);
    grid->addWidget(lblPath, kScriptCount + 2, 2, Qt::AlignRight);
    grid->addWidget(TxtDWGPath, kScriptCount + 2, 4);

    ChkAppPath = new QCheckBox(
        QStringLiteral("相対パス指定（ｱﾌﾟﾘｹｰｼｮﾝからの相対パスで「ｽｸﾘﾌﾟﾄのﾍﾞｰｽﾌｧｲﾙ」を指定する場合オン）"), this);
    ChkAppPath->setObjectName(QStringLiteral("ChkAppPath"));
    grid->addWidget(ChkAppPath, kScriptCount + 3, 0, 1, 4);
    CmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    CmdClose->setAutoDefault(false);
    grid->addWidget(CmdClose, kScriptCount + 3, 4);

    connect(ChkAppPath, &QCheckBox::clicked, this, &FrmScript::ChkAppPath_Click);
    connect(CmdClose, &QPushButton::clicked, this, &FrmScript::CmdClose_Click);
}

void FrmScript::Form_Load()
{
    ScriptIni ini{m_p, m_p.frmMain().mIniPath};
    ChkAppPath->setChecked(ini.integer(QStringLiteral("ChkAppPath"), 0) != 0);
    for (int i = 0; i < kScriptCount; ++i) {
        const auto s = static_cast<size_t>(i);
        ChkScript[s]->setChecked(ini.integer(key("ChkScript", i), 0) != 0);
        TxtScriptName[s]->setText(ini.text(key("TxtScriptName", i), QString()));
        TxtScriptFile[s]->setText(ini.text(key("TxtScriptFile", i), QString()));
        TxtScriptKeyword[s]->setText(ini.text(key("TxtScriptKeyword", i), kDefaultLayerKeyword));
    }
    TxtDWGName->setText(ini.text(QStringLiteral("TxtDWGName"), kDefaultDwgName));
    TxtDWGPath->setText(ini.text(QStringLiteral("TxtDWGPath"), kDefaultDwgPath));
    // The loaded paths are converted to match the loaded mode. Those that do not resolve are
    // blanked.
    pr_subConvertScriptPaths();
}

void FrmScript::pr_subConvertScriptPaths()
{
    const QString a = appFolderSlash(m_p);
    const bool relative = ChkAppPath->isChecked();
    for (QLineEdit *box : TxtScriptFile) {
        QString path = box->text();
        if (path.isEmpty())
            continue;
        // An unresolvable path is cleared in the box, unlike on the main window, where it becomes
        // kUndefined.
        box->setText(normaliseScriptPath(a, relative, path) ? path : QString());
    }
}

void FrmScript::ChkAppPath_Click()
{
    // Toggling the mode rewrites every path into the new form, for example "/p/s/a.txt" to
    // "s/a.txt" when turned on.
    pr_subConvertScriptPaths();
}

void FrmScript::CmdScriptFile_Click(int index)
{
    const QString chosen = m_p.platform().GetOpenFileName(
        this,
        {{QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("*.txt")},
         {QStringLiteral("スクリプトファイル(*.scr)"), QStringLiteral("*.scr")}},
        m_p.platform().programFolder());
    // An empty result means the dialog was cancelled, and the box keeps its text.
    if (chosen.isEmpty())
        return;
    QLineEdit *box = TxtScriptFile[static_cast<size_t>(index)];
    if (!ChkAppPath->isChecked()) {
        box->setText(chosen);
        return;
    }
    const QString a = appFolderSlash(m_p);
    // In relative mode the chosen file must lie strictly inside the program folder. The folder
    // itself gives nothing after the prefix and is refused.
    if (startsWithFolder(chosen, a) && chosen.size() > a.size()) {
        box->setText(chosen.mid(a.size()));
        return;
    }
    // A refused choice leaves the box unchanged.
    m_p.MsgBox(QStringLiteral("相対パス指定（ChkAppPath）がオンになっているため、\r\n"
                              "本アプリケーションファイルと同じフォルダにある\r\n"
                              "スクリプトファイルを指定する必要があります。"),
               platform::vbOKOnly + platform::vbExclamation);
}

void FrmScript::CmdClose_Click()
{
    QString &ini = m_p.frmMain().mIniPath;
    auto flag = [](const QCheckBox *c) { return c->isChecked() ? 1 : 0; };
    // Flags are stored as 1 or 0, matching the nonzero tests used when reading.
    m_p.pu_fun_lSetIni(ini, kSection, QStringLiteral("ChkAppPath"), flag(ChkAppPath));
    for (int i = 0; i < kScriptCount; ++i) {
        const auto s = static_cast<size_t>(i);
        // Unchecked rows are saved too, so their text survives the next Form_Load.
        m_p.pu_fun_lSetIni(ini, kSection, key("ChkScript", i), flag(ChkScript[s]));
        m_p.pu_fun_lSetIni(ini, kSection, key("TxtScriptName", i), TxtScriptName[s]->text());
        m_p.pu_fun_lSetIni(ini, kSection, key("TxtScriptFile", i), TxtScriptFile[s]->text());
        m_p.pu_fun_lSetIni(ini, kSection, key("TxtScriptKeyword", i), TxtScriptKeyword[s]->text());
    }
    m_p.pu_fun_lSetIni(ini, kSection, QStringLiteral("TxtDWGName"), TxtDWGName->text());
    m_p.pu_fun_lSetIni(ini, kSection, QStringLiteral("TxtDWGPath"), TxtDWGPath->text());
    // Hiding the dialog is what ends ShowModal.
    hide();
}

} // namespace scripts
