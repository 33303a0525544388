/*
 * Compares measured angles with each other and with given coordinates, and turns the differences
 * into numbered report lines. One path goes straight through the station angles whose three points
 * are all fixed. The other gathers the angles of a station into rounds, keeps the rounds that can
 * close, rewrites them onto one common direction and prints what is left over. Both paths clear
 * their own count and lines first, so they can be run again on the same data.
 */
#include "network/plane_engine/closure/fixed_angle_checks.h"

#include "network/plane_engine/closure/closure_state.h"
#include "network/plane_engine/closure/closure_texts.h"
#include "common/angles.h"
#include "platform/report/rtf_document.h"

#include <cmath>
#include <map>
#include <numbers>
#include <unordered_set>

namespace plane_engine::closure {

using platform::report::F;
using platform::report::I;
using platform::report::rtfEscape;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

double seconds(double radians) { return radians * 180.0 * 3600.0 / kPi; }

QString trimmedName(const SharedAdjustmentData& d, int p)
{
    return p >= 0 && p < int(d.PointName.size()) ? d.PointName[p].trimmed() : QString();
}

} // namespace

void CheckFixedAngles(SharedAdjustmentData& d, ReportLanguage lang)
{
    d.FixedAngleCheckCount = 0;
    // The empty entry at index 0 makes the line numbered n sit at index n.
    d.FixedAngleCheckLines = QStringList{QString()};
    std::unordered_set<std::uint64_t> printed;
    // Points above NewCount are the fixed ones; the upper bound keeps the index inside FixedX.
    const auto fixed = [&](int p) { return p > d.NewCount && p < int(d.FixedX.size()); };
    for (int i = 1; i <= d.StationAngleCount; ++i) {
        const int L = d.StationAngleLeft[i], M = d.StationAngleAt[i], R = d.StationAngleRight[i];
        if (!fixed(L) || !fixed(M) || !fixed(R) || L == R)
            continue;
        // The triple read from the other side is the same angle, so only the first measurement in
        // table order is compared.
        if (printed.count(tripleKey(L, M, R)) || printed.count(tripleKey(R, M, L)))
            continue;
        printed.insert(tripleKey(L, M, R));
        const int n = ++d.FixedAngleCheckCount;
        QString label = QStringLiteral("(") + trimmedName(d, L) + QStringLiteral("_") + trimmedName(d, M)
                        + QStringLiteral("_") + trimmedName(d, R) + QStringLiteral(")");
        // Padding comes before escaping, so the width is counted in visible characters. A longer
        // label is not cut.
        if (label.size() < 31)
            label = label.leftJustified(31, u' ');
        QString line = text::kFixedAngleLead + QString::number(n) + QStringLiteral(".\t") + text::FixedAngle.in(lang)
                       + QStringLiteral("\t") + rtfEscape(label);
        // Clockwise angle at M from L to R. With azimuths of 350° to L and 20° to R the difference
        // is -330°, which becomes 30° below.
        double beta = Azimuth(d.FixedX[M], d.FixedY[M], d.FixedX[R], d.FixedY[R])
                      - Azimuth(d.FixedX[M], d.FixedY[M], d.FixedX[L], d.FixedY[L]);
        if (beta < 0)
            beta += kTwoPi;
        // Adding a turn to a tiny negative value can round to exactly 2π, which has to read as 0.
        if (beta >= kTwoPi)
            beta -= kTwoPi;
        double W = d.StationAngleValue[i] - beta;
        // Into (-π, π]: a station angle is not reduced to one turn (a sum
        // may exceed 2π), and 359°59'58" against 0°00'02" is a 4" misclosure.
        W = std::remainder(W, kTwoPi);
        // std::remainder can return -π itself; it is moved to +π so that a half turn has one sign
        // only.
        if (W <= -kPi)
            W += kTwoPi;
        const double Ws = seconds(W);
        if (d.Thongso1Current.Check && std::fabs(Ws) > d.Thongso1Current.GocCD)
            line.prepend(platform::report::redMark());
        line += QStringLiteral(" Wv = ") + F(Ws, 6, d.AngleDecimals) + QStringLiteral("\"\\par");
        d.FixedAngleCheckLines << line;
    }
}

std::vector<Diemnut> CollectStationRounds(const SharedAdjustmentData& d)
{
    std::vector<Diemnut> nodes;
    std::map<int, std::vector<int>> byStation;
    for (int k = 1; k <= d.AngleCount; ++k)
        byStation[d.AngleMiddle[k]].push_back(k);
    // For angles 3, 7 and 9 of one station, s = 3 takes all three, s = 7 takes 7 and 9, and s = 9
    // is left with one and is dropped.
    std::vector<std::pair<int, int>> order; // (first angle, station)
    for (int s = 1; s <= d.AngleCount; ++s) {
        const std::vector<int>& all = byStation[d.AngleMiddle[s]];
        Diemnut node;
        node.Ig = d.AngleMiddle[s];
        // Placeholders at index 0 make the three lists 1-based; Id leaves them out of the count.
        node.it.push_back(0);
        node.ip.push_back(0);
        node.g.push_back(0.0);
        for (int k : all) {
            if (k < s)
                continue;
            node.it.push_back(d.AngleLeft[k]);
            node.ip.push_back(d.AngleRight[k]);
            node.g.push_back(DmsToRad(d.AngleDeg[k], d.AngleMin[k], d.AngleSec[k]));
        }
        node.Id = int(node.it.size()) - 1;
        if (node.Id >= 2)
            nodes.push_back(std::move(node));
    }
    return nodes;
}

namespace {

// A closure of almost a full turn is a small one seen across zero: -359°59'57" becomes 3". The
// not-computed mark is kept so that callers can still recognise it.
void fold(Diemnut& n)
{
    if (n.khv != kRoundNotComputed && std::fabs(n.khv) >= 1.5 * kPi)
        n.khv += n.khv < 0 ? kTwoPi : -kTwoPi;
}

// Rewrites it, ip and g in place so that angles start at the left direction of the first one, r. A
// closure then shows either as an angle from r back to r, or as two angles with the same ends. If
// neither turns up, khv stays not computed and ssk is not set.
void closeRound(Diemnut& n, const QString& label)
{
    const int Id = n.Id;
    auto& it = n.it;
    auto& ip = n.ip;
    auto& g = n.g;
    n.khv = kRoundNotComputed;
    int r = it[1];
    // Chaining onto the direction r.
    for (int j = 2; j <= Id; ++j) {
        if (it[j] == r)
            continue;
        for (int k = 1; k <= Id; ++k) {
            // With A-B 100°, B-C 120° and C-A 140°, the second angle becomes A-C 220° and the
            // third A-A 360°. The test on ip[k] != r stops further links once it[j] has become r.
            if (it[k] == r && ip[k] == it[j] && ip[k] != r) {
                it[j] = r;
                g[j] += g[k];
                if (std::fabs(g[j]) >= kTwoPi)
                    g[j] += g[j] > 0 ? -kTwoPi : kTwoPi;
            }
        }
    }
    // A full turn.
    for (int j = 1; j <= Id; ++j) {
        if (it[j] == ip[j]) {
            n.ssk = label;
            // A sum of 360°00'04" was stored above as 4", so this gives 4" less a full turn, and
            // fold brings it back to 4".
            if (n.khv == kRoundNotComputed)
                n.khv = g[j] - kTwoPi;
            fold(n);
            break;
        }
    }
    // Rebasing onto r.
    r = it[1];
    for (int j = 2; j <= Id; ++j) {
        if (it[j] == r)
            continue;
        if (ip[j] == r) {
            // An angle that ends on r is read from the other side: B-r of 250° becomes r-B of
            // 110°.
            std::swap(it[j], ip[j]);
            g[j] = kTwoPi - g[j];
            continue;
        }
        for (int k = 1; k <= Id; ++k) {
            // Once j has been rewritten to start at r it would match itself here.
            if (k == j)
                continue;
            if (it[k] == r && ip[k] == ip[j]) {
                const int former = it[j];
                ip[j] = former;
                it[j] = r;
                // r-Y of 150° less X-Y of 40° leaves r-X of 110°. When the difference is not
                // positive, a turn is added.
                g[j] = g[k] > g[j] ? g[k] - g[j] : kTwoPi - g[j] + g[k];
            }
        }
    }
    // The same angle twice.
    for (int j = 1; j <= Id; ++j) {
        for (int k = j + 1; k <= Id; ++k) {
            if (it[j] == it[k] && ip[j] == ip[k]) {
                n.ssk = label;
                // A closure found from a full turn, or from an earlier pair, is kept.
                if (n.khv == kRoundNotComputed)
                    n.khv = g[j] - g[k];
                fold(n);
                break;
            }
        }
    }
}

} // namespace

std::vector<Diemnut> ComputeRoundClosures(const SharedAdjustmentData& d, ReportLanguage lang)
{
    std::vector<Diemnut> kept;
    std::unordered_set<int> stations;
    for (Diemnut& node : CollectStationRounds(d)) {
        std::unordered_set<int> ends;
        for (int j = 1; j <= node.Id; ++j) {
            ends.insert(node.it[j]);
            ends.insert(node.ip[j]);
        }
        node.h = int(ends.size());
        // An open fan A-B, B-C has 2 angles but 3 ends and cannot close; adding C-A makes it 3 and
        // 3. The station is recorded only when a node passes the first test, so a later, smaller
        // node can still stand for it.
        if (node.Id < node.h || !stations.insert(node.Ig).second)
            continue;
        kept.push_back(std::move(node));
    }
    for (Diemnut& node : kept) {
        const QString name = QStringLiteral("(") + trimmedName(d, node.Ig) + QStringLiteral(")");
        QString label = QStringLiteral(".\t") + text::RoundPoint.in(lang) + QStringLiteral("\t") + rtfEscape(name);
        if (name.size() < 8)
            label += QLatin1Char('\t');
        closeRound(node, label);
    }
    return kept;
}

void CheckRoundPoints(SharedAdjustmentData& d, ReportLanguage lang)
{
    d.RoundPointCheckCount = 0;
    d.RoundPointCheckLines = QStringList{QString()};
    for (const Diemnut& node : ComputeRoundClosures(d, lang)) {
        // Skipped before the counter moves, so the printed numbers have no gaps.
        if (node.khv == kRoundNotComputed)
            continue;
        const double limit = std::sqrt(double(node.Id)) * d.Thongso1Current.KhGoc;
        const double Ws = seconds(node.khv);
        const int n = ++d.RoundPointCheckCount;
        QString number = I(n, 4);
        if (d.Thongso1Current.Check && std::fabs(Ws) > limit)
            number.prepend(platform::report::redMark());
        d.RoundPointCheckLines << text::kRoundLead + number + node.ssk + QStringLiteral("\tWv = ")
                                      + F(Ws, 6, d.AngleDecimals) + QStringLiteral("\"\\par");
    }
}

} // namespace plane_engine::closure
