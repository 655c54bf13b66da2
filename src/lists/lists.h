// The layer lists of the main window as one subsystem: its per-instance
// state (the lookup objects bound to the lists and combos), its start-up
// step and its one connect function.
#pragma once

#include "lists/unique_combo.h"
#include "lists/unique_list_box.h"

#include <array>
#include <cstdint>
#include <vector>

namespace app {
class Program;
}

namespace lists {

// The lookup objects of LstON, LstOFF, CboLayer and CboItem1 .. CboItem4.
struct Lookups {
    clsUniqueListBox gUniqueLstON;
    clsUniqueListBox gUniqueLstOFF;
    clsUniqueCombo gUniqueCboLayer;
    std::array<clsUniqueCombo, 4> gUniqueCboItem;
};

// This instance's lookup objects.
Lookups &lookups(app::Program &p);

// The snapshot's layer names in the order of the sorted controls (see
// sorted.h), as indexes 1..n into gLayersState; sorted once per snapshot,
// for the lists and the layer combo alike.
const std::vector<int> &sortedLayerOrder(app::Program &p);

// Connects the handlers of the layer frame, the class frame, the processing
// mode and the list area of the main window, and binds the lookup objects.
// Called once, before the main window loads.
void connect(app::Program &p);

// Start-up: the four class combos reset to their two fixed entries and
// CboLayer to "(ALL)", the lookup objects bound to their controls.
void pr_subInitUniqueControls(app::Program &p);

// A processing-mode option button clicked: the lists are refilled for it.
void OptExeMode_Click(app::Program &p, int index);

} // namespace lists
