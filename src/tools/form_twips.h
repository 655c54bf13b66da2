// Placing the controls of the tools' dialogs at their design positions,
// given in twips, with the screen's twips per pixel.
#pragma once

#include <QSize>

class QWidget;

namespace app {
class Program;
}

namespace tools {

void placeTwips(app::Program &p, QWidget *w, int left, int top, int width, int height);
// A client size in pixels from an outer design size in twips, less the
// title bar and borders the design assumed.
QSize clientSizeTwips(app::Program &p, int width, int height);

} // namespace tools
