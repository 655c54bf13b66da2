#include "tools/layer_rename.h"

#include "app/frm_option.h"
#include "app/program.h"
#include "tools/frm_get_acad_selection_set.h"

namespace tools {

bool pu_fun_bCheckLayerNameChars(app::Program &p, const QString &text)
{
    const QString invalid = app::FrmOption::invalidCharacters();
    for (const QChar c : text) {
        if (invalid.contains(c)) {
            p.MsgBox(QStringLiteral("画層名に無効な文字が含まれています。\r\n無効文字") + QChar(0x3000) +
                         invalid,
                     platform::vbOKOnly + platform::vbCritical);
            return false;
        }
    }
    return true;
}

void pu_subRenameOrMergeLayer(app::Program &p, const QString &sOld, const QString &sNew)
{
    const acad::LayersPtr layers = p.gAcadDoc->Layers();
    acad::LayerPtr found;
    try {
        found = layers->Item(sNew);
    } catch (const acad::AcadError &) {
        found.reset(); // not found
    }
    // The lookup ignores letter case: a new name that only changes the case
    // finds the layer itself, which is then renamed, not merged into itself.
    // A layer whose name differs from old only in letter case (a damaged
    // drawing may hold both) is another layer, and old is merged into it.
    if (!found
        || (found->Name().compare(sOld, Qt::CaseInsensitive) == 0 && layers->Item(sOld)->Name() == found->Name())) {
        layers->Item(sOld)->setName(sNew);
        return;
    }

    const acad::SelectionSetsPtr sets = p.gAcadDoc->SelectionSets();
    for (long n = sets->Count(); n > 0; --n)
        sets->Item(0)->Delete();
    const acad::SelectionSetPtr scratch = sets->Add(QStringLiteral("cSetDummy"));
    scratch->Select(5, acad::FilterTypes{8}, acad::FilterData{literalFilterName(sOld)});
    const QString target = found->Name();
    for (const acad::EntityPtr &e : acad::entitiesOf(*scratch))
        e->setLayer(target);
    sets->Item(scratch->Name())->Delete();
    layers->Item(sOld)->Delete();
}

} // namespace tools
