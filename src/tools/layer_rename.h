// Giving a layer a new name, or merging it into the layer that already has
// that name; the check of the characters a layer name may not hold.
#pragma once

#include <QString>

namespace app {
class Program;
}

namespace tools {

// Checks text character by character for the characters a layer name may
// not hold.  At the first hit the invalid-character box is shown and the
// result is false.
bool pu_fun_bCheckLayerNameChars(app::Program &p, const QString &text);

// Layer sOld of the active drawing receives the name sNew.  When another
// layer already has that name (ignoring letter case), every object of sOld
// in model space and the layouts goes to that layer and sOld is deleted
// (the drawing refuses this for the current layer and for a layer still
// used, e.g. inside a block definition).  A new name that differs from the
// old one only in letter case renames the layer itself.  Errors of the
// drawing pass to the caller (acad::AcadError).
void pu_subRenameOrMergeLayer(app::Program &p, const QString &sOld, const QString &sNew);

} // namespace tools
