#include "companion/kml_import.h"

#include "datum/exchange/exchange.h"

#include "platform/cad/document.h"
#include "platform/cad/entity.h"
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

TReadObjects fromGroups(const ex::TExchangeRead& r, bool gpx, const QString& path)
{
    TReadObjects out;
    out.gpx = gpx;
    out.file = path;
    out.problems = r.problems;
    out.objects.reserve(r.ListLine1.size());
    for (const ex::TLine1& g : r.ListLine1) {
        if (g.B.empty())
            continue;
        TLineD o;
        o.Ten = g.Ten;
        o.B = g.B;
        o.L = g.L;
        o.H = g.H;
        o.H.resize(o.B.size(), 0);
        o.L.resize(o.B.size(), 0);
        const bool single = g.kind == ex::TGroupKind::Waypoint || g.kind == ex::TGroupKind::Point;
        if (single)
            o.Text = g.Ten.trimmed();
        if (gpx) {
            o.Layer = g.kind == ex::TGroupKind::Route   ? QStringLiteral("Route")
                      : g.kind == ex::TGroupKind::Track ? QStringLiteral("Trak")
                                                        : QStringLiteral("Text");
        } else {
            o.Layer = firstWord(g.description);
            if (o.Layer.isEmpty())
                o.Layer = (single ? QStringLiteral("Text") : QStringLiteral("Line")) + QString::number(o.Color);
            o.BOut = g.kind == ex::TGroupKind::Ring;
        }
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

TReadObjects LoadfileKML(const QString& path) { return fromGroups(ex::LoadfileKML(path), false, path); }
TReadObjects LoadfileGPX(const QString& path) { return fromGroups(ex::LoadfileGPX(path), true, path); }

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
    int style = doc.textStyleIndex(QStringLiteral("Arial"));
    if (style < 0)
        style = doc.AddTStyle(QStringLiteral("Arial"), QStringLiteral("arial.ttf"));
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
        int layer = -1;
        for (size_t k = 0; k < doc.layers().size(); ++k)
            if (doc.layers()[k].name == layerName)
                layer = int(k);
        if (layer < 0)
            layer = doc.AddLayer(layerName, o.Color >= 1 && o.Color <= 255 ? o.Color : 7);
        const int color = o.Color >= 1 && o.Color <= 255 ? o.Color : 256;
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
        cad::Entity e;
        e.layer = layer;
        e.color = color;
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
            e.text = o.Text;
            e.height = h;
            e.style = style;
            e.v = {at};
            doc.addEntity(e);
            ++added;
            if (options.markPoints) {
                cad::Entity p;
                p.type = cad::EntityType::Point;
                p.layer = layer;
                p.color = color;
                p.v = {v[0]};
                doc.addEntity(p);
                p.type = cad::EntityType::Arc;
                p.arcKind = cad::ArcKind::Circle;
                p.radius = 0.1;
                doc.addEntity(p);
                added += 2;
            }
            continue;
        }
        e.type = v.size() == 2 ? cad::EntityType::Line : cad::EntityType::Polyline;
        e.is3d = v.size() > 2;
        e.v = std::move(v);
        doc.addEntity(std::move(e));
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
