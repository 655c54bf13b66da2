// The strip's commands as undo steps of the drawing, and the lists following
// an undo or redo done in the host.
#pragma once

#include <QString>

class QAbstractButton;

namespace app {
class Program;
}

namespace lists {

// The name under which a command's changes are one undo step in the host:
// the button's caption, and the processing mode for the commands that work
// in it ("図面に反映 (表示)").
QString pu_fun_sUndoStepName(app::Program &p, const QAbstractButton *button, bool withMode);

// Notes which undo state of the drawing the lists show (after they were
// filled from the drawing).
void pr_subNoteUndoState(app::Program &p);

// The user came back to the program: when the drawing was undone or redone
// in the host meanwhile, the lists show it again as after a load.  Edits in
// the lists not yet applied are never dropped without asking.
void pu_subFollowHostUndo(app::Program &p);

} // namespace lists
