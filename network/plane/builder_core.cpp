/*
 * Moves network data between the grids of a BuilderDocument and plain records. DocBangToado reads
 * the coordinate grid into ListPointMB, TaoTengoc combines that list with a side list into angle
 * stations, and the GhiBang functions write sides and stations to their grids. ListPointMB is the
 * shared state, so it must be filled before TaoTengoc runs. CapNhatToadotuCanh goes the other way,
 * from side ends to the list and the coordinate grid. The side tests, length texts and file name
 * helpers at the end keep no state between calls.
 */
#include "network/plane/builder_core.h"

#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/plane_geometry.h"
#include "network/plane/plane_document.h"
#include "platform/core/dialogs.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace plane {

using platform::GridModel;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Row 0 holds the headings and column 0 the row numbers, which is why the loops over data start at
// 1.
void prepare(GridModel& g, const QStringList& headers)
{
    g.setFixedRows(1);
    g.setFixedColumns(1);
    g.setCheckTexts(QStringLiteral("1"), QStringLiteral("0"));
    SetHeaders(g, headers);
}

void numberRows(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        g.setCell(0, r, QString::number(r));
}

// An existing box keeps its state, so a row comes out unticked only if its old box was removed
// first, as clearData does.
void unticked(GridModel& g, int r)
{
    if (!g.hasCheckBox(kKnownColumn, r))
        g.addCheckBox(kKnownColumn, r, false);
}

// Row numbers, headings and the grid's current size stay; a grid that has grown is emptied, not
// shrunk.
void clearData(GridModel& g)
{
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 1; c < g.columnCount(); ++c) {
            if (g.hasCheckBox(c, r))
                g.removeCheckBox(c, r);
            g.setCell(c, r, QString());
            g.setCellColor(c, r, platform::kGridWindow);
            g.removeComment(c, r);
        }
}

QString fixedText(double v, int d) { return platform::formatFixed(v, d, 3); }

} // namespace

BuilderDocument::BuilderDocument()
{
    prepare(Gridtoado, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("X-Bắc(m)"),
                        QStringLiteral("Y-Đông(m)"), QStringLiteral("Độ cao"), QStringLiteral("Điểm gốc")});
    prepare(Gridtengoc, {QStringLiteral("TT"), QStringLiteral("Điểm trái"), QStringLiteral("Điểm giữa"),
                         QStringLiteral("Điểm phải")});
    prepare(GridTencanh, {QStringLiteral("TT"), QStringLiteral("Điểm đầu"), QStringLiteral("Điểm cuối")});
    clear();
}

bool BuilderDocument::modified() const { return Gridtoado.modified() || Gridtengoc.modified() || GridTencanh.modified(); }

void BuilderDocument::setModified(bool on)
{
    for (GridModel* g : {&Gridtoado, &Gridtengoc, &GridTencanh})
        g->setModified(on);
}

// The boxes come back after clearData has removed them, and the modified marks are reset last so
// that the writes to the grids do not leave a new document marked as changed. The settings are
// kept.
void BuilderDocument::clear()
{
    Filename.clear();
    for (GridModel* g : {&Gridtoado, &Gridtengoc, &GridTencanh}) {
        clearData(*g);
        numberRows(*g);
    }
    for (int r = 1; r < Gridtoado.rowCount(); ++r)
        unticked(Gridtoado, r);
    setModified(false);
    ListPointMB.clear();
    Icao = Igoc = 0;
    OKInsertBM = false;
    FilledHeights.clear();
}

// The upper bound also respects a smaller grid: with 6 rows in total, rows 1 to 5 are looked at.
bool NotEmpty(const GridModel& grid)
{
    for (int r = 1; r <= std::min(15, grid.rowCount() - 1); ++r)
        if (!grid.cell(1, r).trimmed().isEmpty())
            return true;
    return false;
}

// Resets the results of the previous read, collects the complete rows, fills missing heights, then
// checks the number of known points. With too few known points the list stays filled, so Loi is
// what tells a caller about it.
void DocBangToado(BuilderDocument& doc)
{
    doc.ListPointMB.clear();
    doc.Igoc = doc.Icao = 0;
    doc.OKInsertBM = false;
    doc.Loi = false;
    doc.FilledHeights.clear();
    GridModel& g = doc.Gridtoado;
    const QString caption = QStringLiteral("Bảng tọa độ");
    for (int r = 1; r < g.rowCount(); ++r) {
        // An incomplete row is passed over without a message, so list positions and grid rows can
        // drift apart: if row 3 lacks a Y, row 4 becomes list index 2.
        if (Cleaned(g, 1, r).isEmpty() || Cleaned(g, 2, r).isEmpty() || Cleaned(g, 3, r).isEmpty())
            continue;
        TPointMB p;
        p.T = g.cell(1, r).trimmed();
        p.x = GridCellToFloat(g, 2, r, caption);
        p.y = GridCellToFloat(g, 3, r, caption);
        // A height of 0 stands for no height, so a typed 0 is not counted in Icao and is filled
        // like an empty cell.
        if (!Cleaned(g, 4, r).isEmpty()) {
            p.h = GridCellToFloat(g, 4, r, caption);
            if (p.h != 0)
                ++doc.Icao;
        }
        bool ticked = false;
        // The row counts as known only if both the call's result and the state it hands back are
        // true.
        p.G = g.getCheckBoxState(kKnownColumn, r, &ticked) && ticked;
        if (p.G)
            ++doc.Igoc;
        doc.ListPointMB.push_back(p);
    }
    std::vector<TPointMB>& L = doc.ListPointMB;
    const int n = int(L.size());
    // With no height there is nothing to interpolate from, and with all present nothing to fill.
    // Icao keeps the number of heights read, without the filled ones.
    if (doc.Icao > 0 && doc.Icao < n) {
        // Missing heights along the list: inner points between their
        // neighbours with heights, the ends extrapolated from the two
        // nearest; a height filled in this pass counts for later points.
        const auto earlier = [&](int from) {
            for (int k = from; k >= 0; --k)
                if (L[k].h != 0)
                    return k;
            return -1;
        };
        const auto later = [&](int from) {
            for (int k = from; k < n; ++k)
                if (L[k].h != 0)
                    return k;
            return -1;
        };
        for (int i = 0; i < n; ++i) {
            if (L[i].h != 0)
                continue;
            int A = -1, B = -1;
            // For the last point, B is the nearest earlier height and A the next one before it. B
            // = 0 has nothing before it, hence the test B > 0.
            if (i == n - 1) {
                B = earlier(i - 1);
                A = B > 0 ? earlier(B - 1) : -1;
            } else if (i == 0) {
                // The first point mirrors this: B is the nearest later height and A the one after
                // B, so the point lies beyond B as seen from A.
                B = later(1);
                A = B >= 0 ? later(B + 1) : -1;
            } else {
                A = earlier(i - 1);
                B = later(i + 1);
            }
            // A point without two reference heights stays at 0; if the whole list has a single
            // height, nothing is filled.
            if (A < 0 || B < 0)
                continue;
            const double dAB = PlaneDistance(L[A].x, L[A].y, L[B].x, L[B].y);
            // Two reference points at the same position would make the division below a division
            // by zero.
            if (dAB == 0)
                continue;
            // Linear in the straight plan distance from A. With heights 10 at A and 14 at B, 200 m
            // apart, a point 50 m from A gets 11; an end point 300 m from A gets 16.
            L[i].h = L[A].h + (L[B].h - L[A].h) * PlaneDistance(L[A].x, L[A].y, L[i].x, L[i].y) / dAB;
            doc.FilledHeights << L[i].T;
        }
    }
    if (doc.Igoc <= 1) {
        doc.Loi = true;
        const QString hint = QStringLiteral("Hãy tích vào cột điểm gốc, dòng là điểm gốc, sau đó thực hiện lại");
        platform::showMessage(kBuilderCaption,
                              (doc.Igoc == 0 ? QStringLiteral("Chưa chọn điểm gốc  \"%1\"?")
                                             : QStringLiteral("Mới chọn có 01 điểm gốc  \"%1\"?"))
                                  .arg(hint),
                              platform::DialogIcon::Warning);
    }
}

// Stations are appended in list order, so the caller passes an empty vector. Neighbours are found
// by exact name through the two indexes, not by position.
void TaoTengoc(BuilderDocument& doc, const std::vector<TTenCanh>& sides, std::vector<TTenGoc>& stations)
{
    // The sides that end and start at each name, in list order.
    QHash<QString, std::vector<int>> ending, starting;
    for (int k = 0; k < int(sides.size()); ++k) {
        ending[sides[k].T2].push_back(k);
        starting[sides[k].T1].push_back(k);
    }
    for (const TPointMB& p : doc.ListPointMB) {
        if (doc.stopped())
            return;
        TTenGoc s;
        s.G = p.T;
        s.GG = p.G;
        s.Xg = p.x;
        s.Yg = p.y;
        // Index of the side whose known start point becomes the backsight; when several sides
        // qualify, the last one in list order wins.
        int back = -1;
        for (int k : ending.value(p.T)) {
            const TTenCanh& c = sides[k];
            s.T << c.T1;
            s.x.push_back(c.X1);
            s.y.push_back(c.Y1);
            s.GP.push_back(c.G1);
            if (c.G1)
                back = k;
        }
        for (int k : starting.value(p.T)) {
            const TTenCanh& c = sides[k];
            // A pair of points listed in both directions would otherwise give the same neighbour
            // twice.
            if (s.T.contains(c.T2))
                continue;
            s.T << c.T2;
            s.x.push_back(c.X2);
            s.y.push_back(c.Y2);
            s.GP.push_back(c.G2);
        }
        // One direction alone makes no angle.
        if (s.T.size() < 2)
            continue;
        if (back >= 0) {
            s.hu = sides[back].T1;
            s.GT = true;
            s.Xh = sides[back].X1;
            s.Yh = sides[back].Y1;
        } else {
            s.hu = s.T[0];
            s.Xh = s.x[0];
            s.Yh = s.y[0];
        }
        const double a0 = Azimuth(s.Xg, s.Yg, s.Xh, s.Yh);
        for (int k = 0; k < int(s.T.size()); ++k) {
            // Brings the difference into [0, 2π). With the backsight at 350° and a neighbour at
            // 10°, the difference of -340° becomes 20°. The second test catches a tiny negative
            // value that rounds to exactly 2π when 2π is added.
            double go = Azimuth(s.Xg, s.Yg, s.x[k], s.y[k]) - a0;
            if (go < 0)
                go += kTwoPi;
            if (go >= kTwoPi)
                go -= kTwoPi;
            s.go.push_back(go);
        }
        // A stable sort by direction: equal directions keep their order.
        std::vector<int> order(s.T.size());
        for (int k = 0; k < int(order.size()); ++k)
            order[k] = k;
        // Indices are sorted instead of values because five parallel arrays must move together:
        // directions 0, 4.0, 1.5 give the order 0, 2, 1.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s.go[a] < s.go[b]; });
        // The copy carries over the station and backsight fields, and lets s be read while the
        // sorted arrays are written.
        TTenGoc sorted = s;
        for (int k = 0; k < int(order.size()); ++k) {
            sorted.T[k] = s.T[order[k]];
            sorted.x[k] = s.x[order[k]];
            sorted.y[k] = s.y[order[k]];
            sorted.go[k] = s.go[order[k]];
            sorted.GP[k] = s.GP[order[k]];
        }
        stations.push_back(std::move(sorted));
    }
}

// Writes one row per pair of successive neighbours, starting from the backsight. The angle that
// closes the round back to the backsight is not written.
void GhiBangTengoc(BuilderDocument& doc, const std::vector<TTenGoc>& stations)
{
    if (stations.empty())
        return;
    GridModel& g = doc.Gridtengoc;
    // The starting size comes from the side grid, so the sides should be written before the
    // stations; the loop still grows the grid where that is too small.
    g.setRowCount(std::max(2, 2 * doc.GridTencanh.rowCount()));
    int n = 0;
    for (const TTenGoc& s : stations) {
        if (doc.stopped())
            return;
        for (int k = 1; k < int(s.T.size()); ++k) {
            // A neighbour in the same direction as the backsight may sort ahead of it, leaving the
            // backsight at index 1 or later; it must not form an angle with itself.
            if (s.T[k] == s.hu)
                continue;
            // Drops an angle whose station, backsight and right-hand point are all known.
            if (s.GT && s.GG && s.GP[k])
                continue;
            ++n;
            if (g.rowCount() <= n)
                g.setRowCount(n + 1);
            g.setCell(0, n, QString::number(n));
            // For station S with backsight A and then B and C, the rows are A S B and B S C. The
            // left name is the previous neighbour even if that neighbour's own row was dropped.
            g.setCell(1, n, k == 1 ? s.hu : s.T[k - 1]);
            g.setCell(2, n, s.G);
            g.setCell(3, n, s.T[k]);
        }
    }
    if (n > 2)
        g.setRowCount(n + 1);
}

// The running number counts written rows, not sides: if the second of three sides is a base side,
// the third goes to row 2.
void GhiBangTencanh(BuilderDocument& doc, const std::vector<TTenCanh>& sides)
{
    GridModel& g = doc.GridTencanh;
    int n = 0;
    for (const TTenCanh& s : sides) {
        if (s.G)
            continue;
        ++n;
        if (g.rowCount() <= n)
            g.setRowCount(n + 1);
        g.setCell(0, n, QString::number(n));
        g.setCell(1, n, s.T1);
        g.setCell(2, n, s.T2);
    }
    if (n > 2)
        g.setRowCount(n + 1);
}

// Points are appended to ListPointMB, and the name check knows just those added in this call, so
// the caller empties the list first.
void CapNhatToadotuCanh(BuilderDocument& doc, const std::vector<TTenCanh>& sides)
{
    std::vector<TPointMB>& L = doc.ListPointMB;
    QSet<QString> names;
    const auto add = [&](const QString& t, double x, double y, double h, bool known) {
        if (names.contains(t))
            return;
        names.insert(t);
        TPointMB p;
        p.T = t;
        p.x = x;
        p.y = y;
        p.h = h;
        p.G = known;
        L.push_back(p);
    };
    // Start points come before end points, and the first occurrence of a name supplies its data.
    // Sides A-B, B-C, A-D give the order A, B, C, D.
    for (const TTenCanh& s : sides)
        add(s.T1, s.X1, s.Y1, s.H1, s.G1);
    for (const TTenCanh& s : sides)
        add(s.T2, s.X2, s.Y2, s.H2, s.G2);
    GridModel& g = doc.Gridtoado;
    // A point without a matching row goes to row i + 1 below, so the grid needs at least that many
    // rows.
    if (g.rowCount() < int(L.size()) + 1)
        g.setRowCount(int(L.size()) + 1);
    const int d = doc.settings.CBoxTypeCanh;
    const auto setKnown = [&](int r, bool known) {
        if (!g.hasCheckBox(kKnownColumn, r))
            g.addCheckBox(kKnownColumn, r, known);
        g.setCheckBoxState(kKnownColumn, r, known);
    };
    for (int i = 0; i < int(L.size()); ++i) {
        const TPointMB& p = L[i];
        bool matched = false;
        for (int r = 1; r < g.rowCount() && !matched; ++r) {
            const bool hasXY = !Cleaned(g, 2, r).isEmpty() && !Cleaned(g, 3, r).isEmpty();
            // A name match ignores case and leaves coordinates already in the grid alone; they are
            // filled in when X or Y is missing.
            if (g.cell(1, r).trimmed().compare(p.T, Qt::CaseInsensitive) == 0 && !p.T.isEmpty()) {
                setKnown(r, p.G);
                if (!hasXY) {
                    g.setCell(2, r, fixedText(p.x, d));
                    g.setCell(3, r, fixedText(p.y, d));
                    g.setCell(4, r, fixedText(p.h, d));
                }
                matched = true;
            } else if (hasXY) {
                bool okx = false, oky = false;
                const double x = platform::parseDouble(Cleaned(g, 2, r), &okx);
                const double y = platform::parseDouble(Cleaned(g, 3, r), &oky);
                // A row within 1 mm on both axes is taken as the same point and receives its name.
                // The search ends at the first row that matches either way.
                if (okx && oky && std::abs(x - p.x) < 0.001 && std::abs(y - p.y) < 0.001) {
                    g.setCell(1, r, p.T);
                    matched = true;
                }
            }
        }
        if (!matched) {
            const int r = i + 1;
            g.setCell(0, r, QString::number(r));
            g.setCell(1, r, p.T);
            g.setCell(2, r, fixedText(p.x, d));
            g.setCell(3, r, fixedText(p.y, d));
            g.setCell(4, r, fixedText(p.h, d));
            setKnown(r, p.G);
        }
    }
}

// Direction does not matter: a side B-A makes A-B a duplicate.
bool KiemtraCanhTrung(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides)
{
    for (const TTenCanh& s : sides)
        if ((s.T1 == a.T && s.T2 == b.T) || (s.T1 == b.T && s.T2 == a.T))
            return true;
    return false;
}

// Collects the neighbours of a other than b, then looks for one that is also a neighbour of b.
// With sides A-C and C-B present, A-B would close a triangle.
bool KiemtraTamgiac(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides)
{
    QSet<QString> ofA;
    for (const TTenCanh& s : sides) {
        if (s.T1 == a.T && s.T2 != b.T)
            ofA.insert(s.T2);
        else if (s.T2 == a.T && s.T1 != b.T)
            ofA.insert(s.T1);
    }
    for (const TTenCanh& s : sides) {
        if (s.T1 == b.T && s.T2 != a.T && ofA.contains(s.T2))
            return true;
        if (s.T2 == b.T && s.T1 != a.T && ofA.contains(s.T1))
            return true;
    }
    return false;
}

// Base sides never block a new side. The backward walk affects speed at most, not the answer.
bool KiemtraCatnhau(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides)
{
    for (int k = int(sides.size()) - 1; k >= 0; --k) {
        const TTenCanh& s = sides[k];
        if (!s.G && CatNhau(a.x, a.y, b.x, b.y, s.X1, s.Y1, s.X2, s.Y2))
            return true;
    }
    return false;
}

bool CatNhau(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4)
{
    const double dx1 = X2 - X1, dy1 = Y2 - Y1, dx2 = X4 - X3, dy2 = Y4 - Y3;
    // Zero for parallel and collinear segments and for a segment of no length, so overlapping
    // collinear segments do not count as crossing.
    const double cross = dx1 * dy2 - dy1 * dx2;
    if (cross == 0)
        return false;
    // Position of the intersection along P1-P2 as a fraction. For (0,0)-(10,10) and (0,10)-(10,0),
    // cross is -200 and t is 0.5, which gives the point (5,5).
    const double t = ((X3 - X1) * dy2 - (Y3 - Y1) * dx2) / cross;
    const double X = X1 + t * dx1, Y = Y1 + t * dy1;
    // The intersection lies inside a segment when it is nearer than the
    // segment's length to both of its ends; at an end it does not count.
    const auto inside = [&](double xa, double ya, double xb, double yb) {
        const double len = PlaneDistance(xa, ya, xb, yb);
        const double da = PlaneDistance(xa, ya, X, Y), db = PlaneDistance(xb, yb, X, Y);
        return da < len && db < len && da > 0 && db > 0;
    };
    return inside(X1, Y1, X2, Y2) && inside(X3, Y3, X4, Y4);
}

double DocSo(const QString& text, double fallback)
{
    QString t = text.trimmed();
    for (int k = int(t.size()) - 1; k >= 0; --k) {
        if (k >= t.size())
            continue;
        if (t[k] == QLatin1Char(','))
            t[k] = QLatin1Char('.');
        // Signs, spaces and letters are dropped wherever they stand, so "1e3" reads as 13. After a
        // removal the scan starts again from the end; characters already accepted simply pass
        // again.
        if (!t[k].isDigit() && t[k] != QLatin1Char('.')) {
            t.remove(k, 1);
            k = int(t.size());
        }
    }
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    return ok ? v : fallback;
}

// "350" becomes "350m", while "2km" stays as it is because it already ends in m.
QString ChuanhoaDai(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('m')) && !t.endsWith(QLatin1Char('M')))
        t += QLatin1Char('m');
    return t;
}

// Probes for a free name without creating the file, so a second call gives the same name until the
// backup exists.
QString TenTepSaoluu(const QString& name)
{
    int n = 1;
    QString candidate = name + QStringLiteral(".~1~");
    while (QFileInfo::exists(candidate)) {
        ++n;
        candidate = name + QStringLiteral(".~") + QString::number(n) + QLatin1Char('~');
    }
    return candidate;
}

// Appends bare file names without the folder to whatever the list already holds; hidden and system
// files are included, subfolders are not.
void LietkeTep(const QString& folder, const QString& mask, QStringList& list)
{
    const QFileInfoList entries = QDir(folder).entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : entries)
        list << f.fileName();
}

} // namespace plane
