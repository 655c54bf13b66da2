// The pictures of the layer window: placeable Windows metafiles as the
// drawing host's export writes them, read and painted with QPainter.
//
// The player knows the records such a file uses: mapping mode, window origin
// and extent, background mode, text alignment and colour, pens, null and
// solid brushes, fonts, object selection and deletion, polylines, polygons,
// ellipses, arcs and text.  Other records are skipped.  The natural size is
// the placeable header's frame in twips.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace tools {

class LayerPicture {
public:
    // The picture of a file; nothing (with a reason) for a file that cannot
    // be read or is no placeable metafile.
    static std::optional<LayerPicture> load(const QString &path, QString *error = nullptr);
    static std::optional<LayerPicture> fromBytes(const QByteArray &data, QString *error = nullptr);

    // The picture's frame in twips (1440 per inch).
    QSize sizeTwips() const { return m_sizeTwips; }
    // Paints the picture stretched into `target` (painter coordinates).
    void paint(QPainter &painter, const QRectF &target) const;
    // The picture on a background, stretched into an image of `size` pixels.
    QImage render(const QSize &size, const QColor &background) const;

private:
    LayerPicture() = default;
    QByteArray m_data;   // the metafile records after the headers
    QRect m_frame;       // the placeable header's frame in metafile units
    QSize m_sizeTwips;
};

} // namespace tools
