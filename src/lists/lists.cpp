/*
 * Keeps the lists subsystem's per-Program state and the shared sorted order of the layer snapshot,
 * and connects the list area, class frame, layer frame and mode buttons. sortedLayerOrder stores
 * its result in Program state and rebuilds it only when the snapshot's generation changes, so the
 * lists and the layer combo share one sort per snapshot.
 */
#include "lists/lists.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/classes.h"
#include "lists/layer_combo.h"
#include "lists/list_fill.h"
#include "lists/list_moves.h"
#include "lists/sorted.h"
#include "lists/undo_steps.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace lists {

Lookups &lookups(app::Program &p)
{
    return p.state<Lookups>();
}

namespace {

// made tells a cache never built apart from one built at generation 0.
struct SortedSnapshot {
    bool made = false;
    std::uint64_t generation = 0;
    std::vector<int> order;
};

} // namespace

const std::vector<int> &sortedLayerOrder(app::Program &p)
{
    SortedSnapshot &s = p.state<SortedSnapshot>();
    // A rebuild runs on first use and after any change of the snapshot's generation.
    if (!s.made || s.generation != p.gLayersState.generation()) {
        std::vector<QStringView> names;
        names.reserve(size_t(p.gLayersState.UBound()));
        for (const app::typLayerState &layer : p.gLayersState)
            names.emplace_back(layer.Name);
        s.order.clear();
        s.order.reserve(size_t(names.size()));
        for (const qsizetype i : sortedOrder(names))
            s.order.push_back(int(i) + 1);
        s.generation = p.gLayersState.generation();
        s.made = true;
    }
    return s.order;
}

void connect(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    pr_subConnectListControls(p);
    pr_subConnectClassControls(p);
    pr_subConnectLayerControls(p);
    // Each option button passes its own index, which OptExeMode_Click uses to find that button.
    for (int i = 0; i < app::kExeModeCount; ++i)
        QObject::connect(f.OptExeMode[i], &QRadioButton::clicked, &f,
                         [&p, i] { OptExeMode_Click(p, i); });
    // Each activation of the host application syncs the undo state.
    QObject::connect(&p, &app::Program::applicationActivated, &f,
                     [&p] { pu_subFollowHostUndo(p); });
}

void pr_subInitUniqueControls(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    Lookups &l = lookups(p);
    for (int i = 0; i < 4; ++i)
        l.gUniqueCboItem[i].clsSetComboBox(f.CboItem[i]);
    l.gUniqueCboLayer.clsSetComboBox(f.CboLayer);
    for (QComboBox *c : f.CboItem) {
        resetCombo(c, {classAllText(), classNotSpecifiedText()});
        c->setCurrentIndex(0);
    }
    resetCombo(f.CboLayer, {QStringLiteral("   (ALL)   ")});
    f.CboLayer->setCurrentIndex(0);
}

void OptExeMode_Click(app::Program &p, int index)
{
    app::FrmMain &f = p.frmMain();
    // Checks the button when the handler runs for a button not yet checked.
    if (!f.OptExeMode[index]->isChecked())
        f.OptExeMode[index]->setChecked(true);
    pu_subSetListLayers(p);
    // Focus goes to CmdItemON once the lists are refilled.
    f.CmdItemON->setFocus();
}

} // namespace lists
