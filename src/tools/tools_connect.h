// The tools page: its buttons connected to their commands.
#pragma once

namespace app {
class Program;
}

namespace tools {

// Connects the tools page's buttons to their handlers.  Called once, when
// the main window is made.
void pr_subConnectToolControls(app::Program &p);

} // namespace tools
