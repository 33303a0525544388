// Cross sections on framed sheets: datum levels, sheet columns, the places
// of the sections in them and the sheet frames.

#include "profile/drawing/section_layout.h"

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
    // Sections taller than the frame are drawn at their true heights.
    t.Tsst = t.Tssp = 1;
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
        const double x = r.startX + p * (r.columnWidth + 5) * (r.split ? 2 : 1);
        const double g = FH <= col.Rt ? 5 : (FH - col.Rt) / col.Id;
        const double fill = (g - 5) * (col.Id - 1) + col.Rt;
        double y = r.startY;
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
            SpreadSectionLabels(t.X, t.Xd, n, t.Itim, textSize);
            t.X1 = t.X0;
            t.y1 = (t.Htim - t.Mss) * 1000 / r.vs + t.Y0;
        }
    }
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
