#include "lists/undo_steps.h"
#include "app/frm_main.h"
#include "app/program.h"

#include <QPushButton>
#include <QRadioButton>

namespace lists {

namespace {

// The undo state the lists were filled at: the document object and the
// count of its undos and redos then.
struct UndoState {
    const acad::AcadDocument *document = nullptr;
    long count = 0;
    bool asking = false; // the question is up (activations come meanwhile)
};

} // namespace

QString pu_fun_sUndoStepName(app::Program &p, const QAbstractButton *button, bool withMode)
{
    QString name = button->text();
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1String("...")))
        name.chop(3);
    if (withMode) {
        const int mode = p.frmMain().selectedExeMode();
        if (mode >= 0 && mode < app::kExeModeCount) {
            QString caption = p.frmMain().OptExeMode[mode]->text();
            caption.remove(QLatin1Char('&'));
            name += QStringLiteral(" (") + caption + QLatin1Char(')');
        }
    }
    return name;
}

void pr_subNoteUndoState(app::Program &p)
{
    UndoState &s = p.state<UndoState>();
    s.document = nullptr;
    s.count = 0;
    try {
        if (p.gAcadDoc) {
            s.count = p.gAcadDoc->UndoRedoCount();
            s.document = p.gAcadDoc.get();
        }
    } catch (const acad::AcadError &) {
        // No drawing to follow: the next activation reads it again anyway.
    }
}

void pu_subFollowHostUndo(app::Program &p)
{
    UndoState &s = p.state<UndoState>();
    if (s.asking || !p.gAcadDoc || p.gAcadDoc.get() != s.document)
        return;
    long count = 0;
    try {
        count = p.gAcadDoc->UndoRedoCount();
    } catch (const acad::AcadError &) {
        return; // the drawing is gone: the drawing switch handles that
    }
    if (count == s.count)
        return;
    app::FrmMain &f = p.frmMain();
    if (f.CmdListDWG->isEnabled()) {
        s.asking = true;
        const int answer = p.MsgBox(
            QStringLiteral("図面で元に戻す・やり直しが行われました。") + platform::vbCrLf +
                QStringLiteral("リストの図面に反映していない変更を破棄して、図面の状態を読み込みますか？"),
            platform::vbYesNo + platform::vbQuestion);
        s.asking = false;
        if (answer != platform::vbYes) {
            // The edits stay; asked once for this undo state.
            s.count = count;
            return;
        }
    }
    p.pu_subReloadDrawing();
}

} // namespace lists
