// The script step of the current-viewport mode: the freeze and thaw scripts
// made from the viewport templates and run through the script preview.
#include "lists/apply_lists.h"
#include "scripts/scripts.h"

namespace lists {

bool pu_fun_bNowFreezeScriptStep(app::Program &p, const NameArray &aOn, const NameArray &aOff)
{
    bool bCancel = false;
    scripts::pu_subRunViewportFreeze(p, true, aOn, true, aOff, bCancel);
    return !bCancel;
}

} // namespace lists
