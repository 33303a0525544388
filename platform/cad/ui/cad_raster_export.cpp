/*
 * Turns a window of the drawing into a PNG, JPEG or TIFF plus a world file. rasterizeDrawing
 * checks the suffix, gets the size from rasterSize, widens the window to whole pixels, has
 * CadRenderer paint it, writes the image and last the world file. The window's upper left corner
 * is the fixed point on which the view, the returned window and the world file are all based, so
 * these must change together. Functions return false and, when given an error string, put the
 * reason in it.
 */
#include "platform/cad/ui/cad_raster_export.h"

#include "platform/cad/ui/cad_renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace platform::cad {
namespace {

// Both limits are needed: a square of 30000 pixels a side would pass the first with 900 million
// pixels. At four bytes a pixel the second holds the canvas to about 1.2 GB.
constexpr long long kMaxSide = 30000;
constexpr long long kMaxPixels = 300'000'000;

Box windowOf(const CadDocument& doc, const RasterRequest& r)
{
    return r.window.valid() ? r.window : doc.GetExtentRect();
}

QString suffixOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// Low byte first, whatever the machine's own order, as the "II" mark of the TIFF header promises:
// 0x1234 is written as 34 12.
void put16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); }
void put32(QByteArray& b, quint32 v) { put16(b, quint16(v & 0xffff)); put16(b, quint16(v >> 16)); }

// Baseline TIFF, 8-bit RGB in one uncompressed strip (Qt has no TIFF writer here).
bool writeTiff(const QImage& image, const QString& path, double dpi, QString* error)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const quint32 w = quint32(rgb.width()), h = quint32(rgb.height());
    // Counted in 64 bits, as 40000 x 40000 x 3 is already 4.8 billion and would wrap in 32.
    const quint64 bytes = quint64(w) * h * 3;
    if (bytes > 0xF0000000ull) {
        if (error) *error = QStringLiteral("Ảnh quá lớn cho tệp TIFF (quá 4 GB).");
        return false;
    }
    const int tags = 12;
    // Fixed layout: 8 bytes of header, a directory of 2 + 12 * 12 + 4 = 150, the bits per sample
    // at 158, the two resolutions at 166, the pixels from 182. A tag added below must be counted
    // in `tags`, or these offsets no longer fit.
    const quint32 ifd = 8, ifdSize = 2 + tags * 12 + 4;
    const quint32 bpsAt = ifd + ifdSize, resAt = bpsAt + 8, dataAt = resAt + 16;
    QByteArray head;
    head.append("II*\0", 4);
    put32(head, ifd);
    put16(head, tags);
    // One directory entry of 12 bytes. A single 16-bit value (type 3) fills the first half of the
    // value field and zero the rest; otherwise the field holds a 32-bit value or the offset of
    // data too long for it.
    const auto tag = [&](quint16 id, quint16 type, quint32 count, quint32 value) {
        put16(head, id); put16(head, type); put32(head, count);
        if (type == 3 && count == 1) { put16(head, quint16(value)); put16(head, 0); }
        else put32(head, value);
    };
    // Entries stand in ascending tag number, as TIFF requires.
    tag(256, 4, 1, w);               // width
    tag(257, 4, 1, h);               // height
    tag(258, 3, 3, bpsAt);           // bits per sample
    tag(259, 3, 1, 1);               // no compression
    tag(262, 3, 1, 2);               // RGB
    tag(273, 4, 1, dataAt);          // strip offset
    tag(277, 3, 1, 3);               // samples per pixel
    tag(278, 4, 1, h);               // rows per strip
    tag(279, 4, 1, quint32(bytes));  // strip bytes
    tag(282, 5, 1, resAt);           // x resolution
    tag(283, 5, 1, resAt + 8);       // y resolution
    tag(296, 3, 1, 2);               // inch
    // Offset of the next directory; 0 ends the chain.
    put32(head, 0);
    // Three samples of 8 bits, then two bytes of padding so that this block takes the 8 bytes
    // resAt counts on.
    put16(head, 8); put16(head, 8); put16(head, 8); put16(head, 0);
    // Resolutions are fractions over 100: 300 dpi is stored as 30000 / 100.
    const quint32 res = quint32(std::lround(std::clamp(dpi, 1.0, 100000.0) * 100));
    put32(head, res); put32(head, 100); put32(head, res); put32(head, 100);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size()) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    // Row by row, because QImage pads its lines to a multiple of four bytes and the strip must
    // have none: a row of 5 pixels uses 15 of its 16 bytes.
    for (quint32 y = 0; y < h; ++y)
        if (f.write(reinterpret_cast<const char*>(rgb.constScanLine(int(y))), qint64(w) * 3) != qint64(w) * 3) {
            f.cancelWriting();
            if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
            return false;
        }
    if (!f.commit()) {
        if (error) *error = QStringLiteral("Không ghi được tệp \"%1\".").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

} // namespace

// An inch on paper is 0.0254 m, times the scale on the ground. Zero for unusable input is refused
// later by rasterSize.
double pixelSizeFor(double dpi, double scale) { return dpi > 0 && scale > 0 ? scale * 0.0254 / dpi : 0; }

QString worldFilePath(const QString& imagePath)
{
    const QFileInfo fi(imagePath);
    const QString s = fi.suffix().toLower();
    const QString w = s == QLatin1String("png") ? QStringLiteral("pgw")
                      : (s == QLatin1String("jpg") || s == QLatin1String("jpeg")) ? QStringLiteral("jgw")
                      : (s == QLatin1String("tif") || s == QLatin1String("tiff")) ? QStringLiteral("tfw")
                                                                                   : QStringLiteral("wld");
    // Just the last suffix is replaced, so "plan.v2.PNG" gives "plan.v2.pgw"; a name without one
    // gets ".wld" added.
    const QString base = fi.suffix().isEmpty() ? imagePath : imagePath.left(imagePath.size() - fi.suffix().size() - 1);
    return base + QLatin1Char('.') + w;
}

bool rasterSize(const CadDocument& doc, const RasterRequest& r, int* width, int* height, QString* error)
{
    const Box b = windowOf(doc, r);
    if (!b.valid() || b.maxX - b.minX <= 0 || b.maxY - b.minY <= 0) {
        if (error) *error = QStringLiteral("Bản vẽ trống: không có gì để chuyển thành ảnh.");
        return false;
    }
    if (!(r.pixelSize > 0) || !std::isfinite(r.pixelSize)) {
        if (error) *error = QStringLiteral("Kích thước điểm ảnh phải lớn hơn 0.");
        return false;
    }
    // Part of a pixel counts as a whole one: 12.34 units at 0.1 give 124. The small subtraction
    // keeps rounding noise from adding a pixel, so 1000.0000000001 stays 1000.
    const double wd = std::ceil((b.maxX - b.minX) / r.pixelSize - 1e-9);
    const double hd = std::ceil((b.maxY - b.minY) / r.pixelSize - 1e-9);
    // Tested as doubles, before the conversion to int could overflow, and written as a negation so
    // that NaN is refused too.
    if (!(wd <= kMaxSide && hd <= kMaxSide && wd * hd <= double(kMaxPixels))) {
        if (error)
            *error = QStringLiteral("Ảnh %1 x %2 điểm ảnh quá lớn (tối đa %3 điểm ảnh mỗi cạnh, %4 triệu điểm ảnh): "
                                    "hãy giảm độ phân giải hoặc thu nhỏ vùng xuất.")
                         .arg(wd, 0, 'f', 0).arg(hd, 0, 'f', 0).arg(kMaxSide).arg(kMaxPixels / 1'000'000);
        return false;
    }
    if (width) *width = std::max(1, int(wd));
    if (height) *height = std::max(1, int(hd));
    return true;
}

bool rasterizeDrawing(const CadDocument& doc, const RasterRequest& r, const QString& path, RasterResult* result,
                      QString* error)
{
    const QString suffix = suffixOf(path);
    const bool tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    if (!tiff && !jpeg && suffix != QLatin1String("png")) {
        if (error) *error = QStringLiteral("Chỉ xuất được ảnh PNG, JPEG hoặc TIFF.");
        return false;
    }
    int w = 0, h = 0;
    if (!rasterSize(doc, r, &w, &h, error))
        return false;
    const Box b = windowOf(doc, r);
    // whole pixels from the upper left corner
    Box out;
    // The window grows to the right and downwards to fill the last pixels: 12.34 units from x = 0
    // at 0.1 end at 12.4.
    out.minX = b.minX;
    out.maxY = b.maxY;
    out.maxX = b.minX + w * r.pixelSize;
    out.minY = b.maxY - h * r.pixelSize;
    CadViewport view;
    view.width = w;
    view.height = h;
    view.scale = 1 / r.pixelSize;
    view.centerX = out.minX + w * r.pixelSize / 2;
    view.centerY = out.maxY - h * r.pixelSize / 2;
    RenderOptions opt;
    QColor bg = r.background;
    if (jpeg || tiff) bg.setAlpha(255);
    opt.background = bg;
    // On a light or transparent ground the printing colours apply, which turn white lines black.
    opt.printing = bg.alpha() < 128 || bg.lightness() > 128;
    opt.minTextPixels = 1;
    // Set before rendering, so that the lines standing in for tiny texts are measured with the
    // font that is drawn.
    CadRenderer::useDrawnTextMetrics();
    QImage image;
    CadRenderer::render(image, doc, view, opt);
    const double dpi = 0.0254 / r.pixelSize;   // as if the drawing were in metres at 1:1
    bool ok = false;
    if (tiff) {
        ok = writeTiff(image, path, dpi, error);
    } else {
        // RGB32 has no alpha, which JPEG cannot store.
        const QImage img = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
        QImageWriter writer(path, jpeg ? QByteArray("jpeg") : QByteArray("png"));
        // JPEG at high quality; PNG with light compression: line work packs well
        // anyway and a sheet at 300 dpi writes several times faster
        writer.setQuality(jpeg ? 95 : 80);
        ok = writer.write(img);
        if (!ok && error)
            *error = QStringLiteral("Không ghi được tệp \"%1\": %2").arg(QFileInfo(path).fileName(), writer.errorString());
    }
    if (!ok)
        return false;
    // World files refer to pixel centres, hence the half pixel: a corner at (100, 50) with pixels
    // of 0.1 gives c = 100.05 and f = 49.95.
    WorldFile wf;
    wf.a = r.pixelSize;
    wf.e = -r.pixelSize;
    wf.c = out.minX + r.pixelSize / 2;
    wf.f = out.maxY - r.pixelSize / 2;
    const QString wpath = worldFilePath(path);
    if (!writeWorldFile(wpath, wf, error))
        return false;
    if (result) *result = {w, h, out, wf, wpath};
    return true;
}

bool writeWorldFile(const QString& path, const WorldFile& w, QString* error)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QByteArray s;
        // The order of the lines is a, d, b, e, c, f, not alphabetical. Seventeen significant
        // digits bring a double back unchanged.
        for (double v : {w.a, w.d, w.b, w.e, w.c, w.f})
            s += QByteArray::number(v, 'g', 17) + '\n';
        // QSaveFile replaces an existing file at commit, so a failed write leaves the old one in
        // place.
        if (f.write(s) == s.size() && f.commit())
            return true;
    }
    if (error) *error = QStringLiteral("Không ghi được tệp tọa độ ảnh \"%1\".").arg(QFileInfo(path).fileName());
    return false;
}

} // namespace platform::cad
