/*
 * Converts design coordinates in twips to whole pixels by dividing by the program's twips per
 * pixel on each axis. placeTwips sets a widget's geometry this way, and clientSizeTwips first
 * takes off the assumed title bar height.
 */
#include "tools/form_twips.h"
#include "app/program.h"

#include <QWidget>

#include <cmath>

namespace tools {

namespace {

// Title bar and borders as the designs assumed them (twips).
constexpr int kNonClientHeight = 390;

// Rounds to the nearest pixel, with halves going up: 1170 twips at 15 twips per pixel give 78
// pixels, and 112.5 twips give 8.
int px(double twips, double perPixel) { return static_cast<int>(std::lround(twips / perPixel)); }

} // namespace

void placeTwips(app::Program &p, QWidget *w, int left, int top, int width, int height)
{
    const double tx = p.twipsPerPixelX();
    const double ty = p.twipsPerPixelY();
    w->setGeometry(px(left, tx), px(top, ty), px(width, tx), px(height, ty));
}

QSize clientSizeTwips(app::Program &p, int width, int height)
{
    return {px(width, p.twipsPerPixelX()), px(height - kNonClientHeight, p.twipsPerPixelY())};
}

} // namespace tools
