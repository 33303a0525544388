/*
 * Names the stakes of a route and gathers a table of its apexes, with the texts that table shows.
 * Ganten goes over the stakes twice, first for ordinary names and then for the main points of each
 * curve, and numbers whatever is still unnamed. It searches outward from each apex, so the stakes
 * must stand in route order. The rows it returns hold numbers; their formatted texts come from a
 * separate call of TinhTextYTC on each row.
 */
#include "stake_naming.h"

#include "route/alignment/route_geometry.h"

#include "platform/core/numtext.h"

#include <cmath>

namespace route_setup {

QString ChainageName(double Lt)
{
    double km = std::trunc(Lt / 1000);
    if (Lt == std::trunc(Lt)) {
        // Rounded, not truncated: for 1001 the product comes out just under 1, and truncation
        // would give "1+0" instead of "1+1".
        const long long m = std::llround((Lt / 1000 - km) * 1000);
        return QString::number((long long)km) + QLatin1Char('+') + QString::number(m);
    }
    double m = (Lt / 1000 - km) * 1000;
    // Metres this close to a full kilometre carry over, so 1999.97 becomes "2+0.00", not
    // "1+999.97".
    if (m >= 999.95) {
        m = 0;
        km += 1;
    }
    return QString::number((long long)km) + QLatin1Char('+') + platform::formatFixed(m, 2);
}

QString AngleDmsText(double radians, bool withMarks)
{
    using namespace route_alignment;
    const DmsParts p = RoundedDms(SplitDegrees(real(radians) * 180 / route_alignment::kPi), 2, true);
    const QString mm = QStringLiteral("%1").arg(p.M, 2, 10, QLatin1Char('0'));
    QString ss = platform::formatFixed(double(p.S), 2);
    if (p.S < 10)
        ss.prepend(QLatin1Char('0'));
    if (withMarks)
        return QString::number(p.D) + QChar(0x00B0) + mm + QLatin1Char('\'') + ss + QLatin1Char('"');
    return QString::number(p.D) + QLatin1Char(' ') + mm + QLatin1Char(' ') + ss;
}

void TinhTextYTC(TYTC& row)
{
    using namespace route_alignment;
    double T = 0, P = 0, K = 0;
    // Without a radius the three curve values stay 0 and print as "0.000".
    if (row.r > 0) {
        // The curve turns by the supplement of the apex angle: 150 degrees at the apex is a turn
        // of 30.
        const real theta = route_alignment::kPi - real(row.gA);
        const CurveElements c = row.l > 0 ? ClothoidCurveElements(row.r, row.l, theta) : CircularCurveElements(row.r, theta);
        T = double(c.T), P = double(c.E), K = double(c.K);
    }
    const auto f3 = [](double v) { return platform::formatFixed(v, 3); };
    row.Sltp = f3(row.lp);
    row.SXd = f3(row.Xd);
    row.SYd = f3(row.Yd);
    row.Sr = f3(row.r);
    row.Sl = f3(row.l);
    row.st = f3(T);
    row.Spg = f3(P);
    row.Skt = f3(K);
    row.SgA = AngleDmsText(row.gA, true);
    row.sgA1 = AngleDmsText(row.gA, false);
}

CurveTable Ganten(StakeList& stakes, bool byChainage, bool keepGiven)
{
    CurveTable table;
    if (stakes.empty())
        return table;
    // first the names by chainage or by numbering
    int running = 0;
    for (TTD& t : stakes) {
        if (byChainage) {
            t.setTen(ChainageName(t.Lt));
            continue;
        }
        // Main points keep the name they came with, even an empty one, until the second pass.
        if (t.PG || t.ND || t.TD || t.TC || t.NC)
            continue;
        if (keepGiven && !t.Ten().trimmed().isEmpty())
            continue;
        t.setTen(QString());
        // Exact multiples only: 2000 gives "KM2" and restarts the count, 2300 gives "H3" without
        // restarting it, and 2310 takes the next number.
        if (t.Lt / 1000 == std::trunc(t.Lt / 1000)) {
            t.setTen(QStringLiteral("KM") + QString::number((long long)std::trunc(t.Lt / 1000)));
            running = 0;
        } else if (t.Lt / 100 == std::trunc(t.Lt / 100)) {
            t.setTen(QStringLiteral("H") + QString::number(((long long)std::trunc(t.Lt / 100)) % 10));
        } else {
            t.setTen(QString::number(++running));
        }
    }
    // then the main points of every apex, in both modes, so that no later
    // turn of a stake overwrites them
    const int n = int(stakes.size());
    for (int i = 0; i < n; ++i) {
        TTD& t = stakes[size_t(i)];
        if (!t.PG)
            continue;
        TYTC row;
        row.Di = t.Di();
        const StakeCurve& c = t.curve();
        row.lp = t.Lt, row.Xd = c.Xd, row.Yd = c.Yd, row.r = c.BK, row.l = c.Ln, row.gA = c.GocA, row.gB = c.GocB;
        row.Hr = c.GocB > kPi ? QStringLiteral("P") : c.GocB < kPi ? QStringLiteral("T") : QString();
        table.push_back(row);
        // An apex without a radius has no curve points to name and takes its whole Di.
        if (t.curve().BK <= 0) {
            t.setTen(t.Di());
            continue;
        }
        // The first character of Di gives way to the point's prefix: "D5" yields P5, TD5 and TC5,
        // plus ND5 and NC5 when Ln is above 0.
        const QString s = t.Di().mid(1);
        t.setTen(QStringLiteral("P") + s);
        int j = i - 1;
        while (j >= 0 && !stakes[size_t(j)].TD)
            --j;
        // A point the search does not find is skipped, and ND is looked for only beyond a TD that
        // was found.
        if (j >= 0) {
            stakes[size_t(j)].setTen(QStringLiteral("TD") + s);
            if (t.curve().Ln > 0) {
                int m = j - 1;
                while (m >= 0 && !stakes[size_t(m)].ND)
                    --m;
                if (m >= 0)
                    stakes[size_t(m)].setTen(QStringLiteral("ND") + s);
            }
        }
        j = i + 1;
        while (j < n && !stakes[size_t(j)].TC)
            ++j;
        if (j < n) {
            stakes[size_t(j)].setTen(QStringLiteral("TC") + s);
            if (t.curve().Ln > 0) {
                int m = j + 1;
                while (m < n && !stakes[size_t(m)].NC)
                    ++m;
                if (m < n)
                    stakes[size_t(m)].setTen(QStringLiteral("NC") + s);
            }
        }
    }
    // Still empty are, for instance, unnamed main points that no apex claimed; they become "1A",
    // "2A" and so on.
    int leftover = 0;
    for (TTD& t : stakes)
        if (t.Ten().isEmpty())
            t.setTen(QString::number(++leftover) + QLatin1Char('A'));
    return table;
}

} // namespace route_setup
