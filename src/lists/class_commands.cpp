/*
 * Runs the three class buttons (show, hide, exclusive show) on the layers matched by the user's
 * pattern. runClassCommand splits layers into aMatch and aOther and shows the confirmation form.
 * It then either only moves names into the ON/OFF lists, or, after OK, writes the property of the
 * selected processing mode into the active drawing under one undo mark. Afterwards it restores the
 * main window's height and calls CmdListImport_Click, except in the now-freeze mode, where the
 * matched names go into the lists directly. Any exception ends in the error box under the button's
 * procedure name.
 */
#include "lists/class_commands.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/acad_checks.h"
#include "lists/classes.h"
#include "lists/frm_match_layer.h"
#include "lists/list_fill.h"
#include "lists/undo_steps.h"
#include "scripts/scripts.h"

#include <QPushButton>

#include <functional>

namespace lists {

namespace {

// These values index kProcNames, kWords and the button array, so all of them must keep this order.
enum Command { kOn = 0, kOff = 1, kExclusive = 2 };

constexpr int kRegenAllViewports = 1;

// Skips element 0 and every empty name.
void forEachName(const NameArray &names, const std::function<void(const QString &)> &fn)
{
    for (qsizetype i = 1; i < names.size(); ++i)
        if (!names.at(i).isEmpty())
            fn(names.at(i));
}

// Rule A: the current layer (read anew for every name) is not frozen.
void freezeNames(app::Program &p, const acad::DocumentPtr &doc, const acad::LayersPtr &layers,
                 const NameArray &names)
{
    forEachName(names, [&](const QString &name) {
        // A match only shows the message and skips that name; the other names are still written.
        if (activeLayer(doc)->Name() == name) {
            p.MsgBox(QStringLiteral("現在アクティブな画層：") + name +
                         QStringLiteral("\r\nはフリーズすることができません。"),
                     platform::vbOKOnly + platform::vbExclamation);
            return;
        }
        layerNamed(layers, name)->setFreeze(true);
    });
}

// Rule B: a frozen current layer is not thawed; a layer is written only when
// it is frozen now.
void thawNames(app::Program &p, const acad::DocumentPtr &doc, const acad::LayersPtr &layers,
               const NameArray &names)
{
    forEachName(names, [&](const QString &name) {
        const acad::LayerPtr current = activeLayer(doc);
        // Only a current layer that is frozen is refused; any other layer goes on to the check
        // below.
        if (current->Freeze() && current->Name() == name) {
            p.MsgBox(QStringLiteral("現在アクティブな画層：") + name +
                         QStringLiteral("\r\nをフリーズ解除することができません。"),
                     platform::vbOKOnly + platform::vbExclamation);
            return;
        }
        const acad::LayerPtr layer = layerNamed(layers, name);
        // Layers that are not frozen are not written at all.
        if (layer->Freeze())
            layer->setFreeze(false);
    });
}

// The matched names get the property (ON, exclusive), or lose it (OFF); with
// the exclusive command the others lose it afterwards.
void writeSimple(const acad::LayersPtr &layers, int command, const NameArray &aMatch,
                 const NameArray &aOther, void (acad::AcadLayer::*set)(bool))
{
    // ON and exclusive set the property true and OFF sets it false, through the given setter. For
    // example, exclusive in lock mode locks aMatch and then unlocks aOther.
    forEachName(aMatch, [&](const QString &name) { ((*layerNamed(layers, name)).*set)(command != kOff); });
    if (command == kExclusive)
        forEachName(aOther, [&](const QString &name) { ((*layerNamed(layers, name)).*set)(false); });
}

// Exclusive passes both arrays to pr_subSetLists; ON and OFF pass only the matches.
void putIntoLists(app::Program &p, int command, const NameArray &aMatch, const NameArray &aOther)
{
    switch (command) {
    case kOn:
        pr_subMoveToON(p, aMatch);
        break;
    case kOff:
        pr_subMoveToOFF(p, aMatch);
        break;
    default:
        pr_subSetLists(p, aMatch, aOther);
        break;
    }
}

void runClassCommand(app::Program &p, int command)
{
    static const char *const kProcNames[] = {"CmdItemON_Click", "CmdItemOFF_Click",
                                             "CmdItemExclusiveON_Click"};
    static const char *const kWords[] = {"表示", "非表示", "排他表示"};
    app::FrmMain &f = p.frmMain();
    try {
        // The height is restored on each path that continues after DoEvents.
        const int savedHeight = f.Height();
        NameArray aMatch;
        NameArray aOther;
        QString sLblItems;
        QString sLblRegExp;
        pr_subMatchLayers(p, aMatch, aOther, sLblItems, sLblRegExp);

        QString sLblProcess = QString::fromUtf8(kWords[command]);
        bool bOK = false;
        bool bONList = false;
        // The form returns bOK and bONList; with neither set, the drawing is not changed.
        pu_subFormShow(p, aMatch, aOther, sLblItems, sLblRegExp, sLblProcess, bOK, bONList);

        // Lists-only path: the drawing is untouched and the processing mode is not used.
        if (bONList) {
            putIntoLists(p, command, aMatch, aOther);
            p.DoEvents();
            // Stops if the program ended during DoEvents, without touching the form.
            if (p.hasEnded())
                return;
            f.setHeight(savedHeight);
            pu_subSetListCount(p);
            f.CmdListDWG->setEnabled(true);
            return;
        }

        const int mode = f.selectedExeMode();
        if (bOK) {
            if (!p.gAcadDoc)
                throw objectNotSet();
            const acad::DocumentPtr doc = p.gAcadDoc;
            QAbstractButton *const buttons[] = {f.CmdItemON, f.CmdItemOFF, f.CmdItemExclusiveON};
            // The mark lives until the end of the OK block, so every layer write and the script
            // happen while it exists.
            const acad::UndoMark mark(doc, pu_fun_sUndoStepName(p, buttons[command], true));
            // When no floating viewport's model space is active, this returns at once and skips
            // the list update as well.
            if (mode == app::ModeNowFreeze) {
                if (!pu_fun_bViewportModelSpaceActive(p, doc))
                    return;
                bool bCancel = false;
                pr_subClassNowFreezeScriptStep(p, command, aMatch, aOther, bCancel);
                if (bCancel)
                    return;
            } else {
                const acad::LayersPtr layers = doc->Layers();
                if (!layers)
                    throw objectNotSet();
                switch (mode) {
                case app::ModeDisplay:
                    writeSimple(layers, command, aMatch, aOther, &acad::AcadLayer::setLayerOn);
                    break;
                case app::ModeFreeze:
                    // OFF thaws the matches; ON freezes them; exclusive freezes them and then
                    // thaws the others.
                    if (command == kOff) {
                        thawNames(p, doc, layers, aMatch);
                    } else {
                        freezeNames(p, doc, layers, aMatch);
                        if (command == kExclusive)
                            thawNames(p, doc, layers, aOther);
                    }
                    break;
                case app::ModeLock:
                    writeSimple(layers, command, aMatch, aOther, &acad::AcadLayer::setLock);
                    break;
                case app::ModePlot:
                    writeSimple(layers, command, aMatch, aOther, &acad::AcadLayer::setPlottable);
                    break;
                default: // frozen in new viewports
                    writeSimple(layers, command, aMatch, aOther, &acad::AcadLayer::setViewportDefault);
                    break;
                }
                // Only display and freeze changes are followed by a regen.
                if (mode == app::ModeDisplay || mode == app::ModeFreeze)
                    doc->Regen(kRegenAllViewports);
            }
        }

        p.DoEvents();
        if (p.hasEnded())
            return;
        f.setHeight(savedHeight);
        if (mode != app::ModeNowFreeze) {
            CmdListImport_Click(p);
        } else if (bOK) {
            // Reached only after OK with a script that was not cancelled, since a cancel returned
            // earlier.
            putIntoLists(p, command, aMatch, aOther);
            p.DoEvents();
            if (p.hasEnded())
                return;
            f.setHeight(savedHeight);
            pu_subSetListCount(p);
            p.SetForegroundWindow(p.mainHwnd());
            p.MsgBox(QStringLiteral("スクリプトの実行が完了しました。"),
                     platform::vbOKOnly + platform::vbInformation);
        }
    } catch (const std::exception &e) {
        // kProcNames gives the button procedure's name for the error box.
        p.ErrorBox(QString::fromLatin1(kProcNames[command]), e);
    }
}

} // namespace

// ON freezes aOn; OFF passes aOn as the thaw list; exclusive freezes aOn and thaws aOff. bCancel
// starts false and the script run sets it.
void pr_subClassNowFreezeScriptStep(app::Program &p, int command, const NameArray &aOn,
                                    const NameArray &aOff, bool &bCancel)
{
    bCancel = false;
    switch (command) {
    case kOn:
        scripts::pu_subRunViewportFreeze(p, true, aOn, false, emptyNameArray(), bCancel);
        break;
    case kOff:
        scripts::pu_subRunViewportFreeze(p, false, emptyNameArray(), true, aOn, bCancel);
        break;
    default:
        scripts::pu_subRunViewportFreeze(p, true, aOn, true, aOff, bCancel);
        break;
    }
}

// Each button entry point only passes its Command to runClassCommand.
void CmdItemON_Click(app::Program &p)
{
    runClassCommand(p, kOn);
}

void CmdItemOFF_Click(app::Program &p)
{
    runClassCommand(p, kOff);
}

void CmdItemExclusiveON_Click(app::Program &p)
{
    runClassCommand(p, kExclusive);
}

} // namespace lists
