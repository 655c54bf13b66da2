// The tools page: its buttons connected to their commands.
#pragma once

namespace app {
class Program;
}

namespace tools {

// Connects the tools page's buttons and the layer pictures to their
// handlers.  Called once by the shell's wiring.
void connect(app::Program &p);

} // namespace tools
