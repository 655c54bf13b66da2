// Keeping the main window in step with the drawing host's window, and the
// second-instance mark.
#include "app/frm_main.h"
#include "app/program.h"

namespace app {

bool Program::pu_fun_bCheckDoubleRun()
{
    return false;
}

void Program::pu_subRemoveProp(platform::Hwnd hwnd)
{
    m_platform.RemoveProp(hwnd, QStringLiteral("prophwnd"));
}

void FrmMain::pr_subSetHook() {}

void FrmMain::pr_subReleaseHook() {}

} // namespace app
