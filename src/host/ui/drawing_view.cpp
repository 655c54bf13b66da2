#include "host/ui/drawing_view.h"

#include <QEventLoop>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <array>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace host {

namespace {

constexpr double kPickTolerance = 4.0; // pixels

// A locked layer's colour, half way to the background.
QColor faded(const QColor &c)
{
    const QColor bg = drawingBackground();
    return QColor((c.red() + bg.red()) / 2, (c.green() + bg.green()) / 2, (c.blue() + bg.blue()) / 2);
}

QRectF itemBounds(const Primitive &p)
{
    BoundsBuilder b;
    b.add(p);
    return b.rect();
}

// Points along a circle or an arc, a segment each 5 degrees (at least 8),
// or at most maxSegments.
std::vector<QPointF> arcPolyline(const Primitive &p, int maxSegments = INT_MAX)
{
    std::vector<QPointF> pts;
    double sweep = p.kind == Primitive::Kind::Circle ? 360 : p.endAngle - p.startAngle;
    while (sweep <= 0)
        sweep += 360;
    const int n = std::min(maxSegments, std::max(8, static_cast<int>(std::ceil(sweep / 5.0))));
    for (int i = 0; i <= n; ++i) {
        const double a = (p.startAngle + sweep * i / n) * M_PI / 180.0;
        pts.emplace_back(p.center.x() + p.radius * std::cos(a), p.center.y() + p.radius * std::sin(a));
    }
    return pts;
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + ab * t).length();
}

// Distance in space units from a point to a primitive's outline.
double distanceTo(const Primitive &prim, const QPointF &pt)
{
    switch (prim.kind) {
    case Primitive::Kind::Polyline: {
        double best = 1e300;
        const auto &ps = prim.points;
        for (size_t i = 0; i + 1 < ps.size(); ++i)
            best = std::min(best, distanceToSegment(pt, ps[i], ps[i + 1]));
        if (prim.closed && ps.size() > 2)
            best = std::min(best, distanceToSegment(pt, ps.back(), ps.front()));
        if (ps.size() == 1 || (ps.size() == 2 && ps[0] == ps[1]))
            best = std::min(best, QLineF(pt, ps[0]).length());
        return best;
    }
    case Primitive::Kind::Circle:
        return std::abs(QLineF(pt, prim.center).length() - prim.radius);
    case Primitive::Kind::Arc: {
        const auto pts = arcPolyline(prim);
        double best = 1e300;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            best = std::min(best, distanceToSegment(pt, pts[i], pts[i + 1]));
        return best;
    }
    case Primitive::Kind::Text:
        return itemBounds(prim).contains(pt) ? 0 : 1e300;
    }
    return 1e300;
}

} // namespace

QColor drawingBackground()
{
    return QColor(24, 28, 34);
}

DrawingView::DrawingView(Host &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("DrawingView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
}

DrawingView::~DrawingView()
{
    if (m_pick)
        endPick(true);
}

QString DrawingView::viewKey() const
{
    if (!m_drawing)
        return QString();
    return QString::number(reinterpret_cast<quintptr>(m_drawing)) + QLatin1Char(':')
           + QString::number(m_drawing->activeLayout());
}

void DrawingView::showDrawing(OpenDrawing *drawing)
{
    // Each drawing and tab keeps its own zoom and pan.
    if (m_drawing && m_viewSet && !m_autoFit && !m_shownKey.isEmpty())
        m_views[m_shownKey] = m_view;
    m_drawing = drawing;
    m_viewSet = false;
    m_autoFit = false;
    m_shownKey = viewKey();
    if (m_drawing) {
        auto it = m_views.find(viewKey());
        if (it != m_views.end()) {
            m_view = it->second;
            m_viewSet = true;
        } else {
            fit(spaceExtents(true));
            m_autoFit = true;
        }
    }
    update();
}

void DrawingView::forgetClosed()
{
    for (auto it = m_caches.begin(); it != m_caches.end();) {
        if (!m_host.find(it->first))
            it = m_caches.erase(it);
        else
            ++it;
    }
    auto isOpen = [this](const QString &key) {
        for (const auto &d : m_host.drawings())
            if (key.startsWith(QString::number(reinterpret_cast<quintptr>(d.get())) + QLatin1Char(':')))
                return true;
        return false;
    };
    for (auto it = m_views.begin(); it != m_views.end();)
        it = isOpen(it->first) ? std::next(it) : m_views.erase(it);
    for (auto it = m_previous.begin(); it != m_previous.end();)
        it = isOpen(it->first) ? std::next(it) : m_previous.erase(it);
    if (m_drawing && !m_host.find(m_drawing)) {
        m_drawing = nullptr;
        endPick(true); // the drawing picked in was closed
    }
}

const DrawingView::Cache &DrawingView::cacheFor(int layout)
{
    Cache &c = m_caches[m_drawing][layout];
    if (c.generation == m_drawing->generation())
        return c;
    const Drawing &drawing = m_drawing->drawing();
    if (c.objects == drawing.objectRevision()) {
        // Layers changed, objects did not: the items stand (layer states and
        // colours are read when painting).
        c.linetypes.read(drawing);
        c.generation = m_drawing->generation();
        return c;
    }
    c.items.clear();
    c.bounds.clear();
    const Drawing &d = m_drawing->drawing();
    const std::vector<EntityId> entities = d.layoutEntities(layout);
    // Viewports are drawn as frames by the layout.
    std::unordered_set<EntityId> viewports;
    for (const ViewportInfo &vp : d.viewports(layout))
        viewports.insert(vp.entity);
    c.items.reserve(entities.size());
    for (EntityId e : entities)
        if (!viewports.count(e))
            flattenEntity(d, e, c.items);
    c.bounds.reserve(c.items.size());
    for (const DrawItem &item : c.items)
        c.bounds.push_back(itemBounds(item.primitive));
    c.keys.clear();
    c.keys.reserve(c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
        const QRectF b = c.bounds[i].normalized();
        const DrawItem &item = c.items[i];
        c.keys.push_back({float(b.left()), float(b.top()), float(b.right()), float(b.bottom()), item.layer,
                          item.topLayer, item.color, item.entity});
    }
    c.grid.build(c.bounds);
    c.linetypes.read(d);
    c.generation = m_drawing->generation();
    c.objects = d.objectRevision();
    return c;
}

std::vector<DrawingView::Group> DrawingView::groups()
{
    std::vector<Group> out;
    if (!m_drawing)
        return out;
    const int layout = m_drawing->activeLayout();
    if (layout == 0) {
        Group g;
        g.cache = &cacheFor(0);
        out.push_back(std::move(g));
        return out;
    }
    const Drawing &d = m_drawing->drawing();
    const Cache *model = &cacheFor(0);
    for (const ViewportInfo &vp : d.viewports(layout)) {
        if (vp.id == 1 || !vp.on || vp.viewHeight <= 0 || vp.height <= 0)
            continue;
        Group g;
        g.cache = model;
        const double s = vp.height / vp.viewHeight;
        QTransform t;
        t.translate(vp.center.x, vp.center.y);
        t.scale(s, s);
        t.translate(-vp.viewCenter.x, -vp.viewCenter.y);
        g.toSpace = t;
        g.clip = QRectF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height);
        g.frozen.insert(vp.frozenLayers.begin(), vp.frozenLayers.end());
        g.pickable = m_drawing->modelSpaceActive() && m_drawing->activeViewport() == vp.entity;
        out.push_back(std::move(g));
    }
    Group paper;
    paper.cache = &cacheFor(layout);
    paper.pickable = !m_drawing->modelSpaceActive();
    out.push_back(std::move(paper));
    return out;
}

QRectF DrawingView::spaceExtents(bool shownOnly)
{
    BoundsBuilder b;
    if (!m_drawing)
        return QRectF();
    const Drawing &d = m_drawing->drawing();
    const int layout = m_drawing->activeLayout();
    if (layout != 0) {
        for (const ViewportInfo &vp : d.viewports(layout)) {
            if (vp.id == 1 || (shownOnly && !vp.on))
                continue;
            b.add(QPointF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2));
            b.add(QPointF(vp.center.x + vp.width / 2, vp.center.y + vp.height / 2));
        }
    }
    const Cache &c = cacheFor(layout);
    for (size_t i = 0; i < c.items.size(); ++i) {
        const DrawItem &item = c.items[i];
        if (shownOnly
            && (!layerVisible(d, item.layer) || (item.topLayer != NoLayer && d.layerFrozen(item.topLayer))))
            continue;
        const QRectF &r = c.bounds[i];
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right())
            || !std::isfinite(r.bottom()))
            continue;
        b.add(r.topLeft());
        b.add(r.bottomRight());
    }
    return b.isEmpty() ? QRectF() : b.rect();
}

void DrawingView::fit(QRectF r)
{
    m_viewSet = true;
    if (!r.isValid() && r.width() == 0 && r.height() == 0 && r.topLeft() == QPointF())
        r = QRectF(0, 0, 420, 297);
    if (!std::isfinite(r.width()) || !std::isfinite(r.height()))
        r = QRectF(0, 0, 420, 297);
    // A single point or a line along an axis still gets a scale.
    const double span = std::max(r.width(), r.height());
    const double w = std::max(r.width(), span > 0 ? span * 1e-3 : 1.0);
    const double h = std::max(r.height(), span > 0 ? span * 1e-3 : 1.0);
    // A margin of a few pixels, so that lines on the edge stay visible.
    constexpr double kMargin = 6.0;
    const double availW = std::max(1.0, width() - 2 * kMargin);
    const double availH = std::max(1.0, height() - 2 * kMargin);
    double k = std::min(availW / w, availH / h);
    if (!std::isfinite(k) || k <= 0)
        k = 1;
    const QPointF c = r.center();
    m_view = QTransform(k, 0, 0, -k, width() / 2.0 - k * c.x(), height() / 2.0 + k * c.y());
    update();
}

void DrawingView::rememberView()
{
    if (!m_drawing || !m_viewSet)
        return;
    auto &stack = m_previous[viewKey()];
    if (!stack.empty() && stack.back() == m_view)
        return;
    stack.push_back(m_view);
    if (stack.size() > 10)
        stack.erase(stack.begin());
}

void DrawingView::zoomExtents()
{
    rememberView();
    fit(spaceExtents(true));
}

void DrawingView::zoomAll()
{
    rememberView();
    QRectF r = spaceExtents(false);
    if (m_drawing && m_drawing->activeLayout() == 0) {
        // The limits count as drawn (model space only).
        const Drawing &d = m_drawing->drawing();
        const auto lo = d.headerPoint(QStringLiteral("$LIMMIN"));
        const auto hi = d.headerPoint(QStringLiteral("$LIMMAX"));
        if (lo && hi) {
            const QRectF limits = QRectF(*lo, *hi).normalized();
            r = r.isNull() && r.topLeft() == QPointF() ? limits : r.united(limits);
        }
    }
    fit(r);
    m_autoFit = false;
}

void DrawingView::zoomWindow(const QPointF &corner1, const QPointF &corner2)
{
    rememberView();
    fit(QRectF(corner1, corner2).normalized());
    m_autoFit = false;
}

bool DrawingView::zoomPrevious()
{
    auto it = m_previous.find(viewKey());
    if (!m_drawing || it == m_previous.end() || it->second.empty())
        return false;
    m_view = it->second.back();
    it->second.pop_back();
    m_viewSet = true;
    m_autoFit = false;
    update();
    return true;
}

QPointF DrawingView::spacePoint(const QPointF &widgetPos) const
{
    return m_view.inverted().map(widgetPos);
}

void DrawingView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit cursorLeft();
}

void DrawingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if ((!m_viewSet || m_autoFit) && m_drawing)
        fit(spaceExtents(true));
}

void DrawingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), drawingBackground());
    m_painted = 0;
    if (!m_drawing || !m_host.find(m_drawing))
        return;
    if (!m_viewSet)
        fit(spaceExtents(true));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF visible = m_view.inverted().mapRect(QRectF(rect()));
    const auto gs = groups();
    const Drawing &d = m_drawing->drawing();
    // The layers' state and colour, once for all items.
    m_looks.clear();
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayerId id = d.layerAt(i);
        if (id >= LayerId(m_looks.size()))
            m_looks.resize(size_t(id) + 1);
        LayerLook &look = m_looks[size_t(id)];
        look.visible = layerVisible(d, id);
        look.frozen = d.layerFrozen(id);
        look.locked = d.layerLocked(id);
        look.color = 0xff000000u | Drawing::aciToRgb(d.layerColor(id));
    }
    // Viewport frames first, the active one highlighted.
    if (m_drawing->activeLayout() != 0) {
        p.setTransform(m_view);
        for (const ViewportInfo &vp : d.viewports(m_drawing->activeLayout())) {
            if (vp.id == 1)
                continue;
            const bool active = m_drawing->activeViewport() == vp.entity;
            QPen pen(active ? QColor(255, 255, 255) : QColor(150, 150, 150));
            pen.setCosmetic(true);
            pen.setWidthF(active ? 2.0 : 1.0);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height));
        }
    }
    for (const Group &g : gs)
        paintGroup(p, g, visible);

    if (m_pick && m_pick->dragStart) {
        p.resetTransform();
        const QRect band = QRect(*m_pick->dragStart, m_pick->dragNow).normalized();
        const bool crossing = m_pick->dragNow.x() < m_pick->dragStart->x();
        QPen pen(crossing ? QColor(80, 220, 80) : QColor(80, 140, 255));
        if (crossing)
            pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(QColor(pen.color().red(), pen.color().green(), pen.color().blue(), 40));
        p.drawRect(band);
    }
}

void DrawingView::paintGroup(QPainter &p, const Group &g, const QRectF &visibleSpace)
{
    const QTransform total = g.toSpace * m_view;
    p.save();
    if (g.clip) {
        p.setTransform(m_view);
        p.setClipRect(*g.clip);
    }
    p.setTransform(total);
    const QTransform spaceOfItem = g.toSpace;
    const bool identity = spaceOfItem.isIdentity();
    QPen pen;
    pen.setCosmetic(true);
    p.setBrush(Qt::NoBrush);
    const Drawing &d = m_drawing->drawing();
    QRgb penColor = 0;
    bool penPicked = false;
    bool penSet = false;
    m_pixels.reset(size());
    // Sizes on screen straight from the scale when nothing rotates.
    const bool axisAligned = total.type() <= QTransform::TxScale;
    const double sx = std::abs(total.m11()), sy = std::abs(total.m22());
    const auto look = [&](LayerId l) -> const LayerLook * {
        return l >= 0 && size_t(l) < m_looks.size() ? &m_looks[size_t(l)] : nullptr;
    };
    const double pixelsPerUnit = std::sqrt(std::abs(total.determinant()));
    std::vector<double> scaledPattern;
    const auto &items = g.cache->items;
    // The grid finds what lies in the visible part; a view of (almost)
    // everything goes through the items in order.
    QRectF itemSpace = visibleSpace;
    if (g.clip)
        itemSpace = itemSpace.intersected(*g.clip);
    if (!identity)
        itemSpace = spaceOfItem.inverted().mapRect(itemSpace);
    const bool all = g.cache->grid.coversMost(itemSpace);
    if (!all)
        g.cache->grid.query(itemSpace, m_visibleItems);
    const size_t count = all ? items.size() : m_visibleItems.size();
    // Items smaller than a pixel are looked at through their keys only.
    const QRectF vis = visibleSpace.normalized();
    const double vx0 = vis.left(), vy0 = vis.top(), vx1 = vis.right(), vy1 = vis.bottom();
    const auto &keys = g.cache->keys;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = all ? k : m_visibleItems[k];
        const Cache::Key &key = keys[i];
        const LayerLook *own = look(key.layer);
        const LayerLook *top = look(key.topLayer);
        if ((own && !own->visible) || (top && top->frozen))
            continue;
        if (!g.frozen.empty() && (g.frozen.count(key.layer) || g.frozen.count(key.topLayer)))
            continue;
        QRgb rgb = key.color == 256 ? (own ? own->color : 0xff000000u | Drawing::aciToRgb(7))
                                    : 0xff000000u | Drawing::aciToRgb(key.color);
        if (own && own->locked)
            rgb = faded(QColor::fromRgb(rgb)).rgb(); // locked layers are drawn faded
        const bool picked = m_pick && m_pick->members.count(key.entity);
        if (identity && axisAligned && !picked) {
            if (key.x1 < vx0 - 1e-9 || key.x0 > vx1 + 1e-9 || key.y1 < vy0 - 1e-9 || key.y0 > vy1 + 1e-9)
                continue;
            if ((key.x1 - key.x0) * sx < 1 && (key.y1 - key.y0) * sy < 1) {
                ++m_painted;
                m_pixels.dot(QPointF(total.m11() * (double(key.x0) + key.x1) / 2 + total.dx(),
                                     total.m22() * (double(key.y0) + key.y1) / 2 + total.dy()),
                             rgb);
                continue;
            }
        }
        const DrawItem &item = items[i];
        const QRectF b = identity ? g.cache->bounds[i] : spaceOfItem.mapRect(g.cache->bounds[i]);
        if (!b.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).intersects(visibleSpace) && !(b.width() == 0 && b.height() == 0 && visibleSpace.contains(b.topLeft())))
            continue;
        const Primitive &prim = item.primitive;
        // Objects a few pixels large are set as pixels.
        const QRectF &ib = g.cache->bounds[i];
        const QSizeF onScreen = axisAligned ? QSizeF(ib.width() * sx, ib.height() * sy)
                                            : total.mapRect(ib).size();
        if (prim.kind == Primitive::Kind::Polyline && prim.points.empty())
            continue;
        if (!picked && prim.kind != Primitive::Kind::Text && onScreen.width() < 8 && onScreen.height() < 8) {
            ++m_painted;
            // Without rotation the mapping is a scale and a shift.
            const auto map = [&](const QPointF &pt) {
                return axisAligned ? QPointF(total.m11() * pt.x() + total.dx(), total.m22() * pt.y() + total.dy())
                                   : total.map(pt);
            };
            if (onScreen.width() < 1 && onScreen.height() < 1) {
                m_pixels.dot(map(ib.center()), rgb);
            } else if (prim.kind == Primitive::Kind::Polyline) {
                QPointF last = map(prim.points.front());
                const QPointF first = last;
                for (size_t j = 1; j < prim.points.size(); ++j) {
                    const QPointF next = map(prim.points[j]);
                    m_pixels.line(last, next, rgb);
                    last = next;
                }
                if (prim.closed || prim.points.size() == 1)
                    m_pixels.line(last, first, rgb);
            } else {
                // A few pixels across: a few segments are enough.
                if (prim.kind == Primitive::Kind::Circle) {
                    static const auto unit = [] {
                        std::array<QPointF, 13> u;
                        for (int j = 0; j <= 12; ++j)
                            u[size_t(j)] = QPointF(std::cos(j * M_PI / 6), std::sin(j * M_PI / 6));
                        return u;
                    }();
                    QPointF last = map(prim.center + unit[0] * prim.radius);
                    for (size_t j = 1; j < unit.size(); ++j) {
                        const QPointF next = map(prim.center + unit[j] * prim.radius);
                        m_pixels.line(last, next, rgb);
                        last = next;
                    }
                } else {
                    const auto pts = arcPolyline(prim, 12);
                    for (size_t j = 1; j < pts.size(); ++j)
                        m_pixels.line(map(pts[j - 1]), map(pts[j]), rgb);
                }
            }
            continue;
        }
        if (!penSet || rgb != penColor || picked != penPicked) {
            pen.setColor(QColor::fromRgb(rgb));
            pen.setWidthF(picked ? 2.5 : 1.0);
            pen.setStyle(picked ? Qt::DashLine : Qt::SolidLine);
            p.setPen(pen);
            penColor = rgb;
            penPicked = picked;
            penSet = true;
        }
        ++m_painted;
        const std::vector<double> *pattern =
            picked || prim.kind == Primitive::Kind::Text ? nullptr
                                                         : g.cache->linetypes.patternOf(d, item, scaledPattern);
        switch (prim.kind) {
        case Primitive::Kind::Polyline: {
            if (prim.points.size() == 2 && prim.points[0] == prim.points[1]) {
                p.drawPoint(prim.points[0]);
                break;
            }
            if (pattern) {
                drawDashed(p, prim.points, prim.closed, *pattern, pixelsPerUnit);
                break;
            }
            QPolygonF poly(prim.points.begin(), prim.points.end());
            if (prim.closed)
                p.drawPolygon(poly);
            else
                p.drawPolyline(poly);
            break;
        }
        case Primitive::Kind::Circle:
            if (pattern)
                drawDashed(p, arcPolyline(prim), true, *pattern, pixelsPerUnit);
            else
                p.drawEllipse(prim.center, prim.radius, prim.radius);
            break;
        case Primitive::Kind::Arc: {
            const auto pts = arcPolyline(prim);
            if (pattern)
                drawDashed(p, pts, false, *pattern, pixelsPerUnit);
            else
                p.drawPolyline(QPolygonF(pts.begin(), pts.end()));
            break;
        }
        case Primitive::Kind::Text: {
            const double a = prim.rotation * M_PI / 180.0;
            const QPointF origin = total.map(prim.position);
            const QPointF dir = total.map(prim.position + QPointF(std::cos(a), std::sin(a))) - origin;
            const QPointF up = total.map(prim.position + QPointF(-std::sin(a), std::cos(a))) - origin;
            const double px = std::hypot(up.x(), up.y()) * prim.height * 1.4;
            if (px < 2.0 || px > 4000)
                break;
            p.save();
            p.resetTransform();
            p.translate(origin);
            p.rotate(std::atan2(dir.y(), dir.x()) * 180.0 / M_PI);
            p.scale(prim.widthFactor, 1.0);
            QFont f = font();
            f.setPixelSize(std::max(1, static_cast<int>(px)));
            p.setFont(f);
            p.drawText(QPointF(0, 0), prim.text);
            p.restore();
            break;
        }
        }
    }
    if (m_pixels.used()) {
        p.resetTransform();
        p.drawImage(QPoint(0, 0), m_pixels.image());
    }
    p.restore();
}

void DrawingView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const double f = std::pow(1.2, steps);
    if (!m_autoFit)
        rememberView();
    const QPointF at = event->position();
    // Zoom about the point under the cursor.
    m_view = m_view * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(f, f)
             * QTransform::fromTranslate(at.x(), at.y());
    m_viewSet = true;
    m_autoFit = false;
    update();
}

void DrawingView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panRemembered = false;
        m_panStart = event->pos();
        return;
    }
    if (!m_pick)
        return;
    if (event->button() == Qt::RightButton) {
        endPick(false);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const EntityId e = entityAt(event->position());
        if (e != NoEntity) {
            if (m_pick->members.insert(e).second)
                m_pick->picked.push_back(e);
            update();
            return;
        }
        m_pick->dragStart = event->pos();
        m_pick->dragNow = event->pos();
    }
}

void DrawingView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint delta = event->pos() - m_panStart;
        m_panStart = event->pos();
        if (!m_panRemembered) {
            rememberView();
            m_panRemembered = true;
        }
        m_view = m_view * QTransform::fromTranslate(delta.x(), delta.y());
        m_viewSet = true;
        m_autoFit = false;
        update();
        return;
    }
    if (m_pick && m_pick->dragStart) {
        m_pick->dragNow = event->pos();
        update();
    }
    if (m_drawing)
        emit cursorMoved(spacePoint(event->position()));
}

void DrawingView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = false;
        return;
    }
    if (m_pick && m_pick->dragStart && event->button() == Qt::LeftButton) {
        const QRect band = QRect(*m_pick->dragStart, event->pos()).normalized();
        const bool crossing = event->pos().x() < m_pick->dragStart->x();
        m_pick->dragStart.reset();
        if (band.width() > 2 || band.height() > 2) {
            const QRectF spaceRect = m_view.inverted().mapRect(QRectF(band));
            for (EntityId e : entitiesIn(spaceRect, crossing))
                if (m_pick->members.insert(e).second)
                    m_pick->picked.push_back(e);
        }
        update();
    }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_drawing && event->button() == Qt::MiddleButton) {
        m_panning = false;
        zoomExtents();
        m_autoFit = false;
        return;
    }
    if (!m_drawing || m_drawing->activeLayout() == 0 || event->button() != Qt::LeftButton)
        return;
    const QPointF at = m_view.inverted().map(event->position());
    EntityId hit = NoEntity;
    for (const ViewportInfo &vp : m_drawing->drawing().viewports(m_drawing->activeLayout())) {
        if (vp.id == 1 || !vp.on)
            continue;
        const QRectF r(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height);
        if (r.contains(at))
            hit = vp.entity;
    }
    m_drawing->setActiveViewport(hit);
    update();
}

EntityId DrawingView::entityAt(const QPointF &widgetPos)
{
    if (!m_drawing)
        return NoEntity;
    EntityId best = NoEntity;
    double bestDistance = kPickTolerance;
    const Drawing &d = m_drawing->drawing();
    for (const Group &g : groups()) {
        if (!g.pickable)
            continue;
        const QTransform total = g.toSpace * m_view;
        bool invertible = false;
        const QTransform inv = total.inverted(&invertible);
        if (!invertible)
            continue;
        const QPointF at = inv.map(widgetPos);
        const double perPixel = QLineF(inv.map(QPointF(0, 0)), inv.map(QPointF(1, 0))).length();
        const double tol = kPickTolerance * perPixel;
        const auto &items = g.cache->items;
        for (size_t i = 0; i < items.size(); ++i) {
            const DrawItem &item = items[i];
            if (!g.cache->bounds[i].adjusted(-tol, -tol, tol, tol).contains(at))
                continue;
            if (!layerVisible(d, item.layer) || g.frozen.count(item.layer))
                continue;
            const double dist = distanceTo(item.primitive, at) / perPixel;
            if (dist <= bestDistance) {
                bestDistance = dist;
                best = item.entity;
            }
        }
    }
    return best;
}

std::vector<EntityId> DrawingView::entitiesIn(const QRectF &spaceRect, bool crossing)
{
    // An object is taken by a window when all its parts lie inside, by a
    // crossing when any part touches it.
    if (!m_drawing)
        return {};
    std::unordered_map<EntityId, bool> state; // entity -> still all inside
    std::vector<EntityId> order;
    const Drawing &d = m_drawing->drawing();
    for (const Group &g : groups()) {
        if (!g.pickable)
            continue;
        const auto &items = g.cache->items;
        for (size_t i = 0; i < items.size(); ++i) {
            const DrawItem &item = items[i];
            if (!layerVisible(d, item.layer) || g.frozen.count(item.layer))
                continue;
            const QRectF b = g.toSpace.mapRect(g.cache->bounds[i]);
            const bool inside = spaceRect.contains(b);
            const bool touches = inside || spaceRect.intersects(b)
                                 || (b.width() == 0 && b.height() == 0 && spaceRect.contains(b.topLeft()));
            auto it = state.find(item.entity);
            if (it == state.end()) {
                order.push_back(item.entity);
                state[item.entity] = crossing ? touches : inside;
            } else if (crossing) {
                it->second = it->second || touches;
            } else {
                it->second = it->second && inside;
            }
        }
    }
    std::vector<EntityId> out;
    for (EntityId e : order)
        if (state[e])
            out.push_back(e);
    return out;
}

PickAnswer DrawingView::runPick()
{
    PickAnswer answer;
    if (!m_drawing || m_pick) {
        answer.cancelled = true;
        return answer;
    }
    QEventLoop loop;
    m_pick.emplace();
    m_pick->loop = &loop;
    update();
    loop.exec();
    const Pick pick = std::move(*m_pick);
    m_pick.reset();
    update();
    answer.cancelled = pick.cancelled;
    if (!pick.cancelled && m_drawing && m_host.find(m_drawing))
        for (EntityId e : pick.picked)
            answer.handles << m_drawing->drawing().entityHandle(e);
    return answer;
}

void DrawingView::endPick(bool cancelled)
{
    if (!m_pick)
        return;
    m_pick->cancelled = cancelled;
    if (m_pick->loop)
        m_pick->loop->quit();
}

} // namespace host
