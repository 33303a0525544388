#include "datum/drawing_kml/kml_to_drawing.h"

#include "common/column_rules.h"
#include "datum/exchange/drawing_labels.h"
#include "datum/exchange/read_pages.h"
#include "platform/cad/document.h"
#include "platform/cad/entity.h"
#include "platform/cad/palette.h"
#include "platform/core/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace datum::drawing_kml {

namespace ex = datum::exchange;
namespace cad = platform::cad;

TImportRules brelkoImportRules()
{
    return {};
}

namespace {

// A label as the drawing holds it in the label style: a label of one line a
// text; one of more lines (a drawing's multi-line text written out) a
// multi-line text whose paragraphs are its lines, the signs its format codes
// take escaped, so the lines stay apart in the drawing and in its files.
QString drawnLabel(const cad::CadDocument& doc, int style, const QString& label, bool* lines)
{
    QString text = label;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    *lines = text.contains(u'\n');
    if (!*lines)
        return ex::importLabelText(doc, style, text);
    QStringList paragraphs;
    for (const QString& line : text.split(u'\n')) {
        QString p = ex::importLabelText(doc, style, line);
        p.replace(u'\\', QLatin1String("\\\\")).replace(u'{', QLatin1String("\\{")).replace(u'}', QLatin1String("\\}"));
        paragraphs << p;
    }
    return paragraphs.join(QLatin1String("\\P"));
}

} // namespace

TImportRules vostelImportRules()
{
    TImportRules r;
    r.colours = TImportRules::Colours::TrueColours;
    r.drawing = TImportRules::Drawing::Entities;
    return r;
}

// --- colours -----------------------------------------------------------------------

int KmlColorToRGB(const QString& text, int* alpha)
{
    if (alpha)
        *alpha = 255;
    const QString t = text.trimmed();
    if (t.size() != 8)
        return 0xFFFFFF;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return 0xFFFFFF;
    if (alpha)
        *alpha = int((v >> 24) & 0xFF);
    const int b = int((v >> 16) & 0xFF), g = int((v >> 8) & 0xFF), r = int(v & 0xFF);
    return (r << 16) | (g << 8) | b;
}

int KmlColorToAci(const QString& text, int* alpha)
{
    if (alpha)
        *alpha = 255;
    if (text.trimmed().size() != 8)
        return 7;
    return cad::nearestAci(std::uint32_t(KmlColorToRGB(text, alpha)));
}

int GarminColorToAci(const QString& name)
{
    static const std::map<QString, int> colours{
        {"Red", 1},       {"Yellow", 2},      {"Green", 3},      {"Cyan", 4},        {"Blue", 5},
        {"Magenta", 6},   {"DarkGray", 8},    {"LightGray", 9},  {"DarkRed", 14},    {"DarkYellow", 54},
        {"DarkGreen", 104}, {"DarkCyan", 134}, {"DarkBlue", 164}, {"DarkMagenta", 214}};
    const auto it = colours.find(name);
    return it == colours.end() ? 7 : it->second;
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

namespace {

bool isColumnChar(QChar c)
{
    if (c.isLetterOrNumber() || c.isMark())
        return true;
    return QStringLiteral("%*+-./=?_").contains(c);
}

// Colour index of 0xRRGGBB; 0 for none.
int indexOf(int rgb) { return rgb < 0 ? 0 : cad::nearestAci(std::uint32_t(rgb)); }

// The decimal colour number that names a layer: red in the low byte.
QString colourDigits(int rgb)
{
    if (rgb < 0)
        return QStringLiteral("0");
    return QString::number(((rgb >> 16) & 0xFF) + 256 * ((rgb >> 8) & 0xFF) + 65536 * (rgb & 0xFF));
}

// A label of an easting ("E 123456", "Y:567") stands across the map.
bool eastingLabel(const QString& t)
{
    return t.size() >= 4 && (t[0] == u'E' || t[0] == u'Y') && (t[1] == u' ' || t[1] == u':' || t[1] == u'=');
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

// --- the features ------------------------------------------------------------------

std::vector<TLineD> ListLineD(ex::TFeatureRead&& read, const TImportRules& rules, bool gpxFile)
{
    const bool trueColours = rules.colours == TImportRules::Colours::TrueColours;
    std::vector<TLineD> out;
    out.reserve(read.features.size());
    for (ex::TFeature& f : read.features) {
        if (trueColours && f.B.empty())
            continue;
        TLineD d;
        d.B = std::move(f.B);
        d.L = std::move(f.L);
        d.H = std::move(f.H);
        const bool single = f.kind == ex::TFeatureKind::Point;
        if (trueColours) {
            d.H.resize(d.B.size(), 0);
            d.L.resize(d.B.size(), 0);
            d.Color = 0;
            d.Ten = gpxFile || f.styleKey.isEmpty() ? f.name : f.styleKey;
            if (single)
                d.Text = f.name.trimmed();
            if (gpxFile) {
                d.Layer = f.gpxLayer.isEmpty() ? QStringLiteral("Text") : f.gpxLayer;
                d.Rgb = garminColourRgb(f.garminColor);
            } else {
                // The outline keeps its own colour; a style that colours only the
                // area colours the outline too.
                d.Rgb = kmlColourRgb(f.look.border);
                if (d.Rgb < 0)
                    d.Rgb = kmlColourRgb(f.lineColor);
                d.Net = f.width;
                d.BOut = f.outer;
                d.Bin = f.inner;
                d.polygon = f.polygon;
                if (f.kind == ex::TFeatureKind::Ring && f.fill) {
                    const int fill = kmlColourRgb(f.fillColor);
                    d.F = true;
                    d.RgbF = fill >= 0 ? fill : d.Rgb;
                    d.CoLorF = indexOf(d.RgbF);
                }
                d.Layer = firstWord(f.description);
                if (d.Layer.isEmpty())
                    d.Layer = (single ? QStringLiteral("Text") : QStringLiteral("Line")) + colourDigits(d.Rgb);
            }
            d.Color = indexOf(d.Rgb);
            out.push_back(std::move(d));
            continue;
        }
        d.Net = f.width;
        d.BOut = f.outer;
        d.Bin = f.inner;
        d.polygon = f.polygon;
        if (!f.gpxLayer.isEmpty()) {
            d.Ten = f.name;
            d.Layer = f.gpxLayer;
            d.Text = single ? f.name : QString();
            d.Color = GarminColorToAci(f.garminColor);
        } else {
            d.Text = f.name;
            d.Color = f.styled ? KmlColorToAci(f.lineColor) : 7;
            d.Ten = f.styled ? f.styleKey : (single ? QStringLiteral("Point") : QStringLiteral("Line"));
            if (f.kind == ex::TFeatureKind::Ring && f.fill) {
                d.F = true;
                d.CoLorF = KmlColorToAci(f.fillColor.isEmpty() ? f.lineColor : f.fillColor);
            }
            // The layer is the first word of the description, else the kind and colour.
            const QStringList words = SplitFields(f.description.simplified());
            d.Layer = words.isEmpty() ? QString() : words.first();
            if (d.Layer.isEmpty())
                d.Layer = (single ? QStringLiteral("Text") : QStringLiteral("Line")) + QString::number(d.Color);
        }
        out.push_back(std::move(d));
    }
    return out;
}

// --- the drawing -------------------------------------------------------------------

namespace {

// The points of a feature drawn for the last time, given back to the system
// behind the vertex being placed, so a long line's read points go as its
// drawn vertices fill and the two are never held whole together. Those
// values are read no more (the feature is let go once drawn).
class ReadBehind {
public:
    explicit ReadBehind(const TLineD* d) : d_(d)
    {
        if (d)
            for (int i = 0; i < 3; ++i)
                behind_[i] = ex::PagesBehind(at(i, 0));
    }
    void passed(size_t k)
    {
        if (d_)
            for (int i = 0; i < 3; ++i)
                behind_[i].passed(at(i, k));
    }

private:
    const char* at(int list, size_t k) const
    {
        const std::vector<double>& v = list == 0 ? d_->B : list == 1 ? d_->L : d_->H;
        return reinterpret_cast<const char*>(v.data() + std::min(k, v.size()));
    }

    const TLineD* d_;
    ex::PagesBehind behind_[3];
};

class Draw {
public:
    Draw(cad::CadDocument& doc, const std::vector<TLineD>& lines, const Wgs84ToDrawing& toDrawing,
         const TImportOptions& o)
        : doc_(doc), lines_(lines), to_(toDrawing), o_(o),
          height_(o.textHeight > 0 && std::isfinite(o.textHeight) ? o.textHeight : 2)
    {
    }

    // By the drawing's commands: feature i, or with its holes.
    void byCommands(size_t i);
    // As entities: feature i, or with its holes.
    void asEntities(size_t i);
    int added = 0;
    int labelStyle = -1;
    // Features let go once drawn: their points are given back as they are placed.
    bool consume = false;

private:
    bool place(const TLineD& d, size_t k, double& x, double& y, double& z) const
    {
        double px = 0, py = 0, pz = 0;
        if (!to_(d.B[k], d.L[k], d.H[k], px, py, pz))
            return false;
        x = px;
        y = py;
        z = pz;
        return true;
    }
    // The buffer made at the ring's size. `last`: as for placedVertices.
    void addVertices(const TLineD& d, bool last)
    {
        doc_.ClearVertices();
        doc_.ReserveVertices(d.B.size());
        ReadBehind behind(last && consume ? &d : nullptr);
        for (size_t k = 0; k < d.B.size(); ++k) {
            behind.passed(k);
            double x = 0, y = 0, z = 0;
            if (place(d, k, x, y, z))
                doc_.AddVertex2(x, y, z, 0, d.Net / 10, d.Net / 10);
        }
    }
    // The vertices of a line in the plane, in a list of their own size: a
    // long line goes into the drawing without the document's vertex buffer
    // growing by doubling and being copied into the polyline.
    // `last`: the feature's own drawing, after which its points are read no more.
    cad::VertexList placedVertices(const TLineD& d, bool last) const
    {
        cad::VertexList v;
        v.reserve(d.B.size());
        const double w = d.Net / 10;
        ReadBehind behind(last && consume ? &d : nullptr);
        for (size_t k = 0; k < d.B.size(); ++k) {
            behind.passed(k);
            double x = 0, y = 0, z = 0;
            if (place(d, k, x, y, z))
                v.push_back({x, y, z, 0, w, w});
        }
        return v;
    }
    // Each point of `o` in the plane, to `put`; a position no plane holds is passed over.
    template <typename Put>
    void placeEach(const TLineD& o, bool last, Put&& put) const
    {
        ReadBehind behind(last && consume ? &o : nullptr);
        for (size_t k = 0; k < o.B.size(); ++k) {
            behind.passed(k);
            double x = 0, y = 0, z = 0;
            if (!to_(o.B[k], o.L[k], o.H[k], x, y, z))
                platform::fail(QStringLiteral("Hệ tọa độ đang chọn không tính chuyển được từ WGS-84, chọn hệ tọa độ khác rồi vẽ lại."));
            // A position no plane holds (a latitude past the pole) is no vertex.
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
                put(x, y, z);
        }
    }
    cad::VertexList project(const TLineD& o, bool last) const;
    // The ring of `o` in the plane as a hatch boundary, at height 0, with no list between.
    cad::VertexList projectBoundary(const TLineD& o) const;

    cad::CadDocument& doc_;
    const std::vector<TLineD>& lines_;
    const Wgs84ToDrawing& to_;
    const TImportOptions& o_;
    const double height_;
};

void Draw::byCommands(size_t i)
{
    const TLineD& d = lines_[i];
    const QString layer = d.Layer == QLatin1String("0") ? QStringLiteral("Layer0") : d.Layer;
    if (doc_.layerIndex(layer) < 0)
        doc_.AddLayer(layer, d.Color, 0, 0);
    doc_.SetCurLayerByName(layer);
    doc_.SetCurColor(d.Color);
    const size_t n = d.B.size();
    if (n == 1) {
        if (d.Text.isEmpty())
            return;
        const int style = ex::importLabelStyle(doc_);
        doc_.SetCurTStyleByName(QStringLiteral("Text"));
        double x = 0, y = 0, z = 0;
        if (d.B[0] == 0 || d.L[0] == 0 || !place(d, 0, x, y, z))
            return;
        bool lines = false;
        const QString text = drawnLabel(doc_, style, d.Text, &lines);
        if (lines)
            doc_.AddMText(text, x, y, z, height_);
        else
            doc_.AddText2(text, x, y, z, 0, height_, 1, eastingLabel(d.Text) ? 270 : 0, 0);
        if (o_.pointMarks) {
            doc_.AddPoint(x, y, z);
            doc_.AddCircle(x, y, z, 0.1);
        }
    } else if (n == 2) {
        double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
        if (place(d, 0, x1, y1, z1) && place(d, 1, x2, y2, z2))
            doc_.AddLine(x1, y1, z1, x2, y2, z2);
    } else if (n > 2) {
        if (d.Bin && d.F && d.polygon >= 0)
            return;  // drawn with its polygon
        if (d.F && d.BOut) {
            // Each ring's buffer becomes its hatch boundary, and its polyline a copy of that.
            addVertices(d, true);
            doc_.AddPolylineOf(cad::VertexList(doc_.TakeHatchPath()), true);
            for (size_t j = i + 1; j < lines_.size(); ++j) {
                const TLineD& h = lines_[j];
                if (!h.F || h.BOut || (d.polygon >= 0 && h.polygon != d.polygon))
                    break;
                if (h.Bin && h.B.size() >= 3) {
                    addVertices(h, d.polygon >= 0);  // a hole of a polygon is drawn only here
                    doc_.AddPolylineOf(cad::VertexList(doc_.TakeHatchPath()), true);
                }
            }
            doc_.SetCurColor(d.CoLorF >= 0 ? d.CoLorF : d.Color);
            doc_.AddHatch(QStringLiteral("hatches.pat"), QString(), 1, 0);
            doc_.ClearVertices();
        } else {
            doc_.AddPolylineOf(placedVertices(d, true), false);
        }
    }
}

cad::VertexList Draw::project(const TLineD& o, bool last) const
{
    cad::VertexList v;
    v.reserve(o.B.size());
    placeEach(o, last, [&](double x, double y, double z) { v.push_back({x, y, z}); });
    return v;
}

// A hatch boundary: its closing vertex dropped.
void closeBoundary(cad::VertexList& b)
{
    if (b.size() > 3 && b.front().x == b.back().x && b.front().y == b.back().y)
        b.pop_back();
}

cad::VertexList Draw::projectBoundary(const TLineD& o) const
{
    cad::VertexList b;
    b.reserve(o.B.size());
    placeEach(o, false, [&](double x, double y, double) { b.push_back({x, y, 0, 0, 0, 0}); });
    if (b.size() < 3)
        b.clear();
    closeBoundary(b);
    return b;
}

void Draw::asEntities(size_t i)
{
    // A hatch boundary: the ring in the plane, its closing vertex dropped.
    const auto boundary = [](const cad::VertexList& ring) {
        cad::VertexList b;
        b.reserve(ring.size());
        for (const cad::Vertex& p : ring)
            b.push_back({p.x, p.y, 0, 0, 0, 0});
        closeBoundary(b);
        return b;
    };
    const TLineD& o = lines_[i];
    QString layerName = o.Layer.isEmpty() ? QStringLiteral("0") : o.Layer;
    if (layerName == QLatin1String("0"))
        layerName = QStringLiteral("Layer0");
    int layer = doc_.layerIndex(layerName);  // by the table's hash, not a scan
    // The file's exact colour goes beside its nearest index.
    const std::uint32_t trueColor = o.Rgb >= 0 ? std::uint32_t(o.Rgb) & 0xFFFFFFu : cad::kNoTrueColor;
    if (layer < 0) {
        layer = doc_.AddLayer(layerName, o.Color >= 1 && o.Color <= 255 ? o.Color : 7);
        if (cad::hasTrueColor(trueColor) && o.Color >= 1 && o.Color <= 255) {
            cad::Layer l = doc_.layers()[size_t(layer)];
            l.trueColor = trueColor;
            doc_.setLayer(layer, l);
        }
    }
    const int color = o.Color >= 1 && o.Color <= 255 ? o.Color : 256;
    // A label at 0 latitude or longitude is no placed point (read before the points go).
    const bool atZero = !o.B.empty() && (o.B[0] == 0 || o.L[0] == 0);
    cad::VertexList v = project(o, true);
    cad::Entity e;
    e.layer = layer;
    e.color = color;
    if (color != 256)
        e.setTrueColor(trueColor);
    e.setLineweight(nearestLineweight(o.Net / 10));
    if (v.empty())
        return;
    if (v.size() == 1) {
        if (o.Text.isEmpty() || atZero)
            return;
        cad::Vertex at = v[0];
        const double h = height_;
        // Coordinate labels stand off their point, as they did in the file's viewer.
        const QString& t = o.Text;
        if (t.size() > 5 && QStringLiteral(":= ").contains(t[1]) && t.back() >= u'0' && t.back() <= u'9') {
            const QChar c = t[0].toUpper();
            if (c == u'Y' || c == u'E')
                at.y -= o_.gpxFile ? 1.5 * h : h / 2;
            else if ((c == u'X' || c == u'N') && o_.gpxFile)
                at.y += h / 2;
        }
        bool lines = false;
        e.shape().text = drawnLabel(doc_, labelStyle, o.Text, &lines);
        e.type = lines ? cad::EntityType::MText : cad::EntityType::Text;
        if (lines)
            e.shape().align = 1;  // top left, as a multi-line text stands by default
        e.shape().height = h;
        e.shape().style = labelStyle;
        e.v = {cad::PolyVertex{at.x, at.y, at.z}};
        doc_.addEntity(e);
        ++added;
        if (o_.pointMarks) {
            cad::Entity p;
            p.type = cad::EntityType::Point;
            p.layer = layer;
            p.color = color;
            if (color != 256)
                p.setTrueColor(trueColor);
            p.v = {cad::PolyVertex{v[0].x, v[0].y, v[0].z}};
            doc_.addEntity(p);
            p.type = cad::EntityType::Arc;
            p.shape().arcKind = cad::ArcKind::Circle;
            p.shape().radius = 0.1;
            doc_.addEntity(p);
            added += 2;
        }
        return;
    }
    const bool hatched = o.F && o.BOut && v.size() >= 3;
    std::vector<cad::VertexList> loops;
    if (hatched)
        loops.push_back(boundary(v));
    e.type = v.size() == 2 ? cad::EntityType::Line : cad::EntityType::Polyline;
    e.is3d = v.size() > 2;
    e.v = std::move(v);
    doc_.addEntity(std::move(e));
    ++added;
    if (!hatched)
        return;
    // The holes of the polygon follow its outer ring.
    for (size_t j = i + 1; j < lines_.size(); ++j) {
        const TLineD& hole = lines_[j];
        if (!hole.F || hole.BOut || !hole.Bin || hole.polygon != o.polygon)
            break;
        if (hole.B.size() < 3)
            continue;
        cad::VertexList hb = projectBoundary(hole);
        if (!hb.empty())
            loops.push_back(std::move(hb));
    }
    cad::Entity hatch;
    hatch.type = cad::EntityType::Hatch;
    hatch.layer = layer;
    hatch.color = o.CoLorF >= 1 && o.CoLorF <= 255 ? o.CoLorF : color;
    if (o.CoLorF >= 1 && o.CoLorF <= 255)
        hatch.setTrueColor(std::uint32_t(o.RgbF) & 0xFFFFFFu);
    else if (color != 256)
        hatch.setTrueColor(trueColor);
    hatch.closed = true;
    hatch.shape().sx = 1;
    hatch.shape().rotation = 0;
    hatch.ext().name = QStringLiteral("ANSI31");
    hatch.ext().paths = std::move(loops);
    doc_.addEntity(std::move(hatch));
    ++added;
}

} // namespace

namespace {

// `owned`: the same list, its features let go one by one as they are drawn.
int drawAll(cad::CadDocument& doc, const std::vector<TLineD>& lines, std::vector<TLineD>* owned,
            const Wgs84ToDrawing& toDrawing, const TImportRules& rules, const TImportOptions& options)
{
    const bool entities = rules.drawing == TImportRules::Drawing::Entities;
    if (entities && lines.empty())
        return 0;
    Draw draw(doc, lines, toDrawing, options);
    draw.consume = owned != nullptr;
    if (entities)
        draw.labelStyle = ex::importLabelStyle(doc);
    const int before = doc.CountEntities();
    int lastPercent = entities ? -1 : 0;
    if (!entities)
        doc.beginUndoGroup();
    {
        // The drawing grows once to what the features draw: one object each,
        // a named point two more with its marks, a filled ring its hatch.
        size_t drawn = 0;
        for (const TLineD& d : lines)
            drawn += d.B.size() == 1 ? (options.pointMarks ? 3 : 1) : d.F && d.BOut && d.B.size() >= 3 ? 2 : 1;
        doc.reserveEntities(drawn);
    }
    try {
        const size_t n = lines.size();
        for (size_t i = 0; i < n; ++i) {
            const int percent = int(i * 100 / n);
            if (percent > lastPercent && options.progress) {
                lastPercent = percent;
                options.progress(percent);
            }
            if (options.stopRequested && options.stopRequested())
                platform::fail(options.stopMessage);
            if (entities)
                draw.asEntities(i);
            else
                draw.byCommands(i);
            // Only the features after it are read from here on (a polygon's holes).
            if (owned)
                (*owned)[i] = TLineD{};
        }
    } catch (...) {
        if (!entities) {
            doc.ClearVertices();
            doc.endUndoGroup();
        }
        throw;
    }
    if (entities) {
        if (options.progress)
            options.progress(0);
        return draw.added;
    }
    doc.endUndoGroup();
    return doc.CountEntities() - before;
}

} // namespace

int DrawFeatures(cad::CadDocument& doc, const std::vector<TLineD>& lines, const Wgs84ToDrawing& toDrawing,
                 const TImportRules& rules, const TImportOptions& options)
{
    return drawAll(doc, lines, nullptr, toDrawing, rules, options);
}

int DrawFeatures(cad::CadDocument& doc, std::vector<TLineD>&& lines, const Wgs84ToDrawing& toDrawing,
                 const TImportRules& rules, const TImportOptions& options)
{
    std::vector<TLineD> taken = std::move(lines);
    return drawAll(doc, taken, &taken, toDrawing, rules, options);
}

} // namespace datum::drawing_kml
