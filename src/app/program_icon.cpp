#include "app/program_icon.h"

// The icon is compiled into the program library with the about box's readme.
static void initIconResources()
{
    Q_INIT_RESOURCE(about);
}

namespace app {

QIcon programIcon()
{
    initIconResources();
    return QIcon(QStringLiteral(":/lamoria/lamoria.png"));
}

} // namespace app
