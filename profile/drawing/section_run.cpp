// The cross-section run of "Vẽ TDTN": the clipped point lists and drawing
// lists of every stake with a section, then the sections in the free layout,
// in columns of rows to the right of the last profile drawn.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/section_layout.h"
#include "profile/editor/profile_document.h"

#include "platform/cad/document.h"
#include "platform/grid/grid_model.h"

#include <algorithm>

namespace profile_drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;

void tell(const QString& text)
{
    if (runHost().report)
        runHost().report(text);
}

bool hasCrossSections(const profile::ProfileDocument& d)
{
    for (size_t i = 1; i < d.ListTDTN.size(); ++i)
        if (!d.ListTDTN[i].Ten.isEmpty() && d.ListTDTN[i].CheckTN)
            return true;
    return false;
}

// The stake's box in the draw column; a grid without the column draws every section.
bool drawTicked(const profile::ProfileDocument& d, int row)
{
    if (d.ColV <= 0)
        return true;
    bool on = false;
    return d.GridTracdoc.getCheckBoxState(d.ColV, row, &on) && on;
}

void drawGround(Canvas& c, const SectionRun& r, const SectionGeometry& g)
{
    c.SetCurLayerByName(QStringLiteral("TN_Th_Nhien"));
    c.SetCurColor(256);
    if (!r.split || g.centre < 1) {
        c.AddPolylineFromArrays(g.n, g.X.data(), g.Y.data());
        return;
    }
    // Two pieces overlapping around the centre: in place up to the right join
    // point, and moved right by the shift from the left join point on.
    const double d = r.joinDistance * 1000 / r.hs;
    const auto at = [&](double x, int a, int b) {
        return g.X[b] == g.X[a] ? g.Y[a] : g.Y[a] + (g.Y[b] - g.Y[a]) * (x - g.X[a]) / (g.X[b] - g.X[a]);
    };
    const double rx = g.centreX + d, lx = g.centreX - d;
    int ri = g.n, li = 1;
    double ry = g.Y[g.n], lyy = g.Y[1], rxx = g.X[g.n], lxx = g.X[1];
    for (int i = g.centre + 1; i <= g.n; ++i)
        if (g.X[i] >= rx) {
            ri = i - 1;
            rxx = rx;
            ry = at(rx, i - 1, i);
            break;
        }
    for (int i = g.centre - 1; i >= 1; --i)
        if (g.X[i] <= lx) {
            li = i + 1;
            lxx = lx;
            lyy = at(lx, i, i + 1);
            break;
        }
    c.ClearVertices();
    for (int i = 1; i <= ri; ++i)
        c.AddVertex(g.X[i], g.Y[i], 0);
    if (ri < g.n)
        c.AddVertex(rxx, ry, 0);
    c.AddPolyline(0, false);
    c.ClearVertices();
    if (li > 1)
        c.AddVertex(lxx + r.shiftX, lyy, 0);
    for (int i = li; i <= g.n; ++i)
        c.AddVertex(g.X[i] + r.shiftX, g.Y[i], 0);
    c.AddPolyline(0, false);
    c.ClearVertices();
}

void drawLabels(Canvas& c, const SectionRun& r, const SectionGeometry& g, const profile::TTDTN& t)
{
    const DrawingValues& v = drawingValues();
    const double S = v.SectionStakeNameTextSize;
    const bool plain = S == 3;
    const double th = plain ? 2 : S;
    const double cx = g.centreX, cy = g.centreY;
    const double lead = g.n >= 1 ? g.X[1] : r.x;
    const double L = TSTDTN().CheckBox13 ? lead - r.headerSpan / 2 - 2 : lead;
    // Datum label at the left end of the datum line, and the scale cross.
    c.SetCurLayerByName(QStringLiteral("TN_SoSanh"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    c.AddText2(sectionDatumText(g.Datum, plain), L + 10, r.y + 1, 0, 1, th, 1, 0, 0);
    if (r.split)
        c.AddText2(sectionDatumText(g.Datum, plain), cx - r.joinDistance * 1000 / r.hs + r.shiftX + 10, r.y + 1, 0, 1,
                   th, 1, 0, 0);
    if (TSTDTN().CheckBox13) {
        c.SetCurLayerByName(QStringLiteral("TN_Tyle"));
        c.SetCurColor(256);
        c.SetCurTStyleByName(QStringLiteral("TN_TextNote"));
        const double yd = r.y;
        c.AddLine(L + 8, yd + 5, 0, L + 8, yd + 19, 0);
        c.AddLine(L + 1, yd + 12, 0, L + 8, yd + 12, 0);
        c.AddText2(sectionScaleText(r.hs), L + 4, yd + 13, 0, 1, 2, 1, 0, 0);
        c.AddText2(sectionScaleText(r.vs), L + 7, yd + 8, 0, 1, 2, 1, kPi / 2, 0);
    }
    // Station and stake name above the centre point.
    c.SetCurLayerByName(QStringLiteral("TN_Station"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    const QString station = sectionStationText(t.lt, v.DrawingDecimals, plain);
    c.AddText2(station, cx, cy + 12, 0, 1, th, 1, 0, 0);
    if (r.split)
        c.AddText2(station, cx + r.shiftX, cy + 12, 0, 1, th, 1, 0, 0);
    c.SetCurLayerByName(QStringLiteral("TN_Name"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    const QString name = sectionStakeNameText(t.Ten, v.DrawingLanguage);
    c.AddText2(name, cx, cy + S / 3 * 15.3, 0, 1, S, 1, 0, 0);
    if (r.split)
        c.AddText2(name, cx + r.shiftX, cy + S / 3 * 15.3, 0, 1, S, 1, 0, 0);
}

} // namespace

void ProfileDrawing::DrawCrossSections(profile::ProfileDocument& d)
{
    if (!hasCrossSections(d))
        return;
    platform::cad::CadDocument* doc = runHost().drawing;
    if (!doc)
        return;
    if (runHost().framed) {
        tell(QStringLiteral("Chức năng xếp trắc ngang vào khung chưa có trong phiên bản này: hãy bỏ chọn \"Xếp khung, chiều cao:\" để vẽ trắc ngang."));
        return;
    }
    beginRun();
    const ProfileDrawingParameters& p = DrawingParameters();
    const DrawingValues& v = drawingValues();
    const DrawingSettings& ts = TSTDTN();
    SectionRun r;
    r.hs = p.scaleSectionH > 0 ? p.scaleSectionH : 200;
    r.vs = p.scaleSectionV > 0 ? p.scaleSectionV : 200;
    r.columnSpan = p.columnSpacing;
    r.rowSpacing = p.rowSpacing;
    r.rows = p.sectionRows;
    r.split = ts.CheckBox16;
    r.joinDistance = ts.KCGN;
    r.bandHeight = v.SectionGroundBandWidth + v.SectionDistanceBandWidth + (ts.CheckBoxCLCD ? v.SectionGroundBandWidth : 0);
    r.headerSpan = v.SectionHeaderLength + 5;
    r.halfWidth = p.sectionWidth;
    if (ts.CheckBox13)
        r.halfWidth += r.headerSpan * r.hs / 2000;

    // The clipped lists and the tallest section; the measured lists stay as they are.
    double tallest = 0;
    auto& L = d.ListTDTN;
    for (size_t i = 1; i < L.size(); ++i)
        if (L[i].CheckTN)
            tallest = std::max(tallest, ClipSectionSides(L[i], p.sectionWidth));
    r.maxPaperHeight = tallest * 1000 / r.vs;

    const RunHost& h = runHost();
    const double y0 = h.picked ? h.pickY : 5000;
    r.startX = ProfileEndX + 150 + r.halfWidth * 1000 / r.hs;
    r.startY = (r.maxPaperHeight + r.bandHeight) * (r.rows - 1) + y0 - 5;
    r.x = r.startX;
    r.y = r.startY;

    std::vector<int> list;
    for (int i = 1; i < int(L.size()); ++i)
        if (L[i].CheckTN) {
            PrepareSectionPoints(L[i]);
            L[i].Idl = i;
            list.push_back(i);
        }
    if (ts.CheckBox17)
        r.rows = int(list.size()) + 1;
    r.across = 0;
    ComputeSectionColumnWidth(r);

    Canvas cv(*doc);
    canvas = &cv;
    doc->beginBulkLoad();
    AddSectionLayers(cv);
    const int n = int(list.size());
    for (int k = 1; k <= n; ++k) {
        profile::TTDTN& t = L[list[k - 1]];
        const SectionGeometry g = ComputeSectionGeometry(r, t, v.SectionTextSize);
        if (drawTicked(d, t.Idl) && g.n >= 1) {
            drawGround(cv, r, g);
            drawLabels(cv, r, g, t);
        }
        AdvanceSectionPosition(r, k, n);
    }
    doc->endBulkLoad();
    doc->setModified(true);
    canvas = nullptr;
    endRun();
}

} // namespace profile_drawing
