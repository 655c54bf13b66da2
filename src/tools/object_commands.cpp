/*
 * Runs the tools page's two object commands on the set chosen in the selection dialog. Each
 * command asks for confirmation through objectCountQuestion, then changes every entity inside one
 * UndoMark, regenerates the drawing and reports. Afterwards pu_subFinishSelectionCommand deletes
 * the set and switches to the tools page, whatever the answers were. The splash shown during the
 * change is unloaded both on success and in the error handler.
 */
#include "tools/object_commands.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "tools/frm_get_acad_selection_set.h"
#include "tools/frm_get_layer.h"
#include "lists/undo_steps.h"
#include "util/splash.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace tools {

namespace {

// Index of the tools tab in SSTab1.
constexpr int kToolsPage = 1;

} // namespace

void pu_subFinishSelectionCommand(app::Program &p, const acad::SelectionSetPtr &set)
{
    // A null set only switches the page; a set that exists is looked up again by name in the
    // document's collection and deleted.
    if (set)
        p.gAcadDoc->SelectionSets()->Item(set->Name())->Delete();
    p.frmMain().SSTab1->setCurrentIndex(kToolsPage);
}

// Example: count 12 without the filter gives 選択されたｵﾌﾞｼﾞｪｸﾄの数は、12 個です。, an empty line, the sentence
// and the question. With the filter, the current texts of the first two CboTab0 boxes come first.
QString objectCountQuestion(app::Program &p, long count, bool bFilter, const QString &sentence,
                            const QString &noun)
{
    const QString &crlf = platform::vbCrLf;
    QString text;
    if (bFilter) {
        app::FrmMain &f = p.frmMain();
        text = QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ色：") + f.CboTab0[0]->currentText() + crlf +
               QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ線種：") + f.CboTab0[1]->currentText() + crlf +
               QStringLiteral("に従って選択された") + noun + QStringLiteral("の数は、");
    } else {
        text = QStringLiteral("選択された") + noun + QStringLiteral("の数は、");
    }
    return text + QString::number(count) + QStringLiteral(" 個です。") + crlf + crlf + sentence +
           crlf + QStringLiteral("よろしいですか？");
}

void CmdTool_ByLayer_Click(app::Program &p)
{
    try {
        acad::SelectionSetPtr set;
        bool bFilter = false;
        // When the dialog returns false, nothing is counted or changed, and control goes straight
        // to the finish step.
        if (FrmGetAcadSelectionSet::pu_fun_bShow(p, set, bFilter, QStringLiteral("ByLayerに変換する"),
                                                 false)) {
            p.DoEvents();
            p.SetForegroundWindow(p.mainHwnd());
            const QString question = objectCountQuestion(
                p, set->Count(), bFilter,
                QStringLiteral("これらオブジェクトの色と線種をByLayerに変換します。"));
            if (p.MsgBox(question, platform::vbOKCancel + platform::vbQuestion) == platform::vbOK) {
                p.SetForegroundWindow(p.mainHwnd());
                // The mark spans the whole loop, so every change forms one undo step, named after
                // the button.
                const acad::UndoMark mark(
                    p.gAcadDoc, lists::pu_fun_sUndoStepName(p, p.frmMain().CmdTool_ByLayer, false));
                p.frmSplash().pu_subShow(util::splash::kConvertingByLayer);
                for (const acad::EntityPtr &entity : acad::entitiesOf(*set)) {
                    // Colour 256 and linetype BYLAYER are what this command writes as ByLayer for
                    // each entity.
                    entity->setColor(256);
                    entity->setLinetype(QStringLiteral("BYLAYER"));
                }
                p.DoEvents();
                p.gAcadDoc->Regen(1);
                p.frmSplash().Unload();
                p.MsgBox(QStringLiteral("オブジェクトのByLayer変換が完了しました。"),
                         platform::vbInformation);
            }
        }
        pu_subFinishSelectionCommand(p, set);
    } catch (const std::exception &e) {
        // The command ends here: what was changed stays, the set is left to
        // the next selection, which removes every set.
        p.frmSplash().Unload();
        p.ErrorBox(QStringLiteral("CmdTool_ByLayer_Click"), e);
    }
}

void CmdTool_Move_Click(app::Program &p)
{
    try {
        acad::SelectionSetPtr set;
        bool bFilter = false;
        if (FrmGetAcadSelectionSet::pu_fun_bShow(p, set, bFilter, QStringLiteral("画層を移動する"),
                                                 false)) {
            p.DoEvents();
            // Brings the main window forward by its caption before the question box appears.
            p.platform().AppActivate(p.frmMain().Caption());
            p.DoEvents();
            const QString question = objectCountQuestion(
                p, set->Count(), bFilter,
                QStringLiteral("これらオブジェクトを次の画面で指定する画層へ移動します。"));
            QString sLayerName;
            if (p.MsgBox(question, platform::vbOKCancel + platform::vbQuestion) == platform::vbOK) {
                p.SetForegroundWindow(p.mainHwnd());
                // Cancelling the layer dialog ends the command without changes; the set is still
                // deleted afterwards.
                if (FrmGetLayer::pu_fun_bShow(p, sLayerName)) {
                    const acad::UndoMark mark(
                        p.gAcadDoc, lists::pu_fun_sUndoStepName(p, p.frmMain().CmdTool_Move, false));
                    p.frmSplash().pu_subShow(util::splash::kMoving);
                    for (const acad::EntityPtr &entity : acad::entitiesOf(*set))
                        entity->setLayer(sLayerName);
                    p.gAcadDoc->Regen(1);
                    p.frmSplash().Unload();
                    p.MsgBox(QStringLiteral("オブジェクトの画層移動が完了しました。"),
                             platform::vbInformation);
                }
            }
        }
        pu_subFinishSelectionCommand(p, set);
    } catch (const std::exception &e) {
        p.frmSplash().Unload();
        p.ErrorBox(QStringLiteral("CmdTool_Move_Click"), e);
    }
}

} // namespace tools
