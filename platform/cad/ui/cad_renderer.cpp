/*
 * Paints a drawing through QPainter. paint picks the entities that meet the view, turns those
 * under a pixel and a half into dots and hands the rest to drawEntity, which sets pen and colour
 * and branches on the type; curves come back from flattenEntity as line strings, and inserts call
 * drawEntity again for the block's entities. Geometry goes through an optional matrix into drawing
 * coordinates, then through toPx to the screen. render wraps paint for an image and writes the
 * collected dots afterwards. Text is drawn and measured with one font, so boxes and glyphs agree.
 */
#include "cad_renderer.h"

#include "platform/cad/geometry.h"
#include "platform/cad/palette.h"
#include "platform/cad/tcvn3.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::cad {
namespace {

constexpr double kPi = 3.14159265358979323846;

// What the helpers below share during one paint call. It holds references, so it must not outlive
// the arguments of that call.
struct Ctx {
    QPainter& p;
    const CadDocument& doc;
    const CadViewport& view;
    const RenderOptions& opt;
    std::vector<std::pair<QPoint, QRgb>>* dots;
    RenderStats stats;
};

QPointF toPx(const CadViewport& v, double x, double y)
{
    double px, py;
    v.toScreen(x, y, &px, &py);
    return {px, py};
}

// Builds the pen from colour, weight and line type. It is cosmetic, so its width is in pixels
// whatever the painter's transform. `layerForByBlock` stands in for the layer when the entity's
// own is negative.
QPen penFor(Ctx& c, const Entity& e, const QColor& col, int layerForByBlock)
{
    QPen pen(col);
    pen.setCosmetic(true);
    pen.setWidthF(1);
    if (c.opt.showLineweights || c.opt.printing) {
        int lw = e.lineweight();
        // -1 takes the layer's weight; a missing layer, like the other values not above zero,
        // leaves the pen one pixel wide.
        if (lw == -1) { const Layer* l = c.doc.GetLayerByID(e.layer); lw = l ? l->lineweight : -3; }
        if (lw > 0) {
            // hundredths of a millimetre at 96 dpi on screen; on paper the device decides
            pen.setWidthF(std::max(1.0, lw / 100.0 * 96 / 25.4));
        }
    }
    int lt = e.linetype();
    if (lt == -1) { const Layer* l = c.doc.GetLayerByID(e.layer >= 0 ? e.layer : layerForByBlock); lt = l ? l->linetype : 0; }
    const Linetype* t = c.doc.GetLinetypeByID(lt);
    if (t && t->dashes.size() >= 2) {
        QVector<qreal> pattern;
        // Qt counts dashes in pen widths, so the length in pixels is divided by the width: a dash
        // of 2 units at 5 pixels per unit is 10 for a pen of 1 and 5 for a pen of 2, and 10 pixels
        // long both times.
        const double k = c.view.scale * e.linetypeScale() / pen.widthF();
        double total = 0;
        for (double d : t->dashes) total += std::fabs(d);
        // A pattern whose whole period is 4 pen widths or less would blur, so the line stays
        // solid.
        if (total * k > 4) {
            // Gaps are stored as negative lengths, hence fabs; the lower bound keeps a zero-length
            // element visible as a dot.
            for (double d : t->dashes) pattern << std::max(0.5, std::fabs(d) * k);
            // Qt wants pairs of dash and gap, so an odd pattern repeats its last length.
            if (pattern.size() % 2) pattern << pattern.back();
            pen.setDashPattern(pattern);
        }
    }
    return pen;
}

constexpr double kTextMeasurePx = 100;   // text height in pixels at which texts are measured and drawn

void drawText(Ctx& c, const QString& text, const QPointF& at, double heightPx, double rotation, double widthFactor,
              int hAlign, int vAlign, const QString& font, const QColor& col)
{
    if (heightPx < c.opt.minTextPixels) {
        // too small to read: a line where the text stands
        const double w = measureText(text).advance * heightPx * widthFactor;
        // Rotations are counter-clockwise degrees in the drawing; screen y runs down, so the angle
        // changes sign.
        const double a = -rotation * kPi / 180;
        double ox = 0;
        // Codes 1 and 4 centre the text on the point, 2 ends it there, and the others start there.
        if (hAlign == 1 || hAlign == 4) ox = -w / 2; else if (hAlign == 2) ox = -w;
        const QPointF s(at.x() + ox * std::cos(a), at.y() + ox * std::sin(a));
        c.p.setPen(QPen(col, 0));
        c.p.drawLine(s, QPointF(s.x() + w * std::cos(a), s.y() + w * std::sin(a)));
        return;
    }
    Q_UNUSED(font);
    // Drawn in the measuring size and scaled down: the glyphs keep the proportions
    // that texts' boxes are measured in at every zoom.
    const double k = heightPx / kTextMeasurePx;
    const QFont f = CadRenderer::textFont(kTextMeasurePx);
    c.p.save();
    // The order matters: move to the point, turn, then scale, so that the width factor stretches
    // along the text's own direction.
    c.p.translate(at);
    c.p.rotate(-rotation);
    c.p.scale(widthFactor * k, k);
    c.p.setFont(f);
    c.p.setPen(col);
    const QFontMetricsF fm(f);
    const double w = fm.horizontalAdvance(text);
    double x = 0, y = 0;
    if (hAlign == 1 || hAlign == 4) x = -w / 2; else if (hAlign == 2) x = -w;
    // Offsets are in the measuring size and shrink with the painter: for a text 20 pixels high k
    // is 0.2, so 100 becomes 20. Code 3 hangs the text below the point, 2 centres it, 1 lifts it
    // by the descent, and 0 puts the baseline on the point.
    if (vAlign == 3) y = kTextMeasurePx;
    else if (vAlign == 2 || hAlign == 4) y = kTextMeasurePx / 2;
    else if (vAlign == 1) y = -fm.descent();
    c.p.drawText(QPointF(x, y), text);
    c.p.restore();
}


// The line type an entity is drawn in (its layer's when by layer).
const Linetype* linetypeOf(Ctx& c, const Entity& e, int layerForByBlock)
{
    // Must resolve the type as penFor does, or the pen and the shapes would follow different line
    // types.
    int lt = e.linetype();
    if (lt == -1) { const Layer* l = c.doc.GetLayerByID(e.layer >= 0 ? e.layer : layerForByBlock); lt = l ? l->linetype : 0; }
    return c.doc.GetLinetypeByID(lt);
}

// The shapes of the engine's shape file, in shape units along +x: a tick
// (82), a square (84), a circle (85); the line runs through y = 0.
std::vector<XY> shapeOutline(int shape)
{
    // The outline is later scaled and turned as a whole by drawShaped. Sixteen steps of 22.5
    // degrees close the circle; an unknown number gives no points and so draws nothing.
    switch (shape) {
    case 82: return {{0, 0}, {0, 1}};
    case 84: return {{0, -0.5}, {1, -0.5}, {1, 0.5}, {0, 0.5}, {0, -0.5}};
    case 85: {
        std::vector<XY> o;
        for (int i = 0; i <= 16; ++i)
            o.push_back({0.5 + 0.5 * std::cos(i * kPi / 8), 0.5 * std::sin(i * kPi / 8)});
        return o;
    }
    default: return {};
    }
}

// A line string drawn in a line type with shapes or texts: the dashes walked
// along it in drawing units, each shape placed at the end of its dash. False
// when the pattern is too fine to show (the caller draws the line whole).
bool drawShaped(Ctx& c, const LineString& l, const Affine* m, const Linetype& t, double scale, const QColor& col)
{
    // One run through the pattern, gaps included; under 3 pixels on screen the pattern is given
    // up. This test also keeps a zero period from reaching the division below.
    double period = 0;
    for (double d : t.dashes) period += std::fabs(d);
    period *= scale;
    if (l.size() < 2 || period * c.view.scale < 3)
        return false;
    std::vector<XY> w;
    // Distance along the line at each vertex, in step with `w`: at[i] belongs to w[i].
    std::vector<double> at{0};
    w.reserve(l.size());
    for (const XY& q : l) {
        w.push_back(m ? m->apply(q.x, q.y) : q);
        if (w.size() > 1)
            at.push_back(at.back() + std::hypot(w.back().x - w[w.size() - 2].x, w.back().y - w[w.size() - 2].y));
    }
    const double total = at.back();
    // Bounds the work on a very long line with a short pattern.
    if (total / period > 20000)
        return false;
    // Finds the point at distance u, the direction there and the segment it lies on. With vertices
    // at 0, 10 and 25, u = 12 falls on segment 1 at f = 2/15; u = 25 is clamped to that same
    // segment with f = 1.
    const auto pointAt = [&](double u, XY* p, XY* dir) {
        const size_t i = std::min(size_t(std::upper_bound(at.begin(), at.end(), u) - at.begin()), at.size() - 1);
        const size_t k = i == 0 ? 0 : i - 1;
        // Repeated vertices make a segment without length, which gets the direction (1, 0) instead
        // of a division by zero.
        const double len = at[k + 1] - at[k];
        const double f = len > 0 ? (u - at[k]) / len : 0;
        *p = {w[k].x + f * (w[k + 1].x - w[k].x), w[k].y + f * (w[k + 1].y - w[k].y)};
        *dir = len > 0 ? XY{(w[k + 1].x - w[k].x) / len, (w[k + 1].y - w[k].y) / len} : XY{1, 0};
        return k;
    };
    // Passes through the vertices between a and b, so a dash bends round a corner instead of
    // cutting it.
    const auto dash = [&](double a, double b) {
        XY p, d;
        QPolygonF poly;
        size_t k = pointAt(a, &p, &d);
        poly << toPx(c.view, p.x, p.y);
        for (size_t j = k + 1; j < w.size() && at[j] < b; ++j)
            poly << toPx(c.view, w[j].x, w[j].y);
        pointAt(b, &p, &d);
        poly << toPx(c.view, p.x, p.y);
        c.p.drawPolyline(poly);
    };
    // Offsets are along the line (x) and to its left (y), both times the scale. An absolute shape
    // keeps its own angle; others turn with the line.
    const auto place = [&](const LinetypeShape& sh, double u) {
        XY p, d;
        pointAt(u, &p, &d);
        const XY n{-d.y, d.x};
        const XY o{p.x + (sh.x * d.x + sh.y * n.x) * scale, p.y + (sh.x * d.y + sh.y * n.y) * scale};
        const double a = (sh.absolute ? 0 : std::atan2(d.y, d.x)) + sh.rotation * kPi / 180;
        const double k = sh.scale * scale, ca = std::cos(a), sa = std::sin(a);
        if (sh.text) {
            drawText(c, sh.textValue, toPx(c.view, o.x, o.y), k * c.view.scale, a * 180 / kPi, 1, 0, 0, sh.file, col);
            return;
        }
        QPolygonF poly;
        for (const XY& q : shapeOutline(sh.shape))
            poly << toPx(c.view, o.x + k * (q.x * ca - q.y * sa), o.y + k * (q.x * sa + q.y * ca));
        if (poly.size() > 1)
            c.p.drawPolyline(poly);
    };
    // Worked case: the pattern 10, -2 at scale 1 on a line of 25 gives dashes 0 to 10, 12 to 22
    // and 24 to 25. A shape on element 0 stands at 10 and 22; the cut last dash gets none.
    double pos = 0;
    while (pos < total) {
        for (size_t i = 0; i < t.dashes.size() && pos < total; ++i) {
            const double len = std::fabs(t.dashes[i]) * scale;
            if (t.dashes[i] > 0)
                dash(pos, std::min(pos + len, total));
            for (const LinetypeShape& sh : t.shapes)
                if (sh.element == int(i) && pos + len <= total)
                    place(sh, pos + len);
            pos += len;
        }
        if (period <= 0)
            break;
    }
    return true;
}

void drawEntity(Ctx& c, const Entity& e, const Affine* m, const QColor& byBlock, int insertLayer, int depth);

// The first match wins: the true colour, then 0 for the colour of the insert, then the entity's
// index, then the layer's true colour or index. Without a layer, index 7 is used.
QColor entityColor(Ctx& c, const Entity& e, const QColor& byBlock, int insertLayer)
{
    if (hasTrueColor(e.trueColor())) return CadRenderer::colorOfRgb(e.trueColor(), c.opt);
    if (e.color == 0) return byBlock;
    if (e.color >= 1 && e.color <= 255) return CadRenderer::colorOf(e.color, c.opt);
    // by layer: layer "0" inside a block takes the insert's layer
    int layer = e.layer;
    // insertLayer is -1 outside blocks, so there layer 0 stays layer 0.
    if (insertLayer >= 0 && layer == 0) layer = insertLayer;
    const Layer* l = c.doc.GetLayerByID(layer);
    if (l && hasTrueColor(l->trueColor)) return CadRenderer::colorOfRgb(l->trueColor, c.opt);
    return CadRenderer::colorOf(l ? l->color : 7, c.opt);
}

void drawStrings(Ctx& c, const std::vector<LineString>& ls, const Affine* m)
{
    for (const LineString& l : ls) {
        if (l.empty()) continue;
        QPolygonF poly;
        poly.reserve(qsizetype(l.size()));
        for (const XY& q : l) {
            const XY w = m ? m->apply(q.x, q.y) : q;
            poly << toPx(c.view, w.x, w.y);
        }
        // A polyline of one point would draw nothing, so it becomes a dot.
        if (poly.size() == 1) c.p.drawPoint(poly[0]);
        else c.p.drawPolyline(poly);
    }
}

// Draws the block's entities through the insert's matrix, then the insert's attributes. The colour
// and layer of the insert are passed down for entities that take them from it.
void drawInsert(Ctx& c, const Entity& e, const Affine* outer, const QColor& col, int depth)
{
    const Block* b = c.doc.GetBlockByID(e.shape().block);
    // The depth limit ends blocks that contain themselves, directly or through others.
    if (b && depth < 8) {
        const double a = e.shape().rotation * kPi / 180, cs = std::cos(a), sn = std::sin(a);
        Affine m;
        m.a = e.shape().sx * cs; m.b = -e.shape().sy * sn; m.d = e.shape().sx * sn; m.e = e.shape().sy * cs;
        const double px = e.v.empty() ? 0 : e.v[0].x, py = e.v.empty() ? 0 : e.v[0].y;
        // The shift puts the block's base on the insertion point: base x 2, scale 3 and point x 10
        // give c = 10 - 6 = 4, and 3 * 2 + 4 is 10 again.
        m.c = px - (m.a * b->base.x + m.b * b->base.y);
        m.f = py - (m.d * b->base.x + m.e * b->base.y);
        const Affine full = outer ? m.then(*outer) : m;
        for (const Entity& be : b->entities)
            drawEntity(c, be, &full, col, e.layer, depth + 1);
    }
    // Attributes hold positions already placed by their insert, so just the outer matrix applies
    // to them, not `m`.
    for (const AttribValue& a : e.attribs()) {
        if (a.flags() & 1) continue;
        const int hz = TextAlign::horizontal(a.align()), vt = TextAlign::vertical(a.align());
        // The alignment point counts when an alignment other than the default is set; horizontal
        // codes 3 and 5 still use the position.
        const Point3& at = (hz || vt) && hz != 3 && hz != 5 ? a.alignPoint() : a.position;
        XY w{at.x, at.y};
        if (outer) w = outer->apply(w.x, w.y);
        const TextStyle* s = c.doc.textStyle(a.style());
        const QString shown = s ? displayTextForFont(a.value, s->font) : a.value;
        QColor ac = a.color() >= 1 && a.color() <= 255 ? CadRenderer::colorOf(a.color(), c.opt) : col;
        // The square root of the determinant is the mean scale of the matrix: 2 along x and 8
        // along y enlarge the text 4 times.
        drawText(c, shown, toPx(c.view, w.x, w.y), a.height() * c.view.scale * (outer ? std::sqrt(std::fabs(outer->det())) : 1),
                 a.rotation(), a.widthFactor(), hz, vt, s ? s->font : QString(), ac);
    }
}

// The picture file of an inserted image: as the drawing names it, else
// beside the drawing (a sheet moved with its scans, or a path of another computer).
QString imageFile(const CadDocument& doc, const QString& stored)
{
    QString name = stored.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return QString();
    const QString folder = doc.GetFileName().isEmpty() ? QString() : QFileInfo(doc.GetFileName()).absolutePath();
    // A path with a drive letter is not tried as it stands; its last part is looked for beside the
    // drawing, so "C:\scans\a.tif" in a drawing under /maps becomes /maps/a.tif.
    const bool windowsDrive = name.size() > 2 && name[1] == QLatin1Char(':') && name[2] == QLatin1Char('/');
    QStringList tries;
    if (QFileInfo(name).isAbsolute() && !windowsDrive) tries << name;
    else if (!windowsDrive && !folder.isEmpty()) tries << QDir(folder).absoluteFilePath(name);
    if (!folder.isEmpty()) tries << QDir(folder).absoluteFilePath(name.section(QLatin1Char('/'), -1));
    // The order of the tries decides: the path as stored comes before the bare name in the
    // drawing's folder.
    for (const QString& t : tries)
        if (QFileInfo(t).isFile()) return QFileInfo(t).absoluteFilePath();
    return QString();
}

// Pictures read once and kept (with copies halved for small views), by file,
// time of change and level; what cannot be read is kept as an empty picture.
const QImage& pictureOf(const QString& file, int level)
{
    // The cache owns the pictures and may drop old ones when a new one goes in, so a returned
    // reference is good until the next call of this function.
    static QCache<QString, QImage> cache(512 * 1024);   // in kB
    static const QImage none;
    const QFileInfo fi(file);
    // The time of change is part of the key, so an edited file is read again.
    const QString key = fi.absoluteFilePath() + QLatin1Char('|') + QString::number(fi.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('|');
    if (QImage* hit = cache.object(key + QString::number(level)))
        return *hit;
    QImage img;
    if (level == 0) {
        QImageReader reader(file);
        // Orientation notes in the file are ignored, since the frame is laid over the pixels as
        // stored.
        reader.setAutoTransform(false);
        img = reader.read();
        if (!img.isNull() && img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_RGB32)
            img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    } else {
        // Each level is half the one before, made by recursion down to the file itself, so the
        // levels on the way are put in the cache as well. `up` is last used before this level is
        // inserted.
        const QImage& up = pictureOf(file, level - 1);
        if (!up.isNull())
            img = up.scaled(std::max(1, up.width() / 2), std::max(1, up.height() / 2), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    }
    // At least 1, so that an empty picture also has a cost.
    const qint64 kb = std::max<qint64>(1, img.sizeInBytes() / 1024);
    auto* kept = new QImage(std::move(img));
    if (!cache.insert(key + QString::number(level), kept, int(std::min<qint64>(kb, 512 * 1024 - 1))))
        return none;   // larger than the whole cache: not drawn
    return *cache.object(key + QString::number(level));
}

// An inserted image's picture over its frame: pixel (0, 0) of the file is the
// frame's top left, its width along u and its height along v.
void drawPicture(Ctx& c, const Entity& e, const Affine* m)
{
    // A frame needs a corner, its record and a width and height above zero; the width divides
    // further down.
    if (e.v.empty() || !e.extra || !(e.extra->param0 > 0) || !(e.extra->param1 > 0))
        return;
    const QString file = imageFile(c.doc, e.extra->name);
    if (file.isEmpty())
        return;
    const EntityExtra& x = *e.extra;
    auto screen = [&](double s, double t) {
        // s along the width, t up the height, in the frame's pixels
        const double wx = e.v[0].x + x.ux * s + x.vx * t, wy = e.v[0].y + x.uy * s + x.vy * t;
        const XY w = m ? m->apply(wx, wy) : XY{wx, wy};
        return toPx(c.view, w.x, w.y);
    };
    const QPointF topLeft = screen(0, x.param1), topRight = screen(x.param0, x.param1), bottomLeft = screen(0, 0);
    // Tested before pictureOf, so a picture out of view is not read from disk.
    const QRectF onScreen = QPolygonF({topLeft, topRight, bottomLeft, screen(x.param0, 0)}).boundingRect();
    if (!onScreen.intersects(QRectF(0, 0, c.view.width, c.view.height)))
        return;
    // the copy whose pixels are no smaller than half a screen pixel
    const double across = std::hypot(topRight.x() - topLeft.x(), topRight.y() - topLeft.y()) / x.param0;
    int level = 0;
    // At 0.1 screen pixels per picture pixel, k goes 0.1, 0.2, 0.4, 0.8: level 3, whose pixels
    // cover 0.8 each.
    for (double k = across; k < 0.5 && level < 12; k *= 2) ++level;
    const QImage& img = pictureOf(file, level);
    if (img.isNull())
        return;
    const double w = img.width(), h = img.height();
    // Divides by the size of the copy in hand, not the frame's, so any level fills the same frame.
    const QTransform t((topRight.x() - topLeft.x()) / w, (topRight.y() - topLeft.y()) / w,
                       (bottomLeft.x() - topLeft.x()) / h, (bottomLeft.y() - topLeft.y()) / h, topLeft.x(), topLeft.y());
    c.p.save();
    c.p.setTransform(t, true);
    // Smoothed when shrunk; when enlarged the pixels keep their edges.
    c.p.setRenderHint(QPainter::SmoothPixmapTransform, across < 1);
    c.p.drawImage(QPointF(0, 0), img);
    c.p.restore();
}

// Draws one entity. `m` takes it from block to drawing coordinates and is null at the top level,
// where `insertLayer` is -1. The pen set here is the starting point; wide lines, hatches and
// shaped line types change it in their own branch.
void drawEntity(Ctx& c, const Entity& e, const Affine* m, const QColor& byBlock, int insertLayer, int depth)
{
    const QColor col = entityColor(c, e, byBlock, insertLayer);
    c.p.setPen(penFor(c, e, col, insertLayer));
    c.p.setBrush(Qt::NoBrush);
    // Mean scale of the matrix, used where one number must stand for both axes: text heights,
    // widths and tolerances.
    const double k = m ? std::sqrt(std::fabs(m->det())) : 1;
    switch (e.type) {
    case EntityType::Point: {
        if (e.v.empty()) break;
        const XY w = m ? m->apply(e.v[0].x, e.v[0].y) : XY{e.v[0].x, e.v[0].y};
        const QPointF q = toPx(c.view, w.x, w.y);
        // A cross of fixed pixel size, so a point stays visible at any zoom.
        c.p.drawLine(q - QPointF(1.5, 0), q + QPointF(1.5, 0));
        c.p.drawLine(q - QPointF(0, 1.5), q + QPointF(0, 1.5));
        break;
    }
    case EntityType::Text:
    case EntityType::MText: {
        if (e.v.empty()) break;
        const QString shown = c.doc.displayText(e);
        // MText alignment counts 1 to 9 in rows of three from the top left: 5 gives horizontal 1
        // and vertical 2, the middle, and 1 gives 0 and 3, the top left. Values out of range are
        // clamped.
        const int hz = e.type == EntityType::MText ? ((std::clamp(e.shape().align, 1, 9) - 1) % 3) : TextAlign::horizontal(e.shape().align);
        const int vt = e.type == EntityType::MText ? 3 - (std::clamp(e.shape().align, 1, 9) - 1) / 3 : TextAlign::vertical(e.shape().align);
        const Vertex& at = (e.type == EntityType::Text && (hz || vt) && hz != 3 && hz != 5 && e.v.size() > 1) ? e.v[1] : e.v[0];
        const XY w = m ? m->apply(at.x, at.y) : XY{at.x, at.y};
        double rot = e.shape().rotation;
        if (m) rot += std::atan2(m->d, m->a) * 180 / kPi;
        const TextStyle* s = c.doc.textStyle(e.shape().style);
        if (e.type == EntityType::MText) {
            const QStringList lines = QString(shown).replace(QLatin1String("\\P"), QLatin1String("\n")).split(QLatin1Char('\n'));
            const double hpx = e.shape().height * k * c.view.scale;
            for (int i = 0; i < lines.size(); ++i) {
                const double dy = i * hpx * 1.4;
                const double a = -rot * kPi / 180;
                // The next line lies 1.4 heights further, at right angles to the baseline:
                // straight down for an unturned text, to the right for one turned 90 degrees.
                const QPointF base = toPx(c.view, w.x, w.y) + QPointF(-dy * std::sin(a), dy * std::cos(a));
                drawText(c, lines[i], base, hpx, rot, e.shape().widthFactor, hz, vt == 1 ? 0 : vt, s ? s->font : QString(), col);
            }
        } else {
            drawText(c, shown, toPx(c.view, w.x, w.y), e.shape().height * k * c.view.scale, rot, e.shape().widthFactor, hz, vt,
                     s ? s->font : QString(), col);
        }
        break;
    }
    case EntityType::Insert:
        drawInsert(c, e, m, col, depth);
        break;
    case EntityType::Image: {
        drawPicture(c, e, m);
        std::vector<LineString> ls;
        // Curves are split to half a screen pixel, converted to the entity's own units: at 10
        // pixels per unit and a matrix scale of 2, that is 0.025.
        flattenEntity(c.doc, e, 0.5 / (c.view.scale * k), ls);
        drawStrings(c, ls, m);   // and its frame
        break;
    }
    case EntityType::Hatch: {
        if (!e.extra) break;
        QPainterPath path;
        std::vector<LineString> ls;
        flattenEntity(c.doc, e, 0.5 / c.view.scale, ls);
        for (const LineString& l : ls) {
            QPolygonF poly;
            for (const XY& q : l) {
                const XY w = m ? m->apply(q.x, q.y) : q;
                poly << toPx(c.view, w.x, w.y);
            }
            path.addPolygon(poly);
            path.closeSubpath();
        }
        // Odd-even filling makes a ring inside another one a hole.
        path.setFillRule(Qt::OddEvenFill);
        // Solid hatches are filled without an outline; other patterns are shown by one diagonal
        // brush with a thin border.
        const bool solid = e.extra->name.compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
        c.p.setBrush(solid ? QBrush(col) : QBrush(col, Qt::BDiagPattern));
        c.p.setPen(solid ? Qt::NoPen : QPen(col, 0));
        c.p.drawPath(path);
        break;
    }
    case EntityType::Polyline:
    case EntityType::Rectangle: {
        std::vector<LineString> ls;
        flattenEntity(c.doc, e, 0.5 / (c.view.scale * k), ls);
        double w = e.shape().width;
        for (size_t i = 0; i < e.v.size() && e.v.hasArcs(); ++i) w = std::max({w, e.v.startWidth(i), e.v.endWidth(i)});
        // Up to 1.5 pixels a width cannot be told from a thin line, so the ordinary pen stays.
        if (w * k * c.view.scale > 1.5) {
            // wide polylines: a pen as wide as the polyline, flat ends
            QPen pen = c.p.pen();
            pen.setCosmetic(false);
            pen.setWidthF(w * k * c.view.scale);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            c.p.setPen(pen);
        }
        if (const Linetype* t = linetypeOf(c, e, insertLayer); t && !t->shapes.empty() && !(w * k * c.view.scale > 1.5)) {
            // drawShaped lays out the dashes itself; a pen with its own pattern would break them
            // up a second time.
            QPen solid = c.p.pen();
            solid.setStyle(Qt::SolidLine);
            c.p.setPen(solid);
            for (const LineString& l : ls)
                if (!drawShaped(c, l, m, *t, e.linetypeScale() * k, col))
                    drawStrings(c, {l}, m);
            break;
        }
        drawStrings(c, ls, m);
        break;
    }
    default: {
        std::vector<LineString> ls;
        flattenEntity(c.doc, e, 0.5 / (c.view.scale * k), ls);
        const Linetype* t = linetypeOf(c, e, insertLayer);
        // Lines and arcs get the shapes here, polylines and rectangles in the branch above; other
        // types show just the pen's dashes.
        if (t && !t->shapes.empty() && (e.type == EntityType::Line || e.type == EntityType::Arc)) {
            QPen solid = c.p.pen();
            solid.setStyle(Qt::SolidLine);
            c.p.setPen(solid);
            for (const LineString& l : ls)
                if (!drawShaped(c, l, m, *t, e.linetypeScale() * k, col))
                    drawStrings(c, {l}, m);
            break;
        }
        drawStrings(c, ls, m);
        break;
    }
    }
}

} // namespace

QColor CadRenderer::colorOf(int aci, const RenderOptions& options)
{
    const std::uint32_t rgb = aciToRgb(aci);
    QColor c(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    // colour 7 is white on a dark ground and black on a light one
    if (aci == 7 || (options.printing && rgb == 0xFFFFFF) || (options.background.lightness() > 128 && rgb == 0xFFFFFF))
        return options.background.lightness() > 128 || options.printing ? Qt::black : Qt::white;
    return c;
}

QColor CadRenderer::colorOfRgb(std::uint32_t rgb, const RenderOptions& options)
{
    // a true colour as it is, but white (which prints and shows on a light ground as black)
    rgb &= 0xFFFFFF;
    if (rgb == 0xFFFFFF && (options.printing || options.background.lightness() > 128))
        return Qt::black;
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Draws the entities on visible layers and counts those drawn, shown as dots or skipped. With
// `dots` given, the tiny ones are collected there for the caller to write; otherwise the painter
// draws them.
RenderStats CadRenderer::paint(QPainter& p, const CadDocument& doc, const CadViewport& view, const RenderOptions& opt,
                               std::vector<std::pair<QPoint, QRgb>>* dots)
{
    Ctx c{p, doc, view, opt, dots, {}};
    const Box vis = view.visibleBox();
    const double px = view.pixelSize();
    // the index gives what meets the view; creation order keeps the drawing order
    std::vector<EntityId> ids;
    const Box all = doc.GetExtentRect();
    // With the whole drawing in view the ids are simply counted up from 1, which saves the query
    // and the sort. Both ways give ascending ids, so overlaps look the same.
    const bool everything = vis.contains(all);
    if (!everything) {
        doc.queryBox(vis, [&](EntityId id) { ids.push_back(id); });
        std::sort(ids.begin(), ids.end());
    }
    // colours of the dots, looked up once
    QRgb aci[256];
    // Slot 0 is filled with colour 7, so the table has an entry for any index from 0 to 255.
    for (int i = 0; i < 256; ++i) aci[i] = colorOf(i == 0 ? 7 : i, opt).rgba();
    const EntityId last = doc.lastEntityId();
    size_t next = 0;
    for (EntityId cur = 1;; ++cur) {
        EntityId id;
        if (everything) {
            if (cur > last) break;
            id = cur;
        } else {
            if (next >= ids.size()) break;
            id = ids[next++];
        }
        const Entity* ep = doc.entity(id);
        // Not every id in the count need have an entity.
        if (!ep)
            continue;
        const Entity& e = *ep;
        if (!doc.LayerGetVisible(e.layer)) {
            ++c.stats.skipped;
            continue;
        }
        const Box b = doc.entityBox(id);
        // Both sides must be small, so a long thin line is still drawn. Points are exempt: they
        // have no size but are shown as a cross.
        if (b.maxX - b.minX < px * 1.5 && b.maxY - b.minY < px * 1.5 && e.type != EntityType::Point) {
            const QPointF q = toPx(view, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
            int ci = e.color;
            std::uint32_t tc = e.trueColor();
            if (!hasTrueColor(tc) && (ci < 1 || ci > 255)) {
                const Layer* l = doc.GetLayerByID(e.layer);
                ci = l ? l->color : 7;
                if (l && e.color != 0) tc = l->trueColor;
            }
            const QRgb rgb = hasTrueColor(tc) ? colorOfRgb(tc, opt).rgba() : aci[ci & 0xFF];
            if (dots) dots->push_back({q.toPoint(), rgb});
            else { p.setPen(QPen(QColor::fromRgba(rgb), 0)); p.drawPoint(q); }
            ++c.stats.dots;
            continue;
        }
        // The top level has no insert: white stands in for its colour, and -1 says there is no
        // insert layer.
        drawEntity(c, e, nullptr, Qt::white, -1, 0);
        // The frame is drawn right after its entity, so entities that follow can cover it.
        if (e.selected) {
            QPen hl(QColor(80, 160, 255), 0, Qt::DashLine);
            hl.setCosmetic(true);
            p.setPen(hl);
            p.setBrush(Qt::NoBrush);
            const QPointF a = toPx(view, b.minX, b.maxY), z = toPx(view, b.maxX, b.minY);
            p.drawRect(QRectF(a, z).adjusted(-2, -2, 2, 2));
        }
        ++c.stats.drawn;
    }
    return c.stats;
}

// For entities handed in as a list, with layers and styles still taken from `doc`. There is no
// test against the view and no reduction to dots; erased entities and hidden layers are left out.
void CadRenderer::paintEntities(QPainter& p, const CadDocument& doc, const std::vector<Entity>& entities,
                                const CadViewport& view, const RenderOptions& opt)
{
    Ctx c{p, doc, view, opt, nullptr, {}};
    for (const Entity& e : entities)
        if (!e.erased && doc.LayerGetVisible(e.layer))
            drawEntity(c, e, nullptr, Qt::white, -1, 0);
}

RenderStats CadRenderer::render(QImage& image, const CadDocument& doc, const CadViewport& view, const RenderOptions& opt)
{
    // An image of the right size and format is used again, which spares an allocation for each
    // repaint. The format also matters below, where dots are written as 32-bit values; being
    // opaque, they are the same premultiplied or not.
    if (image.size() != QSize(view.width, view.height) || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(std::max(1, view.width), std::max(1, view.height), QImage::Format_ARGB32_Premultiplied);
    image.fill(opt.background);
    std::vector<std::pair<QPoint, QRgb>> dots;
    RenderStats st;
    {
        // The scope ends the painter before the pixels are written directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        st = paint(p, doc, view, opt, &dots);
    }
    // the tiny ones straight into the pixels: far cheaper than the painter
    const int w = image.width(), h = image.height();
    // A dot's centre may lie outside the image although its entity met the view, so the bounds are
    // checked. Written last, the dots lie over the larger entities.
    for (const auto& [q, rgb] : dots)
        if (q.x() >= 0 && q.y() >= 0 && q.x() < w && q.y() < h)
            reinterpret_cast<QRgb*>(image.scanLine(q.y()))[q.x()] = rgb;
    return st;
}

QFont CadRenderer::textFont(double heightPx)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // 1.35 is about 1 / 0.74, so a text height of 100 asks for a font of 135 pixels whose capitals
    // are about 100 high.
    f.setPixelSize(std::max(1, int(std::lround(heightPx * 1.35))));  // cap height is about 0.74 of the em
    return f;
}

void CadRenderer::useDrawnTextMetrics()
{
    setTextMeasure([](const QString& line) {
        // measured large and scaled down: the drawn text scales with its height
        constexpr double kPx = kTextMeasurePx;
        // Made at the first measurement and kept, so that must come after the Qt application
        // object exists.
        static const QFontMetricsF fm(textFont(kPx));
        TextMetrics t;
        t.advance = fm.horizontalAdvance(line) / kPx;
        const QRectF ink = fm.boundingRect(line);
        t.left = ink.left() / kPx;
        t.right = ink.right() / kPx;
        // Qt's y runs down from the baseline, so the top is negative and changes sign to give a
        // height above it.
        t.above = -ink.top() / kPx;
        t.below = ink.bottom() / kPx;
        t.descent = fm.descent() / kPx;
        return t;
    });
}

} // namespace platform::cad
