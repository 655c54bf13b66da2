/*
 * Runs the tools page's renaming commands: replacing layer names, replacing strings in chosen
 * texts, and adding a prefix to the layers on the ON list. Each one changes the active drawing
 * through a dialog or pu_subRenameOrMergeLayer and then calls pu_subReloadDrawing. That makes the
 * lists show the new state even after a partial failure. Completion is reported only when the work
 * finished and the program has not ended.
 */
#include "tools/tool_commands.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/list_box_ops.h"
#include "lists/undo_steps.h"
#include "tools/frm_get_acad_selection_set.h"
#include "tools/frm_replace_layer_name.h"
#include "tools/layer_rename.h"
#include "tools/object_commands.h"
#include "util/splash.h"

#include <QListWidget>
#include <QPushButton>

namespace tools {

void CmdTool_ReplaceLayerName_Click(app::Program &p)
{
    try {
        bool started = false;
        bool completed = false;
        {
            // The form lives in its own block, so it is destroyed before the drawing is read
            // again; started and completed are copied out first.
            FrmReplaceLayerName form(p, &p.frmMain());
            started = form.pu_fun_bShow(p.frmMain().CboItem);
            completed = form.completed();
        }
        // A dialog that did not start left the drawing untouched, so nothing is reloaded.
        if (!started)
            return;
        // Read again also after an error: the names already changed stay
        // changed, and the lists must show them.
        p.pu_subReloadDrawing();
        if (completed && !p.hasEnded())
            p.MsgBox(QStringLiteral("画層名の置換処理が完了しました。"),
                     platform::vbOKOnly + platform::vbInformation);
    } catch (const std::exception &e) {
        p.frmSplash().Unload();
        p.ErrorBox(QStringLiteral("CmdTool_ReplaceLayerName_Click"), e);
    }
}

void CmdTool_ReplaceString_Click(app::Program &p)
{
    acad::SelectionSetPtr set;
    try {
        bool bFilter = false;
        if (FrmGetAcadSelectionSet::pu_fun_bShow(p, set, bFilter,
                                                 QStringLiteral("文字列置換するテキストの"), true)) {
            p.DoEvents();
            p.SetForegroundWindow(p.mainHwnd());
            const long count = set->Count();
            // An empty set ends here with a notice; no question is asked.
            if (count == 0) {
                // Nothing to show in the replace dialog.
                p.MsgBox(QStringLiteral("置換する文字列が選択されていません。"),
                         platform::vbOKOnly + platform::vbExclamation);
            } else if (p.MsgBox(objectCountQuestion(
                                    p, count, bFilter,
                                    QStringLiteral("これら文字列を次に表示される画面にて置換処理を行います。"),
                                    QStringLiteral("文字列")),
                                platform::vbOKCancel + platform::vbQuestion) == platform::vbOK) {
                // Texts and handles are collected in the set's order, so entry i of one list
                // belongs to entry i of the other.
                QStringList sString;
                QStringList sIndex;
                sString.reserve(count);
                sIndex.reserve(count);
                for (const acad::EntityPtr &e : acad::entitiesOf(*set)) {
                    sString << e->TextString();
                    sIndex << e->Handle();
                }
                bool started = false;
                bool completed = false;
                {
                    FrmReplaceLayerName form(p, &p.frmMain());
                    started = form.pu_fun_bShow_String(sString, sIndex);
                    completed = form.completed();
                }
                if (started) {
                    // Read again also after an error: the strings already
                    // replaced stay replaced.
                    p.pu_subReloadDrawing();
                    if (completed && !p.hasEnded())
                        p.MsgBox(QStringLiteral("文字列の置換処理が完了しました。"),
                                 platform::vbOKOnly + platform::vbInformation);
                }
            }
        }
        // Once the program has ended, the set and the main window are left alone.
        if (!p.hasEnded())
            pu_subFinishSelectionCommand(p, set);
    } catch (const std::exception &e) {
        p.frmSplash().Unload();
        p.ErrorBox(QStringLiteral("CmdTool_ReplaceString_Click"), e);
    }
}

void CmdTool_HeadAdd_Click(app::Program &p)
{
    const QString sHead = p.platform().InputBox(
        QStringLiteral("ONリストにある画層名の先頭に文字を付加します。\r\n付加する文字を入力してください"),
        platform::kAppTitle);
    // An empty answer ends the command with no change.
    if (sHead.isEmpty())
        return;
    // Only the prefix is checked; the box appears at its first invalid character.
    if (!pu_fun_bCheckLayerNameChars(p, sHead))
        return;
    bool completed = true;
    try {
        // All renames and merges form one undo step. An error stops the loop, and the layers
        // handled before it stay changed.
        const acad::UndoMark mark(p.gAcadDoc,
                                  lists::pu_fun_sUndoStepName(p, p.frmMain().CmdTool_HeadAdd, false));
        p.frmSplash().pu_subShow(QStringLiteral("接頭文字追加中．．．"));
        // The ON list's names are read once, before any layer changes.
        const QStringList names = lists::listTexts(p.frmMain().LstON);
        for (const QString &sOld : names) {
            // Layer "0" keeps its name.
            if (sOld == QStringLiteral("0"))
                continue;
            // Example: prefix A turns WALL into AWALL; if AWALL already exists, WALL is merged
            // into it and deleted.
            pu_subRenameOrMergeLayer(p, sOld, sHead + sOld);
        }
    } catch (const std::exception &e) {
        completed = false;
        p.frmSplash().Unload();
        p.ErrorBox(QStringLiteral("CmdTool_HeadAdd_Click"), e);
    }
    // Read again also after an error: the layers already renamed or merged
    // stay so, and the lists must show them.
    p.pu_subReloadDrawing();
    // Also reached after the success path, where the splash is still showing.
    p.frmSplash().Unload();
    if (completed && !p.hasEnded())
        p.MsgBox(QStringLiteral("画層名への接頭文字追加が完了しました。"),
                 platform::vbOKOnly + platform::vbInformation);
}

} // namespace tools
