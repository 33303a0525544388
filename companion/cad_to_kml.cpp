// The drawing-to-KML run: one walk over the model space (references opened
// up) hands every figure, label and image to the one KML/GPX writer of the
// exchange codec, which streams it to the file.

#include "companion/cad_to_kml.h"

#include "datum/exchange/exchange.h"
#include "datum/exchange/survey_points.h"

#include "platform/archive/archive.h"
#include "platform/cad/block_walk.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf_mtext.h"
#include "platform/cad/palette.h"
#include "platform/cad/tables.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace companion {

using platform::cad::ArcKind;
using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;
using platform::cad::Point3;
using platform::cad::Vertex;
using platform::cad::WalkPlace;

namespace ex = datum::exchange;

int alphaOfPercent(double percent)
{
    return std::clamp(int(platform::roundHalfEven(percent * 255.0 / 100.0)), 0, 255);
}

QString KmlColor(quint32 color, int alpha)
{
    QString digits = QString::number(color, 16).toLower();
    digits = digits.size() < 6 ? digits.rightJustified(6, QLatin1Char('0')) : digits.left(6);
    return QStringLiteral("%1").arg(std::clamp(alpha, 0, 255), 2, 16, QLatin1Char('0')) + digits;
}

quint32 rgbToBgr(quint32 rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

quint32 aciToBgr(int index)
{
    return rgbToBgr(platform::cad::aciToRgb(index));
}

QString kmlOutputPath(const QString& drawingPath, int output)
{
    const QFileInfo fi(drawingPath);
    const QString ext = output == TKmlRunOptions::KMZ ? QStringLiteral(".kmz")
                        : output == TKmlRunOptions::GPX ? QStringLiteral(".gpx")
                                                        : QStringLiteral(".kml");
    QString base = fi.fileName();
    const int dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return fi.dir().filePath(base + ext);
}

QChar coordinateLabel(const QString& text)
{
    if (text.size() <= 5)
        return {};
    const QChar second = text.at(1), last = text.back();
    if ((second != u' ' && second != u':' && second != u'=') || last < u'0' || last > u'9')
        return {};
    return text.front().toUpper();
}

QString joinAttributePair(const QString& firstTag, const QString& first, const QString& secondTag,
                          const QString& second)
{
    const QString a = firstTag.toUpper(), b = secondTag.toUpper();
    if (a == QLatin1String("ELT") && b == QLatin1String("ELP"))
        return second.startsWith(u'.') ? first + second : first + u'.' + second;
    if ((a == QLatin1String("STAMAN") && b == QLatin1String("STAPRE")) ||
        (a == QLatin1String("LEFT") && b == QLatin1String("RIGHT")))
        return first + u'+' + second;
    if (a == QLatin1String("RELEV") && b == QLatin1String("LELEV"))
        return first + (second.size() > 1 && second.startsWith(u'.') ? second.mid(1) : second);
    return {};
}

namespace {

bool isFirstHalf(const QString& tag)
{
    const QString t = tag.toUpper();
    return t == QLatin1String("ELT") || t == QLatin1String("STAMAN") || t == QLatin1String("LEFT") ||
           t == QLatin1String("RELEV");
}

// Points of a figure in drawing units: x east, y north.
struct Pts {
    std::vector<Point3> p;
    void add(double x, double y, double z) { p.push_back({x, y, z}); }
};

constexpr int kCircleParts = 48;

int partsOf(double sweepRad)
{
    return std::max(1, int(std::ceil(kCircleParts * std::fabs(sweepRad) / (2 * M_PI) - 1e-9)));
}

void arcPoints(Pts& out, double cx, double cy, double z, double r, double startRad, double sweepRad, bool skipFirst)
{
    const int n = partsOf(sweepRad);
    for (int k = skipFirst ? 1 : 0; k <= n; ++k) {
        const double t = startRad + sweepRad * k / n;
        out.add(cx + r * std::cos(t), cy + r * std::sin(t), z);
    }
}

// A polyline's points, its bulged segments divided (48 parts a full turn).
void polylinePoints(const std::vector<Vertex>& v, bool closed, Pts& out)
{
    if (v.empty())
        return;
    out.add(v[0].x, v[0].y, v[0].z);
    const size_t segments = closed ? v.size() : v.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& a = v[i];
        const Vertex& b = v[(i + 1) % v.size()];
        if (a.bulge != 0 && std::isfinite(a.bulge)) {
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len > 0) {
                const double theta = 4 * std::atan(a.bulge);
                const double r = len / (2 * std::fabs(std::sin(theta / 2)));
                const double h = len * (1 - a.bulge * a.bulge) / (4 * a.bulge);
                const double cx = (a.x + b.x) / 2 - dy / len * h, cy = (a.y + b.y) / 2 + dx / len * h;
                const double start = std::atan2(a.y - cy, a.x - cx);
                const int n = partsOf(theta);
                for (int k = 1; k < n; ++k) {
                    const double t = start + theta * k / n;
                    out.add(cx + r * std::cos(t), cy + r * std::sin(t), a.z + (b.z - a.z) * k / n);
                }
            }
        }
        out.add(b.x, b.y, b.z);
    }
}

// Corners of a kept SOLID, TRACE or 3DFACE (groups 10..13, 20..23, 30..33),
// in block units.
bool keptCorners(const Entity& e, QByteArray& kind, Point3 c[4])
{
    if (e.type != EntityType::Unknown || !e.extra || e.extra->raw.empty() || e.extra->raw[0].first != 0)
        return false;
    kind = e.extra->raw[0].second.trimmed().toUpper();
    if (kind != "SOLID" && kind != "TRACE" && kind != "3DFACE")
        return false;
    int got = 0;
    for (const auto& [code, value] : e.extra->raw) {
        const int k = code % 10, axis = code / 10;
        if (axis < 1 || axis > 3 || k > 3)
            continue;
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            continue;
        (axis == 1 ? c[k].x : axis == 2 ? c[k].y : c[k].z) = v;
        if (axis == 1)
            got = std::max(got, k + 1);
    }
    if (got < 3)
        return false;
    if (got == 3)
        c[3] = c[2];
    return true;
}

bool collected(const Entity& e)
{
    switch (e.type) {
    case EntityType::Point:
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Image:
    case EntityType::Hatch:
    case EntityType::Leader:
    case EntityType::Multiline:
    case EntityType::Rectangle:
        return true;
    case EntityType::Insert:
        return e.hasAttribs();
    case EntityType::Unknown: {
        QByteArray kind;
        Point3 c[4];
        return keptCorners(e, kind, c);
    }
    default:
        return false;
    }
}

} // namespace

struct TCADToKML::Impl {
    const CadDocument& doc;
    TKmlRunOptions o;
    TKmlRunHost host;
    bool gpx = false;
    std::unique_ptr<ex::TKmlDocumentWriter> kml;
    std::unique_ptr<ex::TGpxDocumentWriter> gpxw;
    QString kmlPath;        // the KML being written (inside the staging folder for a KMZ)
    QString imagesFolder;   // KML: "Images" beside the file
    struct ImageFile { QString member, source; };
    std::vector<ImageFile> images;
    QSet<QString> imageNames;
    QString drawingFolder;
    // The run's state.
    QString layer;
    int colorIndex = 7;                                       // the nearest index (GPX names it)
    std::uint32_t trueColor = platform::cad::kNoTrueColor;   // KML styles take it first
    qint64 total = 0, done = 0;
    int lastPercent = 0;
    int placemarks = 0, drawOrder = 0;
    int skipDeeperThan = -1;
    int droppedPolygons = 0;  // polygons of fewer than three corners, not written  // GPX: the depth of the survey point whose block is being walked
    struct Pending {
        QString text, tag;
        double B = 0, L = 0, H = 0;
    } pending;

    Impl(const CadDocument& d, TKmlRunOptions opts, TKmlRunHost h) : doc(d), o(std::move(opts)), host(std::move(h)) {}

    void toWgs(double x, double y, double z, double& B, double& L) const
    {
        B = L = 0;
        if (!host.toWgs84 || !host.toWgs84(y, x, z, B, L) || !std::isfinite(B) || !std::isfinite(L))
            B = L = 0;
    }
    QElapsedTimer sinceStopCheck;
    void Prossesing()
    {
        // The window is let work (and the stop button seen) every few tens of
        // milliseconds, not at every placemark.
        if (host.stopRequested && (!sinceStopCheck.isValid() || sinceStopCheck.elapsed() >= 30)) {
            sinceStopCheck.start();
            if (host.stopRequested())
                throw platform::Abort();
        }
        ++done;
        ++placemarks;
        if (total > 0 && host.progress) {
            const int percent = int(std::min<qint64>(100, done * 100 / total));
            if (percent > lastPercent) {
                lastPercent = percent;
                host.progress(percent);
            }
        }
    }
    bool layerShown(int index) const
    {
        const platform::cad::Layer* l = doc.GetLayerByID(index);
        return l && l->visible && !l->frozen;
    }
    QString fontOf(int style) const
    {
        const platform::cad::TextStyle* s = doc.textStyle(style);
        return s ? s->font : QString();
    }
    double widthOf(const Entity& e) const
    {
        int lw = e.lineweight;
        if (lw == -1)
            if (const platform::cad::Layer* l = doc.GetLayerByID(e.layer))
                lw = l->lineweight;
        const double w = lw > 0 ? lw / 100.0 : 0;
        return std::clamp(w, o.widthMin, std::max(o.widthMin, o.widthMax));
    }

    quint32 colorBgr() const
    {
        return platform::cad::hasTrueColor(trueColor) ? rgbToBgr(trueColor) : aciToBgr(colorIndex);
    }

    // A line figure: its points converted, then a track or a placemark.
    void figure(const Pts& pts, bool closed, double width, bool filled)
    {
        if (pts.p.size() < 2)
            return;
        std::vector<double> B, L, H;
        B.reserve(pts.p.size());
        L.reserve(pts.p.size());
        H.reserve(pts.p.size());
        for (const Point3& q : pts.p) {
            double b, l;
            toWgs(q.x, q.y, q.z, b, l);
            B.push_back(b);
            L.push_back(l);
            H.push_back(q.z);
        }
        Prossesing();
        if (gpx) {
            gpxw->WriteGpxTrack(B, L, colorIndex);
            return;
        }
        const QString color = KmlColor(colorBgr(), o.lineAlpha);
        const QString fill = filled ? color : QString();
        const ex::TKmlStyleNames s = kml->RegisterStyleK(color, fill, closed ? 2 : 1, filled ? 1 : 0,
                                                         platform::formatGeneral(width), closed);
        if (!kml->WriteLinePlacemark(B, L, H, s.Name, s.NameU, layer, filled) && filled) {
            ++droppedPolygons;
            --placemarks;
        }
    }

    void label(const QString& text, double x, double y, double z, bool symbol)
    {
        double B, L;
        toWgs(x, y, z, B, L);
        labelAt(text, B, L, z, symbol);
    }
    void labelAt(const QString& text, double B, double L, double H, bool symbol)
    {
        if (gpx) {
            Prossesing();
            // A label's elevation is its height in the drawing, not its text read as a number.
            gpxw->WriteGpxWaypoint(text, B, L, H != 0 ? std::optional<double>(H) : std::nullopt);
            return;
        }
        Prossesing();
        const QString icon = symbol && o.symbols ? o.symbolUrl : QString();
        const ex::TKmlStyleNames s = kml->RegisterStyleP(KmlColor(colorBgr(), o.lineAlpha), icon);
        kml->WritePointPlacemark(text, s.NameU, layer, H, L, B);
    }
    // A text placed as a label; KML moves coordinate labels 2 units off their line.
    void textLabel(const QString& text, double x, double y, double z, bool shift)
    {
        if (shift && !gpx) {
            const QChar c = coordinateLabel(text);
            if (c == u'X' || c == u'N')
                y += 2;
            else if (c == u'Y' || c == u'E')
                y -= 2;
        }
        label(text, x, y, z, false);
    }

    void attribute(const QString& tag, const QString& value, const Point3& at)
    {
        if (isFirstHalf(tag)) {
            pending.text = value;
            pending.tag = tag;
            toWgs(at.x, at.y, at.z, pending.B, pending.L);
            pending.H = at.z;
            return;
        }
        if (!pending.text.isEmpty() && !pending.tag.isEmpty()) {
            const QString joined = joinAttributePair(pending.tag, pending.text, tag, value);
            if (!joined.isEmpty()) {
                double B, L;
                toWgs(at.x + 2, at.y, at.z, B, L);
                labelAt(joined, (pending.B + B) / 2, L, at.z, false);
                pending = {};
                return;
            }
        }
        // A single attribute is placed as a text is, coordinate labels moved in both outputs.
        double y = at.y;
        const QChar c = coordinateLabel(value);
        if (c == u'X' || c == u'N')
            y += 2;
        else if (c == u'Y' || c == u'E')
            y -= 2;
        label(value, at.x, y, at.z, false);
    }

    void hatch(const Entity& e)
    {
        if (!e.extra)
            return;
        std::vector<std::vector<std::pair<double, double>>> rings;
        for (const std::vector<Vertex>& path : e.extra->paths) {
            Pts pts;
            polylinePoints(path, true, pts);
            std::vector<std::pair<double, double>> ring;
            // Every ring point counts, those of drawings near the origin too.
            for (const Point3& q : pts.p) {
                double B, L;
                toWgs(q.x, q.y, 0, B, L);
                ring.emplace_back(B, L);
            }
            if (ring.size() >= 3 && ring.front() != ring.back())
                ring.push_back(ring.front());
            if (!ring.empty())
                rings.push_back(std::move(ring));
        }
        if (gpx || rings.empty())
            return;
        Prossesing();
        const QString color = KmlColor(colorBgr(), o.lineAlpha);
        const QString fill = KmlColor(colorBgr(), o.fillAlpha);
        const ex::TKmlStyleNames s = kml->RegisterStyleK(color, fill, 2, 1, QStringLiteral("0"));
        if (!kml->WritePolygonPlacemark(rings, s.Name, s.NameU, layer)) {
            ++droppedPolygons;
            --placemarks;
        }
    }

    void image(const Entity& e)
    {
        if (gpx || !e.extra || e.v.empty())
            return;
        QString stored = e.extra->name.trimmed();
        stored.replace(u'\\', u'/');
        // A name that climbs out of its folder is not followed.
        if (stored.isEmpty() || stored.split(u'/').contains(QStringLiteral("..")))
            return;
        const QString source = QFileInfo(stored).isAbsolute() ? stored : QDir(drawingFolder).filePath(stored);
        const QFileInfo fi(source);
        if (!fi.isFile())
            return;
        const QString bare = fi.fileName();
        if (!platform::isPlainMemberName(bare))
            return;
        ++drawOrder;
        const EntityExtraView x{e};
        const double w = x.width(), h = x.height();
        const Vertex& p = e.v.front();
        const Point3 c0{p.x, p.y, p.z};
        const Point3 c1{p.x + x.ux() * w, p.y + x.uy() * w, p.z};
        const Point3 c2{p.x + x.vx() * h, p.y + x.vy() * h, p.z};
        const Point3 c3{c1.x + x.vx() * h, c1.y + x.vy() * h, p.z};
        double B[4], L[4];
        const Point3 cs[4] = {c0, c1, c2, c3};
        for (int k = 0; k < 4; ++k)
            toWgs(cs[k].x, cs[k].y, cs[k].z, B[k], L[k]);
        const double north = (B[2] + B[3]) / 2, south = (B[0] + B[1]) / 2;
        const double east = (L[1] + L[3]) / 2, west = (L[0] + L[2]) / 2;
        QString href;
        if (o.output == TKmlRunOptions::KMZ) {
            href = bare;
            if (!imageNames.contains(bare)) {
                imageNames.insert(bare);
                images.push_back({bare, source});
            }
        } else {
            href = QStringLiteral("Images/") + bare;
            // A copy beside the KML, where its reference finds it; a file of
            // the user's of that name stays as it is.
            if (QDir().mkpath(imagesFolder)) {
                const QString target = QDir(imagesFolder).filePath(bare);
                if (!QFileInfo::exists(target))
                    QFile::copy(source, target);
            }
        }
        QString name = bare;
        if (const int dot = name.lastIndexOf(u'.'); dot > 0)
            name.truncate(dot);
        kml->WriteGroundOverlay(name, north, south, east, west, int(std::lround(w)), drawOrder, href);
        ++placemarks;
    }

    struct EntityExtraView {
        const Entity& e;
        double width() const { return e.extra->param0 > 0 ? e.extra->param0 : 1; }
        double height() const { return e.extra->param1 > 0 ? e.extra->param1 : 1; }
        double ux() const { return e.extra->ux; }
        double uy() const { return e.extra->uy; }
        double vx() const { return e.extra->vx; }
        double vy() const { return e.extra->vy; }
    };

    void collect(const Entity& e, const WalkPlace& place)
    {
        switch (e.type) {
        case EntityType::Point:
            if (!e.v.empty()) {
                label(QString(), e.v[0].x, e.v[0].y, e.v[0].z, true);
            }
            break;
        case EntityType::Line:
            if (e.v.size() >= 2) {
                Pts pts;
                pts.add(e.v[0].x, e.v[0].y, e.v[0].z);
                pts.add(e.v[1].x, e.v[1].y, e.v[1].z);
                figure(pts, false, widthOf(e), false);
            }
            break;
        case EntityType::Polyline:
        case EntityType::Leader:
        case EntityType::Multiline: {
            Pts pts;
            polylinePoints(e.v, e.closed, pts);
            const double w = std::clamp(e.shape().width, o.widthMin, std::max(o.widthMin, o.widthMax));
            figure(pts, e.closed && e.type == EntityType::Polyline, e.type == EntityType::Polyline ? w : widthOf(e), false);
            break;
        }
        case EntityType::Rectangle: {
            Pts pts;
            polylinePoints(e.v, true, pts);
            figure(pts, true, widthOf(e), false);
            break;
        }
        case EntityType::Arc: {
            if (e.v.empty())
                break;
            Pts pts;
            const double cx = e.v[0].x, cy = e.v[0].y, z = e.v[0].z;
            bool closed = false;
            if (e.shape().arcKind == ArcKind::Circle) {
                arcPoints(pts, cx, cy, z, e.shape().radius, e.shape().startAngle * M_PI / 180, 2 * M_PI, false);
                closed = true;
            } else if (e.shape().arcKind == ArcKind::Arc) {
                arcPoints(pts, cx, cy, z, e.shape().radius, e.shape().startAngle * M_PI / 180, e.shape().sweep * M_PI / 180, false);
            } else if (e.extra) {
                const double mx = e.extra->majorX, my = e.extra->majorY, r = e.extra->ratio;
                double t0 = e.extra->param0, t1 = e.extra->param1;
                if (t1 <= t0)
                    t1 += 2 * M_PI;
                closed = std::fabs(t1 - t0 - 2 * M_PI) < 1e-9;
                const int n = partsOf(t1 - t0);
                for (int k = 0; k <= n; ++k) {
                    const double t = t0 + (t1 - t0) * k / n;
                    pts.add(cx + mx * std::cos(t) - r * my * std::sin(t), cy + my * std::cos(t) + r * mx * std::sin(t), z);
                }
            }
            figure(pts, closed, widthOf(e), false);
            break;
        }
        case EntityType::Text: {
            if (e.v.empty())
                break;
            Vertex at = e.v[0];
            if (platform::cad::TextAlign::horizontal(e.shape().align) != 0 && e.v.size() > 1 && e.v[1].x != 0 && e.v[1].y != 0)
                at = e.v[1];
            const QString text = platform::cad::TCVN3ToUnicode(fontOf(e.shape().style), e.shape().text, o.codePage).trimmed();
            textLabel(text, at.x, at.y, at.z, true);
            break;
        }
        case EntityType::MText:
            if (!e.v.empty()) {
                // The label shows the text's words, its format codes left out.
                // A viewer shows its lines; a receiver shows a name on one line.
                const QString plain = platform::cad::dxf_detail::mtextLines(e.shape().text).join(gpx ? u' ' : u'\n');
                textLabel(platform::cad::TCVN3ToUnicode(fontOf(e.shape().style), plain, o.codePage), e.v[0].x, e.v[0].y,
                          e.v[0].z, false);
            }
            break;
        case EntityType::Insert:
            if (gpx && e.hasAttribs() && !e.v.empty()) {
                // A survey point is one waypoint: its number, at its height; its
                // symbol's strokes are no tracks.
                std::vector<std::pair<QString, QString>> pairs;
                for (const platform::cad::AttribValue& a : e.attribs())
                    pairs.emplace_back(a.tag, platform::cad::TCVN3ToUnicode(fontOf(a.style), a.value, o.codePage));
                const QString blockName = e.shape().block >= 0 ? doc.BlockGetName(e.shape().block) : QString();
                if (const auto w = ex::surveyWaypoint(blockName, pairs)) {
                    const Vertex& p = e.v[0];
                    const double z = w->height.value_or(p.z);
                    double B, L;
                    toWgs(p.x, p.y, z, B, L);
                    Prossesing();
                    gpxw->WriteGpxWaypoint(w->name, B, L, w->height || p.z != 0 ? std::optional<double>(z) : std::nullopt);
                    skipDeeperThan = place.depth;
                    break;
                }
            }
            if (e.hasAttribs())
                for (const platform::cad::AttribValue& a : e.attribs()) {
                    if (a.flags & 1)
                        continue;
                    const QString value = platform::cad::TCVN3ToUnicode(fontOf(a.style), a.value, o.codePage);
                    attribute(a.tag, value, a.position);
                }
            break;
        case EntityType::Hatch:
            hatch(e);
            break;
        case EntityType::Image:
            image(e);
            break;
        case EntityType::Unknown: {
            QByteArray kind;
            Point3 c[4];
            if (!keptCorners(e, kind, c))
                break;
            Pts pts;
            for (int k : {0, 1, 3, 2}) {
                const Point3 q = place.apply(c[k].x, c[k].y, c[k].z);
                pts.add(q.x, q.y, q.z);
            }
            if (kind == "3DFACE")
                figure(pts, false, widthOf(e), false);
            else
                figure(pts, true, widthOf(e), true);
            break;
        }
        default:
            break;
        }
    }

    void walk()
    {
        total = 0;
        platform::cad::forEachWorldEntity(doc, [&](const Entity& e, int lay, int, const WalkPlace&) {
            if (collected(e) && (!o.visibleOnly || layerShown(lay)))
                ++total;
        });
        if (total == 0)
            total = doc.CountEntities();
        skipDeeperThan = -1;
        platform::cad::forEachWorldEntity(doc, [&](const Entity& e, int lay, int color, const WalkPlace& place) {
            if (skipDeeperThan >= 0 && place.depth > skipDeeperThan)
                return;  // inside a survey point's block
            skipDeeperThan = -1;
            if (!collected(e) || (o.visibleOnly && !layerShown(lay)))
                return;
            layer = ex::CleanKmlText(doc.LayerGetName(lay));
            trueColor = place.trueColor;
            colorIndex = platform::cad::hasTrueColor(trueColor) ? platform::cad::nearestAci(trueColor) : color;
            collect(e, place);
        });
    }

    ex::TKmlDocumentOptions kmlOptions(const QString& name) const
    {
        ex::TKmlDocumentOptions k;
        k.documentName = name;
        k.lineAlpha = o.lineAlpha;
        k.fillAlpha = o.fillAlpha;
        // Widths are held in the page's limits as they are collected.
        k.widthMin = 0;
        k.widthMax = 1e9;
        k.fillAllPolygons = o.fillAll;
        k.extrude = o.extrude;
        k.altitudeMode = o.altitudeMode;
        k.symbols = o.symbols;
        k.iconForEveryPointStyle = true;
        k.threeDigitStyleIds = true;
        k.heightDecimals = 3;
        const platform::cad::Box box = doc.GetExtentRect();
        if (box.valid()) {
            const double cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
            k.diagonal = std::hypot(box.maxX - box.minX, box.maxY - box.minY);
            if (cx != 0 && cy != 0) {
                toWgs(cx, cy, 0, k.centreB, k.centreL);
                k.centreKnown = k.centreB != 0 || k.centreL != 0;
            }
        }
        return k;
    }
};

TCADToKML::TCADToKML(const CadDocument& doc, TKmlRunOptions options, TKmlRunHost host)
    : d_(new Impl(doc, std::move(options), std::move(host)))
{
}

TCADToKML::~TCADToKML() { delete d_; }

TKmlRunResult TCADToKML::run(const QString& drawingPath)
{
    return d_->o.output == TKmlRunOptions::GPX ? CadToGPX(drawingPath) : CadToKML(drawingPath);
}

TKmlRunResult TCADToKML::CadToKML(const QString& drawingPath)
{
    Impl& d = *d_;
    d.gpx = false;
    if (d.o.output == TKmlRunOptions::GPX)
        d.o.output = TKmlRunOptions::KML;
    const bool kmz = d.o.output == TKmlRunOptions::KMZ;
    const QString target = kmlOutputPath(drawingPath, d.o.output);
    const QString kmlName = QFileInfo(kmlOutputPath(drawingPath, TKmlRunOptions::KML)).fileName();
    d.drawingFolder = QFileInfo(drawingPath).absolutePath();
    d.imagesFolder = QDir(d.drawingFolder).filePath(QStringLiteral("Images"));
    // A KMZ's KML is written in a private folder and packed from there.
    QTemporaryDir stage;
    if (kmz && !stage.isValid())
        platform::fail(QStringLiteral("Không tạo được thư mục tạm để ghi KMZ"));
    d.kmlPath = kmz ? stage.filePath(kmlName) : target;
    d.kml = std::make_unique<ex::TKmlDocumentWriter>(d.kmlPath, d.kmlOptions(kmlName));
    d.walk();
    if (d.host.status)
        d.host.status(kmz ? QStringLiteral("Đang ghi dữ liệu định dạng KML và nén KMZ")
                          : QStringLiteral("Đang ghi dữ liệu định dạng KML"));
    d.kml->finish();
    d.kml.reset();
    if (kmz) {
        if (d.host.status)
            d.host.status(QStringLiteral("Đang nén dữ liệu định dạng KMZ..."));
        // zlib's default level: 2 % larger than the highest, in a third of its time.
        platform::ZipWriter zip(target, platform::ZipWriter::kDefaultLevel);
        zip.addFile(kmlName, d.kmlPath);
        for (const Impl::ImageFile& f : d.images)
            zip.addFile(f.member, f.source);
        zip.commit();
    }
    return {target, d.placemarks, d.drawOrder, d.droppedPolygons};
}

TKmlRunResult TCADToKML::CadToGPX(const QString& drawingPath)
{
    Impl& d = *d_;
    d.gpx = true;
    d.o.output = TKmlRunOptions::GPX;
    const QString target = kmlOutputPath(drawingPath, TKmlRunOptions::GPX);
    ex::TGpxDocumentOptions g;
    g.makerUrl = d.o.makerUrl;
    g.start = d.o.clock.isValid() ? d.o.clock : QDateTime::currentDateTimeUtc();
    const platform::cad::Box box = d.doc.GetExtentRect();
    if (box.valid()) {
        d.toWgs(box.maxX, box.maxY, 0, g.maxLat, g.maxLon);
        d.toWgs(box.minX, box.minY, 0, g.minLat, g.minLon);
        g.boundsKnown = g.maxLat != 0 && g.maxLon != 0 && g.minLat != 0 && g.minLon != 0;
    }
    d.gpxw = std::make_unique<ex::TGpxDocumentWriter>(target, g);
    d.walk();
    if (d.host.status)
        d.host.status(QStringLiteral("Đang ghi dữ liệu định dạng GPX"));
    d.gpxw->finish();
    d.gpxw.reset();
    return {target, d.placemarks, 0};
}

} // namespace companion
