// The script page: definitions in the settings file and the settings
// dialog, the buttons, the preview and a run in the drawing host.
#include "lists_fixture.h"

#include "host/host.h"
#include "host/ui/host_window.h"
#include "platform/codepage.h"
#include "scripts/frm_script.h"
#include "scripts/frm_script_execute.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

using namespace platform;
using harness::readBytes;
using harness::writeBytes;
using liststest::L;

namespace {

const QString kUndefined = QStringLiteral("スクリプトは未定義です");
const QString kDone = QStringLiteral("スクリプトの実行が完了しました。");

class Scripts : public liststest::ListsFixture {
protected:
    QString app(const QString &name) const { return programFolder() + QLatin1Char('/') + name; }
    QString appSlash() const { return programFolder() + QLatin1Char('/'); }
    // The settings file, "{A}" standing for the program folder with "/".
    void writeIni(QString text)
    {
        text.replace(QStringLiteral("{A}"), appSlash());
        ASSERT_TRUE(writeBytes(iniPath(), toAnsi(text)));
    }
    void writeFile(const QString &name, const QByteArray &bytes) { ASSERT_TRUE(writeBytes(app(name), bytes)); }
    QPushButton &button(int i) { return *f().CmdScript[static_cast<size_t>(i)]; }
    // A drawing with layers 0, A-1, A-2 and B-1, all on.
    app::Program &startDrawing()
    {
        return startOn({{QStringLiteral("0")}, {QStringLiteral("A-1")}, {QStringLiteral("A-2")}, {QStringLiteral("B-1")}});
    }
    // The program with its script page shown.
    app::Program &startOn(const std::vector<harness::LayerSpec> &layers)
    {
        app::Program &p = start(layers);
        f().SSTab1->setCurrentIndex(2);
        return p;
    }
    static scripts::FrmScript &settings(QWidget &w) { return static_cast<scripts::FrmScript &>(w); }
    static scripts::FrmScriptExecute &preview(QWidget &w) { return static_cast<scripts::FrmScriptExecute &>(w); }
    QString joined() const { return app(QStringLiteral("tmp_lamo_script.scr")); }
    QString keysFor(const QString &path) const
    {
        return QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r") + path + QStringLiteral("\r");
    }
};

// ---- definitions and the settings dialog -------------------------------------

// No "Script" section: eight undefined buttons; the dialog shows the
// defaults and its close button writes every key in order.
TEST_F(Scripts, WithoutScriptSection)
{
    startDrawing();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(button(i).text(), QStringLiteral("Script%1").arg(i + 1));
        EXPECT_EQ(button(i).toolTip(), kUndefined);
    }
    bool mainHidden = false;
    ui().onForm(QStringLiteral("frmScript"), [&](QWidget &w) {
        scripts::FrmScript &d = settings(w);
        mainHidden = !f().isVisible();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("AutoCADスクリプトの設定"));
        EXPECT_EQ(d.ChkScript[7]->text(), QStringLiteral("スクリプト８"));
        for (int i = 0; i < 8; ++i) {
            EXPECT_FALSE(d.ChkScript[static_cast<size_t>(i)]->isChecked());
            EXPECT_EQ(d.TxtScriptKeyword[static_cast<size_t>(i)]->text(), QStringLiteral("<LAYER>"));
            EXPECT_TRUE(d.TxtScriptFile[static_cast<size_t>(i)]->text().isEmpty());
        }
        EXPECT_EQ(d.TxtDWGName->text(), QStringLiteral("<DWGNAME>"));
        EXPECT_EQ(d.TxtDWGPath->text(), QStringLiteral("<DWGPATH>"));
        EXPECT_FALSE(d.ChkAppPath->isChecked());
        harness::click(*d.CmdClose);
    });
    harness::click(*f().CmdScriptSetting);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(f().isVisible());
    const QString ini = fromAnsi(readBytes(iniPath()));
    QStringList keys{QStringLiteral("ChkAppPath=0")};
    for (int i = 0; i < 8; ++i)
        keys << QStringLiteral("ChkScript%1=0").arg(i) << QStringLiteral("TxtScriptName%1=").arg(i)
             << QStringLiteral("TxtScriptFile%1=").arg(i) << QStringLiteral("TxtScriptKeyword%1=<LAYER>").arg(i);
    keys << QStringLiteral("TxtDWGName=<DWGNAME>") << QStringLiteral("TxtDWGPath=<DWGPATH>");
    qsizetype at = ini.indexOf(QStringLiteral("[Script]"));
    ASSERT_GE(at, 0);
    for (const QString &k : keys) {
        const qsizetype next = ini.indexOf(k, at);
        EXPECT_GT(next, at) << k.toStdString();
        at = std::max(at, next);
    }
}

struct ButtonCase {
    const char *name;
    const char *ini;     // the "Script" section; {A} is the program folder with "/"
    const char *caption; // of button 1
    const char *tip;     // of button 1; {A} as above
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScriptButtons : public Scripts, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ScriptButtons, CaptionAndFile)
{
    const ButtonCase &c = GetParam();
    writeFile(QStringLiteral("a.txt"), "x\r\n");
    writeFile(QStringLiteral("sub/b.txt"), "x\r\n");
    ASSERT_TRUE(writeBytes(tempPath(QStringLiteral("outside/c.txt")), "x\r\n"));
    QString ini = QString::fromUtf8(c.ini);
    ini.replace(QStringLiteral("{T}"), tempPath(QStringLiteral("outside/c.txt")));
    writeIni(QStringLiteral("[Script]\r\n") + ini);
    startDrawing();
    QString tip = QString::fromUtf8(c.tip);
    tip.replace(QStringLiteral("{A}"), appSlash());
    tip.replace(QStringLiteral("{T}"), tempPath(QStringLiteral("outside/c.txt")));
    EXPECT_EQ(button(0).text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(button(0).toolTip(), tip);
    EXPECT_EQ(button(1).text(), QStringLiteral("Script2"));
    EXPECT_EQ(button(1).toolTip(), kUndefined);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ScriptButtons,
    ::testing::Values(
        ButtonCase{"EnabledWithEmptyName", "ChkScript0=1\r\nTxtScriptName0=\r\nTxtScriptFile0={A}a.txt\r\n", "", "{A}a.txt"},
        ButtonCase{"DisabledKeepsNumber", "ChkScript0=0\r\nTxtScriptName0=Mine\r\nTxtScriptFile0={A}a.txt\r\n", "Script1",
                   "スクリプトは未定義です"},
        ButtonCase{"AnyNonzeroIsOn", "ChkScript0=-1\r\nTxtScriptName0=Mine\r\nTxtScriptFile0={A}a.txt\r\n", "Mine", "{A}a.txt"},
        ButtonCase{"EnabledWithoutFile", "ChkScript0=1\r\nTxtScriptName0=Mine\r\n", "Mine", "スクリプトは未定義です"},
        ButtonCase{"VanishedFile", "ChkScript0=1\r\nTxtScriptName0=Mine\r\nTxtScriptFile0={A}gone.txt\r\n", "Mine",
                   "スクリプトは未定義です"},
        ButtonCase{"RelativeStays", "ChkAppPath=1\r\nChkScript0=1\r\nTxtScriptName0=R\r\nTxtScriptFile0=sub/b.txt\r\n", "R",
                   "sub/b.txt"},
        ButtonCase{"RelativeFromAbsoluteInside", "ChkAppPath=1\r\nChkScript0=1\r\nTxtScriptName0=R\r\nTxtScriptFile0={A}sub/b.txt\r\n",
                   "R", "sub/b.txt"},
        ButtonCase{"RelativeRefusesOutside", "ChkAppPath=1\r\nChkScript0=1\r\nTxtScriptName0=R\r\nTxtScriptFile0={T}\r\n", "R",
                   "スクリプトは未定義です"},
        ButtonCase{"AbsoluteFromRelative", "ChkScript0=1\r\nTxtScriptName0=R\r\nTxtScriptFile0=sub/b.txt\r\n", "R", "{A}sub/b.txt"},
        ButtonCase{"AbsoluteOutsideKept", "ChkScript0=1\r\nTxtScriptName0=R\r\nTxtScriptFile0={T}\r\n", "R", "{T}"}),
    [](const auto &info) { return std::string(info.param.name); });

// Relative and absolute switching in the dialog: sub/b.txt becomes the full
// path and back; a stored absolute path inside the folder becomes relative
// on opening; a vanished file is emptied and saved empty.
TEST_F(Scripts, DialogConvertsPathsWithTheRelativeFlag)
{
    writeFile(QStringLiteral("sub/b.txt"), "x\r\n");
    writeFile(QStringLiteral("a.txt"), "x\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkAppPath=1\r\nTxtScriptFile0=sub/b.txt\r\nTxtScriptFile1={A}a.txt\r\n"
                            "TxtScriptFile2=gone.txt\r\nChkScript3=1\r\nTxtScriptName3=Keep\r\n"));
    startDrawing();
    ui().onForm(QStringLiteral("frmScript"), [&](QWidget &w) {
        scripts::FrmScript &d = settings(w);
        auto files = [&] {
            return QStringList{d.TxtScriptFile[0]->text(), d.TxtScriptFile[1]->text(), d.TxtScriptFile[2]->text()};
        };
        EXPECT_EQ(files(), (QStringList{QStringLiteral("sub/b.txt"), QStringLiteral("a.txt"), QString()}));
        harness::click(*d.ChkAppPath);
        EXPECT_EQ(files(), (QStringList{appSlash() + QStringLiteral("sub/b.txt"), appSlash() + QStringLiteral("a.txt"), QString()}));
        harness::click(*d.ChkAppPath);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("sub/b.txt"), QStringLiteral("a.txt"), QString()}));
        harness::click(*d.CmdClose);
    });
    harness::click(*f().CmdScriptSetting);
    const QString ini = fromAnsi(readBytes(iniPath()));
    EXPECT_TRUE(ini.contains(QStringLiteral("TxtScriptFile1=a.txt\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("TxtScriptFile2=\r\n")));
    EXPECT_TRUE(ini.contains(QStringLiteral("ChkScript3=1\r\n")));
    EXPECT_EQ(button(3).text(), QStringLiteral("Keep"));
}

// The file picker: text files first, the program folder to start with; a
// cancel changes nothing; with the relative flag only files in the program
// folder (or below) are taken.
TEST_F(Scripts, FilePicker)
{
    writeFile(QStringLiteral("sub/b.txt"), "x\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkAppPath=1\r\nTxtScriptFile0=sub/b.txt\r\n"));
    startDrawing();
    const QString outside = tempPath(QStringLiteral("outside/c.txt"));
    ui().expectOpenFile()
        .initialFolder(programFolder())
        .filters({{QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("*.txt")},
                  {QStringLiteral("スクリプトファイル(*.scr)"), QStringLiteral("*.scr")}})
        .cancel();
    ui().expectOpenFile().answer(outside);
    ui().expectMsgBox(QStringLiteral("相対パス指定（ChkAppPath）がオンになっているため、\r\n"
                                     "本アプリケーションファイルと同じフォルダにある\r\n"
                                     "スクリプトファイルを指定する必要があります。"),
                      vbOKOnly + vbExclamation, vbOK);
    ui().expectOpenFile().answer(appSlash() + QStringLiteral("sub/deeper/d.txt"));
    ui().expectOpenFile().answer(appSlash() + QStringLiteral("e.scr"));
    ui().expectOpenFile().answer(outside);
    ui().onForm(QStringLiteral("frmScript"), [&](QWidget &w) {
        scripts::FrmScript &d = settings(w);
        harness::click(*d.CmdScriptFile[0]);
        EXPECT_EQ(d.TxtScriptFile[0]->text(), QStringLiteral("sub/b.txt"));
        harness::click(*d.CmdScriptFile[0]);
        EXPECT_EQ(d.TxtScriptFile[0]->text(), QStringLiteral("sub/b.txt"));
        harness::click(*d.CmdScriptFile[0]);
        EXPECT_EQ(d.TxtScriptFile[0]->text(), QStringLiteral("sub/deeper/d.txt"));
        harness::click(*d.CmdScriptFile[1]);
        EXPECT_EQ(d.TxtScriptFile[1]->text(), QStringLiteral("e.scr"));
        harness::click(*d.ChkAppPath);
        harness::click(*d.CmdScriptFile[2]);
        EXPECT_EQ(d.TxtScriptFile[2]->text(), outside);
        d.close(); // the close box saves nothing
    });
    harness::click(*f().CmdScriptSetting);
    EXPECT_FALSE(fromAnsi(readBytes(iniPath())).contains(QStringLiteral("e.scr")));
}

// ---- running ----------------------------------------------------------------------

TEST_F(Scripts, UndefinedButtonDoesNothing)
{
    startDrawing();
    const size_t boxes = ui().shown().size();
    harness::click(button(0));
    EXPECT_EQ(ui().shown().size(), boxes);
    EXPECT_FALSE(ui().formsShown().contains(QStringLiteral("frmScriptExecute")));
    EXPECT_TRUE(ui().sentKeys().isEmpty());
}

// A real run: the ON list's layers locked by the host, header and footer
// around the body, FILEDIA left at 0, the completion message, the height
// set back.
TEST_F(Scripts, RunsInTheHost)
{
    writeFile(QStringLiteral("lock.txt"), "; locks one layer\r\n-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n");
    writeFile(QStringLiteral("SCRIPT_HEADER.txt"), "; header\r\n");
    writeFile(QStringLiteral("SCRIPT_FOOTER.txt"), "-LAYER\r\nCOLOR\r\n1\r\nA-2\r\n\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkAppPath=1\r\nChkScript0=1\r\nTxtScriptName0=Lock\r\nTxtScriptFile0=lock.txt\r\n"));
    app::Program &p = startDrawing();
    EXPECT_EQ(button(0).text(), QStringLiteral("Lock"));
    harness::clickItem(*f().LstON, QStringLiteral("A-1"));
    harness::clickItem(*f().LstON, QStringLiteral("B-1"), Qt::ControlModifier);
    harness::click(*f().CmdMoveOFF); // ON list: 0, A-2
    deliverSentKeys();
    const int height = f().Height();
    bool running = false;
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        scripts::FrmScriptExecute &d = preview(w);
        running = p.gScriptRunning;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("AutoCADスクリプトの実行"));
        EXPECT_EQ(d.TxtHeader->toPlainText(), QStringLiteral("; header\n"));
        EXPECT_EQ(d.TxtScript->toPlainText(), QStringLiteral("-LAYER\nLOCK\n0\n\n-LAYER\nLOCK\nA-2\n\n"));
        f().setHeight(app::FrmMain::kSmallHeight); // an activation meanwhile
        harness::click(*d.CmdExecute);
    });
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    harness::click(button(0));
    EXPECT_TRUE(running);
    EXPECT_FALSE(p.gScriptRunning);
    ASSERT_EQ(ui().sentKeys().size(), 1);
    EXPECT_EQ(ui().sentKeys().front(), keysFor(joined()));
    EXPECT_EQ(readBytes(joined()), QByteArray("; header\r\n-LAYER\r\nLOCK\r\n0\r\n\r\n-LAYER\r\nLOCK\r\nA-2\r\n\r\n"
                                              "-LAYER\r\nCOLOR\r\n1\r\nA-2\r\n\r\n"));
    EXPECT_EQ(drawing().layerColor(layerId(QStringLiteral("A-2"))), 1);
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("0"))));
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("A-2"))));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("B-1"))));
    EXPECT_EQ(m_host->commandLine().filedia(), 0);
    EXPECT_TRUE(m_host->isQuiescent());
    EXPECT_EQ(f().Height(), height);
    EXPECT_TRUE(f().isEnabled());
    EXPECT_EQ(desktop().foregroundCalls().back(), p.mainHwnd());
}

// The drawing keywords as set (one holding a comma arrives whole): the
// drawing's name without its extension and its folder.
TEST_F(Scripts, DrawingKeywords)
{
    writeFile(QStringLiteral("t.txt"), "@ N,1 <P> <DWGNAME>\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\nTxtScriptKeyword0=@\r\n"
                            "TxtDWGName=N,1\r\nTxtDWGPath=<P>\r\n"));
    app::Program &p = startDrawing();
    harness::click(*f().CmdMoveOFF_ALL);
    harness::clickItem(*f().LstOFF, QStringLiteral("B-1"));
    harness::click(*f().CmdMoveON);
    const QString folder = p.gAcadDoc->Path();
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        EXPECT_EQ(preview(w).TxtScript->toPlainText(),
                  QStringLiteral("B-1 lists ") + folder + QStringLiteral(" <DWGNAME>\n"));
        harness::click(*preview(w).CmdCancel);
    });
    harness::click(button(0));
}

// A header or footer file that does not exist keeps nothing typed in its
// box: the box takes no typing and says which file to make; a box whose
// file exists takes edits.
TEST_F(Scripts, MissingHeaderOrFooterBoxSaysWhichFileToMake)
{
    writeFile(QStringLiteral("t.txt"), "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n");
    writeFile(QStringLiteral("SCRIPT_FOOTER.txt"), "");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\n"));
    startDrawing();
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        scripts::FrmScriptExecute &d = preview(w);
        EXPECT_TRUE(d.TxtHeader->isReadOnly());
        EXPECT_TRUE(d.TxtHeader->placeholderText().contains(QStringLiteral("「SCRIPT_HEADER.txt」を作成してください")))
            << d.TxtHeader->placeholderText().toStdString();
        EXPECT_FALSE(d.TxtFooter->isReadOnly());
        EXPECT_TRUE(d.TxtFooter->placeholderText().isEmpty());
        EXPECT_FALSE(d.TxtScript->isReadOnly());
        harness::type(*d.TxtHeader, QStringLiteral("ZOOM\n"));
        EXPECT_TRUE(d.TxtHeader->toPlainText().isEmpty());
        harness::click(*d.CmdCancel);
    });
    harness::click(button(0));
}

// Without header and footer the joined file is the generated script; an
// edit in the empty header box is saved nowhere; an edit of the body is
// what runs; an empty generated script shows an empty middle box.
TEST_F(Scripts, PreviewEdits)
{
    writeFile(QStringLiteral("t.txt"), "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\n"));
    startDrawing();
    harness::click(*f().CmdMoveOFF_ALL);
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        scripts::FrmScriptExecute &d = preview(w);
        EXPECT_TRUE(d.TxtScript->toPlainText().isEmpty());
        EXPECT_TRUE(d.TxtHeader->toPlainText().isEmpty());
        d.TxtHeader->setPlainText(QStringLiteral("-LAYER\nUNLOCK\n*\n\n"));
        d.TxtScript->setPlainText(QStringLiteral("-LAYER\nLOCK\nB-1\n\n"));
        harness::click(*d.CmdExecute);
    });
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    deliverSentKeys();
    harness::click(button(0));
    EXPECT_FALSE(QFileInfo::exists(app(QStringLiteral("SCRIPT_HEADER.txt"))));
    EXPECT_EQ(readBytes(app(QStringLiteral("lamo_script.scr"))), QByteArray("-LAYER\r\nLOCK\r\nB-1\r\n\r\n"));
    EXPECT_EQ(readBytes(joined()), readBytes(app(QStringLiteral("lamo_script.scr"))));
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("B-1"))));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
}

// Cancel (and the close box, and Esc) leave every file as it was, send
// nothing and show no message; the height stays.
TEST_F(Scripts, CancelChangesNothing)
{
    writeFile(QStringLiteral("t.txt"), "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n");
    writeFile(QStringLiteral("SCRIPT_HEADER.txt"), "H\r\n");
    writeFile(QStringLiteral("SCRIPT_FOOTER.txt"), "F\r\n");
    writeFile(QStringLiteral("lamo_script.scr"), "old\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\n"));
    app::Program &p = startDrawing();
    const std::function<void(scripts::FrmScriptExecute &)> ways[] = {
        [](scripts::FrmScriptExecute &d) { harness::click(*d.CmdCancel); },
        [](scripts::FrmScriptExecute &d) { d.close(); },
        [](scripts::FrmScriptExecute &d) { harness::pressKey(d, Qt::Key_Escape); },
    };
    for (const auto &way : ways) {
        ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
            scripts::FrmScriptExecute &d = preview(w);
            d.TxtHeader->setPlainText(QStringLiteral("changed"));
            d.TxtFooter->clear();
            d.TxtScript->setPlainText(QStringLiteral("changed"));
            f().setHeight(app::FrmMain::kModeHeight);
            way(d);
            EXPECT_FALSE(d.isVisible());
        });
        harness::click(button(0));
        EXPECT_EQ(readBytes(app(QStringLiteral("SCRIPT_HEADER.txt"))), QByteArray("H\r\n"));
        EXPECT_EQ(readBytes(app(QStringLiteral("SCRIPT_FOOTER.txt"))), QByteArray("F\r\n"));
        EXPECT_EQ(readBytes(app(QStringLiteral("lamo_script.scr"))), QByteArray("-LAYER\r\nLOCK\r\n0\r\n\r\n-LAYER\r\nLOCK\r\nA-1\r\n\r\n"
                                                                                 "-LAYER\r\nLOCK\r\nA-2\r\n\r\n-LAYER\r\nLOCK\r\nB-1\r\n\r\n"));
        EXPECT_FALSE(QFileInfo::exists(joined()));
        EXPECT_EQ(f().Height(), app::FrmMain::kModeHeight);
        EXPECT_FALSE(p.gScriptRunning);
        f().setHeight(app::FrmMain::kFullHeight);
    }
    EXPECT_TRUE(ui().sentKeys().isEmpty());
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
}

// Emptying the header box empties its file (it stays); a footer left alone
// is written back as it was read.
TEST_F(Scripts, EmptiedHeaderEmptiesItsFile)
{
    writeFile(QStringLiteral("t.txt"), "REGEN\r\n");
    writeFile(QStringLiteral("SCRIPT_HEADER.txt"), "-LAYER\r\nLOCK\r\nA-1\r\n\r\n");
    writeFile(QStringLiteral("SCRIPT_FOOTER.txt"), "REGEN");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\n"));
    startDrawing();
    deliverSentKeys();
    ui().onForm(QStringLiteral("frmScriptExecute"), [&](QWidget &w) {
        scripts::FrmScriptExecute &d = preview(w);
        d.TxtHeader->clear();
        harness::click(*d.CmdExecute);
    });
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    harness::click(button(0));
    EXPECT_TRUE(QFileInfo::exists(app(QStringLiteral("SCRIPT_HEADER.txt"))));
    EXPECT_EQ(readBytes(app(QStringLiteral("SCRIPT_HEADER.txt"))), QByteArray());
    EXPECT_EQ(readBytes(app(QStringLiteral("SCRIPT_FOOTER.txt"))), QByteArray("REGEN"));
    EXPECT_EQ(readBytes(joined()), QByteArray("REGEN\r\nREGEN\r\n"));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
}

// Bad input: a base file gone since the buttons were loaded, a layer name
// the code page cannot hold, a script line the host does not understand.
TEST_F(Scripts, BadInput)
{
    writeFile(QStringLiteral("t.txt"), "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n");
    writeFile(QStringLiteral("u.txt"), "-LAYER\r\nLOCK\r\nA-1\r\n\r\nNOSUCHCOMMAND\r\n-LAYER\r\nLOCK\r\nA-2\r\n\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\nChkScript1=1\r\nTxtScriptFile1={A}u.txt\r\n"));
    app::Program &p = startOn({{QStringLiteral("0")}, {QStringLiteral("A-1")}, {QStringLiteral("A-2")}, {QStringLiteral("Ŵ")}});
    deliverSentKeys();

    ui().expectMsgBox(liststest::ListsFixture::errorText(
                          QStringLiteral("CmdScript_Click"), 5,
                          QStringLiteral("画層名「Ŵ」にシステムのコード ページ (Shift_JIS) で書けない文字があるため、"
                                         "スクリプトを作成できません。")),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(button(0));
    EXPECT_FALSE(p.gScriptRunning);
    EXPECT_FALSE(QFileInfo::exists(app(QStringLiteral("lamo_script.scr"))));

    QFile::remove(app(QStringLiteral("t.txt")));
    ui().expectMsgBox(QStringLiteral("スクリプトのベースファイルが見つかりませんので実行できません"),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(button(0));

    // The host stops the script at the line it does not know, with its own
    // message; the program does not wait for the rest, and says the script
    // stopped (never that it was done).
    ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) { harness::click(*preview(w).CmdExecute); });
    ui().expectMsgBox(liststest::ListsFixture::errorText(
                          QStringLiteral("pu_subExecuteScript"), acad::err::InvalidInput,
                          QStringLiteral("スクリプトは 5 行目で止まりました。"
                                         "Unknown command \"NOSUCHCOMMAND\".  Press F1 for help.")),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(button(1));
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-2"))));
    EXPECT_TRUE(m_host->commandLine().history().contains(
        QStringLiteral("Unknown command \"NOSUCHCOMMAND\".  Press F1 for help.")));
    EXPECT_TRUE(m_host->commandLine().history().contains(QStringLiteral("Script stopped.")));
    EXPECT_TRUE(m_host->isQuiescent());
}

// A script that leaves a command waiting for input: the program waits with
// its main window disabled while the host stays usable; the user ends the
// command in the host and the program goes on.
TEST_F(Scripts, WaitEndsWhenTheUserFinishesInTheHost)
{
    writeFile(QStringLiteral("t.txt"), "-LAYER\r\nLOCK\r\n<LAYER>\r\n");
    writeIni(QStringLiteral("[Script]\r\nChkScript0=1\r\nTxtScriptFile0={A}t.txt\r\n"));
    startDrawing();
    harness::click(*f().CmdMoveOFF_ALL);
    harness::clickItem(*f().LstOFF, QStringLiteral("A-1"));
    harness::click(*f().CmdMoveON);
    deliverSentKeys();
    bool pressed = false;
    bool disabled = false;
    const long serial = m_host->lastScript().serial;
    // Once the script's lines are typed and -LAYER waits, the user presses
    // Enter in the host window: -LAYER ends, and so does the wait.
    QObject::connect(m_host.get(), &host::Host::busyChanged, m_host.get(), [&] {
        if (pressed || m_host->lastScript().serial == serial || !m_host->commandLine().commandActive()
            || m_host->scriptRunning())
            return;
        pressed = true;
        disabled = !f().isEnabled();
        QTimer::singleShot(0, m_host.get(), [this] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(m_host->window(), &enter);
        });
    });
    ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) { harness::click(*preview(w).CmdExecute); });
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    harness::click(button(0));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(f().isEnabled());
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
    EXPECT_TRUE(m_host->isQuiescent());
}

} // namespace
