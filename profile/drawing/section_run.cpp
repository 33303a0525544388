// The cross-section run of "Vẽ TDTN": the clipped point lists and drawing
// lists of every stake with a section, then the sections in the free layout,
// in columns of rows to the right of the last profile drawn.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/section_layout.h"

#include <cmath>
#include "profile/editor/profile_document.h"

#include "profile/drawing/section_files.h"
#include "profile/drawing/section_interpolation.h"

#include "common/a_string_list.h"
#include "common/names.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace profile_drawing {

namespace {

// Used as kPi / 2 for the text rotation of the vertical scale label, so angles are given in
// radians.
constexpr double kPi = 3.14159265358979323846;

// Element 0 of ListTDTN is passed over, as in the other loops over it: stakes count from 1. One
// named stake with CheckTN set is enough, and an empty list gives false.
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
    // A stake counts as ticked only when the grid could read the box and the box is on; a failed
    // read leaves it undrawn.
    return d.GridTracdoc.getCheckBoxState(d.ColV, row, &on) && on;
}

// Draws the ground line of a free-layout section, either whole or as two pieces. The line is cut
// at joinDistance on each side of the centre, and both pieces contain the stretch between the
// cuts, so the centre appears twice: once in place and once moved by shiftX. Points run from 1 to
// g.n.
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
    // Height at x on the straight line between vertices a and b. Where both have the same X the
    // height of a is taken, which avoids a division by zero.
    const auto at = [&](double x, int a, int b) {
        return g.X[b] == g.X[a] ? g.Y[a] : g.Y[a] + (g.Y[b] - g.Y[a]) * (x - g.X[a]) / (g.X[b] - g.X[a]);
    };
    // The join points in drawing units: a joinDistance of 5 at a scale of 1:200 gives d = 5 * 1000
    // / 200 = 25, so with the centre at 400 the cuts lie at 375 and 425.
    const double rx = g.centreX + d, lx = g.centreX - d;
    // Starting values for a ground line that ends before a cut: the piece then runs to the line's
    // own end and the tests on ri and li below add no extra vertex.
    int ri = g.n, li = 1;
    double ry = g.Y[g.n], lyy = g.Y[1], rxx = g.X[g.n], lxx = g.X[1];
    // Walks outward from the centre to the first vertex at or beyond the cut. ri becomes the
    // vertex before it, so a vertex lying exactly on the cut is replaced by the interpolated point
    // and not drawn twice.
    for (int i = g.centre + 1; i <= g.n; ++i)
        if (g.X[i] >= rx) {
            ri = i - 1;
            rxx = rx;
            ry = at(rx, i - 1, i);
            break;
        }
    // The mirror of the search above: li is the first vertex to the right of the left cut, and the
    // interpolation runs between i and i + 1.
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
    // ri is below g.n only when the search found a cut, so the closing vertex is added just in
    // that case.
    if (ri < g.n)
        c.AddVertex(rxx, ry, 0);
    c.AddPolyline(0, false);
    c.ClearVertices();
    // The cut point has to come first here, since the moved piece starts at its left end.
    if (li > 1)
        c.AddVertex(lxx + r.shiftX, lyy, 0);
    for (int i = li; i <= g.n; ++i)
        c.AddVertex(g.X[i] + r.shiftX, g.Y[i], 0);
    c.AddPolyline(0, false);
    c.ClearVertices();
}

// A SectionStakeNameTextSize of 3 selects the plain form of the datum text at height 2; with
// another size the text is drawn at that size itself. The same switch is used for the station
// texts.
void drawDatumLabels(Canvas& c, const SectionRun& r, const SectionGeometry& g)
{
    const DrawingValues& v = drawingValues();
    const double S = v.SectionStakeNameTextSize;
    const bool plain = S == 3;
    const double th = plain ? 2 : S;
    const double cx = g.centreX;
    const double lead = g.n >= 1 ? g.X[1] : r.x;
    // With CheckBox13 on, the label starts further left by half the header span and 2 more: a
    // headerSpan of 45 moves it 24.5 units left of the first ground point.
    const double L = TSTDTN().CheckBox13 ? lead - r.headerSpan / 2 - 2 : lead;
    // Datum label at the left end of the datum line, and the scale cross.
    c.SetCurLayerByName(QStringLiteral("TN_SoSanh"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    c.AddText2(sectionDatumText(g.Datum, plain), L + 10, r.y + 1, 0, 1, th, 1, 0, 0);
    // The moved piece begins at its left cut, so its label stands 10 units right of that cut after
    // the shift, just as the first label stands 10 units right of L.
    if (r.split)
        c.AddText2(sectionDatumText(g.Datum, plain), cx - r.joinDistance * 1000 / r.hs + r.shiftX + 10, r.y + 1, 0, 1,
                   th, 1, 0, 0);
    // The horizontal stroke ends at the middle of the upright one (yd + 12 lies between yd + 5 and
    // yd + 19). The horizontal scale is written along the former, the vertical scale turned by a
    // quarter circle along the latter.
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
}

// Both texts are placed from the centre point of the ground line, the station 12 units above it
// and the name at S / 3 * 15.3, which is 15.3 for a size of 3. A split section repeats them over
// the moved centre.
void drawStationLabels(Canvas& c, const SectionRun& r, const SectionGeometry& g, const profile::TTDTN& t)
{
    const DrawingValues& v = drawingValues();
    const double S = v.SectionStakeNameTextSize;
    const bool plain = S == 3;
    const double th = plain ? 2 : S;
    const double cx = g.centreX, cy = g.centreY;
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

// A sheet section taller than its frame: every datum step drawn against its
// own datum, the point where two steps meet drawn at both heights.
void drawSteppedSheetGround(Canvas& c, const profile::TTDTN& t, const SectionView& v, double vs)
{
    const int n = v.n, m = v.m;
    // The step count is taken only when both lists reach it, counting from 1: for Tsst = 3 they
    // need four elements each. Otherwise the side is drawn as one step that ends at the centre
    // vertex with no drop.
    const int L = int(std::min(t.drawing().IdssT.size(), t.drawing().MssT.size())) - 1 >= t.drawing().Tsst
        ? t.drawing().Tsst
        : 1;
    const int R = int(std::min(t.drawing().IdssP.size(), t.drawing().MssP.size())) - 1 >= t.drawing().Tssp
        ? t.drawing().Tssp
        : 1;
    // The drop in drawing units: a step datum 5 above the base datum at a vertical scale of 200
    // lowers the step by 5 * 1000 / 200 = 25.
    const auto dropL = [&](int k) { return L > 1 ? (t.drawing().MssT[size_t(k)] - t.drawing().Mss) * 1000 / vs : 0.0; };
    const auto dropR = [&](int k) { return R > 1 ? (t.drawing().MssP[size_t(k)] - t.drawing().Mss) * 1000 / vs : 0.0; };
    // The vertex where step k ends on the side of the centre. Clamping to 1..n keeps a stored
    // index from reaching outside the point arrays.
    const auto idL = [&](int k) { return std::clamp(L > 1 ? t.drawing().IdssT[size_t(k)] : m, 1, n); };
    const auto idR = [&](int k) { return std::clamp(R > 1 ? t.drawing().IdssP[size_t(k)] : m, 1, n); };
    // Adds vertices a to b, both included, lowered by dy and moved sideways by o. Nothing is added
    // when a is greater than b.
    const auto add = [&](int a, int b, double dy, double o) {
        for (int i = a; i <= b; ++i)
            c.AddVertex(v.X[size_t(i)] + o, v.Y[size_t(i)] - dy, 0);
    };
    const auto end = [&] {
        c.AddPolyline(0, false);
        c.ClearVertices();
    };
    // Goes from the outermost step in towards the centre. With inner ends 3, 6 and 10 for steps 3,
    // 2 and 1 the polylines are 1-3, 3-6 and 6-10; vertices 3 and 6 are drawn twice, each time
    // with another drop.
    const auto leftSide = [&](double o) {
        c.ClearVertices();
        add(1, idL(L), dropL(L), o);
        end();
        for (int k = L - 1; k >= 1; --k) {
            add(idL(k + 1), idL(k), dropL(k), o);
            end();
        }
    };
    // The right side goes the other way, from the centre out: idR(p) is where step p begins, and
    // the last step runs to vertex n.
    const auto rightSide = [&](double o) {
        c.ClearVertices();
        for (int p = 1; p < R; ++p) {
            add(idR(p), idR(p + 1), dropR(p), o);
            end();
        }
        add(idR(R), n, dropR(R), o);
        end();
    };
    if (!v.split) {
        leftSide(0);
        rightSide(0);
        return;
    }
    const int tp = std::clamp(t.drawing().TTp, 1, n), tt = std::clamp(t.drawing().TTt, 1, n);
    // The first piece: the left side whole, the right side up to its join point.
    leftSide(0);
    c.ClearVertices();
    // Steps that end before tp are drawn whole, and the one that reaches it is cut there. With
    // steps starting at 10, 13 and 17 and tp = 14, this draws 10-13, then 13-14 followed by the
    // join point.
    for (int p = 1; p <= R; ++p) {
        const int a = idR(p), b = p < R ? idR(p + 1) : n;
        if (a > tp)
            break;
        if (b >= tp) {
            add(a, tp, dropR(p), 0);
            c.AddVertex(v.rightX, v.rightY, 0);
            end();
            break;
        }
        add(a, b, dropR(p), 0);
        end();
    }
    // The second piece, moved: from its join point over the left steps that
    // reach inside it, then the right side whole.
    c.ClearVertices();
    c.AddVertex(v.leftX + v.shift, v.leftY, 0);
    // A step whose inner end lies left of tt is outside this piece. With inner ends 3, 6 and 10
    // and tt = 5, step 3 is skipped, step 2 gives 5-6 and step 1 gives 6-10. The join vertex added
    // above goes into the first polyline that is closed here.
    for (int k = L; k >= 1; --k) {
        const int inner = idL(k);
        if (inner < tt)
            continue;
        const int start = k == L ? 1 : idL(k + 1);
        add(std::max(start, tt), inner, dropL(k), v.shift);
        end();
    }
    c.ClearVertices();
    rightSide(v.shift);
}

// Picks one of three ways to draw the ground of a sheet section: in steps when its height Dh
// exceeds the frame height FH, in two overlapping pieces when split, or as one polyline. The
// height test comes first because the stepped drawing handles split sections itself.
void drawSheetGround(Canvas& c, const profile::TTDTN& t, const SectionView& v, double FH, double vs)
{
    c.SetCurLayerByName(QStringLiteral("TN_Th_Nhien"));
    c.SetCurColor(256);
    const int n = int(t.drawing().X.size()) - 1;
    if (t.drawing().Dh > FH && v.n >= 1) {
        drawSteppedSheetGround(c, t, v, vs);
        return;
    }
    if (v.split && v.n >= 1) {
        // The part in place up to the right join point, and the part moved
        // by the shift from the left join point on.
        c.ClearVertices();
        // The join points come ready in the view, so there is no search as in drawGround; TTp and
        // TTt give the last and first vertex of the pieces and are clamped to the existing points.
        for (int i = 1; i <= std::clamp(t.drawing().TTp, 1, v.n); ++i)
            c.AddVertex(t.drawing().X[size_t(i)], t.drawing().Y[size_t(i)], 0);
        c.AddVertex(v.rightX, v.rightY, 0);
        c.AddPolyline(0, false);
        c.ClearVertices();
        c.AddVertex(v.leftX + v.shift, v.leftY, 0);
        for (int i = std::clamp(t.drawing().TTt, 1, v.n); i <= v.n; ++i)
            c.AddVertex(t.drawing().X[size_t(i)] + v.shift, t.drawing().Y[size_t(i)], 0);
        c.AddPolyline(0, false);
        c.ClearVertices();
        return;
    }
    c.AddPolylineFromArrays(n, t.drawing().X.data(), t.drawing().Y.data());
}

// Takes its position from the coordinates stored with the stake, so the sheet geometry must have
// been computed before. X0 stands in when the stake has no points.
void drawSheetDatumLabel(Canvas& c, const profile::TTDTN& t)
{
    const DrawingValues& v = drawingValues();
    const double S = v.SectionStakeNameTextSize;
    const bool plain = S == 3;
    const double th = plain ? 2 : S;
    const double lead = t.drawing().X.size() > 1 ? t.drawing().X[1] : t.drawing().X0;
    c.SetCurLayerByName(QStringLiteral("TN_SoSanh"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    c.AddText2(sectionDatumText(t.drawing().Mss, plain), lead + 10, t.drawing().Y0 + 1, 0, 1, th, 1, 0, 0);
}

void drawSheetStationLabels(Canvas& c, const profile::TTDTN& t)
{
    const DrawingValues& v = drawingValues();
    const double S = v.SectionStakeNameTextSize;
    const bool plain = S == 3;
    const double th = plain ? 2 : S;
    c.SetCurLayerByName(QStringLiteral("TN_Station"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    c.AddText2(sectionStationText(t.lt, v.DrawingDecimals, plain), t.drawing().X1, t.drawing().y1 + 12, 0, 1, th, 1, 0,
               0);
    c.SetCurLayerByName(QStringLiteral("TN_Name"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    c.AddText2(sectionStakeNameText(t.Ten, v.DrawingLanguage), t.drawing().X1, t.drawing().y1 + S / 3 * 15.3, 0, 1, 3,
               1, 0, 0);
}

} // namespace

// Writes two independent sets beside the document's file: the shifted sections as "_DT" under
// CheckBox1, and the ticked stakes as "_Bo" under sCheckBox1. The shifted lists must have been
// built by then, which DrawCrossSections does just before the call.
void WriteShiftedAndTickedSets(profile::ProfileDocument& d)
{
    const QString base = ::StripFileExt(d.FileNameDCF);
    const QString kind = QFileInfo(d.FileNameDCF).suffix().toUpper();
    const bool dcf = kind == QLatin1String("DCF") || kind == QLatin1String("DPF");
    const bool own = kind == QLatin1String("DCFX") || kind == QLatin1String("NTD");
    const RunHost& h = runHost();
    if (TSTDTN().CheckBox1 && (dcf || own)) {
        if (dcf) {
            // The host's writer is optional; without it the profile table is left out while the
            // section list is still written.
            if (h.saveProfileTable)
                h.saveProfileTable(d, base + QStringLiteral("_DT.dpf"), 1);
            WriteSectionListDcf(d, base + QStringLiteral("_DT.dcf"), 2);
        } else {
            WriteSectionFileDcfx(d, base + QStringLiteral("_DT.dcfx"), 2, true);
        }
        WriteSectionFileNtd(d, base + QStringLiteral("_DT.ntd"), 2);
    }
    if (!TSTDTN().sCheckBox1)
        return;
    // The ticked stakes with their centre-shifted points.
    QStringList lines;
    const int dec = drawingValues().DrawingDecimals;
    for (int i = 1; i < int(d.ListTDTN.size()); ++i) {
        const profile::TTDTN& t = d.ListTDTN[size_t(i)];
        // The test on ColV is needed besides drawTicked, which answers yes for a grid without the
        // column: here such a grid must select no stake.
        if (d.ColV <= 0 || !drawTicked(d, i))
            continue;
        lines.append(t.Ten);
        // The left side goes first, then the right, each as a count followed by that many rows of
        // distance, height and code separated by tabs.
        for (auto [ds, dh, cd] : {std::tuple {&t.drawing().dsdtt, &t.drawing().dhdtt, &t.drawing().Cddtt},
                                  std::tuple {&t.drawing().dsdtp, &t.drawing().dhdtp, &t.drawing().Cddtp}}) {
            // The lists count from 1, so the shortest one less its element 0 gives the rows: sizes
            // 6, 6 and 5 give 4. An empty list gives 0 through the lower bound, and the count line
            // is still written.
            const int n = std::max(0, int(std::min({ds->size(), dh->size(), size_t(cd->size())})) - 1);
            lines.append(QString::number(n));
            for (int j = 1; j <= n; ++j)
                lines.append(platform::formatFixed((*ds)[size_t(j)], dec, 2) + QLatin1Char('\t') +
                             platform::formatFixed((*dh)[size_t(j)], dec, 2) + QLatin1Char('\t') + (*cd)[j]);
        }
    }
    const QString bo = base + QStringLiteral("_Bo.dcf");
    try {
        aStringList out;
        for (const QString& l : lines)
            out.Add(l);
        out.SaveToFile(bo, d.encoding);
    } catch (...) {
        platform::fail(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + bo);
    }
    const QString dpf = base + QStringLiteral(".dpf"), boDpf = base + QStringLiteral("_Bo.dpf");
    if (QFile::exists(dpf)) {
        // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
        QFile::remove(boDpf);
        if (!QFile::copy(dpf, boDpf))
            platform::fail(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + boDpf);
    }
}

// Has to run after ClipSectionSides has gone over the stakes. The suffix of the document's file
// picks the format, and a file of another kind gets no clipped set.
void WriteClippedSet(profile::ProfileDocument& d)
{
    // The width-clipped points as "_C" files of the document's kind.
    const QString base = ::StripFileExt(d.FileNameDCF);
    const QString kind = QFileInfo(d.FileNameDCF).suffix().toUpper();
    if (kind == QLatin1String("DCF") || kind == QLatin1String("DPF")) {
        if (runHost().saveProfileTable)
            runHost().saveProfileTable(d, base + QStringLiteral("_C.dpf"), 1);
        WriteSectionListDcf(d, base + QStringLiteral("_C.dcf"), 3);
    } else if (kind == QLatin1String("DCFX")) {
        WriteSectionFileDcfx(d, base + QStringLiteral("_C.dcfx"), 3, true);
    } else if (kind == QLatin1String("NTD")) {
        WriteSectionFileNtd(d, base + QStringLiteral("_C.ntd"), 3);
    }
}

// Draws the sections arranged in framed sheets. The order is fixed: datums first, then the
// distribution over columns, then the column width, then the coordinates, each working on what the
// earlier ones left in the stakes or in r. The stakes must already be prepared and carry their row
// in Idl.
void ProfileDrawing::drawSheets(profile::ProfileDocument& d, Canvas& cv, SectionRun& r, const std::vector<int>& stakes)
{
    const ProfileDrawingParameters& p = DrawingParameters();
    const DrawingValues& v = drawingValues();
    const DrawingSettings& ts = TSTDTN();
    const double FH = p.frameHeight > 0 ? p.frameHeight : 280;
    // Element 0 only fills the place so that the list counts from 1. The pointers lead into
    // d.ListTDTN, which must therefore not grow or shrink while the sheets are drawn.
    std::vector<profile::TTDTN*> list{&d.ListTDTN[0]};
    for (int i : stakes)
        list.push_back(&d.ListTDTN[i]);
    for (size_t k = 1; k < list.size(); ++k)
        ComputeSheetSectionDatum(*list[k], r.vs, FH, r.bandHeight, ts.CBoxMssCDTN, v.FixedSectionDatum);
    const std::vector<SheetColumn> columns = BuildSheetColumns(list, FH);
    r.oneColumn = ts.CheckBox17;
    // The sheet of every listed section, for the frames of the one-column order.
    std::vector<int> sheetOf(list.size(), 1);
    for (int p = 1; p < int(columns.size()); ++p)
        for (int k = columns[size_t(p)].Idt; k <= columns[size_t(p)].Ict && k < int(list.size()); ++k)
            sheetOf[size_t(k)] = p;
    // How many full section widths fit in the column span: a halfWidth of 15 at 1:200 is 150 units
    // across, so a span of 400 holds 2. It is set before ComputeSectionColumnWidth, which receives
    // it in r.
    r.across = int(std::trunc(r.columnSpan / (r.halfWidth * 2000 / r.hs)));
    ComputeSectionColumnWidth(r);
    ComputeSheetSectionGeometry(r, list, columns, FH, v.SectionTextSize);
    platform::cad::CadDocument& doc = cv.document();
    doc.beginBulkLoad();
    AddSectionLayers(cv);
    SheetFrames frames;
    frames.W = r.columnSpan;
    frames.FH = FH;
    frames.q = r.bandHeight;
    frames.SY = r.startY;
    frames.b = ts.CheckBox13 ? r.headerSpan / 2 : 0;
    frames.across = r.oneColumn ? 1 : r.across;
    // The shift before any centring. Each section's own shift is worked out from it, so the
    // centring does not add up from one section to the next.
    const double saved = r.shiftX;
    const QString support = runHost().supportFolder;
    for (size_t k = 1; k < list.size(); ++k) {
        const profile::TTDTN& t = *list[k];
        // The coordinates were computed for the whole list, so an unticked section leaves its
        // place empty and the others stay where they are. Idl, not k, is the row in the grid, as
        // stakes without a section are not in the list.
        if (!drawTicked(d, t.drawing().Idl))
            continue;
        if (ts.CheckBox16 && t.drawing().X.size() > 1) {
            const double span = t.drawing().X[size_t(std::clamp(t.drawing().TTp, 1, int(t.drawing().X.size()) - 1))]
                - t.drawing().X[1];
            // Half of the free room is added to the shift: a column width of 200 and a first piece
            // of 120 give 40. This has to precede sheetSectionView, which reads r.
            if (r.columnWidth > span)
                r.shiftX = (r.columnWidth - span) / 2 + saved;
        }
        if (t.drawing().X.size() > 1) {
            const SectionView sv = sheetSectionView(r, t, FH);
            drawSheetGround(cv, t, sv, FH, r.vs);
            if (ts.CheckBox14)
                DrawSectionNotesView(cv, sv);
            DrawSectionDistancesView(cv, sv);
            DrawSectionElevationsView(cv, sv);
            drawSheetDatumLabel(cv, t);
            DrawSectionGridView(cv, sv);
            if (ts.CheckBoxTDCTN)
                DrawSectionRulersView(cv, sv);
            DrawSectionCentreMarksView(cv, sv, support);
            drawSheetStationLabels(cv, t);
            DrawSectionCurveMarksView(cv, sv, s.curves, ts.KCGN);
            if (ts.CheckBox3)
                DrawSectionOldRoadView(cv, sv);
            if (sv.split)
                DrawSectionJoinMarksView(cv, sv, ts.KCGN);
        }
        // In the one-column order each sheet lies FH + 5 below the one before: with FH = 280,
        // sheet 3 starts 570 under startY.
        if (r.oneColumn)
            frames.SY = r.startY - (FH + 5) * (sheetOf[k] - 1);
        frames.afterSection(cv, t);
    }
    frames.close(cv);
    doc.endBulkLoad();
    doc.setModified(true);
}

// Runs the whole job: derives the interpolated, shifted and clipped lists, writes the files asked
// for, fixes the starting point, and draws on sheets or in the free layout. The two early returns
// come before beginRun, so they leave no run open; both later exits go through finishSectionRun.
void ProfileDrawing::DrawCrossSections(profile::ProfileDocument& d)
{
    if (!hasCrossSections(d))
        return;
    platform::cad::CadDocument* doc = runHost().drawing;
    if (!doc)
        return;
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
    // Widens each side by half the header span, turned back into ground units: 45 at 1:200 adds
    // 4.5, which is 22.5 on paper. The clipping below still uses the plain sectionWidth.
    if (ts.CheckBox13)
        r.halfWidth += r.headerSpan * r.hs / 2000;

    // The derived sets, the profile over the shifted centres, the clipped
    // lists and the tallest section; the measured lists stay as they are.
    auto& L = d.ListTDTN;
    const SectionFill fill = sectionFillOfRun();
    BuildInterpolatedSectionSet(d, fill);
    // The host's choice decides when it has made one; otherwise the set is written only if the
    // fill interpolates or extrapolates.
    if (runHost().writeInterpolated.value_or(fill.interpolate || fill.ExtrapolationRange > 0))
        WriteInterpolatedSet(d);
    bool shifted = false;
    for (size_t i = 1; i < L.size(); ++i)
        if (L[i].CheckTN) {
            BuildShiftedCentreSet(L[i]);
            shifted = shifted || L[i].Off() != 0;
        }
    // One stake with a shifted centre is enough to redraw the profile. This stands before the
    // starting point is computed, because that is measured from ProfileEndX.
    if (shifted) {
        DrawLongitudinalProfile(d);
        beginRun();
    }
    WriteShiftedAndTickedSets(d);
    double tallest = 0;
    for (size_t i = 1; i < L.size(); ++i)
        if (L[i].CheckTN)
            tallest = std::max(tallest, ClipSectionSides(L[i], p.sectionWidth));
    // The greatest clipped height in drawing units: 12 at a vertical scale of 200 gives 60.
    r.maxPaperHeight = tallest * 1000 / r.vs;
    if (runHost().writeClipped)
        WriteClippedSet(d);

    const RunHost& h = runHost();
    const double y0 = h.picked ? h.pickY : 5000;
    const bool sheets = h.framed;
    const double bands = v.profileBands();
    // Half a section's width on paper, since the free layout and the one-column order place
    // sections by their centre: 15 at 1:200 gives 75.
    double side = r.halfWidth * 1000 / r.hs;
    if (sheets && !ts.CheckBox17) {
        side = 0;
        if (ts.CheckBox16) {
            // Split sections on sheets: back by this run's column width, the
            // sheet columns then stepping two widths at a time.
            SectionRun w = r;
            // Worked out on the copy w, so that r keeps its own across and column width for the
            // layout that follows.
            w.across = int(std::trunc(w.columnSpan / (w.halfWidth * 2000 / w.hs)));
            ComputeSectionColumnWidth(w);
            side = -w.columnWidth;
        }
    }
    r.startX = ProfileEndX + 150 + side;
    // Raises the first row by the height of the other rows: with 60 + 30 per row, 4 rows and y0 =
    // 5000 the start is 270 + 5000 - 5 = 5265.
    r.startY = (r.maxPaperHeight + r.bandHeight) * (r.rows - 1) + y0 - 5;
    if (sheets)
        r.startY = h.picked ? h.pickY - bands : 5000 - bands + v.SectionDistanceBandWidth;
    r.x = r.startX;
    r.y = r.startY;

    std::vector<int> list;
    if (ts.CheckBox5)
        StartLengthSummary();
    for (int i = 1; i < int(L.size()); ++i)
        if (L[i].CheckTN) {
            PrepareSectionPoints(L[i]);
            if (sheets && ts.CheckBox16)
                FindSheetJoinPoints(L[i], ts.KCGN);
            // Remembers the stake's place in ListTDTN, which the drawing loops need to find its
            // tick box.
            L[i].drawing().Idl = i;
            list.push_back(i);
        }
    Canvas cv(*doc);
    // The member points to a local object, so finishSectionRun has to reset it before this method
    // returns.
    canvas = &cv;
    // The curves of the route, for the curve marks over the sections.
    BuildCurveElementTable(d);
    if (sheets) {
        drawSheets(d, cv, r, list);
        finishSectionRun(d);
        return;
    }
    // One row more than there are sections, so the row count is not reached in the one-column
    // order. startY was computed before this and keeps the configured number of rows.
    if (ts.CheckBox17)
        r.rows = int(list.size()) + 1;
    r.across = 0;
    ComputeSectionColumnWidth(r);

    doc->beginBulkLoad();
    AddSectionLayers(cv);
    const int n = int(list.size());
    const double saved = r.shiftX;
    const QString support = runHost().supportFolder;
    for (int k = 1; k <= n; ++k) {
        profile::TTDTN& t = L[list[k - 1]];
        const SectionGeometry g = ComputeSectionGeometry(r, t, v.SectionTextSize);
        // The geometry is computed and the position advanced for unticked sections too, so they
        // leave a gap and the layout does not depend on the ticks.
        if (drawTicked(d, t.drawing().Idl) && g.n >= 1) {
            if (r.split) {
                // The second piece centred in the room the first one leaves.
                const double span = g.X[size_t(std::clamp(g.splitRightIndex, 1, g.n))] - g.X[1];
                if (r.columnWidth > span)
                    r.shiftX = (r.columnWidth - span) / 2 + saved;
            }
            // Built only after shiftX has been settled, because the view takes the shift from r.
            const SectionView sv = freeSectionView(r, g, t);
            drawGround(cv, r, g);
            if (ts.CheckBox14)
                DrawSectionNotesView(cv, sv);
            DrawSectionDistancesView(cv, sv);
            DrawSectionElevationsView(cv, sv);
            drawDatumLabels(cv, r, g);
            DrawSectionGridView(cv, sv);
            if (ts.CheckBoxTDCTN)
                DrawSectionRulersView(cv, sv);
            DrawSectionCentreMarksView(cv, sv, support);
            drawStationLabels(cv, r, g, t);
            DrawSectionCurveMarksView(cv, sv, s.curves, ts.KCGN);
            if (ts.CheckBox3)
                DrawSectionOldRoadView(cv, sv);
            if (ts.CheckBox16)
                DrawSectionJoinMarksView(cv, sv, ts.KCGN);
        }
        AdvanceSectionPosition(r, k, n);
    }
    doc->endBulkLoad();
    doc->setModified(true);
    finishSectionRun(d);
}

// Common end of both layouts. The length summary and the culvert profiles come while the canvas is
// still set; only then is the pointer dropped and the run opened by beginRun closed.
void ProfileDrawing::finishSectionRun(profile::ProfileDocument& d)
{
    s.curves.clear();
    if (TSTDTN().CheckBox5)
        CollectSectionLengths(d);
    if (TSTDTN().CheckBox4)
        DrawCulvertProfiles(d);
    canvas = nullptr;
    endRun();
}

} // namespace profile_drawing
