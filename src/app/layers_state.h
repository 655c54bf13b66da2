// The in-memory copy of the active drawing's layer table.
#pragma once

#include "acad/acad.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace app {

// One layer as last read from the drawing: Name, LayerOn, Freeze (frozen in
// all viewports), Lock, Color (colour index number), Linetype, Lineweight
// (hundredths of a millimetre, -3 default), PlotStyleName, Plottable,
// ViewportDefault (frozen in new viewports), in this order.
using typLayerState = acad::LayerProperties;

// gLayersState: elements 1 to n in the drawing's layer order (element i is
// the layer at position i - 1).  Replaced as a whole by every rebuild.
class LayersState {
public:
    // Upper bound: n, or 0 when the snapshot holds no layer.
    int UBound() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }

    // Element i, 1 <= i <= UBound().
    typLayerState &operator()(int i) { return m_items.at(static_cast<size_t>(i - 1)); }
    const typLayerState &operator()(int i) const { return m_items.at(static_cast<size_t>(i - 1)); }

    // Discards every element and creates elements 1 to n, empty.
    void ReDim(int n)
    {
        m_items.assign(static_cast<size_t>(n > 0 ? n : 0), typLayerState{});
        ++m_generation;
    }
    // Elements 1 to n as one array (index i - 1), for filling right after
    // ReDim.
    std::vector<typLayerState> &elements() { return m_items; }
    void Erase()
    {
        m_items.clear();
        ++m_generation;
    }
    // Changes with every ReDim and Erase: what was derived from the elements
    // under one number holds while it lasts (the elements are filled right
    // after ReDim and not changed after).
    std::uint64_t generation() const { return m_generation; }

    // Elements 1 to n in order.
    std::vector<typLayerState>::const_iterator begin() const { return m_items.begin(); }
    std::vector<typLayerState>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<typLayerState> m_items;
    std::uint64_t m_generation = 0;
};

// The processing modes: which layer property the two lists stand for.
enum ExeMode : int {
    ModeDisplay = 0,   // LayerOn
    ModeFreeze = 1,    // Freeze
    ModeLock = 2,      // Lock
    ModePlot = 3,      // Plottable
    ModeNowFreeze = 4, // frozen in the current viewport, not held in the snapshot
    ModeNewFreeze = 5, // ViewportDefault
};
constexpr int kExeModeCount = 6;

// The property of one layer that a mode reads; false for ModeNowFreeze, whose
// property the snapshot cannot hold (callers leave both lists empty then).
bool modeProperty(const typLayerState &layer, int mode);

} // namespace app
