// The layer-name and text replace commands and the prefix command of the
// tools page.
#pragma once

namespace app {
class Program;
}

namespace tools {

void CmdTool_ReplaceLayerName_Click(app::Program &p);
// The strings of the text objects chosen in the selection dialog.
void CmdTool_ReplaceString_Click(app::Program &p);
void CmdTool_HeadAdd_Click(app::Program &p);

} // namespace tools
