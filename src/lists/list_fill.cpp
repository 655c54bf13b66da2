/*
 * Fills the ON and OFF lists from the layer snapshot for the chosen processing mode, keeps their
 * caption counts current and writes the lists back to the drawing. pu_subSetListLayers splits the
 * snapshot by the mode's property, in the order of sortedLayerOrder, fills both lists, disables
 * the apply button and refreshes the captions. The move handlers enable that button again.
 * CmdListDWG_Click reads both lists as name arrays and runs the mode's apply routine inside one
 * undo mark. It then re-reads the snapshot and refills the lists, except in the current-viewport
 * mode.
 */
#include "lists/list_fill.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/apply_lists.h"
#include "lists/list_box_ops.h"
#include "lists/lists.h"
#include "lists/sorted.h"
#include "lists/undo_steps.h"
#include "lists/unique_list_box.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace lists {

namespace {

// The two caption prefixes of one mode; pu_subSetListCount appends the count and "個]" to each.
struct CaptionTexts {
    const char16_t *on;
    const char16_t *off;
};

// Indexed by the mode number, so each row must sit at the position of its mode's value.
constexpr CaptionTexts kCaptions[app::kExeModeCount] = {
    {u"ONﾘｽﾄ：表示 [", u"OFFﾘｽﾄ：非表示 ["},
    {u"ONﾘｽﾄ：全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [", u"OFFﾘｽﾄ：全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞしない ["},
    {u"ONﾘｽﾄ：編集ロック [", u"OFFﾘｽﾄ：編集可能 ["},
    {u"ONﾘｽﾄ：印刷する [", u"OFFﾘｽﾄ：印刷しない ["},
    {u"ONﾘｽﾄ：現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [", u"OFFﾘｽﾄ：現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞしない ["},
    {u"ONﾘｽﾄ：新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞ [", u"OFFﾘｽﾄ：新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞしない ["},
};

// Any mode outside 0 .. kExeModeCount-1 falls back to row 0, so the caption lookup never reads
// past the table; -1 gives the first row's captions.
int validMode(int mode)
{
    return mode >= 0 && mode < app::kExeModeCount ? mode : 0;
}

// The list's texts in row order, appended after whatever emptyNameArray already holds; the reserve
// allows one entry more than the list's rows.
NameArray arrayOf(const QListWidget *list)
{
    NameArray a = emptyNameArray();
    a.reserve(list->count() + 1);
    a.append(listTexts(list));
    return a;
}

// The names are taken by value, so sorting leaves the caller's list untouched.
void fillSorted(QListWidget *list, QStringList names)
{
    sortNames(names);
    setListTexts(list, names);
}

} // namespace

QString onCaptionText(int mode)
{
    return QString::fromUtf16(kCaptions[validMode(mode)].on);
}

QString offCaptionText(int mode)
{
    return QString::fromUtf16(kCaptions[validMode(mode)].off);
}

void pu_subSetListLayers(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    const int mode = f.selectedExeMode();
    QStringList on;
    QStringList off;
    // In the current-viewport mode neither list is filled, so both are cleared below.
    if (mode != app::ModeNowFreeze) {
        // A first pass counts the layers whose mode property is set, so both lists can reserve
        // their sizes. UBound serves as the layer count, since indexes run 1..UBound; 10 layers
        // with 3 set reserve 3 and 7.
        qsizetype onCount = 0;
        for (const app::typLayerState &layer : p.gLayersState)
            onCount += app::modeProperty(layer, mode) ? 1 : 0;
        on.reserve(onCount);
        off.reserve(p.gLayersState.UBound() - onCount);
        // In the lists' order already: the snapshot is sorted once.
        for (const int i : sortedLayerOrder(p)) {
            const app::typLayerState &layer = p.gLayersState(i);
            (app::modeProperty(layer, mode) ? on : off).append(layer.Name);
        }
    }
    setListTexts(f.LstON, on);
    setListTexts(f.LstOFF, off);
    // Freshly loaded lists match the drawing, so there is nothing to apply until a move enables
    // the button.
    f.CmdListDWG->setEnabled(false);
    pu_subSetListCount(p);
    pr_subNoteUndoState(p);
}

void pu_subSetListCount(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    const int mode = f.selectedExeMode();
    // For example, row 0 with 5 items gives "ONﾘｽﾄ：表示 [5個]".
    f.LblON->setText(onCaptionText(mode) + QString::number(f.LstON->count()) + QStringLiteral("個]"));
    f.LblOFF->setText(offCaptionText(mode) + QString::number(f.LstOFF->count()) +
                      QStringLiteral("個]"));
}

void pr_subGetListArrays(app::Program &p, NameArray &aOn, NameArray &aOff)
{
    // Both arrays are replaced whole, not appended to.
    aOn = arrayOf(p.frmMain().LstON);
    aOff = arrayOf(p.frmMain().LstOFF);
}

void pr_subMoveToON(app::Program &p, const NameArray &aNames)
{
    // The names are added to the target's lookup first, then removed from the source's.
    lookups(p).gUniqueLstON.clsAddItems(aNames);
    lookups(p).gUniqueLstOFF.clsRemoveItems(aNames);
}

void pr_subMoveToOFF(app::Program &p, const NameArray &aNames)
{
    lookups(p).gUniqueLstOFF.clsAddItems(aNames);
    lookups(p).gUniqueLstON.clsRemoveItems(aNames);
}

void pr_subSetLists(app::Program &p, const NameArray &aOn, const NameArray &aOff)
{
    // The arrays need not be in order: each is turned back into names and sorted before filling.
    fillSorted(p.frmMain().LstON, namesOf(aOn));
    fillSorted(p.frmMain().LstOFF, namesOf(aOff));
}

void CmdListImport_Click(app::Program &p)
{
    try {
        p.pu_subAcadGetLayersState();
        pu_subSetListLayers(p);
        p.frmMain().CmdListDWG->setEnabled(false);
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("CmdListImport_Click"), e);
    }
}

void CmdListDWG_Click(app::Program &p)
{
    try {
        NameArray aOn;
        NameArray aOff;
        pr_subGetListArrays(p, aOn, aOff);
        // One undo step, also when a layer stops the apply half-way.
        const acad::UndoMark mark(p.gAcadDoc,
                                  pu_fun_sUndoStepName(p, p.frmMain().CmdListDWG, true));
        // An unknown mode writes nothing, but the snapshot is still re-read below.
        switch (p.frmMain().selectedExeMode()) {
        case app::ModeDisplay:
            pu_subUpdateDWG_ON_OFF(p, aOn, aOff);
            break;
        case app::ModeFreeze:
            pu_subUpdateDWG_Freeze(p, aOn, aOff);
            break;
        case app::ModeLock:
            pu_subUpdateDWG_Lock(p, aOn, aOff);
            break;
        case app::ModePlot:
            pu_subUpdateDWG_Plot(p, aOn, aOff);
            break;
        case app::ModeNowFreeze:
            pu_subUpdateDWG_NowFreeze(p, aOn, aOff);
            break;
        case app::ModeNewFreeze:
            pu_subUpdateDWG_NewFreeze(p, aOn, aOff);
            break;
        default:
            break;
        }
        p.frmMain().CmdListDWG->setEnabled(false);
        // This runs while the undo mark is still open; it ends at the closing brace.
        p.pu_subAcadGetLayersState();
        // The drawing may have refused a change (a current layer that cannot
        // be frozen, a layer gone since the snapshot): the lists show what it
        // holds now.  The current-viewport mode keeps its lists, the only
        // record of what was written there.
        if (p.frmMain().selectedExeMode() != app::ModeNowFreeze)
            pu_subSetListLayers(p);
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("CmdListDWG_Click"), e);
    }
}

} // namespace lists
