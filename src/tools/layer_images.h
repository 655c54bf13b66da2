// Layer pictures: the layer window's command, the per-layer export, and the
// hand-off of the ON-list layers to the layer viewer Pelvaro.
#pragma once

#include "acad/acad.h"
#include "lists/name_array.h"

#include <QString>

#include <functional>

class QWidget;

namespace app {
class Program;
}

namespace tools {

class FrmLayerView;

// Connects CmdTool_Divide and CmdTool_Confirmation of the main window.
void pr_subConnectLayerImageControls(app::Program &p);

// "画層ｳｨﾝﾄﾞｳ...": opens the layer window (one per program instance).
void CmdTool_Divide_Click(app::Program &p);
// "画層ﾋﾞｭｰﾜ...": writes "WMF.csv" with the ON-list layers and starts the
// viewer with it.
void CmdTool_Confirmation_Click(app::Program &p);

// The layer window while it is open, else null.
FrmLayerView *layerView(app::Program &p);

// The viewer's full path: the program-files folder and
// "Quorvane/Pelvaro/PELVAR.exe".
QString pelvaroPath(app::Program &p);

// The selection set "cSet" (every other selection set of the document is
// deleted first) with the objects of the whole drawing on these layers.
acad::SelectionSetPtr pu_fun_oGetLayerSelectionSet(const acad::DocumentPtr &oDoc,
                                                   const QString &vLayerName);
acad::SelectionSetPtr pu_fun_oGetLayerSelectionSet(const acad::DocumentPtr &oDoc,
                                                   const lists::NameArray &vLayerName);

// A layer name as a selection-filter value that matches that name only:
// the characters with a meaning in name patterns taken literally.
QString literalNamePattern(const QString &name);

// Deletes the picture folder with its contents and creates it empty.  A
// link or a file in its place is refused (platform::PlatformError), so
// nothing outside the folder is ever deleted or written.
void replaceImageFolder(const QString &folder);

// With every layer but the current one thawed and on: calls onLayer with the
// name of each layer in layer order and exports the objects of each layer
// that has any into folder/"one<i>.wmf".  Afterwards every layer but the
// current one is on and frozen as in gLayersState, also when an export
// failed (the failure is then thrown on).
void pu_subExportLayers(app::Program &p, const acad::DocumentPtr &doc, const QString &folder,
                        const std::function<void(const QString &)> &onLayer);

// Keeps the layer window above the host's window (above the strip without
// one), and above no other application's.
void layerViewKeepAboveHost(app::Program &p, QWidget *window);

} // namespace tools
