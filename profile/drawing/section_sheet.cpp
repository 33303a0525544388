// Cross sections on framed sheets: datum levels, sheet columns, the places
// of the sections in them and the sheet frames.

#include "profile/drawing/section_layout.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_document.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <algorithm>
#include <cmath>

namespace profile_drawing {

void ComputeSheetSectionDatum(profile::TTDTN& t, double vs, double FH, double q, bool fixed, double fixedDatum)
{
    const double f = t.Dh * 1000 / vs;
    const double hmin = t.Hmin;
    const double fr = hmin >= 0 ? hmin - std::trunc(hmin) : hmin - platform::roundHalfEven(hmin, 0);
    const double m = f <= 20 ? 3 : f <= 40 ? 2 : f <= 60 ? 1 : f < FH - 34 ? 0.5 : 0;
    double mss = platform::roundHalfEven(hmin - fr - m, 0);
    if (mss > hmin)
        mss = std::trunc(hmin) - 1;
    const double G = (t.Hmax - mss) * 1000 / vs;
    const double C = (t.Htim - mss) * 1000 / vs + q + 1;
    t.Dh = std::max(G, C) + q;
    if (C + q > FH)
        mss += std::trunc((C + q - FH) * vs / 1000);
    if (std::fmod(std::trunc(mss), 2) != 0)
        mss -= 1;
    t.Mss = fixed ? fixedDatum : mss;
    t.Tsst = t.Tssp = 1;
    if (!fixed)
        SetSectionDatumSteps(t, vs, FH, q);
}

void SetSectionDatumSteps(profile::TTDTN& t, double vs, double FH, double q)
{
    t.Tsst = t.Tssp = 1;
    const int n = std::min({t.Id, int(t.h.size()) - 1, int(t.ds.size()) - 1});
    if (n < 1 || t.Dh <= FH || t.Itim < 1 || t.Itim > n)
        return;
    // Passes allowed per side; every pass adds at most one step, so a few
    // more than the points can never be needed.
    const int nMax = int(std::min(platform::roundHalfEven(t.Dh / FH * 2, 0) + 1, double(2 * n + 4)));
    const auto round0 = [](double x) { return platform::roundHalfEven(x, 0); };
    const auto side = [&](bool left, std::vector<int>& ids, std::vector<double>& levels) {
        ids = {0, t.Itim};
        levels = {0.0, t.Mss};
        double hmax = t.h[size_t(left ? 1 : n)], hmin = t.Htim;
        for (int j = left ? 1 : t.Itim; j <= (left ? t.Itim : n); ++j)
            hmax = std::max(hmax, t.h[size_t(j)]), hmin = std::min(hmin, t.h[size_t(j)]);
        // A tie counts as fitting on the right only.
        const auto fits = [&](double limit) { return left ? FH > limit : FH >= limit; };
        int pass = 0, go = 0;
        do {
            ++pass;
            const int k0 = int(ids.size()) - 1;
            const int j0 = ids[size_t(k0)];
            const double M = levels[size_t(k0)];
            for (int j = left ? j0 - 1 : j0 + 1; left ? j >= 1 : j <= n; j += left ? -1 : 1) {
                const double v = (t.h[size_t(j)] - M) * 1000 / vs + q;
                if (v < FH && v - q >= 0)
                    continue;
                const int inner = left ? j + 1 : j - 1;
                if (v - q < 0) {
                    // Below the step's datum: a lower step from the point before it.
                    ids.push_back(inner);
                    levels.push_back(0);
                    const double hs = t.h[size_t(inner)];
                    const double limit = (hs - round0(hmin)) * 1000 / vs + q;
                    if (fits(limit)) {
                        levels.back() = std::trunc(hmin) - (hmin < std::trunc(hmin) ? 1 : 0);
                        go = 0;
                    } else {
                        double d = M + (FH - q) * vs / 1000 - hs;
                        if (d > 51.2)
                            d = 51;
                        levels.back() = round0(hs - d);
                        ++go;
                    }
                    break;
                }
                double hs = 0;
                if (v == FH) {
                    if (j == (left ? 1 : n))
                        continue;
                    ids.push_back(j);
                    hs = t.h[size_t(j)];
                } else {
                    ids.push_back(inner);
                    hs = t.h[size_t(inner)];
                }
                levels.push_back(0);
                // Above the frame: a higher step from the split point.
                const double limit = q + std::trunc(hmax - hs) * 1000 / vs;
                if (fits(limit)) {
                    levels.back() = M + std::trunc((limit - q) * vs / 1000);
                    go = 0;
                } else {
                    levels.back() = M + std::trunc(hs - M);
                    ++go;
                }
                break;
            }
        } while (go != 0 && pass < nMax);
        // Steps not settled within the passes allowed are not used.
        return pass < nMax ? int(ids.size()) - 1 : 1;
    };
    t.Tsst = side(true, t.IdssT, t.MssT);
    t.Tssp = side(false, t.IdssP, t.MssP);
}

std::vector<SheetColumn> BuildSheetColumns(const std::vector<profile::TTDTN*>& list, double FH)
{
    std::vector<SheetColumn> cols(2);
    const int n = int(list.size()) - 1;
    double s = 0;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        list[i]->Idk = 0;
        s += list[i]->Dh + 5;
        ++k;
        const bool last = i == n;
        if (last || s + list[i + 1]->Dh > FH) {
            SheetColumn& c = cols.back();
            c.Ict = i;
            c.Rt = s - 5;
            c.Id = k;
            list[i]->Idk = 1;
            if (!last) {
                cols.push_back(SheetColumn{});
                cols.back().Idt = i + 1;
            }
            s = 0;
            k = 0;
        }
    }
    return cols;
}

void ComputeSheetSectionGeometry(const SectionRun& r, const std::vector<profile::TTDTN*>& list,
                                 const std::vector<SheetColumn>& columns, double FH, double textSize)
{
    for (int p = 1; p < int(columns.size()); ++p) {
        const SheetColumn& col = columns[p];
        if (col.Id < 1)
            continue;
        // One column: every sheet under the one before, a frame and a gap lower.
        const double x = r.oneColumn ? r.startX : r.startX + p * (r.columnWidth + 5) * (r.split ? 2 : 1);
        const double g = FH <= col.Rt ? 5 : (FH - col.Rt) / col.Id;
        const double fill = (g - 5) * (col.Id - 1) + col.Rt;
        double y = r.oneColumn ? r.startY - (FH + 5) * (p - 1) : r.startY;
        for (int k = col.Ict; k >= col.Idt; --k) {
            profile::TTDTN& t = *list[k];
            if (k < col.Ict)
                y += list[k + 1]->Dh + g;
            t.X0 = x;
            t.Y0 = FH > fill ? y + (FH - fill) / 2 : y;
            const int n = std::min({t.Id, int(t.ds.size()) - 1, int(t.h.size()) - 1});
            t.X.assign(n + 1, 0.0);
            t.Y.assign(n + 1, 0.0);
            t.Xd.assign(n + 1, 0.0);
            for (int j = 1; j <= n; ++j) {
                t.X[j] = t.ds[j] * 1000 / r.hs + x;
                t.Y[j] = (t.h[j] - t.Mss) * 1000 / r.vs + t.Y0;
                t.Xd[j] = t.X[j];
            }
            const DrawingSettings& ts = TSTDTN();
            if (ts.CBoxTimPC && ts.CBoxChenTimPC) {
                t.Xpky = drawingValues().DivergentCentreOffset * 1000 / r.hs + x;
                t.ypky = (t.HPk - t.Mss) * 1000 / r.vs + t.Y0;
            }
            SpreadSectionLabels(t.X, t.Xd, n, t.Itim, textSize);
            t.X1 = t.X0;
            t.y1 = (t.Htim - t.Mss) * 1000 / r.vs + t.Y0;
            if (r.split && n >= 1 && t.X[size_t(n)] - t.X[1] > r.columnSpan) {
                // A split section wider than its column moves right so that
                // its two pieces share the column; the join points from the
                // moved centre line.
                const double dd = r.joinDistance * 1000 / r.hs;
                const double D = (dd + (t.X[size_t(std::clamp(t.Itim, 1, n))] - t.X[1])) / 2;
                for (int j = 1; j <= n; ++j)
                    t.X[size_t(j)] += D, t.Xd[size_t(j)] += D;
                t.X0 += D;
                t.X1 += D;
                t.Xght = t.X0 - dd;
                t.Xghp = t.X0 + dd;
                t.Yght = (t.ht - t.Mss) * 1000 / r.vs + t.Y0;
                t.Yghp = (t.Hp - t.Mss) * 1000 / r.vs + t.Y0;
            }
        }
    }
}

void FindSheetJoinPoints(profile::TTDTN& t, int K)
{
    const auto side = [](const std::vector<double>& d, const std::vector<double>& e, const QStringList& k) {
        return std::max(0, int(std::min({d.size(), e.size(), size_t(k.size())})) - 1);
    };
    const int nl = side(t.dsct, t.dhct, t.Cdct), nr = side(t.dscp, t.dhcp, t.Cdcp);
    const int centre = nl + 1;
    // A side ending short of the join distance joins at its outermost point.
    t.TTt = 1;
    t.ht = nl >= 1 ? t.dhct[size_t(nl)] : t.Hdt;
    t.TTp = nl + 1 + nr;
    t.Hp = nr >= 1 ? t.dhcp[size_t(nr)] : t.Hdt;
    const auto scan = [&](const std::vector<double>& d, const std::vector<double>& e, int count, bool left) {
        std::vector<double> C(size_t(count) + 1, 0.0);
        for (int i = 1; i <= count; ++i)
            C[size_t(i)] = C[size_t(i - 1)] + d[size_t(i)];
        int index = left ? t.TTt : t.TTp;
        double height = left ? t.ht : t.Hp;
        for (int i = 1; i <= count; ++i) {
            if (C[1] >= K) {
                index = centre;
                height = C[1] == K ? e[1] : C[1] != 0 ? t.Hdt + (e[1] - t.Hdt) * K / C[1] : t.Hdt;
            } else if (i > 1 && C[size_t(i - 1)] <= K && K <= C[size_t(i)]) {
                index = left ? centre - i + 1 : centre - 1 + i;
                const double a = C[size_t(i - 1)], b = C[size_t(i)];
                height = a == K ? e[size_t(i - 1)]
                         : b == K ? e[size_t(i)]
                         : a != b ? e[size_t(i - 1)] + (K - a) * (e[size_t(i)] - e[size_t(i - 1)]) / (b - a)
                                  : e[size_t(i - 1)];
            }
        }
        (left ? t.TTt : t.TTp) = index;
        (left ? t.ht : t.Hp) = height;
    };
    scan(t.dsct, t.dhct, nl, true);
    scan(t.dscp, t.dhcp, nr, false);
}

void SheetFrames::afterSection(Canvas& c, const profile::TTDTN& t)
{
    c.AddLayer(QStringLiteral("TN_Khung"), 7);
    c.SetCurLayerByName(QStringLiteral("TN_Khung"));
    c.SetCurColor(256);
    if (t.Idk != 1)
        return;
    const auto rect = [&](double left) {
        c.ClearVertices();
        c.AddVertex(left, SY - q, 0);
        c.AddVertex(left, SY + FH - q, 0);
        c.AddVertex(left + W, SY + FH - q, 0);
        c.AddVertex(left + W, SY - q, 0);
        c.AddPolyline(0, true);
        c.ClearVertices();
    };
    const double left = t.X0 - W / 2 - b;
    if (across <= 1) {
        rect(left);
        return;
    }
    ++drawn;
    if (drawn % across == 0) {
        const double s = W * (across - 1) / (2.0 * across);
        rect(left - s);
        frameX = left + W - s;
        frameY = SY - q;
    }
}

void SheetFrames::close(Canvas& c)
{
    if (across <= 1 || drawn % across == 0 || frameX == 0)
        return;
    c.SetCurLayerByName(QStringLiteral("TN_Khung"));
    c.SetCurColor(256);
    c.ClearVertices();
    c.AddVertex(frameX, frameY, 0);
    c.AddVertex(frameX, frameY + FH, 0);
    c.AddVertex(frameX + W, frameY + FH, 0);
    c.AddVertex(frameX + W, frameY, 0);
    c.AddPolyline(0, true);
    c.ClearVertices();
}

} // namespace profile_drawing
