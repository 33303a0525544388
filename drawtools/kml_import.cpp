#include "drawtools/kml_import.h"

#include "common/column_rules.h"
#include "datum/exchange/drawing_labels.h"
#include "platform/cad/document.h"
#include "platform/cad/palette.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace drawtools {

using datum::exchange::TFeature;
using datum::exchange::TFeatureKind;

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
    return platform::cad::nearestAci(std::uint32_t(KmlColorToRGB(text, alpha)));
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

std::vector<TLineD> ListLineD(const datum::exchange::TFeatureRead& read)
{
    datum::exchange::TFeatureRead copy = read;
    return ListLineD(std::move(copy));
}

std::vector<TLineD> ListLineD(datum::exchange::TFeatureRead&& read)
{
    std::vector<TLineD> out;
    out.reserve(read.features.size());
    for (TFeature& f : read.features) {
        TLineD d;
        d.B = std::move(f.B);
        d.L = std::move(f.L);
        d.H = std::move(f.H);
        d.Net = f.width;
        d.BOut = f.outer;
        d.Bin = f.inner;
        d.polygon = f.polygon;
        if (!f.gpxLayer.isEmpty()) {
            d.Ten = f.name;
            d.Layer = f.gpxLayer;
            d.Text = f.kind == TFeatureKind::Point ? f.name : QString();
            d.Color = GarminColorToAci(f.garminColor);
        } else {
            d.Text = f.name;
            d.Color = f.styled ? KmlColorToAci(f.lineColor) : 7;
            d.Ten = f.styled ? f.styleKey : (f.kind == TFeatureKind::Point ? QStringLiteral("Point") : QStringLiteral("Line"));
            if (f.kind == TFeatureKind::Ring && f.fill) {
                d.F = true;
                d.CoLorF = KmlColorToAci(f.fillColor.isEmpty() ? f.lineColor : f.fillColor);
            }
            // The layer is the first word of the description, else the kind and colour.
            const QStringList words = SplitFields(f.description.simplified());
            d.Layer = words.isEmpty() ? QString() : words.first();
            if (d.Layer.isEmpty())
                d.Layer = (f.kind == TFeatureKind::Point ? QStringLiteral("Text") : QStringLiteral("Line")) + QString::number(d.Color);
        }
        out.push_back(std::move(d));
    }
    return out;
}

namespace {

// A label of an easting ("E 123456", "Y:567") stands across the map.
bool eastingLabel(const QString& t)
{
    return t.size() >= 4 && (t[0] == u'E' || t[0] == u'Y') && (t[1] == u' ' || t[1] == u':' || t[1] == u'=');
}

} // namespace

int DrawFeatures(platform::cad::CadDocument& doc, const std::vector<TLineD>& lines, TKmlTransform& t,
                 const TDrawFeaturesOptions& options)
{
    t.check();
    t.reset();
    const double height = options.textHeight > 0 ? options.textHeight : 2.0;
    const int before = doc.CountEntities();
    auto place = [&](const TLineD& d, size_t k, double& x, double& y, double& z) {
        double north = 0, east = 0, h = 0;
        if (!t.Wgs84ToDrawing(d.H[k], d.B[k], d.L[k], north, east, h))
            return false;
        x = east;
        y = north;
        z = h;
        return true;
    };
    auto addVertices = [&](const TLineD& d) {
        doc.ClearVertices();
        for (size_t k = 0; k < d.B.size(); ++k) {
            double x = 0, y = 0, z = 0;
            if (place(d, k, x, y, z))
                doc.AddVertex2(x, y, z, 0, d.Net / 10, d.Net / 10);
        }
    };
    doc.beginUndoGroup();
    try {
        const size_t count = lines.size();
        int shown = 0;
        for (size_t i = 0; i < count; ++i) {
            if (options.progress) {
                const int p = int(i * 100 / count);
                if (p > shown)
                    options.progress(shown = p);
            }
            if (options.stop && platform::pollStop(*options.stop))
                platform::fail(kStoppedReading);
            const TLineD& d = lines[i];
            const QString layer = d.Layer == QLatin1String("0") ? QStringLiteral("Layer0") : d.Layer;
            if (doc.layerIndex(layer) < 0)
                doc.AddLayer(layer, d.Color, 0, 0);
            doc.SetCurLayerByName(layer);
            doc.SetCurColor(d.Color);
            const size_t n = d.B.size();
            if (n == 1) {
                if (d.Text.isEmpty())
                    continue;
                const int style = datum::exchange::importLabelStyle(doc);
                doc.SetCurTStyleByName(QStringLiteral("Text"));
                double x = 0, y = 0, z = 0;
                if (d.B[0] == 0 || d.L[0] == 0 || !place(d, 0, x, y, z))
                    continue;
                doc.AddText2(datum::exchange::importLabelText(doc, style, d.Text), x, y, z, 0, height, 1,
                             eastingLabel(d.Text) ? 270 : 0, 0);
                if (options.pointMarks) {
                    doc.AddPoint(x, y, z);
                    doc.AddCircle(x, y, z, 0.1);
                }
            } else if (n == 2) {
                double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
                if (place(d, 0, x1, y1, z1) && place(d, 1, x2, y2, z2))
                    doc.AddLine(x1, y1, z1, x2, y2, z2);
            } else if (n > 2) {
                if (d.Bin && d.F && d.polygon >= 0)
                    continue;  // drawn with its polygon
                addVertices(d);
                if (d.F && d.BOut) {
                    doc.AddPolyline(0, true);
                    doc.AddHatchPath();
                    for (size_t j = i + 1; j < count; ++j) {
                        const TLineD& h = lines[j];
                        if (!h.F || h.BOut || (d.polygon >= 0 && h.polygon != d.polygon))
                            break;
                        if (h.Bin && h.B.size() >= 3) {
                            addVertices(h);
                            doc.AddPolyline(0, true);
                            doc.AddHatchPath();
                        }
                    }
                    doc.SetCurColor(d.CoLorF >= 0 ? d.CoLorF : d.Color);
                    doc.AddHatch(QStringLiteral("hatches.pat"), QString(), 1, 0);
                } else {
                    doc.AddPolyline(0, false);
                }
                doc.ClearVertices();
            }
        }
    } catch (...) {
        doc.ClearVertices();
        doc.endUndoGroup();
        throw;
    }
    doc.endUndoGroup();
    return doc.CountEntities() - before;
}

QString importedDrawingName(const QString& sourceFile)
{
    const QFileInfo fi(sourceFile);
    const QString base = fi.dir().filePath(fi.completeBaseName());
    QString name = base + QStringLiteral(".dxf");
    for (int k = 1; QFileInfo::exists(name); ++k)
        name = base + QStringLiteral("_%1.dxf").arg(k);
    return name;
}

} // namespace drawtools
