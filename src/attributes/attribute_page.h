// The layer attribute page (page 0 of the main window's tab control):
// colour, linetype and lineweight of every layer of the ON list in one
// command, and the attributes of the layer picked in the layer combo.
//
// The combos' first three entries are always "(指定しない)", "ByLayer" and
// "ByBlock"; only an entry from index 3 on is ever written to a layer.
#pragma once

#include <QString>

namespace app {
class Program;
}

namespace attributes {

// The combos' entry meaning "leave this attribute alone".
inline const QString kNotSpecified = QStringLiteral("(指定しない)");

// The lineweight entries "Default", "0.00 mm" .. "2.11 mm" with their values
// (hundredths of a millimetre, -3 the default).
struct LineweightEntry {
    const char *text;
    int value;
};
extern const LineweightEntry kLineweights[25];

// The text of a lineweight as the combo shows it: "Default" for -3, else
// the millimetres with two decimals and " mm" (25 gives "0.25 mm").
QString lineweightText(int lineweight);

// Fills the colour (258 entries), linetype (the drawing's, without ByLayer
// and ByBlock) and lineweight (28 entries) combos and hides the plot-style
// pair.  Without a drawing each combo holds "(指定しない)" only.  Errors of
// the drawing reach the caller (the reload runs it with errors suppressed).
void pu_subLayerAttributeCbo_Init(app::Program &p);

// Shows the attributes of the layer chosen in CboLayer; "(ALL)" or no
// selection puts the three combos on "(指定しない)".  Errors are reported in
// the common error box.
void pr_subChange_AttributeCbo(app::Program &p);

// Toggles the three combos between "ByLayer" and "(指定しない)".
void CmdByLayer_Click(app::Program &p);

// Writes the chosen colour, linetype and lineweight to every layer of the ON
// list, then reads the layer table again and regenerates the drawing.
void CmdChange_Click(app::Program &p);

// Connects the page's buttons to their handlers, and shows the attributes
// of each layer chosen in CboLayer.  Called once by the shell's wiring.
void connect(app::Program &p);

} // namespace attributes
