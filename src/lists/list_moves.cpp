/*
 * Moves layer names between the ON and OFF lists and connects the list area's buttons, list
 * double-clicks and caption double-clicks to their handlers. Each move keeps the target list in
 * sorted order and ends with markEdited, which refreshes the counts and enables the apply button,
 * so the drawing changes only when that button is pressed. The connections capture a pointer to
 * the Program and use the main window as their context. One caption filter owned by the window
 * serves both labels.
 */
#include "lists/list_moves.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/classes.h"
#include "lists/list_box_ops.h"
#include "lists/list_fill.h"
#include "lists/lists.h"
#include "lists/unique_list_box.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace lists {

namespace {

// Every move ends by marking the lists as edited.
void markEdited(app::Program &p)
{
    // Counts first, then the apply button, which stays enabled until CmdListDWG_Click or a reload
    // disables it.
    pu_subSetListCount(p);
    p.frmMain().CmdListDWG->setEnabled(true);
}

// The selected items of `from` go to `to`; the selection of `to` is cleared
// first.
void moveSelected(app::Program &p, QListWidget *to, QListWidget *from)
{
    clearRowSelection(to);
    // The mask is taken once, before any row is removed, so the texts copied and the rows removed
    // are the same rows.
    const std::vector<char> mask = selectionMask(from);
    insertSortedTexts(to, selectedListTexts(from, mask));
    removeRows(from, mask);
    clearRowSelection(from);
    markEdited(p);
}

void moveAll(app::Program &p, QListWidget *to, QListWidget *from)
{
    clearRowSelection(to);
    const QStringList moved = listTexts(from);
    // Both lists are already sorted, so the two runs are merged; nothing moves when the source is
    // empty.
    if (!moved.isEmpty())
        setListTexts(to, mergeSorted(listTexts(to), moved));
    // The source is emptied even when it was already empty, and the edit is still marked.
    setListTexts(from, {});
    markEdited(p);
}

void toCboLayer(app::Program &p, const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    QComboBox *cbo = p.frmMain().CboLayer;
    const QString text = item->text();
    // Setting the text of the combo: its entry of that name becomes the
    // current one, and the edit text follows.
    const int k = cbo->findText(text, Qt::MatchFixedString);
    // The lookup ignores case, so an entry that differs only in case, for example "WALL" for an
    // item "Wall", keeps the current index; the edit text below still becomes "Wall".
    if (k >= 0 && cbo->itemText(k) == text)
        cbo->setCurrentIndex(k);
    if (cbo->isEditable())
        cbo->setEditText(text);
}

// Double-clicks on the two captions.
class CaptionDblClick : public QObject {
public:
    // The form is its parent and owner; one instance watches both captions.
    CaptionDblClick(app::Program &p, QObject *parent) : QObject(parent), m_p(p) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only double-clicks on the two captions are consumed; every other event passes on.
        if (event->type() == QEvent::MouseButtonDblClick) {
            app::FrmMain &f = m_p.frmMain();
            if (watched == f.LblON) {
                LblON_DblClick(m_p);
                return true;
            }
            if (watched == f.LblOFF) {
                LblOFF_DblClick(m_p);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    app::Program &m_p;
};

} // namespace

void CmdMoveON_Click(app::Program &p)
{
    moveSelected(p, p.frmMain().LstON, p.frmMain().LstOFF);
}

void CmdMoveOFF_Click(app::Program &p)
{
    moveSelected(p, p.frmMain().LstOFF, p.frmMain().LstON);
}

void CmdMoveON_ALL_Click(app::Program &p)
{
    moveAll(p, p.frmMain().LstON, p.frmMain().LstOFF);
}

void CmdMoveOFF_ALL_Click(app::Program &p)
{
    moveAll(p, p.frmMain().LstOFF, p.frmMain().LstON);
}

void CmdReverse_Click(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    // Both lists are in list order already: each takes the other's content.
    const QStringList temp = listTexts(f.LstON);
    setListTexts(f.LstON, listTexts(f.LstOFF));
    setListTexts(f.LstOFF, temp);
    markEdited(p);
}

void LblON_DblClick(app::Program &p)
{
    selectAllRows(p.frmMain().LstON);
}

void LblOFF_DblClick(app::Program &p)
{
    selectAllRows(p.frmMain().LstOFF);
}

void LstON_DblClick(app::Program &p)
{
    toCboLayer(p, p.frmMain().LstON);
}

void LstOFF_DblClick(app::Program &p)
{
    toCboLayer(p, p.frmMain().LstOFF);
}

void pr_subConnectListControls(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    lookups(p).gUniqueLstON.clsSetListBox(f.LstON);
    lookups(p).gUniqueLstOFF.clsSetListBox(f.LstOFF);

    // The handlers take the Program through this pointer, captured by value in each connection.
    app::Program *pp = &p;
    const auto on = [&f](QPushButton *button, void (*handler)(app::Program &), app::Program *prog) {
        // The form is the context object, so these connections end when the form is destroyed.
        QObject::connect(button, &QPushButton::clicked, &f, [handler, prog] { handler(*prog); });
    };
    on(f.CmdMoveON, &CmdMoveON_Click, pp);
    on(f.CmdMoveOFF, &CmdMoveOFF_Click, pp);
    on(f.CmdMoveON_ALL, &CmdMoveON_ALL_Click, pp);
    on(f.CmdMoveOFF_ALL, &CmdMoveOFF_ALL_Click, pp);
    on(f.CmdReverse, &CmdReverse_Click, pp);
    on(f.CmdListImport, &CmdListImport_Click, pp);
    on(f.CmdListDWG, &CmdListDWG_Click, pp);

    QObject::connect(f.LstON, &QListWidget::itemDoubleClicked, &f,
                     [pp](QListWidgetItem *) { LstON_DblClick(*pp); });
    QObject::connect(f.LstOFF, &QListWidget::itemDoubleClicked, &f,
                     [pp](QListWidgetItem *) { LstOFF_DblClick(*pp); });

    // Owned by the form and shared by both labels; eventFilter tells them apart by the watched
    // object.
    auto *captions = new CaptionDblClick(p, &f);
    f.LblON->installEventFilter(captions);
    f.LblOFF->installEventFilter(captions);
}

} // namespace lists
