// frmScript: the settings dialog of the eight script buttons, and the state
// the main window keeps for them.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace app {
class Program;
}

namespace scripts {

constexpr int kScriptCount = 8;

// What the main window holds for its script page besides the buttons'
// captions and tool tips (a button's tool tip is its base-file path, or
// "スクリプトは未定義です").  One per program instance.
struct ScriptPage {
    static ScriptPage &of(app::Program &p);

    bool relative = false;
    // Kept apart (not joined by a comma), so a keyword holding a comma
    // arrives whole.
    QString dwgNameKeyword = QStringLiteral("<DWGNAME>");
    QString dwgPathKeyword = QStringLiteral("<DWGPATH>");
    std::array<QString, kScriptCount> layerKeyword;
    // Set while a script runs, so a second one cannot start meanwhile.
    bool running = false;
};

class FrmScript : public QDialog {
    Q_OBJECT
public:
    FrmScript(app::Program &p, QWidget *owner);

    void Form_Load();
    void ChkAppPath_Click();
    void CmdScriptFile_Click(int index);
    void CmdClose_Click();
    void pr_subConvertScriptPaths();

    QCheckBox *ChkAppPath = nullptr;
    std::array<QCheckBox *, kScriptCount> ChkScript{};
    std::array<QLineEdit *, kScriptCount> TxtScriptName{};
    std::array<QLineEdit *, kScriptCount> TxtScriptFile{};
    std::array<QPushButton *, kScriptCount> CmdScriptFile{};
    std::array<QLineEdit *, kScriptCount> TxtScriptKeyword{};
    QLineEdit *TxtDWGName = nullptr;
    QLineEdit *TxtDWGPath = nullptr;
    QLabel *LblScriptName = nullptr;
    QLabel *LblScriptFile = nullptr;
    QLabel *LblScriptKeyword = nullptr;
    QPushButton *CmdClose = nullptr;

private:
    app::Program &m_p;
};

// The program folder with one trailing "/".
QString appFolderSlash(app::Program &p);
// Path normalisation of one base-file path (relative: to the program
// folder).  Gives false when the path names no file.
bool normaliseScriptPath(const QString &appSlash, bool relative, QString &path);

} // namespace scripts
