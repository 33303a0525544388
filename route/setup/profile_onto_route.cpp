/*
 * Carries the stakes of the profile page onto the route and draws their ground points in the plan.
 * StakesOfProfile reads names, chainages, heights and section offsets; PlaceProfileStakes gets
 * positions from the route by chainage and copies the section data back onto the placed stakes.
 * TinhtoadoTNLoadiem must run before RaiDiemTN, since it turns the offsets into the coordinates
 * that the plotting reads; a side without them plots nothing. TdotimLines turns a stake list into
 * text lines.
 */
#include "profile_onto_route.h"

#include "route/setup/interpolation_run.h"
#include "route/setup/route_annotation.h"
#include "route/setup/section_stakes.h"

#include "profile/editor/profile_document.h"

#include "drawing/point_blocks.h"

#include "platform/cad/document.h"

#include <cmath>
#include <map>

namespace route_setup {

StakeList StakesOfProfile(const profile::ProfileDocument& d)
{
    StakeList out;
    for (size_t i = 1; i < d.ListTDTN.size(); ++i) {
        const profile::TTDTN& p = d.ListTDTN[i];
        if (p.Ten.trimmed().isEmpty())
            continue;
        TTD t;
        t.setTen(p.Ten), t.Lt = p.lt, t.h = p.Hi;
        t.CheckTD = true;
        if (p.CheckTN) {
            const auto side = [&t](const profile::GroundList& ds, const profile::GroundList& hs, const QStringList& cs,
                                   std::vector<double>& s, std::vector<double>& dd, std::vector<double>& h,
                                   QStringList& c) {
                // Distances and heights of unequal number are cut to the shorter list.
                const size_t n = std::min(ds.size(), hs.size());
                // Entry 0 of a side is skipped too. Offsets are running sums while the distances
                // stay as read: entries 0, 2, 3, 1.5 give offsets 2, 5, 6.5. The four lists grow
                // together, so one index means one point in all of them; a missing code becomes an
                // empty string to keep that pairing.
                for (size_t k = 1; k < n; ++k) {
                    h.push_back(hs[k]);
                    c.append(qsizetype(k) < cs.size() ? cs[qsizetype(k)] : QString());
                    dd.push_back(ds[k]);
                    s.push_back(s.empty() ? ds[k] : s.back() + ds[k]);
                }
                if (!s.empty())
                    t.CheckTN = true;
            };
            side(p.dst, p.dht, p.Cdt, t.sec().st, t.sec().dst, t.sec().ht, t.sec().ct);
            side(p.dsp, p.dhp, p.Cdp, t.sec().sp, t.sec().dsp, t.sec().hp, t.sec().cp);
        }
        out.push_back(std::move(t));
    }
    return out;
}

StakeList PlaceProfileStakes(const AlineList& route, const StakeGeometry& g, const StakeList& stakes,
                             std::vector<double>* outside)
{
    std::vector<ChainageStake> in;
    // Holds pointers into `stakes`, which must not change while the map is in use. Several stakes
    // may share a chainage, hence the multimap.
    std::multimap<double, const TTD*> byChainage;
    for (const TTD& t : stakes) {
        in.push_back({t.Ten(), t.Lt, t.h});
        byChainage.emplace(t.Lt, &t);
    }
    StakeList placed = TinhtoadochitietLoadiem(route, g, std::move(in), outside);
    for (TTD& p : placed) {
        const auto [a, b] = byChainage.equal_range(p.Lt);
        // Chainage alone can be ambiguous, so the name must agree as well. The lookup compares
        // chainages exactly, and a placed stake without a match keeps what the placement gave it.
        for (auto it = a; it != b; ++it) {
            const TTD& src = *it->second;
            if (src.Ten() != p.Ten())
                continue;
            p.h = src.h, p.CheckTD = true, p.CheckTN = src.CheckTN;
            p.sec().st = src.sec().st, p.sec().dst = src.sec().dst, p.sec().ht = src.sec().ht, p.sec().ct = src.sec().ct;
            p.sec().sp = src.sec().sp, p.sec().dsp = src.sec().dsp, p.sec().hp = src.sec().hp, p.sec().cp = src.sec().cp;
            break;
        }
    }
    return placed;
}

void TinhtoadoTNLoadiem(StakeList& stakes)
{
    for (TTD& t : stakes) {
        // Cleared before the test below, so a repeated call replaces positions instead of
        // appending, and a skipped stake keeps no old ones.
        t.sec().xt.clear(), t.sec().yt.clear(), t.sec().xp.clear(), t.sec().yp.clear();
        if (!t.CheckTN || t.x == kUnset)
            continue;
        // Each side has its own bearing, so the two section lines need not be in one straight
        // line. With x as northing, a bearing of 90° leaves x alone and adds the whole offset to
        // y.
        const double a = Azimuth(t.x, t.y, t.Xct(), t.Yct()), b = Azimuth(t.x, t.y, t.Xcp(), t.Ycp());
        for (double s : t.sec().st)
            t.sec().xt.push_back(t.x + s * std::cos(a)), t.sec().yt.push_back(t.y + s * std::sin(a));
        for (double s : t.sec().sp)
            t.sec().xp.push_back(t.x + s * std::cos(b)), t.sec().yp.push_back(t.y + s * std::sin(b));
    }
}

std::vector<bool> ThinnedPoints(const std::vector<double>& d, const std::vector<double>& h, double hc, double L,
                                double H, bool lengthOnly)
{
    const size_t n = std::min(d.size(), h.size());
    std::vector<bool> out(n, false);
    double R = 0;
    // R is the distance since the last plotted point, while heights are compared with the
    // neighbour just before, plotted or not: steps of 0.2 never reach an H of 0.3, however far
    // they add up.
    for (size_t j = 0; j < n; ++j) {
        R += d[j];
        bool plot = j + 1 == n;
        // a fall counts like a rise
        if (!plot && !lengthOnly && std::fabs(h[j] - (j == 0 ? hc : h[j - 1])) >= H)
            plot = true;
        // The longer limit next to the end avoids two plotted points close together. With L = 5
        // and four distances of 2, the third point has R = 6, below 6.5, and is left to the last
        // one.
        if (!plot)
            plot = j + 2 < n ? R >= L : R >= 1.3 * L;
        if (plot) {
            out[j] = true;
            R = 0;
        }
    }
    return out;
}

QStringList TdotimLines(const StakeList& stakes)
{
    // one title per column of the lines
    QStringList out{QStringLiteral("TT\tTen\tLT(m)\tX(m)\tY(m)\tH(m)")};
    // Counts named stakes only, so the numbers run without gaps.
    int n = 0;
    for (const TTD& t : stakes) {
        if (!t.hasTen())
            continue;
        out << QStringList{QString::number(++n), t.Ten(), FixedText(t.Lt, 3), FixedText(t.x, 3), FixedText(t.y, 3),
                           FixedText(t.h, 3)}
                   .join(QLatin1Char('\t'));
    }
    return out;
}

int RaiDiemTN(platform::cad::CadDocument& doc, const StakeList& stakes, const RouteSettings& s,
              const QString& supportFolder, const PlotOptions& o)
{
    if (stakes.empty())
        return 0;
    const int block = LoadSupportBlock(doc, supportFolder, QStringLiteral("pointx"));
    const QString layer = o.thin ? QStringLiteral("DiemBD") : QStringLiteral("DiemTN");
    doc.AddLayer(layer, 1);
    doc.SetCurLayerByName(layer);
    doc.SetCurColor(256);
    if (block < 0)
        return 0;
    const QString name = doc.BlockGetName(block);
    int number = int(stakes.size()) + 1, plotted = 0;
    const int decimals = std::clamp(s.ComboBoxDC, 0, 6);
    for (const TTD& t : stakes) {
        if (!t.CheckTN)
            continue;
        const auto side = [&](const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& h,
                              const std::vector<double>& d, const QStringList& c) {
            // The shortest list decides, so a side whose positions were not computed gives n = 0.
            const size_t n = std::min({x.size(), y.size(), h.size()});
            std::vector<bool> keep(n, true);
            if (o.thin) {
                std::vector<double> dd(d.begin(), d.begin() + long(std::min(n, d.size())));
                // Padded to n because ThinnedPoints answers for the shorter of its two lists, and
                // `keep` is read up to n below. A missing distance counts as 0.
                dd.resize(n, 0);
                keep = ThinnedPoints(dd, std::vector<double>(h.begin(), h.begin() + long(n)), t.h, o.L, o.H, o.lengthOnly);
            }
            for (size_t k = 0; k < n; ++k) {
                if (!keep[k])
                    continue;
                // Advanced after the test, so points thinned out use up no number.
                ++number;
                if (drawing::InsertPointxBlock(doc, QString::number(number), x[k], y[k], h[k], s.CCTN, 0,
                                               qsizetype(k) < c.size() ? c[qsizetype(k)] : QString(), name, decimals))
                    ++plotted;
            }
        };
        side(t.sec().xt, t.sec().yt, t.sec().ht, t.sec().dst, t.sec().ct);
        side(t.sec().xp, t.sec().yp, t.sec().hp, t.sec().dsp, t.sec().cp);
    }
    return plotted;
}

} // namespace route_setup
