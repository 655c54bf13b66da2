#include "tools/tool_commands.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/list_box_ops.h"
#include "tools/frm_replace_layer_name.h"
#include "tools/layer_rename.h"
#include "util/splash.h"

#include <QListWidget>

namespace tools {

void CmdTool_ReplaceLayerName_Click(app::Program &p)
{
    try {
        bool started = false;
        bool completed = false;
        {
            FrmReplaceLayerName form(p, &p.frmMain());
            started = form.pu_fun_bShow(p.frmMain().CboItem);
            completed = form.completed();
        }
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

void CmdTool_HeadAdd_Click(app::Program &p)
{
    const QString sHead = p.platform().InputBox(
        QStringLiteral("ONリストにある画層名の先頭に文字を付加します。\r\n付加する文字を入力してください"),
        platform::kAppTitle);
    if (sHead.isEmpty())
        return;
    if (!pu_fun_bCheckLayerNameChars(p, sHead))
        return;
    bool completed = true;
    try {
        p.frmSplash().pu_subShow(QStringLiteral("接頭文字追加中．．．"));
        const QStringList names = lists::listTexts(p.frmMain().LstON);
        for (const QString &sOld : names) {
            if (sOld == QStringLiteral("0"))
                continue;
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
    p.frmSplash().Unload();
    if (completed && !p.hasEnded())
        p.MsgBox(QStringLiteral("画層名への接頭文字追加が完了しました。"),
                 platform::vbOKOnly + platform::vbInformation);
}

} // namespace tools
