/*
 * Turns the rows of the coordinate grid into text lines of a traverse or into the lengths,
 * azimuths and included angles of a polar run. Both readers take the grid from the top and stop at
 * a blank row or at a lone name that ends the table. The traverse carries a back point and a
 * station from row to row, so each new point depends on all rows before it and the order of rows
 * matters. The polar run first collects its points and their mean height, because every length
 * needs that mean. Files are named and written only after the computation has succeeded.
 */
#include "coordinates/traverse.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "coordinates/detail_points.h"
#include "coordinates/polar_report.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <cmath>
#include <numbers>

namespace coordinates {
namespace {

using platform::Failure;
constexpr double kPi = std::numbers::pi;

QString cellText(const platform::GridModel& grid, int col, int row) { return grid.cell(col, row).trimmed(); }

// Marks the cell before throwing, since nothing after the throw would run. It never returns, so
// callers can use a value straight after the check that may end here.
[[noreturn]] void fault(platform::GridModel& grid, int col, int row, const QString& tail)
{
    MarkCellError(grid, col, row);
    throw Failure(QStringLiteral("Dòng ") + QString::number(row) + tail);
}

// Gives a finite number or does not return. An empty cell and an unreadable one get separate
// messages, and infinities and NaN count as unreadable so that they cannot spread through the
// later points.
double required(platform::GridModel& grid, int col, int row, const QString& emptyTail, const QString& badTail)
{
    const QString t = cellText(grid, col, row);
    if (t.isEmpty())
        fault(grid, col, row, emptyTail);
    bool ok = false;
    const double v = platform::parseDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        fault(grid, col, row, badTail);
    return v;
}

QString name10(const QString& name) { return (name.trimmed().left(10) + QStringLiteral("      ")).left(10); }

// The packed angle by its digits, taken from its value by arithmetic on the
// remainders (not on the fraction of A / 10000, which turns 45°30′00″ into
// 45°29′99.99…″, nor on the number's shortest text, which is "9e+05" for
// 90°): seconds of 60 or more carry into minutes, minutes above 59 into
// degrees.
double packedTraverseAngle(const QString& text)
{
    const double v = platform::parseDoubleOr(text);
    const PackedDigits p = SplitPackedNumber(v);
    double s = p.S;
    int m = p.M, d = p.D;
    // One carry is enough because two packed digits stay below 100. 457575 splits into 45, 75, 75:
    // the seconds become 15 and the minutes 76, then the minutes become 16 and the degrees 46,
    // giving 46°16′15″. Seconds must go first, as their carry can push 59 minutes to 60.
    if (s >= 60) {
        s -= 60;
        ++m;
    }
    if (m > 59) {
        m -= 60;
        ++d;
    }
    const double r = (m / 60.0 + d + s / 3600.0) * kPi / 180.0;
    return v < 0 ? -r : r;
}

// Truncates degrees and minutes and rounds only the seconds: 1.51° gives 1, 30 and 36. The
// unrounded radians are kept beside the parts for further computing.
PolarAngle split(double rad)
{
    PolarAngle a;
    a.rad = rad;
    const double deg = rad * 180.0 / kPi;
    a.d = int(std::trunc(deg));
    const double min = (deg - a.d) * 60.0;
    a.m = int(std::trunc(min));
    a.s = int(std::nearbyint((min - a.m) * 60.0));
    return a;
}

} // namespace

QStringList TraverseFromGrid(platform::GridModel& grid, const TraverseOptions& o)
{
    const bool heights = o.heightsMode == 1;
    const int d = o.decimals;
    const double k0 = scaleFactorOf(o.correction);
    // Any correction outside 0 to 2 leaves the measured distances as they are.
    const bool reduce = o.correction >= 0 && o.correction <= 2;
    const double R = geometry_constants::kEarthRadius;
    DistanceReductionSettings reduction;
    reduction.R = R;
    reduction.K = k0;

    QString backName, stationName;
    double Xb = 0, Yb = 0, Hb = 0, Xs = 0, Ys = 0, Hs = 0;
    QStringList lines;
    int counter = 0;
    const QString n1 = cellText(grid, 1, 1);
    // Without a name the row is not read at all and its coordinates stay 0.
    if (!n1.isEmpty()) {
        backName = n1;
        Xb = required(grid, 2, 1, QStringLiteral(" cột 2, chưa nhập tọa độ X điểm gốc định hướng."),
                      QStringLiteral(" cột 2, tọa độ X điểm gốc định hướng không đúng số thực."));
        Yb = required(grid, 3, 1, QStringLiteral(" cột 3, chưa nhập tọa độ Y điểm gốc định hướng."),
                      QStringLiteral(" cột 3, tọa độ Y điểm gốc định hướng không đúng số thực."));
        if (heights)
            Hb = platform::parseDoubleOr(cellText(grid, 4, 1));
    }
    const QString n2 = cellText(grid, 1, 2);
    if (!n2.isEmpty()) {
        stationName = n2;
        Xs = required(grid, 2, 2, QStringLiteral(" cột 2, chưa nhập tọa độ X điểm gốc đặt máy."),
                      QStringLiteral(" cột 2, tọa độ X điểm gốc đặt máy không đúng số thực."));
        Ys = required(grid, 3, 2, QStringLiteral(" cột 3, chưa nhập tọa độ Y điểm gốc đặt máy."),
                      QStringLiteral(" cột 3, tọa độ Y điểm gốc đặt máy không đúng số thực."));
        if (heights)
            Hs = required(grid, 4, 2, QStringLiteral(" cột 4, chưa nhập cao độ H điểm gốc đặt máy."),
                          QStringLiteral(" cột 4, cao độ H điểm gốc đặt máy không đúng số thực."));
        // Takes width before decimals, the reverse of formatFixed, which the lines of the new
        // points call directly.
        const auto F = [](double x, int w, int dd) { return platform::formatFixed(x, dd, w); };
        if (heights) {
            lines << QStringLiteral("1 ") + F(Xb, 14, d) + u' ' + F(Yb, 12, d) + u' ' + F(Hb, 12, d) + u' ' + name10(backName);
            lines << QStringLiteral("2 ") + F(Xs, 14, d) + u' ' + F(Ys, 12, d) + u' ' + F(Hs, 10, d) + u' ' + name10(stationName);
            // A back height of 0 counts as not given. With Hs = 100 the mean used for the first
            // leg is then 100 and not 50. The line of the back point is already made, so it still
            // shows 0.
            if (Hb == 0.0)
                Hb = Hs;
        } else {
            lines << QStringLiteral("1 ") + F(Xb, 14, d) + u' ' + F(Yb, 12, d) + u' ' + name10(backName);
            lines << QStringLiteral("2 ") + F(Xs, 14, d) + u' ' + F(Ys, 12, d) + u' ' + name10(stationName);
        }
        // The two given points hold numbers 1 and 2, so the first new point becomes 3.
        counter = 2;
    }
    // Without heights the fourth column is neither read nor counted when looking for a blank row.
    const int last = heights ? 4 : 3;
    for (int r = 3; r < grid.rowCount(); ++r) {
        bool empty = true;
        for (int c = 1; c <= last; ++c)
            empty = empty && cellText(grid, c, r).isEmpty();
        if (empty)
            break;
        const QString name = cellText(grid, 1, r);
        // A row with values but no name is passed over: it adds no point and the station stays
        // where it was.
        if (name.isEmpty())
            continue;
        // A proposed next name alone on the last row is no leg.
        bool nameOnly = true;
        for (int c = 2; c <= last; ++c)
            nameOnly = nameOnly && cellText(grid, c, r).isEmpty();
        // The same lone name with more table below it is not skipped; it goes on to the checks and
        // fails for its missing angle.
        if (nameOnly && EndsGridTable(grid, r + 1))
            break;
        // Called for its checks alone. The number is dropped here and the cell is read again below
        // as a packed angle.
        required(grid, 2, r, QStringLiteral(" cột 2, chưa nhập giá trị góc đo."),
                 QStringLiteral(" cột 2, giá trị góc đo không đúng số thực."));
        double D = required(grid, 3, r, QStringLiteral(" cột 3, chưa nhập giá trị cạnh đo."),
                            QStringLiteral(" cột 3, giá trị cạnh đo không đúng số thực."));
        double dh = 0;
        if (heights)
            dh = required(grid, 4, r, QStringLiteral(" cột 4, chưa nhập giá trị chênh cao."),
                          QStringLiteral(" cột 4, giá trị chênh cao không đúng số thực."));
        const double beta = packedTraverseAngle(cellText(grid, 2, r));
        // Every grid correction reduces the legs, the 6° zone with its own k0.
        if (reduce) {
            // Shortens the leg by the ratio of the mean height to R, before the grid reduction
            // takes the result.
            if (heights)
                D -= D * ((Hs + Hb) / 2.0) / R;
            // The mean easting is that of the station and the back point, as the new point's own
            // easting depends on this distance.
            D = ReduceDistanceToGrid(D, (Ys + Yb) / 2.0, reduction);
        }
        // The azimuth to the back point plus the clockwise angle is the azimuth of the new leg.
        // With the back point due north, an angle of 90° and 50 m, X stays and Y grows by 50. The
        // sum may pass a full turn, which cosine and sine accept.
        const double a = Azimuth(Xs, Ys, Xb, Yb);
        const double X = Xs + D * std::cos(a + beta);
        const double Y = Ys + D * std::sin(a + beta);
        const double H = Hs + dh;
        ++counter;
        if (heights)
            lines << QString::number(counter) + u' ' + platform::formatFixed(X, d, 14) + u' ' + platform::formatFixed(Y, d, 12)
                         + u' ' + platform::formatFixed(H, d, 10) + u' ' + name10(name);
        else
            lines << QString::number(counter) + u' ' + platform::formatFixed(X, d, 14) + u' ' + platform::formatFixed(Y, d, 12)
                         + u' ' + name10(name);
        // The old station must become the back point before X and Y overwrite it.
        Xb = Xs;
        Yb = Ys;
        Xs = X;
        Ys = Y;
        Hs = H;
        Hb = H;
    }
    return lines;
}

// A bad cell throws out of the first step, so no file is written then. With `write` false the name
// is still filled in.
TraverseResult ComputeTraverse(platform::GridModel& grid, const QString& projectFile, const TraverseOptions& o, bool write)
{
    TraverseResult result;
    result.lines = TraverseFromGrid(grid, o);
    result.fileName = StripPathExt(projectFile) + (o.heightsMode == 1 ? QStringLiteral(".xyz") : QStringLiteral(".xy"));
    if (write) {
        SaveResultLines(result.lines, result.fileName);
    }
    return result;
}

PolarRun PolarElementsFromGrid(platform::GridModel& grid, const TraverseOptions& o)
{
    PolarRun run;
    run.heights = o.heightsMode == 1;
    const double R = geometry_constants::kEarthRadius;
    const double k0 = scaleFactorOf(o.correction);
    // Index 0 gets a filler in each list, so that point i sits at index i.
    run.name.assign(1, QString());
    run.X.assign(1, 0);
    run.Y.assign(1, 0);
    run.H.assign(1, 0);
    double sum = 0;
    int counted = 0;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QString n = cellText(grid, 1, r);
        if (n.isEmpty() && cellText(grid, 2, r).isEmpty() && cellText(grid, 3, r).isEmpty())
            break;
        // The last row holding a name alone is the next name the grid
        // proposed on Enter, not a point at 0, 0.
        if (cellText(grid, 2, r).isEmpty() && cellText(grid, 3, r).isEmpty()
            && (!run.heights || cellText(grid, 4, r).isEmpty()) && EndsGridTable(grid, r + 1))
            break;
        ++run.n;
        run.name.push_back(n.left(7));
        run.X.push_back(ReadGridReal(grid, 2, QStringLiteral("Tọa độ X"), r));
        run.Y.push_back(ReadGridReal(grid, 3, QStringLiteral("Tọa độ Y"), r));
        // Without heights the fourth column is the remark: free text.
        const double h = run.heights ? ReadGridReal(grid, 4, QStringLiteral("Cao độ H"), r) : 0.0;
        run.H.push_back(h);
        // Only heights above 0 enter the mean: 100, 0 and 120 give 110. With none the mean is 0
        // and the height term below vanishes.
        if (h > 0) {
            sum += h;
            ++counted;
        }
    }
    run.meanHeight = counted > 0 ? sum / counted : 0.0;
    // Legs use indexes 1 to n - 1, so n places suffice; at least one is kept for an empty grid.
    run.S.assign(std::max(run.n, 1), 0.0);
    run.A.assign(std::max(run.n, 1), PolarAngle{});
    run.B.assign(std::max(run.n, 1), PolarAngle{});
    for (int i = 1; i < run.n; ++i) {
        const double dX = run.X[i + 1] - run.X[i], dY = run.Y[i + 1] - run.Y[i];
        double S = std::hypot(dX, dY);
        S += S * run.meanHeight / R;
        if (o.correction >= 0 && o.correction <= 2) {
            const double Ym = (run.Y[i + 1] + run.Y[i]) / 2.0;
            // Takes the grid scale back out of the length. With k0 = 0.9999, Ym = 500000 and no
            // heights, 1000 m becomes 1000.1 m.
            S -= S * ((Ym - 500000.0) * (Ym - 500000.0) / (2 * R * R) + k0 - 1);
        }
        run.S[i] = S;
        double a;
        // Kept apart to avoid dividing by zero; two equal points also land here and get 90°.
        if (dX == 0)
            a = dY >= 0 ? kPi / 2 : 3 * kPi / 2;
        else {
            // The arctangent covers only the half turn around north, so southern legs gain 180°
            // and north-western ones 360°. For dX = dY = -1 it gives 45°, which becomes 225°.
            a = std::atan(dY / dX);
            if (dX < 0)
                a += kPi;
            if (dY < 0 && dX > 0)
                a += 2 * kPi;
        }
        if (a >= 2 * kPi)
            a -= 2 * kPi;
        // Due north comes out as 0 and is kept as a full turn.
        if (a <= 0)
            a += 2 * kPi;
        run.A[i] = split(a);
    }
    for (int k = 2; k < run.n; ++k) {
        // The azimuth back to point k - 1. Legs of 90° and then 180° give 270° here, and 180° -
        // 270° = -90° becomes an included angle of 270°.
        double t = run.A[k - 1].rad + kPi;
        if (t >= 2 * kPi)
            t -= 2 * kPi;
        double b = run.A[k].rad - t;
        if (b < 0)
            b += 2 * kPi;
        run.B[k] = split(b);
    }
    return run;
}

QString ComputePolarElements(platform::GridModel& grid, const QString& projectFile, const TraverseOptions& o)
{
    const PolarRun run = PolarElementsFromGrid(grid, o);
    const QString report = StripPathExt(projectFile) + QStringLiteral(".rtf");
    WritePolarReport(run, report);
    return report;
}

} // namespace coordinates
