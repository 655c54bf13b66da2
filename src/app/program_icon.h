// The program's icon (the strip, the drawing host, the boxes and the
// desktop entry show the same picture).
#pragma once

#include <QIcon>

namespace app {

QIcon programIcon();

} // namespace app
