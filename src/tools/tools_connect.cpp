/*
 * Connects the tools page: five buttons each run their command with the shared Program when
 * clicked, then the layer picture controls are connected by their own routine.
 */
#include "tools/tools_connect.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "tools/layer_images.h"
#include "tools/object_commands.h"
#include "tools/tool_commands.h"

#include <QPushButton>

namespace tools {

void connect(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    const auto on = [&p](QPushButton *button, void (*handler)(app::Program &)) {
        // The button is the receiver, so each connection goes when its button is destroyed; the
        // lambda holds p by reference, so the Program must outlive the buttons.
        QObject::connect(button, &QPushButton::clicked, button, [&p, handler] { handler(p); });
    };
    on(f.CmdTool_ByLayer, CmdTool_ByLayer_Click);
    on(f.CmdTool_Move, CmdTool_Move_Click);
    on(f.CmdTool_HeadAdd, CmdTool_HeadAdd_Click);
    on(f.CmdTool_ReplaceLayerName, CmdTool_ReplaceLayerName_Click);
    on(f.CmdTool_ReplaceString, CmdTool_ReplaceString_Click);
    pr_subConnectLayerImageControls(p);
}

} // namespace tools
