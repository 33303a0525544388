/*
 * Fills polygons with numbered survey point blocks and reads control heights from the drawing. A
 * fill takes its nodes from RegionNodes, settles an elevation from the model or from
 * InsertControlHeight, and passes the result to PointInserter::insert, which loads the block's DXF
 * when the drawing lacks the block. One PointInserter carries block indices and the random
 * generator through a fill. The settings object is shared state that fills write to: the counter
 * advances, a size of 0 becomes 2, and FillRegionsAtTheirControl replaces the control height.
 */
#include "terrain/point_insertion.h"

#include "drawing/point_blocks.h"

#include "terrain/surface_limits.h"
#include "terrain/tin_drawing.h"

#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace terrain {
namespace {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

const char* const kBlockNames[3] = {"point", "pointx", "pointx1"};

int roundEven(double v) { return int(platform::roundHalfEven(v)); }

// Inside by the half-open crossing rule: a node whose test ray would pass
// through a corner is counted right (a corner-crossing ray is miscounted by
// the strict segment test).
bool inside(double n, double e, const std::vector<double>& X, const std::vector<double>& Y, double, double)
{
    return InsidePolygon(n, e, X, Y);
}

} // namespace

bool InsertStepsValid(const PointInsertSettings& s, QString* message)
{
    // The smallest step is spacing minus offset, so 20 with 5 gives at least 15 and passes, while
    // 5 with 5 is refused because its steps could shrink to 0. NaN fails the comparisons and is
    // refused too.
    if (s.InsertSpacing > 0 && s.InsertSpacing > s.InsertRandomOffset && s.InsertRandomOffset >= 0) return true;
    if (message)
        *message = QStringLiteral("Khoảng cách giữa các điểm phải lớn hơn 0 và lớn hơn chênh lệch khoảng cách ngẫu nhiên !");
    return false;
}

// Keeps references, so the document and settings must outlive the inserter. The clock seed makes
// repeated fills differ.
PointInserter::PointInserter(CadDocument& doc, PointInsertSettings& settings)
    : doc_(doc), s_(settings), rng_(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()))
{
}

int PointInserter::uniform(int lo, int hi)
{
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(rng_);
}

bool PointInserter::insert(int kind, double x, double y, double z, const QString& name, int decimals)
{
    if (kind < 0 || kind > 2) return false;
    // -2 means not looked up yet and -1 means no file was found. The failure is kept as well, so a
    // file added later is not noticed by this inserter.
    if (blocks_[kind] == -2) {
        // The block file is added once per fill, not before every point.
        const QString folder = s_.SupportFolder.isEmpty() ? platform::programPath(QStringLiteral("Support")) : s_.SupportFolder;
        // A definition already in the drawing wins over the file on disk.
        blocks_[kind] = doc_.GetBlockByName(QLatin1String(kBlockNames[kind]));
        if (blocks_[kind] < 0) {
            const QDir dir(folder);
            QString file;
            for (const QString& entry : dir.entryList(QDir::Files))
                if (QFileInfo(entry).completeBaseName().compare(QLatin1String(kBlockNames[kind]), Qt::CaseInsensitive) == 0 &&
                    QFileInfo(entry).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0)
                    file = dir.filePath(entry);
            blocks_[kind] = file.isEmpty() ? -1 : doc_.AddBlockFile(file);
        }
    }
    if (blocks_[kind] < 0) return false;
    // The survey point inserters of the drawing write the attributes, so a
    // POINTX1 gets its fraction without the point as everywhere else.
    const QString block = QLatin1String(kBlockNames[kind]);
    const auto id = kind == 0 ? drawing::InsertSurveyPointBlock(doc_, block, x, y, z, s_.InsertPointSize,
                                                                s_.InsertPointRotation, name, QString(), decimals)
                              : drawing::InsertPointxBlock(doc_, name, x, y, z, s_.InsertPointSize,
                                                           s_.InsertPointRotation, QString(), block, decimals);
    return id != 0;
}

std::vector<std::pair<double, double>> RegionNodes(const std::vector<double>& X, const std::vector<double>& Y,
                                                   const PointInsertSettings& s, PointInserter& in)
{
    std::vector<std::pair<double, double>> nodes;
    if (std::min(X.size(), Y.size()) < 3 || !InsertStepsValid(s, nullptr)) return nodes;
    double Xmax, Ymax, Xmin, Ymin;
    GetMaxAndMin(X, Y, Xmax, Ymax, Xmin, Ymin);
    const double sp = s.InsertSpacing, o = s.InsertRandomOffset;
    // Steps are drawn in whole centimetres with hi excluded: spacing 20 and offset 5 give 1500 to
    // 2499, that is 15.00 to 24.99 m.
    const int lo = roundEven((sp - o) * 100), hi = roundEven((sp + o) * 100);
    double base = Xmin - sp, n = Xmin;
    do {
        base += sp;
        double e = Ymin;
        do {
            const double d1 = in.uniform(lo, hi) / 100.0;
            const double d2 = in.uniform(lo, hi) / 100.0;
            // The northing is offset from the row's base, so its random part does not build up
            // from row to row, whereas the easting accumulates its steps. With Xmin 0 and spacing
            // 20, offset 5, rows lie at 15.00 to 24.99, then 35.00 to 44.99.
            n = base + d2;
            e += d1;
            if (inside(n, e, X, Y, Xmax, Ymax)) nodes.push_back({n, e});
        } while (e < Ymax);
    } while (n < Xmax);
    return nodes;
}

bool ChendiemDTM(const TDTM& dtm, CadDocument& doc, PointInsertSettings& s, int mode, double pickedX, double pickedY,
                 int number, double* zOut)
{
    if (!dtm.hasTriangles() || mode < 110 || mode > 112) return false;
    double z;
    if (!dtm.ElevationAt(pickedX, pickedY, z)) return false;
    // Set before the insertion, so the caller gets the elevation even if the block cannot be
    // placed.
    if (zOut) *zOut = z;
    PointInserter in(doc, s);
    // insert takes the northing first, hence the swapped pick; modes 110, 111 and 112 become kinds
    // 0, 1 and 2.
    return in.insert(mode - 110, pickedY, pickedX, z, QString::number(number), s.InsertPointDecimals);
}

void PointInserter::useRegionLayer()
{
    doc_.SetCurLayer(EnsureLayer(doc_, QStringLiteral("DiemBD"), 7));
    doc_.SetCurColor(256);
}

int FillRegionFromModel(const TDTM& dtm, PointInserter& in, PointInsertSettings& s, const std::vector<double>& X,
                        const std::vector<double>& Y)
{
    if (!dtm.hasTriangles()) return 0;
    in.useRegionLayer();
    if (s.InsertPointSize == 0) s.InsertPointSize = 2;
    int placed = 0;
    for (const auto& [n, e] : RegionNodes(X, Y, s, in)) {
        // Counted before the model lookup, so a node outside the model uses up a number: of three
        // nodes with the second outside, the placed points are 1 and 3 when the counter began at
        // 0.
        ++s.InsertPointCounter;
        double z;
        if (!dtm.ElevationAt(e, n, z)) continue;
        if (s.AdjustToSurface) {
            const double J = s.InsertSurfaceJitter;
            // The jitter is given in centimetres and drawn in millimetres: J = 3 gives -30 to 29,
            // so z moves by -0.030 to +0.029 m.
            z += in.uniform(roundEven(-10 * J), roundEven(10 * J)) / 1000.0;
        }
        if (in.insert(s.BlockKind, n, e, z, QString::number(s.InsertPointCounter), 2)) ++placed;
        platform::pumpEvents();
    }
    return placed;
}

int FillRegionAtControl(PointInserter& in, PointInsertSettings& s, const std::vector<double>& X,
                        const std::vector<double>& Y)
{
    if (s.InsertPointSize == 0) s.InsertPointSize = 2;
    in.useRegionLayer();
    int placed = 0;
    const double D = s.InsertHeightDeviation;
    for (const auto& [n, e] : RegionNodes(X, Y, s, in)) {
        ++s.InsertPointCounter;
        // D = 0.20 draws -20 to 19, so heights run from 0.20 m below the control to 0.19 m above
        // it; D = 0 gives the control height itself.
        const double z = s.InsertControlHeight + in.uniform(roundEven(-100 * D), roundEven(100 * D)) / 100.0;
        if (in.insert(s.BlockKind, n, e, z, QString::number(s.InsertPointCounter), 2)) ++placed;
        platform::pumpEvents();
    }
    return placed;
}

// The position is the entity's first vertex, so one without vertices is refused. z may be
// overwritten even when the result is false, while northing and easting are set on success only.
bool ControlElevationOf(const CadDocument& doc, const Entity& e, double& z, double& northing, double& easting)
{
    if (e.v.empty()) return false;
    QString text;
    if (e.type == EntityType::Text || e.type == EntityType::MText) {
        text = doc.displayText(e).trimmed();
    } else if (e.type == EntityType::Insert && e.hasAttribs()) {
        const QString block = doc.BlockGetName(e.shape().block).toUpper();
        QString whole, fraction;
        for (const auto& a : e.attribs()) {
            if (block == QLatin1String("POINTX")) {
                // POINTX keeps the point in its fraction, so "12" and ".35" join to 12.35, and the
                // whole part in RELEV. loses its last character, the trailing point of "12.".
                if (a.tag() == QLatin1String("ELT")) whole = a.value;
                else if (a.tag() == QLatin1String("RELEV.")) whole = a.value.left(a.value.size() - 1);
                else if (a.tag() == QLatin1String("ELP") || a.tag() == QLatin1String(".LELEV")) fraction = a.value;
            } else if (block == QLatin1String("POINTX1")) {
                if (a.tag() == QLatin1String("ELT")) whole = a.value;
                else if (a.tag() == QLatin1String("ELP")) fraction = QLatin1Char('.') + a.value;
            } else if (QStringList{"POINT", "POINT1", "POINT2", "POINT3"}.contains(block) && a.tag() == QLatin1String("ELEV")) {
                text = a.value.trimmed();
            }
        }
        if (!whole.isEmpty() && !fraction.isEmpty()) text = (whole + fraction).trimmed();
    } else {
        return false;
    }
    bool ok = false;
    z = platform::parseDouble(text, &ok);
    if (!ok || !std::isfinite(z)) return false;
    northing = e.v[0].y;
    easting = e.v[0].x;
    return true;
}

int SelectVungChenDiem(const CadDocument& doc, std::vector<tDiemB>& regions)
{
    int added = 0;
    for (auto id : doc.selection()) {
        const Entity* e = doc.entity(id);
        if (!e || e->type != EntityType::Polyline || e->v.size() < 3) continue;
        tDiemB r;
        for (const auto& v : e->v) {
            r.X.push_back(v.y);
            r.Y.push_back(v.x);
        }
        // Regions match on identical coordinates in the same order, so the same outline started at
        // another vertex is added as a new region.
        const bool known = std::any_of(regions.begin(), regions.end(),
                                       [&](const tDiemB& o) { return o.X == r.X && o.Y == r.Y; });
        if (known) continue;
        regions.push_back(std::move(r));
        ++added;
    }
    return added;
}

bool FirstControlElevationIn(const CadDocument& doc, const std::vector<double>& X, const std::vector<double>& Y,
                             double& z)
{
    if (std::min(X.size(), Y.size()) < 3) return false;
    bool found = false;
    doc.forEachEntity([&](const Entity& e) {
        double h, n, east;
        // The callback cannot stop the walk, so the flag makes later entities return at once and
        // keeps the first match.
        if (found || !ControlElevationOf(doc, e, h, n, east) || !InsidePolygon(n, east, X, Y)) return;
        z = h;
        found = true;
    });
    return found;
}

int FillRegionsAtTheirControl(CadDocument& doc, PointInserter& in, PointInsertSettings& s, std::vector<tDiemB>& regions)
{
    struct Found { double z, n, e; };
    // Heights are collected before filling starts, because the fills add blocks that carry
    // elevations themselves and could otherwise be met as controls while the drawing is being
    // walked.
    std::vector<Found> found;
    doc.forEachEntity([&](const Entity& e) {
        Found f;
        if (ControlElevationOf(doc, e, f.z, f.n, f.e)) found.push_back(f);
    });
    int placed = 0;
    for (const Found& f : found) {
        for (tDiemB& r : regions) {
            // A region is filled once: a second height inside it passes on to another region that
            // contains it, or is left unused.
            if (r.Chen || std::min(r.X.size(), r.Y.size()) < 3) continue;
            double Xmax, Ymax, Xmin, Ymin;
            GetMaxAndMin(r.X, r.Y, Xmax, Ymax, Xmin, Ymin);
            if (!inside(f.n, f.e, r.X, r.Y, Xmax, Ymax)) continue;
            s.InsertControlHeight = f.z;
            placed += FillRegionAtControl(in, s, r.X, r.Y);
            r.Chen = true;
            break;
        }
    }
    // Regions without a control height are dropped too, so a further run needs a new selection.
    regions.clear();
    return placed;
}

} // namespace terrain
