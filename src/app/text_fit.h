// Keeps the texts of a window's labels, buttons and drop-downs readable
// whole: a text wider than its control is drawn in a smaller size of the
// control's font (down to a floor) instead of being cut, and a drop-down's
// list is as wide as its widest item.
#pragma once

class QWidget;

namespace app {

// Watches every label, button and combo under root (those made later too
// are not watched: call it after the controls are built).
void fitTextsOf(QWidget &root);

} // namespace app
