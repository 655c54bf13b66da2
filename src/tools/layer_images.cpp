/*
 * Layer image commands for the main window: exporting each layer's objects as WMF files, selecting
 * a layer's objects by name, and two buttons that open the layer view window or pass the ON-list
 * layers to an external viewer through a CSV list. pr_subConnectLayerImageControls must run first,
 * because it creates the LayerImageCommands child of the main window. Both click handlers look
 * that child up by object name and do nothing without it. pu_subExportLayers thaws and turns on
 * the layers, exports one file per layer using a selection set from pu_fun_oGetLayerSelectionSet,
 * then restores the states recorded in p.gLayersState.
 */
#include "tools/layer_images.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/list_fill.h"
#include "tools/frm_layer_view.h"
#include "util/csv_function.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <exception>
#include <memory>

namespace tools {

namespace {

const QString kSetName = QStringLiteral("cSet");
const QString kListFile = QStringLiteral("WMF.csv");

// What the two commands keep between calls: the open layer window and the
// CSV writer (made on first use).  A child of the main window.
class LayerImageCommands : public QObject {
public:
    explicit LayerImageCommands(QObject *parent) : QObject(parent)
    {
        // commandsOf finds this object by this exact name, so the two must stay equal.
        setObjectName(QStringLiteral("LayerImageCommands"));
    }
    ~LayerImageCommands() override
    {
        // The QPointer is null once the window has been destroyed elsewhere, so only a live window
        // is deleted here.
        if (view)
            delete view.data();
    }
    QPointer<FrmLayerView> view;
    std::unique_ptr<util::clsCSV_Function2> csv;
};

LayerImageCommands *commandsOf(app::Program &p)
{
    // Returns nullptr until pr_subConnectLayerImageControls has run, and only direct children of
    // the main window are searched.
    return p.frmMain().findChild<LayerImageCommands *>(QStringLiteral("LayerImageCommands"),
                                                        Qt::FindDirectChildrenOnly);
}

// The catch-all report of the viewer command: number, CR LF, description.
void reportError(app::Program &p, long number, const QString &description)
{
    p.MsgBox(QString::number(number) + platform::vbCrLf + description, platform::vbCritical);
}

} // namespace

// ---- selection and export -------------------------------------------------------

QString literalNamePattern(const QString &name)
{
    QString out;
    out.reserve(name.size() + 4);
    // Puts a backquote before each special character so that the name matches itself and not a
    // pattern, e.g. "A*1" becomes "A`*1".
    for (QChar c : name) {
        switch (c.unicode()) {
        case '*': case '?': case '#': case '@': case '.': case '[': case '~':
        case '`': case ',':
            out += QLatin1Char('`');
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

acad::SelectionSetPtr pu_fun_oGetLayerSelectionSet(const acad::DocumentPtr &oDoc,
                                                   const lists::NameArray &vLayerName)
{
    const acad::SelectionSetsPtr sets = oDoc->SelectionSets();
    const long count = sets->Count();
    // Runs the initial count of times and always takes Item(0), because each deletion shifts the
    // rest down; a set that refuses deletion keeps index 0, so the sets behind it stay as well.
    for (long k = 0; k < count; ++k) {
        try {
            sets->Item(0)->Delete();
        } catch (const acad::AcadError &) {
            // a set that cannot go stays
        }
    }
    const acad::SelectionSetPtr set = sets->Add(kSetName);
    // The set starts empty; each layer name below adds its objects to it.
    set->Clear();
    // Starts at 1 because slot 0 of a NameArray is unused.
    for (qsizetype i = 1; i < vLayerName.size(); ++i)
        set->Select(5, acad::FilterTypes{8}, acad::FilterData{literalNamePattern(vLayerName.at(i))});
    return set;
}

acad::SelectionSetPtr pu_fun_oGetLayerSelectionSet(const acad::DocumentPtr &oDoc,
                                                   const QString &vLayerName)
{
    // The empty first entry fills the unused slot 0, so the single name sits at index 1.
    return pu_fun_oGetLayerSelectionSet(oDoc, lists::NameArray{QString(), vLayerName});
}

void replaceImageFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // Each failure throws error 75; on success the folder exists and is empty.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        throw platform::PlatformError(75, QStringLiteral("Path/File access error: ") + folder
                                              + QStringLiteral(" is not a folder"));
    if (info.exists() && !platform::fs::DeleteFolder(folder))
        throw platform::PlatformError(75, QStringLiteral("Path/File access error: ") + folder
                                              + QStringLiteral(" cannot be deleted"));
    if (!platform::fs::CreateFolder(folder))
        throw platform::PlatformError(75, QStringLiteral("Path/File access error: ") + folder
                                              + QStringLiteral(" cannot be created"));
}

void pu_subExportLayers(app::Program &p, const acad::DocumentPtr &doc, const QString &folder,
                        const std::function<void(const QString &)> &onLayer)
{
    // The temporary thaw and the restore are one undo step of the drawing.
    const acad::UndoMark mark(doc, QStringLiteral("画層ｳｨﾝﾄﾞｳ"));
    const acad::LayersPtr layers = doc->Layers();
    const QString current = doc->ActiveLayer()->Name();
    std::exception_ptr failure;
    try {
        for (const acad::LayerPtr &layer : acad::layersOf(*layers)) {
            // The current layer is left untouched here and in the restore below.
            if (layer->Name() == current)
                continue;
            if (layer->Freeze())
                layer->setFreeze(false);
            if (!layer->LayerOn())
                layer->setLayerOn(true);
        }
        // Regenerates so the thawed and switched-on layers are in the drawing before any export.
        doc->Regen(1);
        const long n = layers->Count();
        acad::SelectionSetPtr set;
        for (long i = 0; i < n; ++i) {
            const QString name = layers->Item(i)->Name();
            // Called before the selection of each layer, so the callback sees every layer,
            // including empty ones.
            onLayer(name);
            set = pu_fun_oGetLayerSelectionSet(doc, name);
            // Empty layers write no file, so the numbers can have gaps; e.g. only layers 0 and 2
            // with objects give one0 and one2.
            if (set->Count() > 0)
                doc->Export(folder + QStringLiteral("/one") + QString::number(i), QStringLiteral("WMF"), set);
        }
        // Only the last set is deleted here, because each selection call has already deleted the
        // earlier ones.
        if (set)
            set->Delete();
    } catch (...) {
        // The error is kept so that the restore below still runs before it is rethrown.
        failure = std::current_exception();
    }
    // Every layer but the current one back as it was, whatever happened.
    try {
        for (const app::typLayerState &s : p.gLayersState) {
            if (s.Name == current)
                continue;
            const acad::LayerPtr layer = layers->Item(s.Name);
            if (layer->LayerOn() != s.LayerOn)
                layer->setLayerOn(s.LayerOn);
            if (layer->Freeze() != s.Freeze)
                layer->setFreeze(s.Freeze);
        }
        doc->Regen(1);
    } catch (...) {
        // A restore error is passed on only when the export itself succeeded; otherwise the first
        // error wins.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void layerViewKeepAboveHost(app::Program &p, QWidget *window)
{
    platform::Platform &pf = p.platform();
    // Falls back to the main window when the host window handle is no longer valid.
    const platform::Hwnd below = pf.IsWindow(p.gAcadHwnd) ? p.gAcadHwnd : p.mainHwnd();
    pf.KeepAbove(pf.hwnd(window), below);
}

// ---- commands ---------------------------------------------------------------------

FrmLayerView *layerView(app::Program &p)
{
    LayerImageCommands *c = commandsOf(p);
    // Null when the commands object is missing or the window is gone or unloaded.
    if (!c || !c->view || c->view->isUnloaded())
        return nullptr;
    return c->view.data();
}

void CmdTool_Divide_Click(app::Program &p)
{
    LayerImageCommands *c = commandsOf(p);
    if (!c)
        return;
    // A window that is gone or unloaded is replaced by a new one; the commands object deletes it
    // on destruction.
    if (!c->view || c->view->isUnloaded())
        c->view = new FrmLayerView(p);
    c->view->pu_subShow();
}

QString pelvaroPath(app::Program &p)
{
    // A fixed location under the program files folder.
    return platform::fs::join(p.platform().programFilesFolder(),
                              QStringLiteral("Quorvane/Pelvaro/PELVAR.exe"));
}

void CmdTool_Confirmation_Click(app::Program &p)
{
    LayerImageCommands *c = commandsOf(p);
    if (!c)
        return;
    try {
        const QString question =
            QStringLiteral("ON側（左側）のリストボックスにある画層を「Pelvaro」でプレビュー表示します。")
            + platform::vbCrLf + platform::vbCrLf
            + QStringLiteral("本コマンドは、Tarnwickの姉妹ソフト「Pelvaro」がインストールされている必要があります。")
            + platform::vbCrLf + QStringLiteral("よろしいですか？");
        if (p.MsgBox(question, platform::vbOKCancel + platform::vbQuestion) != platform::vbOK)
            return;
        p.SetForegroundWindow(p.gAcadHwnd);
        p.DoEvents();
        p.SetForegroundWindow(p.mainHwnd());

        lists::NameArray aOn;
        lists::NameArray aOff;
        lists::pr_subGetListArrays(p, aOn, aOff);
        // The count of names, because slot 0 is unused; with none, error 9 is raised with its
        // message.
        const int n = int(aOn.size()) - 1;
        if (n < 1)
            throw platform::PlatformError(
                9, QStringLiteral("ON側（左側）のリストボックスに画層がありません。"));
        // Rows 1 to n and one column, so row i holds aOn entry i.
        util::Array2D names(1, n, 0, 0);
        for (int i = 1; i <= n; ++i)
            names(i, 0) = aOn.at(i);

        const QString viewer = pelvaroPath(p);
        const QString folder = p.platform().programFolder();
        if (!c->csv)
            c->csv = std::make_unique<util::clsCSV_Function2>(p.platform());
        // A failed list only shows this box; the code goes on and the viewer is still started.
        if (!c->csv->pu_fun_bOut_Array_CSV(folder, kListFile, names, false, QString(), false, true,
                                           false, true, false, false, QStringLiteral("#"),
                                           QStringLiteral("#"), false, 0, QStringLiteral(","))) {
            p.MsgBox(QStringLiteral("エラー！") + platform::vbCrLf
                         + QStringLiteral("表示する画層のリストを作成中にエラーが発生しました。"),
                     platform::vbCritical);
        }
        // A missing viewer ends the command with a message and raises no error.
        if (!platform::fs::FileExists(viewer)) {
            p.MsgBox(QStringLiteral("「Pelvaro」が下記パスに見つかりませんでした。") + platform::vbCrLf + viewer
                         + platform::vbCrLf
                         + QStringLiteral("「Pelvaro」と連携するには、上記フォルダーに「Pelvaro」をインストールしてください。"),
                     platform::vbCritical);
            return;
        }
        // The viewer gets the full path of the CSV list as its only argument.
        if (!p.platform().StartProgram(viewer, {platform::fs::join(folder, kListFile)}))
            throw platform::PlatformError(
                5, QStringLiteral("Invalid procedure call or argument: ") + viewer
                       + QStringLiteral(" could not be started"));
        p.DoEvents();
    } catch (const acad::AcadError &e) {
        reportError(p, e.number(), e.description());
    } catch (const platform::PlatformError &e) {
        reportError(p, e.number(), e.description());
    } catch (const std::exception &e) {
        // Library errors have no number of their own, so they are reported with number 5.
        reportError(p, 5, QString::fromLocal8Bit(e.what()));
    }
}

void pr_subConnectLayerImageControls(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    // The main window owns the object, and it is the context of every connection, so the
    // connections end with it.
    auto *commands = new LayerImageCommands(&f);
    app::Program *pp = &p;
    QObject::connect(f.CmdTool_Divide, &QPushButton::clicked, commands, [pp] { CmdTool_Divide_Click(*pp); });
    QObject::connect(f.CmdTool_Confirmation, &QPushButton::clicked, commands,
                     [pp] { CmdTool_Confirmation_Click(*pp); });
    // The layer window goes with the program.
    QObject::connect(&p, &app::Program::ended, commands, [commands] {
        // When the program ends, an open layer window is unloaded.
        if (commands->view)
            commands->view->Unload();
    });
}

} // namespace tools
