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

// On entry Dh is the section's height in ground units; on return it is the drawn height at scale
// vs, margins q included. Each call therefore needs a fresh Dh, or the margin below is picked from
// the wrong unit.
void ComputeSheetSectionDatum(profile::TTDTN& t, double vs, double FH, double q, bool fixed, double fixedDatum)
{
    const double f = t.drawing().Dh * 1000 / vs;
    const double hmin = t.drawing().Hmin;
    // Taking fr off leaves a whole number: 12.3 gives 12, while a negative level is rounded, so
    // -2.4 gives -2.
    const double fr = hmin >= 0 ? hmin - std::trunc(hmin) : hmin - platform::roundHalfEven(hmin, 0);
    // The lower the drawn section, the more room is left under its lowest point. With Hmin 12.3, a
    // height of 6 and vs 200, f is 30, m is 2 and the datum starts at 10.
    const double m = f <= 20 ? 3 : f <= 40 ? 2 : f <= 60 ? 1 : f < FH - 34 ? 0.5 : 0;
    double mss = platform::roundHalfEven(hmin - fr - m, 0);
    // Rounding can land above a negative lowest point: -2.4 may give -2, which is replaced by -3
    // so the ground stays above the datum.
    if (mss > hmin)
        mss = std::trunc(hmin) - 1;
    const double G = (t.drawing().Hmax - mss) * 1000 / vs;
    const double C = (t.drawing().Htim - mss) * 1000 / vs + q + 1;
    t.drawing().Dh = std::max(G, C) + q;
    // When the centre point would stand above the frame, the datum rises by the excess, turned
    // back into ground units and cut to whole ones.
    if (C + q > FH)
        mss += std::trunc((C + q - FH) * vs / 1000);
    // The computed datum is kept even by going down, never up: 11 becomes 10 and -3 becomes -4.
    if (std::fmod(std::trunc(mss), 2) != 0)
        mss -= 1;
    t.drawing().Mss = fixed ? fixedDatum : mss;
    t.drawing().Tsst = t.drawing().Tssp = 1;
    if (!fixed)
        SetSectionDatumSteps(t, vs, FH, q);
}

// Splits a section taller than the frame into parts with their own datums, working outwards from
// the centre point Itim on each side. Points are numbered from 1. It reads Dh and Mss, so both
// must be set before the call.
void SetSectionDatumSteps(profile::TTDTN& t, double vs, double FH, double q)
{
    // One step per side means the single datum Mss holds throughout; this is what stands after any
    // early return.
    t.drawing().Tsst = t.drawing().Tssp = 1;
    const int n = std::min({t.drawing().Id, int(t.drawing().h.size()) - 1, int(t.drawing().ds.size()) - 1});
    if (n < 1 || t.drawing().Dh <= FH || t.drawing().Itim < 1 || t.drawing().Itim > n)
        return;
    // Passes allowed per side; every pass adds at most one step, so a few
    // more than the points can never be needed.
    const int nMax = int(std::min(platform::roundHalfEven(t.drawing().Dh / FH * 2, 0) + 1, double(2 * n + 4)));
    const auto round0 = [](double x) { return platform::roundHalfEven(x, 0); };
    // Builds one side's steps: entry k says that from point ids[k] outwards the datum is
    // levels[k]. Entry 0 is a filler, and entry 1 is the centre with Mss.
    const auto side = [&](bool left, std::vector<int>& ids, std::vector<double>& levels) {
        ids = {0, t.drawing().Itim};
        levels = {0.0, t.drawing().Mss};
        // The extremes are taken over this side alone, so a high bank on the left does not push up
        // the steps on the right.
        double hmax = t.drawing().h[size_t(left ? 1 : n)], hmin = t.drawing().Htim;
        for (int j = left ? 1 : t.drawing().Itim; j <= (left ? t.drawing().Itim : n); ++j)
            hmax = std::max(hmax, t.drawing().h[size_t(j)]), hmin = std::min(hmin, t.drawing().h[size_t(j)]);
        // A tie counts as fitting on the right only.
        const auto fits = [&](double limit) { return left ? FH > limit : FH >= limit; };
        int pass = 0, go = 0;
        // Each pass starts from the latest step and adds the next one where the ground leaves the
        // frame. A nonzero go asks for another pass, because the step just added does not take in
        // the rest of the side.
        do {
            ++pass;
            const int k0 = int(ids.size()) - 1;
            const int j0 = ids[size_t(k0)];
            const double M = levels[size_t(k0)];
            for (int j = left ? j0 - 1 : j0 + 1; left ? j >= 1 : j <= n; j += left ? -1 : 1) {
                // v is the drawn height of point j over the current datum, with the bottom margin
                // q added.
                const double v = (t.drawing().h[size_t(j)] - M) * 1000 / vs + q;
                if (v < FH && v - q >= 0)
                    continue;
                // The neighbour towards the centre is the last point that still fitted, or the
                // step's own starting point when the very next one fails.
                const int inner = left ? j + 1 : j - 1;
                if (v - q < 0) {
                    // Below the step's datum: a lower step from the point before it.
                    ids.push_back(inner);
                    levels.push_back(0);
                    const double hs = t.drawing().h[size_t(inner)];
                    const double limit = (hs - round0(hmin)) * 1000 / vs + q;
                    if (fits(limit)) {
                        // This is hmin rounded down for either sign: 12.7 gives 12 and -2.4 gives
                        // -3.
                        levels.back() = std::trunc(hmin) - (hmin < std::trunc(hmin) ? 1 : 0);
                        go = 0;
                    } else {
                        // d is how far the split point lies below the level at the top of the
                        // current frame, capped at 51, and the new datum goes that far under the
                        // split point. With M 10, FH 180, q 10, vs 200 and hs 20, the top is 44, d
                        // is 24 and the datum becomes -4.
                        double d = M + (FH - q) * vs / 1000 - hs;
                        if (d > 51.2)
                            d = 51;
                        levels.back() = round0(hs - d);
                        ++go;
                    }
                    break;
                }
                double hs = 0;
                // A point exactly on the top edge can carry the split itself. If it is the
                // outermost point, nothing lies beyond it and no step is needed.
                if (v == FH) {
                    if (j == (left ? 1 : n))
                        continue;
                    ids.push_back(j);
                    hs = t.drawing().h[size_t(j)];
                } else {
                    ids.push_back(inner);
                    hs = t.drawing().h[size_t(inner)];
                }
                levels.push_back(0);
                // Above the frame: a higher step from the split point.
                const double limit = q + std::trunc(hmax - hs) * 1000 / vs;
                if (fits(limit)) {
                    // Raising the datum by the whole units between hs and hmax draws the highest
                    // point about where the split point stood. With M 10, hs 27.6 and hmax 31.9
                    // the step is 14: 17.6 above the old datum becomes 17.9 above the new one.
                    levels.back() = M + std::trunc((limit - q) * vs / 1000);
                    go = 0;
                } else {
                    // The rest of the side is still too high, so the datum goes up to the last
                    // whole step not above the split point, and the next pass carries on from
                    // there.
                    levels.back() = M + std::trunc(hs - M);
                    ++go;
                }
                break;
            }
        } while (go != 0 && pass < nMax);
        // Steps not settled within the passes allowed are not used.
        return pass < nMax ? int(ids.size()) - 1 : 1;
    };
    t.drawing().Tsst = side(true, t.drawing().IdssT, t.drawing().MssT);
    t.drawing().Tssp = side(false, t.drawing().IdssP, t.drawing().MssP);
}

// Packs the sections in list order into columns no higher than FH, with a gap of 5 between
// neighbours. Both the list and the result are used from index 1. A section taller than FH gets a
// column to itself, and then Rt exceeds FH.
std::vector<SheetColumn> BuildSheetColumns(const std::vector<profile::TTDTN*>& list, double FH)
{
    std::vector<SheetColumn> cols(2);
    const int n = int(list.size()) - 1;
    double s = 0;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        list[i]->drawing().Idk = 0;
        s += list[i]->drawing().Dh + 5;
        ++k;
        const bool last = i == n;
        // The column closes when the next section would not fit. With FH 180 and heights 60, 70
        // and 50, s is 140 after the second; 190 is too much, so Rt is 135 for two sections.
        if (last || s + list[i + 1]->drawing().Dh > FH) {
            SheetColumn& c = cols.back();
            c.Ict = i;
            c.Rt = s - 5;
            c.Id = k;
            // Idk marks the last section of a column, the one after which
            // SheetFrames::afterSection draws or counts a frame.
            list[i]->drawing().Idk = 1;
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

// Turns ground distances and levels into sheet coordinates for every section of the columns from
// BuildSheetColumns. Dh and Mss must already be final, and for split sections ht and Hp from
// FindSheetJoinPoints too.
void ComputeSheetSectionGeometry(const SectionRun& r, const std::vector<profile::TTDTN*>& list,
                                 const std::vector<SheetColumn>& columns, double FH, double textSize)
{
    for (int p = 1; p < int(columns.size()); ++p) {
        const SheetColumn& col = columns[p];
        if (col.Id < 1)
            continue;
        // One column: every sheet under the one before, a frame and a gap lower.
        const double x = r.oneColumn ? r.startX : r.startX + p * (r.columnWidth + 5) * (r.split ? 2 : 1);
        // The spare height is shared out as a wider gap, and what remains is halved above and
        // below. With FH 180, Rt 135 and two sections, g is 22.5, fill is 152.5 and the stack
        // starts 13.75 up.
        const double g = FH <= col.Rt ? 5 : (FH - col.Rt) / col.Id;
        const double fill = (g - 5) * (col.Id - 1) + col.Rt;
        double y = r.oneColumn ? r.startY - (FH + 5) * (p - 1) : r.startY;
        // The stack is built from the bottom, so the column's last section is the lowest and its
        // first the highest.
        for (int k = col.Ict; k >= col.Idt; --k) {
            profile::TTDTN& t = *list[k];
            if (k < col.Ict)
                y += list[k + 1]->drawing().Dh + g;
            t.drawing().X0 = x;
            t.drawing().Y0 = FH > fill ? y + (FH - fill) / 2 : y;
            const int n = std::min({t.drawing().Id, int(t.drawing().ds.size()) - 1, int(t.drawing().h.size()) - 1});
            t.drawing().X.assign(n + 1, 0.0);
            t.drawing().Y.assign(n + 1, 0.0);
            t.drawing().Xd.assign(n + 1, 0.0);
            for (int j = 1; j <= n; ++j) {
                t.drawing().X[j] = t.drawing().ds[j] * 1000 / r.hs + x;
                // Heights are measured from Mss alone; the datum steps of a side are not applied
                // here.
                t.drawing().Y[j] = (t.drawing().h[j] - t.drawing().Mss) * 1000 / r.vs + t.drawing().Y0;
                t.drawing().Xd[j] = t.drawing().X[j];
            }
            const DrawingSettings& ts = TSTDTN();
            if (ts.CBoxTimPC && ts.CBoxChenTimPC) {
                t.divergent().Xpky = drawingValues().DivergentCentreOffset * 1000 / r.hs + x;
                t.divergent().ypky = (t.divergent().HPk - t.drawing().Mss) * 1000 / r.vs + t.drawing().Y0;
            }
            // Xd starts as a copy of X, so label positions can differ from the points they belong
            // to.
            SpreadSectionLabels(t.drawing().X, t.drawing().Xd, n, t.drawing().Itim, textSize);
            t.drawing().X1 = t.drawing().X0;
            t.drawing().y1 = (t.drawing().Htim - t.drawing().Mss) * 1000 / r.vs + t.drawing().Y0;
            if (r.split && n >= 1 && t.drawing().X[size_t(n)] - t.drawing().X[1] > r.columnSpan) {
                // A split section wider than its column moves right so that
                // its two pieces share the column; the join points from the
                // moved centre line.
                const double dd = r.joinDistance * 1000 / r.hs;
                // The shift is half of the join distance plus the left width: 40 and 100 give 70.
                // Itim is clamped so that a bad centre index stays inside X.
                const double D
                    = (dd + (t.drawing().X[size_t(std::clamp(t.drawing().Itim, 1, n))] - t.drawing().X[1])) / 2;
                for (int j = 1; j <= n; ++j)
                    t.drawing().X[size_t(j)] += D, t.drawing().Xd[size_t(j)] += D;
                t.drawing().X0 += D;
                t.drawing().X1 += D;
                t.drawing().Xght = t.drawing().X0 - dd;
                t.drawing().Xghp = t.drawing().X0 + dd;
                t.drawing().Yght = (t.drawing().ht - t.drawing().Mss) * 1000 / r.vs + t.drawing().Y0;
                t.drawing().Yghp = (t.drawing().Hp - t.drawing().Mss) * 1000 / r.vs + t.drawing().Y0;
            }
        }
    }
}

// Finds, on each side, the point index and the ground height at distance K from the centre, where
// a split section is joined. Points are numbered from the far left: the left side takes 1 to nl,
// the centre is nl + 1 and the right side follows.
void FindSheetJoinPoints(profile::TTDTN& t, int K)
{
    const auto side = [](const std::vector<double>& d, const std::vector<double>& e, const QStringList& k) {
        return std::max(0, int(std::min({d.size(), e.size(), size_t(k.size())})) - 1);
    };
    const int nl = side(t.drawing().dsct, t.drawing().dhct, t.drawing().Cdct),
              nr = side(t.drawing().dscp, t.drawing().dhcp, t.drawing().Cdcp);
    const int centre = nl + 1;
    // A side ending short of the join distance joins at its outermost point.
    t.drawing().TTt = 1;
    t.drawing().ht = nl >= 1 ? t.drawing().dhct[size_t(nl)] : t.Hdt;
    t.drawing().TTp = nl + 1 + nr;
    t.drawing().Hp = nr >= 1 ? t.drawing().dhcp[size_t(nr)] : t.Hdt;
    const auto scan = [&](const std::vector<double>& d, const std::vector<double>& e, int count, bool left) {
        // C holds the running distance from the centre, since the input gives only the distance
        // between neighbours.
        std::vector<double> C(size_t(count) + 1, 0.0);
        for (int i = 1; i <= count; ++i)
            C[size_t(i)] = C[size_t(i - 1)] + d[size_t(i)];
        int index = left ? t.drawing().TTt : t.drawing().TTp;
        double height = left ? t.drawing().ht : t.drawing().Hp;
        for (int i = 1; i <= count; ++i) {
            // The join lies before the first point, so the height is interpolated from the centre
            // height Hdt and the index stays at the centre.
            if (C[1] >= K) {
                index = centre;
                height = C[1] == K ? e[1] : C[1] != 0 ? t.Hdt + (e[1] - t.Hdt) * K / C[1] : t.Hdt;
            } else if (i > 1 && C[size_t(i - 1)] <= K && K <= C[size_t(i)]) {
                // The index is the last point inside the join distance. With distances 4, 5, 6 on
                // the left and K 10, C is 4, 9, 15, so i is 3, the centre is 4 and the index is 2.
                // The height is one sixth of the way from the second point to the third.
                index = left ? centre - i + 1 : centre - 1 + i;
                const double a = C[size_t(i - 1)], b = C[size_t(i)];
                height = a == K ? e[size_t(i - 1)]
                         : b == K ? e[size_t(i)]
                         : a != b ? e[size_t(i - 1)] + (K - a) * (e[size_t(i)] - e[size_t(i - 1)]) / (b - a)
                                  : e[size_t(i - 1)];
            }
        }
        (left ? t.drawing().TTt : t.drawing().TTp) = index;
        (left ? t.drawing().ht : t.drawing().Hp) = height;
    };
    scan(t.drawing().dsct, t.drawing().dhct, nl, true);
    scan(t.drawing().dscp, t.drawing().dhcp, nr, false);
}

// Called after each section is drawn. It makes the frame layer current even when no frame is due.
void SheetFrames::afterSection(Canvas& c, const profile::TTDTN& t)
{
    c.AddLayer(QStringLiteral("TN_Khung"), 7);
    c.SetCurLayerByName(QStringLiteral("TN_Khung"));
    c.SetCurColor(256);
    if (t.drawing().Idk != 1)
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
    const double left = t.drawing().X0 - W / 2 - b;
    if (across <= 1) {
        rect(left);
        return;
    }
    ++drawn;
    // A frame holding several columns is drawn once its last column is reached, so it is moved
    // left to sit over the middle of the group. With W 400 and two columns across, s is 100.
    if (drawn % across == 0) {
        const double s = W * (across - 1) / (2.0 * across);
        rect(left - s);
        // The right edge is remembered as the place where close starts the frame for a last,
        // incomplete group.
        frameX = left + W - s;
        frameY = SY - q;
    }
}

// To be called once after the last section. With three columns across and five drawn, two are left
// over and get a frame against the right edge of the previous one. No frame is added when the
// groups came out even or frameX is zero.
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
