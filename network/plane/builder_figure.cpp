/*
 * Produces the sides of a network figure and exchanges them with a drawing. TuTaodohinh reads the
 * coordinate grid and lets FigureBuilder choose sides by distance; CapNhatDohinhtuluoi instead
 * recovers points and sides from blocks and lines in the drawing. Both then fill the side grid
 * before the angle grid, because the angle grid takes its starting size from the side grid.
 * Records keep north in X and east in Y while the drawing has east as x, so coordinates are
 * swapped on reading entities and on drawing lines.
 */
#include "network/plane/builder_figure.h"

#include "common/plane_geometry.h"
#include "drawing/point_blocks.h"
#include "network/plane/plane_document.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace plane {

using platform::cad::CadDocument;
using platform::cad::Entity;
using platform::cad::EntityType;

// Boxes without a readable number fall back to the defaults given here. The base side window is
// checked only when base sides are wanted.
FigureLimits ReadFigureLimits(const BuilderSettings& s)
{
    FigureLimits l;
    l.smax = DocSo(s.EditCanh, 350);
    l.smin = DocSo(s.Editcanh1, 20);
    l.bmax = DocSo(s.EditCanhgoc, 800);
    l.bmin = DocSo(s.EditCanhgoc1, 100);
    l.baseSides = s.CheckBoxCanhGoc;
    // The passes grow the windows in steps of the longest side.
    if (!(l.smax > 0))
        platform::fail(QStringLiteral("Cạnh dài nhất phải lớn hơn 0m, nhập lại ô \"Cạnh\""));
    if (l.smin > l.smax)
        platform::fail(QStringLiteral("Cạnh ngắn nhất lớn hơn cạnh dài nhất, nhập lại ô \"Cạnh\""));
    if (l.baseSides && l.bmin > l.bmax)
        platform::fail(QStringLiteral("Cạnh gốc ngắn nhất lớn hơn cạnh gốc dài nhất, nhập lại ô \"Cạnh gốc\""));
    return l;
}

namespace {

// The side list of a run with the indexes that answer the three side tests
// as the scans over the list would: the neighbours of every name (duplicate
// and triangle tests) and a uniform grid of the measured sides' cells
// (crossing test).
class FigureBuilder {
public:
    FigureBuilder(BuilderDocument& doc, const FigureLimits& limits, const FigureProgress& progress)
        : doc_(doc), L_(doc.ListPointMB), limits_(limits), progress_(progress)
    {
        // Maps a name to the first point that bears it, so points sharing a name share an id: A,
        // B, A give 0, 1, 0. The side tests then agree with an exact comparison of names.
        QHash<QString, int> first;
        for (int i = 0; i < int(L_.size()); ++i) {
            if (!first.contains(L_[i].T))
                first.insert(L_[i].T, i);
            nameId_.push_back(first.value(L_[i].T));
        }
        neighbours_.resize(L_.size());
        // Cells as wide as the longest measured side mean that such a side touches at most two
        // cells per axis, four in all. The minimum of 1 keeps the cells from becoming tiny.
        cell_ = std::max(limits.smax, 1.0);
    }

    std::vector<TTenCanh> sides;

    // One pass; `incomplete` takes only the points that still lack sides.
    void pass(double b, double s, bool incomplete)
    {
        const int n = int(L_.size());
        // Every pair comes up in both orders; once a side is added, the duplicate test rejects the
        // reverse.
        for (int i = 0; i < n; ++i) {
            if (incomplete) {
                const TPointMB& p = L_[i];
                // A new point needs two sides and a known point one. The counts are read when the
                // loop reaches the point, so sides added earlier in the same pass are included.
                if (!((!p.G && p.OK <= 1) || (p.G && p.OK == 0)))
                    continue;
            }
            if (doc_.stopped())
                return;
            for (int j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const TPointMB &a = L_[i], &c = L_[j];
                const double D = PlaneDistance(a.x, a.y, c.x, c.y);
                // With base sides on, a pair of known points is judged by the base window alone
                // and without the crossing test. With them off, it is treated like any other pair
                // and its side counts as measured.
                if (a.G && c.G && limits_.baseSides) {
                    if (D >= limits_.bmin && D <= b && (sides.empty() || (!duplicate(i, j) && !triangle(i, j))))
                        add(i, j, true);
                } else if (D >= limits_.smin && D <= s &&
                           (sides.empty() || (!duplicate(i, j) && !crosses(i, j) && !triangle(i, j)))) {
                    add(i, j, false);
                }
            }
        }
    }

private:
    // Looking from one end is enough, because add records each side at both names.
    bool duplicate(int i, int j) const { return neighbours_[nameId_[i]].count(nameId_[j]) > 0; }

    bool triangle(int i, int j) const
    {
        const int a = nameId_[i], b = nameId_[j];
        const auto& na = neighbours_[a];
        const auto& nb = neighbours_[b];
        // Walking the smaller set and probing the larger keeps the test cheap at points with many
        // sides.
        const auto& small = na.size() < nb.size() ? na : nb;
        const auto& large = na.size() < nb.size() ? nb : na;
        for (int c : small)
            if (c != a && c != b && large.count(c))
                return true;
        return false;
    }

    // Cell (1, 2) gives 4294967298, that is 2^32 + 2; the mask keeps a negative cy out of the
    // upper half. Distant cells may share a key, which merely adds candidates, since CatNhau makes
    // the decision.
    long long key(long long cx, long long cy) const { return (cx << 32) ^ (cy & 0xffffffffLL); }

    // Cells of a segment's box; false (no cell visited) for a box the
    // grid cannot cover, whose segment is then tested against all.
    template <typename F>
    bool cellsOf(double x1, double y1, double x2, double y2, F f) const
    {
        const auto num = [&](double v) {
            // Floor rather than truncation, so that -5 falls in cell -1 and not together with +5
            // in cell 0. The bound keeps the conversion to an integer within range.
            const double c = std::floor(v / cell_);
            return std::abs(c) < 1e15 ? static_cast<long long>(c) : 0LL;
        };
        const long long cx0 = num(std::min(x1, x2)), cx1 = std::max(cx0, num(std::max(x1, x2)));
        const long long cy0 = num(std::min(y1, y2)), cy1 = std::max(cy0, num(std::max(y1, y2)));
        // Limits one segment to 17 by 17 cells, so a very long one cannot flood the grid.
        if (cx1 - cx0 > 16 || cy1 - cy0 > 16)
            return false;
        for (long long cx = cx0; cx <= cx1; ++cx)
            for (long long cy = cy0; cy <= cy1; ++cy)
                f(key(cx, cy));
        return true;
    }

    // Two crossing segments share the cell that holds their intersection, so looking through the
    // candidate's own cells finds them. Sides too wide for the grid are tested separately.
    bool crosses(int i, int j)
    {
        const TPointMB &a = L_[i], &b = L_[j];
        // A new stamp makes all sides untested again without clearing seen_. New sides start at 0
        // and the first query uses 1.
        ++stamp_;
        bool hit = false;
        const auto test = [&](int s) {
            // A side listed in several cells is tested once per query. Answering false is right
            // here, since a hit would already have ended the search.
            if (seen_[s] == stamp_)
                return false;
            seen_[s] = stamp_;
            const TTenCanh& c = sides[s];
            // Base sides are in neither grid_ nor wide_; the check on c.G matters for the full
            // scan below.
            return !c.G && CatNhau(a.x, a.y, b.x, b.y, c.X1, c.Y1, c.X2, c.Y2);
        };
        for (int s : wide_)
            if (test(s))
                return true;
        const bool covered = cellsOf(a.x, a.y, b.x, b.y, [&](long long k) {
            // The cell walk cannot be broken off from inside the callback, so after a hit the
            // remaining calls return at once.
            if (hit)
                return;
            const auto it = grid_.find(k);
            if (it == grid_.end())
                return;
            for (int s : it->second)
                if (test(s)) {
                    hit = true;
                    return;
                }
        });
        // The candidate itself spans too many cells, so all sides are scanned; the stamp skips the
        // wide ones tested above.
        if (!covered)
            for (int s = 0; s < int(sides.size()) && !hit; ++s)
                hit = test(s);
        return hit;
    }

    // Keeps sides, seen_, the crossing index and neighbours_ in step. Leaving one out would make
    // later tests miss this side or index past the end of seen_.
    void add(int i, int j, bool base)
    {
        TPointMB &a = L_[i], &b = L_[j];
        TTenCanh s;
        s.T1 = a.T;
        s.X1 = a.x;
        s.Y1 = a.y;
        s.H1 = a.h;
        s.G1 = a.G;
        s.T2 = b.T;
        s.X2 = b.x;
        s.Y2 = b.y;
        s.H2 = b.h;
        s.G2 = b.G;
        s.G = base;
        sides.push_back(s);
        seen_.push_back(0);
        const int k = int(sides.size()) - 1;
        // A measured side goes either into its grid cells or, if cellsOf refuses it, into wide_.
        // Base sides enter neither, as they do not block crossings.
        if (!base && !cellsOf(a.x, a.y, b.x, b.y, [&](long long c) { grid_[c].push_back(k); }))
            wide_.push_back(k);
        neighbours_[nameId_[i]].insert(nameId_[j]);
        neighbours_[nameId_[j]].insert(nameId_[i]);
        // These counters live in the document's point list and drive the choice of points in the
        // incomplete pass.
        ++a.OK;
        ++b.OK;
        if (progress_)
            progress_((base ? QStringLiteral("Xử lý tạo cạnh gốc thứ: ") : QStringLiteral("Xử lý tạo cạnh thứ: ")) +
                      QString::number(sides.size()) + QStringLiteral(", Cạnh: ") + a.T + QStringLiteral("→") + b.T);
    }

    BuilderDocument& doc_;
    // A reference into the document: the list must not be resized or replaced while the builder is
    // in use, as nameId_ and neighbours_ follow its indexes.
    std::vector<TPointMB>& L_;
    FigureLimits limits_;
    FigureProgress progress_;
    std::vector<int> nameId_;
    // Indexed by name id, so of several points with one name just the first one's slot is used.
    std::vector<std::unordered_set<int>> neighbours_;
    std::unordered_map<long long, std::vector<int>> grid_;
    std::vector<int> wide_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    double cell_ = 100;
};

} // namespace

std::vector<TTenCanh> TaodohinhduongchuyentheoKC(BuilderDocument& doc, const FigureLimits& limits,
                                                 const FigureProgress& progress)
{
    if (doc.ListPointMB.empty())
        return {};
    FigureBuilder f(doc, limits, progress);
    double s = 0, b = 0;
    do {
        // The windows widen step by step so that short sides are taken first and longer ones must
        // fit around them. With 350 m and 800 m as maxima, s runs 100, 200, 300, 350 and b runs
        // about 229, 457, 686, 800, both reaching their limit in the same pass.
        s = limits.smax > s ? std::min(s + 100, limits.smax) : limits.smax;
        b = limits.bmax > b ? std::min(b + limits.bmax / limits.smax * 100, limits.bmax) : limits.bmax;
        f.pass(b, s, false);
    } while (s < limits.smax);
    f.pass(limits.bmax, limits.smax, true);
    // A member of a local object is not moved implicitly, so without std::move the whole list
    // would be copied.
    return std::move(f.sides);
}

std::vector<TTenCanh> TuTaodohinh(BuilderDocument& doc, const FigureProgress& progress)
{
    // Reading afresh also sets the side counters of all points back to 0, which the passes rely
    // on.
    DocBangToado(doc);
    if (doc.settings.RadioGroupDH != 1)
        return {};
    // Limits that cannot be used are reported here, before either result grid is touched.
    const FigureLimits limits = ReadFigureLimits(doc.settings);
    std::vector<TTenCanh> sides = TaodohinhduongchuyentheoKC(doc, limits, progress);
    if (sides.empty())
        return sides;
    GhiBangTencanh(doc, sides);
    std::vector<TTenGoc> stations;
    TaoTengoc(doc, sides, stations);
    GhiBangTengoc(doc, stations);
    return sides;
}

namespace {
// The farthest a point block of the figure may lie from the origin (m).
constexpr double kFarthestBlock = 1e15;
} // namespace

// Collects the point blocks first, then the lines whose two ends both lie on a block. It returns
// false without points or sides; ListPointMB then holds the blocks found, while the grids are
// unchanged.
bool CapNhatDohinhtuluoi(BuilderDocument& doc, const CadDocument& drawing,
                         const std::function<void(const QString&)>& duplicate)
{
    std::vector<TPointMB> points;
    drawing.forEachEntity([&](const Entity& e) {
        if (e.type != EntityType::Insert || !e.hasAttribs() || e.v.empty())
            return;
        QString name;
        bool known = false, tagged = false;
        for (const auto& a : e.attribs()) {
            const QString tag = a.tag().toUpper();
            if (tag == QStringLiteral("DESC") || tag == QStringLiteral("DESP") || tag == QStringLiteral("DCC2") ||
                tag == QStringLiteral("GPS")) {
                // If several of these tags occur, the last one supplies the name, but a GPS tag
                // anywhere makes the point known.
                name = a.value;
                tagged = true;
                if (tag == QStringLiteral("GPS"))
                    known = true;
            }
        }
        if (!tagged)
            name = e.attribs().front().value;
        name = name.trimmed();
        if (name.isEmpty())
            return;
        // A block beyond any survey (or at no number) is left out: its 1 m
        // cell would be no whole number of the grid's.
        if (!(std::abs(e.v[0].x) <= kFarthestBlock && std::abs(e.v[0].y) <= kFarthestBlock)) {
            if (duplicate)
                duplicate(QStringLiteral("Điểm: ") + name + QStringLiteral(" , tọa độ X=") +
                          QString::number(e.v[0].y, 'g', 6) + QStringLiteral(" Y=") + QString::number(e.v[0].x, 'g', 6) +
                          QStringLiteral(" vượt quá giới hạn, không lấy vào đồ hình lưới"));
            return;
        }
        TPointMB p;
        p.T = name;
        // The drawing's x is east and its y north: an insertion at (500000, 2300000) becomes x =
        // 2300000, y = 500000.
        p.x = e.v[0].y;
        p.y = e.v[0].x;
        p.h = e.v[0].z;
        p.G = known;
        points.push_back(p);
    });
    if (duplicate) {
        QHash<QString, std::vector<int>> byName;
        for (int i = 0; i < int(points.size()); ++i)
            byName[points[i].T.toUpper()].push_back(i);
        // Names are compared without regard to case, and j > i reports each pair once: three equal
        // names give 1-2, 1-3 and 2-3. The points themselves stay in the list.
        for (int i = 0; i < int(points.size()); ++i)
            for (int j : byName.value(points[i].T.toUpper()))
                if (j > i)
                    duplicate(QStringLiteral("Tên điểm: ") + points[i].T + QStringLiteral(" , thứ tự ") +
                              QString::number(i + 1) + QStringLiteral(" và ") + QString::number(j + 1) +
                              QStringLiteral(" \"\"!"));
    }
    doc.ListPointMB = points;
    if (points.empty())
        return false;
    // The first block within 0.0001 m of a line end, by a grid of 1 m cells.
    QHash<QPair<qint64, qint64>, std::vector<int>> cells;
    for (int i = 0; i < int(points.size()); ++i)
        cells[{qint64(std::floor(points[i].x)), qint64(std::floor(points[i].y))}].push_back(i);
    const auto at = [&](double X, double Y) {
        int best = -1;
        // no block lies beyond the blocks' bound, nor by a line end there
        if (!(std::abs(X) <= kFarthestBlock + 1 && std::abs(Y) <= kFarthestBlock + 1))
            return best;
        // The neighbouring cells are searched too, since 99.99996 and 100.00001 are within
        // tolerance but lie in cells 99 and 100. Taking the lowest index makes the result
        // independent of the order of the cells.
        const qint64 cx = qint64(std::floor(X)), cy = qint64(std::floor(Y));
        for (qint64 dx = -1; dx <= 1; ++dx)
            for (qint64 dy = -1; dy <= 1; ++dy)
                for (int i : cells.value({cx + dx, cy + dy}))
                    if (std::abs(points[i].x - X) < 0.0001 && std::abs(points[i].y - Y) < 0.0001 && (best < 0 || i < best))
                        best = i;
        return best;
    };
    std::vector<TTenCanh> sides;
    drawing.forEachEntity([&](const Entity& e) {
        if (e.type != EntityType::Line || e.v.size() < 2)
            return;
        const double X1 = e.v[0].y, Y1 = e.v[0].x, X2 = e.v[1].y, Y2 = e.v[1].x;
        // Lines of 10 m or less, including exactly 10, are not taken as sides.
        if (PlaneDistance(X1, Y1, X2, Y2) <= 10)
            return;
        const int a = at(X1, Y1), b = at(X2, Y2);
        if (a < 0 || b < 0)
            return;
        TTenCanh s;
        // Coordinates come from the blocks and not from the line ends, so sides meeting at a point
        // agree exactly.
        s.T1 = points[a].T, s.X1 = points[a].x, s.Y1 = points[a].y, s.H1 = points[a].h, s.G1 = points[a].G;
        s.T2 = points[b].T, s.X2 = points[b].x, s.Y2 = points[b].y, s.H2 = points[b].h, s.G2 = points[b].G;
        s.G = s.G1 && s.G2;
        sides.push_back(s);
    });
    if (sides.empty())
        return false;
    // CapNhatToadotuCanh appends, so the list is emptied first. Afterwards it holds just the
    // points that have a side; isolated blocks drop out.
    doc.ListPointMB.clear();
    CapNhatToadotuCanh(doc, sides);
    if (doc.GridTencanh.rowCount() < int(sides.size()) + 1)
        doc.GridTencanh.setRowCount(int(sides.size()) + 1);
    GhiBangTencanh(doc, sides);
    std::vector<TTenGoc> stations;
    TaoTengoc(doc, sides, stations);
    GhiBangTengoc(doc, stations);
    // From here on the figure is defined by the name tables, which is what the value 1 selects.
    if (!stations.empty())
        doc.settings.RadioGroupDH = 1;
    return true;
}

void RaidiemKC(BuilderDocument& doc, CadDocument& drawing, const QString& supportFolder)
{
    DocBangToado(doc);
    if (doc.ListPointMB.empty())
        return;
    double scale = DocSo(doc.settings.EditCC, 3);
    // DocSo uses its fallback when no number can be read, but a typed 0 comes through as 0 and
    // would shrink the symbols to nothing.
    if (scale == 0)
        scale = 3;
    drawing.AddLayer(QStringLiteral("DIEMKC"), 7, 1, 1);
    drawing.SetCurLayerByName(QStringLiteral("DIEMKC"));
    const QDir support(supportFolder);
    for (const char* block : {"dcc2", "gps"})
        if (drawing.GetBlockByName(QString::fromLatin1(block)) < 0) {
            // The support drawings are named in capitals on disk.
            const QString upper = support.filePath(QString::fromLatin1(block).toUpper() + QStringLiteral(".dxf"));
            const QString lower = support.filePath(QString::fromLatin1(block) + QStringLiteral(".dxf"));
            drawing.AddBlockFile(QFileInfo::exists(lower) ? lower : upper);
        }
    for (const TPointMB& p : doc.ListPointMB)
        drawing::InsertControlPointBlock(drawing, p.T, p.x, p.y, p.h, scale, 0,
                                         p.G ? QStringLiteral("GPS") : QStringLiteral("DCC2"),
                                         p.G ? QStringLiteral("gps") : QStringLiteral("dcc2"), 3);
    doc.OKInsertBM = true;
}

void XoaLuoiMB(CadDocument& drawing)
{
    // Ids are gathered first and erased afterwards, so the drawing is not changed while its
    // entities are being walked. Other kinds of entity on the layer remain.
    std::vector<platform::cad::EntityId> lines;
    drawing.forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Line && drawing.LayerGetName(e.layer) == QStringLiteral("LuoiMB"))
            lines.push_back(e.id);
    });
    for (auto id : lines)
        drawing.EntityErase(id);
}

// The old lines go before the check for an empty list, so passing no sides clears the drawn
// figure. Base sides are drawn as well.
void VeCanhDohinh(CadDocument& drawing, const std::vector<TTenCanh>& sides)
{
    XoaLuoiMB(drawing);
    if (sides.empty())
        return;
    drawing.AddLayer(QStringLiteral("LuoiMB"), 6, 1, 1);
    drawing.SetCurLayerByName(QStringLiteral("LuoiMB"));
    for (const TTenCanh& s : sides)
        drawing.AddLine(s.Y1, s.X1, s.H1, s.Y2, s.X2, s.H2);
}

// Draws the sides named in the grid, using positions from ListPointMB, which must have been filled
// beforehand. Lines already on the layer are kept.
void VeLuoiKiemtra(BuilderDocument& doc, CadDocument& drawing)
{
    if (!NotEmpty(doc.GridTencanh) || doc.ListPointMB.empty())
        return;
    drawing.AddLayer(QStringLiteral("LuoiMB"), 6, 1, 1);
    drawing.SetCurLayerByName(QStringLiteral("LuoiMB"));
    const platform::GridModel& g = doc.GridTencanh;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString a = Cleaned(g, 1, r), b = Cleaned(g, 2, r);
        if (a.isEmpty() || b.isEmpty())
            continue;
        const TPointMB *pa = nullptr, *pb = nullptr;
        // The first point with exactly this name is used; a row naming a point that is not in the
        // list draws nothing.
        for (const TPointMB& p : doc.ListPointMB) {
            if (!pa && p.T == a)
                pa = &p;
            if (!pb && p.T == b)
                pb = &p;
            if (pa && pb)
                break;
        }
        if (pa && pb)
            drawing.AddLine(pa->y, pa->x, pa->h, pb->y, pb->x, pb->h);
    }
}

} // namespace plane
