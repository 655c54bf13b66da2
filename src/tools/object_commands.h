// The tools page's object commands: "ByLayer変換..." sets the colour and
// linetype of the chosen objects to ByLayer, "ｵﾌﾞｼﾞｪｸﾄ移動..." moves them to
// one layer.  Both take the objects from the object selection dialog,
// confirm with their count, regenerate the drawing and report completion.
#pragma once

#include "acad/acad.h"

#include <QString>

namespace app {
class Program;
}

namespace tools {

// The confirmation of an object command: the number of objects (with the
// attribute page's colour and linetype when the filter was ticked), then
// what will be done and the question.  `noun` names what was counted.
QString objectCountQuestion(app::Program &p, long count, bool bFilter, const QString &sentence,
                            const QString &noun = QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ"));

// The end of a command working on the selection dialog's set, whatever the
// answers: the set goes and the tools page is shown.
void pu_subFinishSelectionCommand(app::Program &p, const acad::SelectionSetPtr &set);

void CmdTool_ByLayer_Click(app::Program &p);
void CmdTool_Move_Click(app::Program &p);

} // namespace tools
