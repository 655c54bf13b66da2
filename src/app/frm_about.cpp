/*
 * Builds the about dialog: a bold title label, a selectable label with the install folder, a
 * read-only browser showing a Markdown readme compiled in as a Qt resource, and an OK button that
 * accepts the dialog. The constructor lays these out top to bottom and fills the browser through
 * readmeText, which registers the resource before opening it.
 */
#include "app/frm_about.h"
#include "app/program.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QPushButton>
#include <QVBoxLayout>

// The user readme is compiled into the program library.
static void initAboutResources()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, so it sits in this file-level helper.
    Q_INIT_RESOURCE(about);
}

namespace app {

FrmAbout::FrmAbout(Program &program, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(platform::kAppTitle + QStringLiteral(" のバージョン情報"));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    LblVersion = new QLabel(platform::kAppTitle, this);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    QFont big = LblVersion->font();
    big.setPixelSize(16);
    big.setBold(true);
    LblVersion->setFont(big);

    LblFolder = new QLabel(QStringLiteral("インストール先：") +
                               QDir::toNativeSeparators(program.platform().programFolder()),
                           this);
    LblFolder->setObjectName(QStringLiteral("LblFolder"));
    LblFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The user's readme, rendered.
    TxtReadme = new QTextBrowser(this);
    TxtReadme->setObjectName(QStringLiteral("TxtReadme"));
    // Links in the readme are not followed, so a click on one cannot replace the rendered readme.
    TxtReadme->setOpenLinks(false);
    TxtReadme->setMarkdown(readmeText());

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblVersion);
    layout->addWidget(LblFolder);
    layout->addWidget(TxtReadme, 1);
    layout->addWidget(CmdOK, 0, Qt::AlignRight);
    // Pixels, not twips as in the main window.
    resize(560, 420);
}

QString FrmAbout::readmeText()
{
    initAboutResources();
    QFile file(QStringLiteral(":/lamoria/README.md"));
    // A missing or unreadable resource gives an empty string, so the browser just stays empty.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace app
