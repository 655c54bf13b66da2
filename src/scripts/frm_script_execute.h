// frmScriptExecute: the preview of a script before it runs.  The grey
// header and footer and the generated body in the middle can be edited; a
// changed box is written back to its file when that file exists, so header
// and footer edits carry over to later runs.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {
class Program;
}

namespace scripts {

class FrmScriptExecute : public QDialog {
    Q_OBJECT
public:
    FrmScriptExecute(app::Program &p, QWidget *owner);

    // Fills the three boxes from their files and shows the dialog modally.
    // bCancel: Cancel, Esc or the window's close box.
    void pu_subShow(bool &bCancel, const QString &sHaederFullPath, const QString &sScriptFullPath,
                    const QString &sFooterFullPath);

    void CmdExecute_Click();
    void CmdCancel_Click();

    QLabel *Label1 = nullptr;
    QPlainTextEdit *TxtHeader = nullptr;
    QPlainTextEdit *TxtScript = nullptr;
    QPlainTextEdit *TxtFooter = nullptr;
    QPushButton *CmdExecute = nullptr;
    QPushButton *CmdCancel = nullptr;

protected:
    void reject() override; // Esc and the close box: cancel

private:
    app::Program &m_p;
    std::array<QString, 3> m_paths;
    std::array<bool, 3> m_changed{};
    bool m_cancel = false;
};

} // namespace scripts
