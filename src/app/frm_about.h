// The about box: the program's version, its install folder and a short
// user readme (what the program does, where its files live), rendered.
#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;
class QPushButton;

namespace app {

class Program;

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    FrmAbout(Program &program, QWidget *owner);

    QLabel *LblVersion = nullptr;
    QLabel *LblFolder = nullptr;
    QTextBrowser *TxtReadme = nullptr;
    QPushButton *CmdOK = nullptr;

    // The readme shown (Markdown, compiled in).
    static QString readmeText();
};

} // namespace app
