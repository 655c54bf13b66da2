// The layer-table snapshot.
#include "app/layers_state.h"
#include "app/program.h"

namespace app {

namespace {

// The runtime's errors for a missing object and an impossible array.
constexpr long kObjectNotSet = 91;
const QString kObjectNotSetText = QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。");
constexpr long kSubscriptOutOfRange = 9;
const QString kSubscriptOutOfRangeText = QStringLiteral("インデックスが有効範囲にありません。");

acad::AcadError objectNotSet()
{
    return acad::AcadError(kObjectNotSet, kObjectNotSetText);
}

} // namespace

bool modeProperty(const typLayerState &layer, int mode)
{
    switch (mode) {
    case ModeDisplay:
        return layer.LayerOn;
    case ModeFreeze:
        return layer.Freeze;
    case ModeLock:
        return layer.Lock;
    case ModePlot:
        return layer.Plottable;
    case ModeNewFreeze:
        return layer.ViewportDefault;
    default:
        return false;
    }
}

long Program::pu_fun_lnAcad_Layers_Count()
{
    try {
        if (!gAcadDoc)
            throw objectNotSet();
        const acad::LayersPtr layers = gAcadDoc->Layers();
        if (!layers)
            throw objectNotSet();
        return layers->Count();
    } catch (const std::exception &e) {
        ErrorBox(QStringLiteral("pu_fun_lnAcad_Layers_Count"), e);
        return 0;
    }
}

void Program::pu_subAcadGetLayersState()
{
    const QString proc = QStringLiteral("pu_subAcadGetLayersState");
    try {
        const long n = pu_fun_lnAcad_Layers_Count();
        // The old snapshot goes in every case: nothing of an earlier read may
        // pass for the drawing's layers once a rebuild was asked for.
        gLayersState.Erase();
        if (n <= 0)
            throw acad::AcadError(kSubscriptOutOfRange, kSubscriptOutOfRangeText);
        gLayersState.ReDim(static_cast<int>(n));
        const acad::LayersPtr layers = gAcadDoc->Layers();
        if (!layers)
            throw objectNotSet();
        // The whole table in one call where the host offers it, else layer
        // by layer.
        if (layers->ReadProperties(n, gLayersState.elements()))
            return;
        for (int i = 1; i <= n; ++i) {
            const acad::LayerPtr layer = layers->Item(static_cast<long>(i - 1));
            if (!layer)
                throw objectNotSet();
            typLayerState &s = gLayersState(i);
            s.Name = layer->Name();
            s.Linetype = layer->Linetype();
            s.PlotStyleName = layer->PlotStyleName();
            s.Freeze = layer->Freeze();
            s.LayerOn = layer->LayerOn();
            s.Lock = layer->Lock();
            s.ViewportDefault = layer->ViewportDefault();
            s.Plottable = layer->Plottable();
            s.Color = layer->Color();
            s.Lineweight = layer->Lineweight();
        }
    } catch (const std::exception &e) {
        ErrorBox(proc, e);
    }
}

} // namespace app
