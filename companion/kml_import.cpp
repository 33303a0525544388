#include "companion/kml_import.h"

#include "datum/exchange/drawing_labels.h"
#include "datum/exchange/exchange.h"
#include "datum/exchange/features.h"

#include "platform/cad/document.h"
#include "platform/cad/entity.h"
#include "platform/cad/palette.h"
#include "platform/core/errors.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace companion {

namespace ex = datum::exchange;
namespace cad = platform::cad;

namespace {

bool isColumnChar(QChar c)
{
    if (c.isLetterOrNumber() || c.isMark())
        return true;
    return QStringLiteral("%*+-./=?_").contains(c);
}

// Colour index of 0xRRGGBB; 0 for none.
int indexOf(int rgb) { return rgb < 0 ? 0 : platform::cad::nearestAci(std::uint32_t(rgb)); }

// The decimal colour number that names a layer: red in the low byte.
QString colourDigits(int rgb)
{
    if (rgb < 0)
        return QStringLiteral("0");
    return QString::number(((rgb >> 16) & 0xFF) + 256 * ((rgb >> 8) & 0xFF) + 65536 * (rgb & 0xFF));
}

// The features are taken, not copied: a long line is held once.
TReadObjects fromFeatures(ex::TFeatureRead&& r, bool gpx, const QString& path)
{
    TReadObjects out;
    out.gpx = gpx;
    out.file = path;
    out.problems = r.problems;
    out.objects.reserve(r.features.size());
    for (ex::TFeature& f : r.features) {
        if (f.B.empty())
            continue;
        TLineD o;
        o.Ten = gpx || f.styleKey.isEmpty() ? f.name : f.styleKey;
        o.B = std::move(f.B);
        o.L = std::move(f.L);
        o.H = std::move(f.H);
        o.H.resize(o.B.size(), 0);
        o.L.resize(o.B.size(), 0);
        const bool single = f.kind == ex::TFeatureKind::Point;
        if (single)
            o.Text = f.name.trimmed();
        if (gpx) {
            o.Layer = f.gpxLayer.isEmpty() ? QStringLiteral("Text") : f.gpxLayer;
            o.Rgb = garminColourRgb(f.garminColor);
        } else {
            // The outline keeps its own colour; a style that colours only the
            // area colours the outline too.
            o.Rgb = kmlColourRgb(f.look.border);
            if (o.Rgb < 0)
                o.Rgb = kmlColourRgb(f.lineColor);
            o.Net = f.width;
            o.BOut = f.outer;
            o.Bin = f.inner;
            o.Polygon = f.polygon;
            if (f.kind == ex::TFeatureKind::Ring && f.fill) {
                const int fill = kmlColourRgb(f.fillColor);
                o.F = true;
                o.RgbF = fill >= 0 ? fill : o.Rgb;
                o.ColorF = indexOf(o.RgbF);
            }
            o.Layer = firstWord(f.description);
            if (o.Layer.isEmpty())
                o.Layer = (single ? QStringLiteral("Text") : QStringLiteral("Line")) + colourDigits(o.Rgb);
        }
        o.Color = indexOf(o.Rgb);
        out.objects.push_back(std::move(o));
    }
    return out;
}

} // namespace

QString firstWord(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    while (i < t.size() && !isColumnChar(t[i]))
        ++i;
    int j = i;
    while (j < t.size() && isColumnChar(t[j]))
        ++j;
    return t.mid(i, j - i);
}

int kmlColourRgb(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return -1;
    if (t.size() != 8)
        return 0xFFFFFF;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);  // aabbggrr
    if (!ok)
        return -1;
    return int(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

int garminColourRgb(const QString& name)
{
    static const struct {
        const char* name;
        int rgb;
    } colours[] = {{"DarkRed", 0x8B0000},   {"DarkGreen", 0x013220},  {"DarkYellow", 0x9B870C}, {"DarkBlue", 0x00008B},
                   {"DarkMagenta", 0x8B008B}, {"DarkCyan", 0x008B8B}, {"LightGray", 0xD3D3D3},  {"DarkGray", 0xA9A9A9},
                   {"Red", 0xFF0000},       {"Yellow", 0xFFFF00},     {"Green", 0x008000},      {"Cyan", 0x00FFFF},
                   {"Blue", 0x0000FF},      {"Magenta", 0xFF00FF}};
    const QString t = name.trimmed();
    if (t.isEmpty())
        return -1;
    for (const auto& c : colours)
        if (t == QLatin1String(c.name))
            return c.rgb;
    return 0xFFFFFF;
}

TReadObjects LoadfileKML(const QString& path) { return fromFeatures(ex::LoadFeatures(path), false, path); }
TReadObjects LoadfileGPX(const QString& path) { return fromFeatures(ex::LoadGpxFeatures(path), true, path); }

TReadObjects LoadImportFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("gpx"), Qt::CaseInsensitive) == 0 ? LoadfileGPX(path)
                                                                                            : LoadfileKML(path);
}

int nearestLineweight(double mm)
{
    static const int weights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    if (!(mm > 0) || !std::isfinite(mm))
        return -3;
    const double h = mm * 100;
    int best = weights[0];
    for (int w : weights)
        if (std::fabs(w - h) < std::fabs(best - h))
            best = w;
    return best;
}

int DrawCAD(cad::CadDocument& doc, const TReadObjects& read, const Wgs84ToPlane& toPlane, const TDrawOptions& options)
{
    if (read.objects.empty())
        return 0;
    const double h = options.textHeight > 0 && std::isfinite(options.textHeight) ? options.textHeight : 2;
    const int style = ex::importLabelStyle(doc);
    const auto project = [&](const TLineD& o) {
        std::vector<cad::Vertex> v;
        v.reserve(o.B.size());
        for (size_t k = 0; k < o.B.size(); ++k) {
            double X = 0, Y = 0, H1 = 0;
            if (!toPlane(o.B[k], o.L[k], o.H[k], X, Y, H1))
                platform::fail(QStringLiteral("Hệ tọa độ đang chọn không tính chuyển được từ WGS-84, chọn hệ tọa độ khác rồi vẽ lại."));
            // A position no plane holds (a latitude past the pole) is no vertex.
            if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(H1))
                continue;
            v.push_back({Y, X, H1});
        }
        return v;
    };
    // A hatch boundary: the ring in the plane, its closing vertex dropped.
    const auto boundary = [](const std::vector<cad::Vertex>& ring) {
        std::vector<cad::Vertex> b;
        b.reserve(ring.size());
        for (const cad::Vertex& p : ring)
            b.push_back({p.x, p.y, 0});
        if (b.size() > 3 && b.front().x == b.back().x && b.front().y == b.back().y)
            b.pop_back();
        return b;
    };
    int added = 0, lastPercent = -1;
    QElapsedTimer sinceStopCheck;  // the window works every few tens of milliseconds
    const size_t n = read.objects.size();
    for (size_t i = 0; i < n; ++i) {
        const int percent = int(i * 100 / n);
        if (percent > lastPercent && options.progress) {
            lastPercent = percent;
            options.progress(percent);
        }
        if (options.stopRequested && (!sinceStopCheck.isValid() || sinceStopCheck.elapsed() >= 30)) {
            sinceStopCheck.start();
            if (options.stopRequested())
                platform::fail(QStringLiteral("Dừng vẽ giữa chừng"));
        }
        const TLineD& o = read.objects[i];
        QString layerName = o.Layer.isEmpty() ? QStringLiteral("0") : o.Layer;
        if (layerName == QLatin1String("0"))
            layerName = QStringLiteral("Layer0");
        int layer = doc.layerIndex(layerName);  // by the table's hash, not a scan
        // The file's exact colour goes beside its nearest index.
        const std::uint32_t trueColor = o.Rgb >= 0 ? std::uint32_t(o.Rgb) & 0xFFFFFFu : cad::kNoTrueColor;
        if (layer < 0) {
            layer = doc.AddLayer(layerName, o.Color >= 1 && o.Color <= 255 ? o.Color : 7);
            if (cad::hasTrueColor(trueColor) && o.Color >= 1 && o.Color <= 255) {
                cad::Layer l = doc.layers()[size_t(layer)];
                l.trueColor = trueColor;
                doc.setLayer(layer, l);
            }
        }
        const int color = o.Color >= 1 && o.Color <= 255 ? o.Color : 256;
        std::vector<cad::Vertex> v = project(o);
        cad::Entity e;
        e.layer = layer;
        e.color = color;
        if (color != 256) e.trueColor = trueColor;
        e.lineweight = nearestLineweight(o.Net / 10);
        if (v.empty())
            continue;
        if (v.size() == 1) {
            if (o.Text.isEmpty() || o.B[0] == 0 || o.L[0] == 0)
                continue;
            cad::Vertex at = v[0];
            // Coordinate labels stand off their point, as they did in the file's viewer.
            const QString& t = o.Text;
            if (t.size() > 5 && QStringLiteral(":= ").contains(t[1]) && t.back() >= u'0' && t.back() <= u'9') {
                const QChar c = t[0].toUpper();
                if (c == u'Y' || c == u'E')
                    at.y -= read.gpx ? 1.5 * h : h / 2;
                else if ((c == u'X' || c == u'N') && read.gpx)
                    at.y += h / 2;
            }
            e.type = cad::EntityType::Text;
            e.shape().text = ex::importLabelText(doc, style, o.Text);
            e.shape().height = h;
            e.shape().style = style;
            e.v = {at};
            doc.addEntity(e);
            ++added;
            if (options.markPoints) {
                cad::Entity p;
                p.type = cad::EntityType::Point;
                p.layer = layer;
                p.color = color;
                if (color != 256) p.trueColor = trueColor;
                p.v = {v[0]};
                doc.addEntity(p);
                p.type = cad::EntityType::Arc;
                p.shape().arcKind = cad::ArcKind::Circle;
                p.shape().radius = 0.1;
                doc.addEntity(p);
                added += 2;
            }
            continue;
        }
        const bool hatched = o.F && o.BOut && v.size() >= 3;
        std::vector<std::vector<cad::Vertex>> loops;
        if (hatched)
            loops.push_back(boundary(v));
        e.type = v.size() == 2 ? cad::EntityType::Line : cad::EntityType::Polyline;
        e.is3d = v.size() > 2;
        e.v = std::move(v);
        doc.addEntity(std::move(e));
        ++added;
        if (!hatched)
            continue;
        // The holes of the polygon follow its outer ring.
        for (size_t j = i + 1; j < n; ++j) {
            const TLineD& hole = read.objects[j];
            if (!hole.F || hole.BOut || !hole.Bin || hole.Polygon != o.Polygon)
                break;
            if (hole.B.size() < 3)
                continue;
            std::vector<cad::Vertex> hv = project(hole);
            if (hv.size() >= 3)
                loops.push_back(boundary(hv));
        }
        cad::Entity hatch;
        hatch.type = cad::EntityType::Hatch;
        hatch.layer = layer;
        hatch.color = o.ColorF >= 1 && o.ColorF <= 255 ? o.ColorF : color;
        if (o.ColorF >= 1 && o.ColorF <= 255) hatch.trueColor = std::uint32_t(o.RgbF) & 0xFFFFFFu;
        else if (color != 256) hatch.trueColor = trueColor;
        hatch.closed = true;
        hatch.shape().sx = 1;
        hatch.shape().rotation = 0;
        hatch.ext().name = QStringLiteral("ANSI31");
        hatch.ext().paths = std::move(loops);
        doc.addEntity(std::move(hatch));
        ++added;
    }
    if (options.progress)
        options.progress(0);
    return added;
}

std::vector<TKmlNamedPoint> LoadKmlNamedPoints(const QString& path)
{
    const ex::TExchangeRead r = ex::LoadfileKML(path);
    std::vector<TKmlNamedPoint> out;
    for (const ex::TLine1& g : r.ListLine1)
        if (!g.Ten.trimmed().isEmpty() && !g.B.empty() && g.L.size() == g.B.size())
            out.push_back({g.Ten.trimmed(), g.B.back(), g.L.back()});
    return out;
}

std::vector<TKmlRowFill> AssignKmlPoints(const std::vector<TCommonRowKey>& rows,
                                         const std::vector<TKmlNamedPoint>& entries)
{
    std::vector<TKmlRowFill> out;
    QSet<QString> above;      // system-1 names of the rows above, upper case
    std::vector<bool> used(entries.size(), false);
    const auto firstFree = [&]() -> int {
        for (size_t k = 0; k < entries.size(); ++k)
            if (!used[k] && !above.contains(entries[k].name.toUpper()))
                return int(k);
        return -1;
    };
    for (const TCommonRowKey& row : rows) {
        TKmlRowFill f;
        if (row.filled) {
            const QString name = row.name1.trimmed().toUpper();
            for (size_t k = 0; k < entries.size(); ++k)
                if (entries[k].name.toUpper() == name) {
                    f.entry = int(k);
                    used[k] = true;
                    break;
                }
            above.insert(name);
        } else {
            f.entry = firstFree();
            f.takesName = f.entry >= 0;
            if (f.entry >= 0) {
                used[size_t(f.entry)] = true;
                above.insert(entries[size_t(f.entry)].name.toUpper());
            } else if (!row.name1.trimmed().isEmpty()) {
                above.insert(row.name1.trimmed().toUpper());
            }
        }
        out.push_back(f);
    }
    for (int k = firstFree(); k >= 0; k = firstFree()) {
        used[size_t(k)] = true;
        above.insert(entries[size_t(k)].name.toUpper());
        out.push_back({k, true});
    }
    return out;
}

} // namespace companion
