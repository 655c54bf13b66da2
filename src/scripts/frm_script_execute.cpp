/*
 * A modal preview of the three parts of a script run: header, generated body and footer, each read
 * from its file into a box. pu_subShow fills the boxes and blocks in Program::ShowModal until a
 * button hides the dialog, then returns the outcome through bCancel. Index 0, 1 and 2 of m_paths
 * and m_changed match the header, body and footer boxes. Execute writes edited boxes back to their
 * files; Cancel, Esc and the close box only set the cancel flag.
 */
#include "scripts/frm_script_execute.h"

#include "app/program.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace scripts {

namespace {

QPlainTextEdit *textBox(QWidget *parent, const char *name, bool grey)
{
    auto *t = new QPlainTextEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    // No wrapping, so each line on screen is one line of the file.
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (grey) {
        QPalette pal = t->palette();
        pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        t->setPalette(pal);
    }
    return t;
}

// A box shows a file's text with plain line breaks.
QString forBox(const QString &text)
{
    QString t = text;
    // CR LF is replaced before lone CRs, so "a\r\nb\rc" becomes "a\nb\nc" rather than gaining an
    // empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace

FrmScriptExecute::FrmScriptExecute(app::Program &p, QWidget *owner) : QDialog(owner), m_p(p)
{
    setObjectName(QStringLiteral("frmScriptExecute"));
    setWindowTitle(QStringLiteral("AutoCADスクリプトの実行"));
    setSizeGripEnabled(true);
    resize(640, 560);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(
        QStringLiteral("下記スクリプトを実行して良ければスクリプト実行ボタンを押してください。"
                       "灰色部はﾍｯﾀﾞｰ・ﾌｯﾀｰです。中央が自動生成されたｽｸﾘﾌﾟﾄ本体です。"
                       "ﾍｯﾀﾞｰ・ﾌｯﾀｰは変更すると次回も同じ値が使われます。"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    TxtHeader = textBox(this, "TxtHeader", true);
    TxtScript = textBox(this, "TxtScript", false);
    TxtFooter = textBox(this, "TxtFooter", true);
    CmdExecute = new QPushButton(QStringLiteral("スクリプト実行"), this);
    CmdExecute->setObjectName(QStringLiteral("CmdExecute"));
    CmdExecute->setAutoDefault(false);
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    CmdCancel->setAutoDefault(false);
    layout->addWidget(Label1);
    // Stretch factors 1, 3 and 1 give the body three times the height share of the header or
    // footer.
    layout->addWidget(TxtHeader, 1);
    layout->addWidget(TxtScript, 3);
    layout->addWidget(TxtFooter, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdExecute);
    buttons->addWidget(CmdCancel);
    layout->addLayout(buttons);

    const std::array<QPlainTextEdit *, 3> boxes{TxtHeader, TxtScript, TxtFooter};
    for (size_t i = 0; i < boxes.size(); ++i)
        connect(boxes[i], &QPlainTextEdit::textChanged, this, [this, i] { m_changed[i] = true; });
    connect(CmdExecute, &QPushButton::clicked, this, &FrmScriptExecute::CmdExecute_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmScriptExecute::CmdCancel_Click);
}

void FrmScriptExecute::pu_subShow(bool &bCancel, const QString &sHaederFullPath,
                                  const QString &sScriptFullPath, const QString &sFooterFullPath)
{
    m_cancel = false;
    m_paths = {sHaederFullPath, sScriptFullPath, sFooterFullPath};
    // Flags are cleared before the boxes are filled, so nothing from an earlier showing carries
    // over.
    m_changed = {};
    const std::array<QPlainTextEdit *, 3> boxes{TxtHeader, TxtScript, TxtFooter};
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!platform::fs::FileExists(m_paths[i])) {
            // Header and footer are kept only in their files, which the
            // program does not make: while one is missing its box takes no
            // text the user would lose, and says which file to make.
            if (i != 1) {
                const QString name = QFileInfo(m_paths[i]).fileName();
                boxes[i]->setReadOnly(true);
                boxes[i]->setPlaceholderText(
                    (i == 0 ? QStringLiteral("ﾍｯﾀﾞｰ") : QStringLiteral("ﾌｯﾀｰ"))
                    + QStringLiteral("を使うには、プログラムフォルダに「") + name
                    + QStringLiteral("」を作成してください。"));
                boxes[i]->setToolTip(QDir::toNativeSeparators(m_paths[i]));
            }
            // A missing body file still leaves its box editable, but Execute never writes a box
            // whose file does not exist.
            continue;
        }
        const std::optional<QString> text = platform::fs::ReadAllText(m_paths[i]);
        // An unreadable or empty file leaves the box as it was.
        if (text && !text->isEmpty())
            boxes[i]->setPlainText(forBox(*text));
    }
    m_p.ShowModal(*this);
    // m_cancel is set only by the button handlers, so the value read here is whatever the button
    // that closed the dialog left.
    bCancel = m_cancel;
}

void FrmScriptExecute::CmdExecute_Click()
{
    const std::array<QPlainTextEdit *, 3> boxes{TxtHeader, TxtScript, TxtFooter};
    // A character the code page cannot hold would be written as "?" and run
    // as something else: the user corrects it first.
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Only boxes that would be written are checked: changed, with an existing file.
        if (m_changed[i] && platform::fs::FileExists(m_paths[i])
            && !platform::isAnsiRepresentable(boxes[i]->toPlainText())) {
            m_p.MsgBox(QStringLiteral("システムのコード ページ (Shift_JIS) で書けない文字があります。\r\n"
                                      "その文字を直してから実行してください。"),
                       platform::vbOKOnly + platform::vbExclamation);
            boxes[i]->setFocus();
            return;
        }
    }
    // Writing starts only after every box has passed the check, so one bad box leaves all three
    // files untouched.
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!m_changed[i] || !platform::fs::FileExists(m_paths[i]))
            continue;
        // A file that cannot be written keeps its old contents.
        platform::fs::WriteText(m_paths[i], boxes[i]->toPlainText());
    }
    m_cancel = false;
    hide();
}

void FrmScriptExecute::CmdCancel_Click()
{
    m_cancel = true;
    hide();
}

void FrmScriptExecute::reject()
{
    // Routing through CmdCancel_Click sets m_cancel, so closing the window counts as Cancel, not
    // as a run.
    CmdCancel_Click();
}

} // namespace scripts
