// The view on many small objects: the grid finds exactly what meets a
// part of the space, objects a few pixels large are set as pixels in their
// colours (hidden layers left out), and a zoomed view draws only what it
// shows.
#include "host_test_support.h"

#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"
#include "host/ui/view_raster.h"

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <set>

using namespace hosttest;

namespace {

// Boxes of every size over a square of 1000, a few huge or not finite.
std::vector<QRectF> someBoxes()
{
    std::vector<QRectF> out;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < 3000; ++i) {
        const double w = i % 50 == 0 ? 600 * next() : 8 * next();
        const double h = i % 70 == 0 ? 600 * next() : (i % 9 == 0 ? 0 : 8 * next());
        out.emplace_back(1000 * next(), 1000 * next(), w, h);
    }
    out.emplace_back(QPointF(std::numeric_limits<double>::quiet_NaN(), 0), QSizeF(1, 1));
    out.emplace_back(0, 0, std::numeric_limits<double>::infinity(), 1);
    return out;
}

bool meets(const QRectF &box, const QRectF &r)
{
    return box.right() >= r.left() && box.left() <= r.right() && box.bottom() >= r.top()
           && box.top() <= r.bottom();
}

} // namespace

TEST(ViewGrid, FindsEveryItemThatMeetsTheRectInOrder)
{
    const auto boxes = someBoxes();
    host::ItemGrid grid;
    grid.build(boxes);
    const std::vector<QRectF> rects{
        {0, 0, 1000, 1000},  {100, 100, 10, 10}, {995, 995, 50, 50}, {-50, -50, 40, 40},
        {500, 0, 0.5, 1000}, {250, 700, 300, 5}, {2000, 2000, 5, 5}, {400, 400, 0, 0},
    };
    for (const QRectF &r : rects) {
        SCOPED_TRACE(testing::Message() << r.x() << "," << r.y() << " " << r.width() << "x" << r.height());
        std::vector<std::uint32_t> found;
        grid.query(r, found);
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "an item twice";
        const std::set<std::uint32_t> have(found.begin(), found.end());
        for (size_t i = 0; i < boxes.size() - 2; ++i)
            if (meets(boxes[i], r)) {
                EXPECT_TRUE(have.count(std::uint32_t(i))) << "item " << i << " missed";
            }
        // Not much more than what meets it.
        EXPECT_LT(found.size(), 400 + 4 * std::count_if(boxes.begin(), boxes.end(),
                                                         [&](const QRectF &b) { return meets(b, r); }));
    }
    // Nothing to index, or all in one point.
    host::ItemGrid empty;
    empty.build({});
    std::vector<std::uint32_t> found{7};
    empty.query(QRectF(0, 0, 1, 1), found);
    EXPECT_TRUE(found.empty());
    host::ItemGrid point;
    point.build({QRectF(5, 5, 0, 0), QRectF(5, 5, 0, 0)});
    point.query(QRectF(4, 4, 2, 2), found);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 1}));
}

TEST(ViewGrid, PixelLinesReachBothEndsAndStayInTheImage)
{
    host::PixelLayer layer;
    layer.reset(QSize(20, 10));
    EXPECT_FALSE(layer.used());
    const QRgb red = qRgb(255, 0, 0);
    layer.line(QPointF(2.5, 3.2), QPointF(9.1, 7.9), red);
    layer.line(QPointF(-100, 5), QPointF(100, 5), red); // through the image and beyond
    layer.dot(QPointF(19.5, 9.5), red);
    layer.dot(QPointF(std::nan(""), 1), red);
    EXPECT_TRUE(layer.used());
    const QImage &img = layer.image();
    EXPECT_EQ(img.pixel(2, 3), red);
    EXPECT_EQ(img.pixel(9, 7), red);
    EXPECT_EQ(img.pixel(19, 9), red);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(img.pixel(x, 5), red) << x;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

namespace {

class ViewRasterTest : public HostFixture {
protected:
    bool withWindows() const override { return true; }

    // A 60 x 40 grid of short lines (red, every third on layer OFFL, which
    // is off) over 6000 x 4000, and one long green line.
    static QByteArray manySmallObjects()
    {
        QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 HEADER"), QStringLiteral("9 $ACADVER"),
                      QStringLiteral("1 AC1009"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
                      QStringLiteral("2 TABLES"), QStringLiteral("0 TABLE"), QStringLiteral("2 LAYER"),
                      QStringLiteral("70 3")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 RED"), QStringLiteral("70 0"), QStringLiteral("62 1"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 OFFL"), QStringLiteral("70 0"), QStringLiteral("62 -5"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 GREEN"), QStringLiteral("70 0"), QStringLiteral("62 3"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 ENDTAB"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
              QStringLiteral("2 ENTITIES")};
        for (int i = 0; i < 60 * 40; ++i) {
            const double x = (i % 60) * 100.0, y = (i / 60) * 100.0;
            l += {QStringLiteral("0 LINE"), QStringLiteral("8 ") + (i % 3 == 2 ? "OFFL" : "RED"),
                  QStringLiteral("10 %1").arg(x), QStringLiteral("20 %1").arg(y), QStringLiteral("30 0"),
                  QStringLiteral("11 %1").arg(x + 5), QStringLiteral("21 %1").arg(y + 5), QStringLiteral("31 0")};
        }
        l += {QStringLiteral("0 LINE"), QStringLiteral("8 GREEN"), QStringLiteral("10 0"), QStringLiteral("20 -500"),
              QStringLiteral("30 0"), QStringLiteral("11 6000"), QStringLiteral("21 -500"), QStringLiteral("31 0")};
        l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
        return dxfFromLines(l);
    }

    // A host window of 700 x 500 showing manySmallObjects().
    std::shared_ptr<host::Host> startOnManySmallObjects()
    {
        auto h = registry->start({writeFile(QStringLiteral("many.dxf"), manySmallObjects())});
        if (h && h->window()) {
            h->window()->resize(700, 500);
            QApplication::processEvents();
        }
        return h;
    }

    // Pixels where one channel stands out (smoothed edges are blended with
    // the background).
    static int countOf(const QImage &img, int channel)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                bool stands = c[channel] > 90;
                for (int k = 0; k < 3; ++k)
                    if (k != channel && c[k] > c[channel] / 2)
                        stands = false;
                n += stands;
            }
        return n;
    }
};

} // namespace

TEST_F(ViewRasterTest, SmallObjectsAsPixelsAndOnlyWhatIsShown)
{
    auto h = startOnManySmallObjects();
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    QImage img = view->grab().toImage();
    const QString shot = qEnvironmentVariable("LAMORIA_SCREENSHOT");
    if (!shot.isEmpty())
        img.save(shot);
    // Every visible object drawn: 1600 red lines and the green one.
    EXPECT_EQ(view->lastPaintedItems(), 1601);
    EXPECT_GT(countOf(img, 0), 1200) << "each short red line leaves a pixel or more";
    EXPECT_GT(countOf(img, 1), 300) << "the long green line is stroked across";
    EXPECT_EQ(countOf(img, 2), 0) << "OFFL (blue) is off";

    // Zoomed far into the first corner: a few objects, drawn larger.
    const QPointF corner = view->viewTransform().map(QPointF(0, 0));
    for (int i = 0; i < 20; ++i) {
        QWheelEvent e(corner, view->mapToGlobal(corner), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }
    img = view->grab().toImage();
    EXPECT_GT(view->lastPaintedItems(), 0);
    EXPECT_LT(view->lastPaintedItems(), 30);
    EXPECT_GT(countOf(img, 0), 40) << "the line at the corner, stroked";
}

// A layer change keeps the view's items (the colour is read when painting);
// a change of an object makes them again.  Both show at once.
TEST_F(ViewRasterTest, LayerAndObjectChangesShowAfterTheRedraw)
{
    auto h = startOnManySmallObjects();
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    auto od = h->activeDrawing();
    host::Drawing &d = od->drawing();
    view->grab();
    const std::uint64_t objects = d.objectRevision();

    d.setLayerColor(d.findLayer(QStringLiteral("RED")), 5); // blue
    od->touch();
    EXPECT_EQ(d.objectRevision(), objects);
    QImage img = view->grab().toImage();
    EXPECT_GT(countOf(img, 2), 1200);
    EXPECT_EQ(countOf(img, 0), 0);

    // The long line turns red: an object changed.
    d.setEntityColor(d.entityCapacity() - 1, 1);
    od->touch();
    EXPECT_GT(d.objectRevision(), objects);
    img = view->grab().toImage();
    EXPECT_GT(countOf(img, 0), 300);
    EXPECT_EQ(countOf(img, 1), 0);

    // Undone, the long line is green again.
    const std::uint64_t changed = d.objectRevision();
    ASSERT_TRUE(d.undo());
    od->touch();
    EXPECT_GT(d.objectRevision(), changed);
    img = view->grab().toImage();
    EXPECT_GT(countOf(img, 1), 300);
}
