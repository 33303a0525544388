// The drawing of one profile or sheet: layers, band table, header block,
// ground line and ordinates, band texts, flags, grid, ruler and curve band.

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/section_layout.h"

#include "platform/cad/document.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace profile_drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Callers of Canvas give angles in radians while the document takes degrees, so the forwarding
// methods that take an angle multiply it by this factor. An upright text passed as kPi / 2 arrives
// as 90.
constexpr double kRadToDeg = 180.0 / kPi;

// The argument order is value, width, decimals, the reverse of formatFixed, which takes the
// decimals before the width. Swapping them here would change the printed texts of the whole
// profile.
QString fmt(double x, int w, int d)
{
    return platform::formatFixed(x, d, w);
}

// More grid lines or ruler ticks than any sheet holds.
constexpr double kMaxMarks = 100000;

// The tolerance lets a quotient such as a chainage divided by 1000 count as whole in spite of
// floating-point error. A value that is not finite fails the comparison and counts as not whole.
bool whole(double x)
{
    return std::abs(x - std::round(x)) < 1e-9;
}

} // namespace

// ---------------------------------------------------------------- canvas

void Canvas::AddLayer(const QString& name, int color, int idLtype, int lweight)
{
    Q_UNUSED(idLtype);
    Q_UNUSED(lweight);
    // A layer that already exists keeps its colour, so the call can be repeated for several
    // profiles in one document.
    if (d_.layerIndex(name) < 0)
        d_.AddLayer(name, color);
}

void Canvas::AddTStyle(const QString& name, const QString& font)
{
    if (d_.textStyleIndex(name) < 0)
        d_.AddTStyle(name, font);
}

void Canvas::SetCurLayerByName(const QString& name)
{
    d_.SetCurLayerByName(name);
}

void Canvas::SetCurColor(int color)
{
    d_.SetCurColor(color);
}

void Canvas::SetCurTStyleByName(const QString& name)
{
    d_.SetCurTStyleByName(name);
}

void Canvas::AddLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    d_.AddLine(x1, y1, z1, x2, y2, z2);
}

void Canvas::AddArc(double x, double y, double z, double radius, double startAngle, double arcAngle)
{
    d_.AddArc(x, y, z, radius, startAngle * kRadToDeg, arcAngle * kRadToDeg);
}

void Canvas::AddArc3P(double x1, double y1, double z, double x2, double y2, double x3, double y3)
{
    // The z value moves from the third place to the last, since the document takes the three
    // points first.
    d_.AddArc3P(x1, y1, x2, y2, x3, y3, z);
}

void Canvas::AddRect(double x, double y, double z, double width, double height, double angle)
{
    d_.AddRect(x, y, z, width, height, angle * kRadToDeg);
}

void Canvas::AddText2(const QString& text, double x, double y, double z, int align, double height, double width,
                      double rotAngle, double oblique)
{
    d_.AddText2(text, x, y, z, align, height, width, rotAngle * kRadToDeg, oblique * kRadToDeg);
}

void Canvas::ClearVertices()
{
    d_.ClearVertices();
}

void Canvas::AddVertex(double x, double y, double z)
{
    d_.AddVertex(x, y, z);
}

void Canvas::AddVertex2(double x, double y, double z, double prm, double startWidth, double endWidth)
{
    d_.AddVertex2(x, y, z, prm, startWidth, endWidth);
}

void Canvas::AddPolyline(int smoothing, bool closed)
{
    d_.AddPolyline(smoothing, closed);
}

void Canvas::AddPolylineW(int smoothing, bool closed, double width)
{
    d_.AddPolylineW(smoothing, closed, width);
}

void Canvas::SetCurLinetypeByName(const QString& name)
{
    d_.SetCurLinetypeByName(name);
}

void Canvas::AddPolylineFromArrays(int n, const double* x, const double* y)
{
    // The profile's arrays count from 1; entry 0 carries nothing.
    d_.AddPolylineFromArrays(n, x + 1, y + 1);
    // Vertices left behind would run into the next polyline built with AddVertex.
    d_.ClearVertices();
}

int Canvas::AddBlockFile(const QString& file)
{
    return d_.AddBlockFile(file);
}

void Canvas::AddInsBlock(int block, double x, double y, double z, double scale, double angle)
{
    d_.AddInsBlock(block, x, y, z, scale, angle * kRadToDeg);
}

// Item 1 gives the English prefix, item 0 the Vietnamese one with the English word in brackets,
// and other values the Vietnamese one alone.
QString culvertStakePrefix(int languageItem)
{
    const QString coc = QStringLiteral("C\u1ECDc");
    if (languageItem == 1)
        return QStringLiteral("STAKE:");
    return languageItem == 0 ? coc + QStringLiteral("(Stake):") : coc + QLatin1Char(':');
}

// The flag picks between the form with an equals sign and the one with a colon; the language comes
// from RadioGroup1, where 1 means English.
QString datumPrefix(bool standard)
{
    const bool english = TSTDTN().RadioGroup1 == 1;
    if (standard)
        return english ? QStringLiteral("DATUM =") : QStringLiteral("MSS =");
    return english ? QStringLiteral("DATUM:") : QStringLiteral("MSS:");
}

// ---------------------------------------------------------------- bands

double ProfileDrawing::bandY(int k) const
{
    // Paper y of the k-th band line, counted downwards from OriginY. The widths of the first k
    // bands are subtracted, so bandY(0) is the top edge, bandY(6) the bottom one, and a larger k
    // gives the same as 6. With a ground band of 12, bandY(1) is OriginY - 12. The order of the
    // array is the order of the bands on the sheet, so changing it moves lines and texts alike.
    const DrawingValues& v = drawingValues();
    const double h[] = {v.ProfileGroundBandWidth, v.ProfileDistanceBandWidth, v.ProfileCumulativeBandWidth,
                        v.ProfileStakeNameBandWidth, v.ProfileChainageBandWidth, v.ProfileCurveBandWidth};
    double y = s.OriginY;
    for (int i = 0; i < k && i < 6; ++i)
        y -= h[i];
    return y;
}

// Run at the start of DrawProfileBands so that the layers and styles exist before the drawing
// methods select them by name.
void ProfileDrawing::AddProfileLayers()
{
    Canvas& c = *canvas;
    static const std::pair<const char*, int> layers[] = {
        {"Ytcd", 7}, {"Elevd", 2}, {"Named", 3}, {"Distanced", 7}, {"Stationd", 1}, {"Tyle", 1},
        {"Lytrinh", 3}, {"2d", 7}, {"3d", 7}, {"TextHead", 7}, {"Tieudecong", 7}, {"MSoSanh", 6},
        {"Grids", 8}, {"Thien_Nhiend", 3}, {"Despd", 7}, {"1d", 9}, {"0", 7}};
    for (const auto& [name, color] : layers)
        c.AddLayer(QString::fromLatin1(name), color, 1, 1);
    static const std::pair<const char*, const char*> styles[] = {
        {"Text05", "Simplex"}, {"Chu", "Simplex"}, {"textn", "Simplex"}, {"TenTD", "Arial"},
        {"Chud", "Simplex"}, {"Text01", "Simplex"}, {"Textlt", "Arial"}, {"Text11", "Arial"},
        {"Text02", "Arial"}, {"TextTDC", "VnshxH"}, {"Textlytrinh", "Arial"}};
    for (const auto& [name, font] : styles)
        c.AddTStyle(QString::fromLatin1(name), QString::fromLatin1(font));
    // DrawProfileRuler draws on this layer, which is added only while the option is ticked.
    if (TSTDTN().CheckBox15)
        c.AddLayer(QStringLiteral("ThuocTD"), 6, 1, 1);
}

// The layers come first, then ground line, ordinates and symbols, then the band frame with its
// header and texts. A filled list of datums selects the stepped methods, which work out the paper
// height of a stake from the datum of its stretch; otherwise the ready heights in s.Y are used.
void ProfileDrawing::DrawProfileBands(double tl1, double tl2, double x0)
{
    Canvas& c = *canvas;
    AddProfileLayers();
    c.SetCurLayerByName(QStringLiteral("Thien_Nhiend"));
    c.SetCurColor(256);
    if (s.mss && !s.mss->empty()) {
        DrawSteppedGroundLine();
        DrawSteppedGroundOrdinates();
    } else {
        c.AddPolylineFromArrays(s.n, s.X.data(), s.Y.data());
        DrawGroundOrdinates();
    }
    DrawDescriptionSymbols(tl2);
    DrawProfileBandLines();
    InsertProfileHeaderBlock();
    DrawProfileBandTexts(x0, tl1, tl2);
}

void ProfileDrawing::DrawProfileBandLines()
{
    Canvas& c = *canvas;
    const int n = s.n;
    // A ground band exactly 15 wide is the switch for the larger layout: the band lines run 5 mm
    // past the last stake and a vertical line closes the table there.
    const bool a1 = drawingValues().ProfileGroundBandWidth == 15;
    c.SetCurLayerByName(QStringLiteral("2d"));
    c.SetCurColor(256);
    const double xs = s.X[1] - BandLineLead;
    const double xe = a1 ? s.X[n] + 5 : s.X[n];
    // Six bands need seven lines, hence the inclusive upper bound.
    for (int k = 0; k <= 6; ++k)
        c.AddLine(xs, bandY(k), 0, xe, bandY(k), 0);
    if (a1)
        c.AddLine(s.X[n] + 5, bandY(0), 0, s.X[n] + 5, bandY(6), 0);
    c.SetCurLayerByName(QStringLiteral("3d"));
    c.SetCurColor(256);
    // These ticks cross the distance band alone, from its top line to its bottom line, one at each
    // stake.
    for (int i = 1; i <= n; ++i)
        c.AddLine(s.X[i], bandY(1), 0, s.X[i], bandY(2), 0);
}

void ProfileDrawing::InsertProfileHeaderBlock()
{
    Canvas& c = *canvas;
    c.SetCurLayerByName(QStringLiteral("TextHead"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Text02"));
    const QString folder = runHost().supportFolder;
    // Without a support folder the profile is drawn with no header block; layer, colour and style
    // have been set by then all the same.
    if (folder.isEmpty())
        return;
    QString name = TSTDTN().ComboBox1.trimmed();
    // The header is read as DXF, so a chosen "head.DWG" is looked up as "head.dxf". The ending is
    // matched without regard to case.
    if (name.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QStringLiteral(".dxf");
    const QString file = QDir(folder).filePath(name);
    bool found = QFileInfo::exists(file);
    if (!found)
        for (const QString& e : QDir(folder).entryList(QDir::Files))
            found = found || e.compare(name, Qt::CaseInsensitive) == 0;
    if (!found)
        return;
    const int block = c.AddBlockFile(file);
    // A negative index means there is no block to insert, and the profile goes on without a
    // header.
    if (block >= 0)
        c.AddInsBlock(block, s.StartXCopy - BandLineLead, bandY(0), 0, 1, 0);
}

void ProfileDrawing::DrawProfileGrid()
{
    Canvas& c = *canvas;
    const double S = numberOr(TSTDTN().Edit7, 10);
    // A spacing that is no positive number draws no grid (the form refuses it).
    if (!(S > 0) || s.n < 1)
        return;
    c.SetCurLayerByName(QStringLiteral("Grids"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Textlt"));
    const double y0 = bandY(0);
    const double xL = s.StartXCopy - 10;
    // Paper height of the next whole metre above the highest ground. With Hmax 12.4, Datum 5 and
    // Tl2 100 it is (12 + 1 - 5) * 1000 / 100 = 80 mm above the band table.
    const double top = (std::trunc(s.Hmax) + 1 - s.Datum) * 1000 / Tl2 + y0;
    const double xn = s.X[s.n];
    // The right edge is rounded up to a multiple of S: with S = 10, an end at 123 gives 130, while
    // 120 stays.
    const double Xe = whole(xn / S) ? xn : (std::trunc(xn / S) + 1) * S;
    // Each line up is S paper millimetres: S · Tl2 / 1000 metres.
    const double stepM = S * Tl2 / 1000;
    // A frame no sheet holds (a height or spacing typed wrong) gets no grid.
    if (!std::isfinite(top) || !std::isfinite(Xe) || (top - y0) / S > kMaxMarks || (Xe - xL) / S > kMaxMarks)
        return;
    double yT = y0;
    // The exit test comes after the line is drawn, so the first line more than three spacings
    // above top is still part of the grid. With top 80 mm up and S = 10 the last line lies at 120.
    // Its height is kept in yT so that the vertical lines end exactly on it.
    for (int k = 0;; ++k) {
        const double y = y0 + k * S;
        c.AddLine(xL, y, 0, Xe, y, 0);
        c.AddText2(fmt(s.Datum + k * stepM, 2, 0), xL - 5, y, 0, 1, 1.5, 1, 0, 0);
        yT = y;
        if (y > top + 3 * S)
            break;
    }
    for (double x = xL; x <= Xe; x += S)
        c.AddLine(x, y0, 0, x, yT, 0);
    // The steps begin at xL and need not land on Xe, so the right edge gets its own line.
    c.AddLine(Xe, y0, 0, Xe, yT, 0);
}

void ProfileDrawing::DrawProfileRuler()
{
    Canvas& c = *canvas;
    if (s.n < 1)
        return;
    c.SetCurLayerByName(QStringLiteral("ThuocTD"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Textlt"));
    const double y0 = bandY(0);
    const double xc = s.StartXCopy;
    const double top = (std::trunc(s.Hmax) + 1 - s.Datum) * 1000 / Tl2 + y0;
    // The finest ticks are 100 / Tl2 mm apart, so their number is what the limit tests. A Tl2 of 0
    // leaves top not finite and ends here too, before the loops divide by it.
    if (!std::isfinite(top) || (top - y0) / (100 / Tl2) > kMaxMarks)
        return;
    c.ClearVertices();
    c.AddVertex2(xc - 10, y0, 0, 0, 0.5, 0.5);
    c.AddVertex2(xc - 10, top, 0, 0, 0.5, 0.5);
    c.AddPolyline(0, false);
    c.ClearVertices();
    double y = y0;
    // One labelled tick per metre of height, 1000 / Tl2 mm apart, which is 10 mm at Tl2 = 100. The
    // small allowance keeps the topmost tick when the repeated additions overshoot a little.
    for (int k = 0; y <= top + 1e-9; ++k) {
        c.AddLine(xc - 10, y, 0, xc - 11, y, 0);
        c.AddText2(fmt(s.Datum + k, 2, 0), xc - 15, y, 0, 1, 1.5, 1, 0, 0);
        y += 1000 / Tl2;
    }
    // Half-length ticks for the tenths of a metre. The loop stops just short of top because the
    // metre tick is already there.
    for (y = y0; y < top - 1e-9; y += 100 / Tl2)
        c.AddLine(xc - 10, y, 0, xc - 10.5, y, 0);
}

// ---------------------------------------------------------------- ground

ProfileDrawing::GroundPoint ProfileDrawing::GroundPointAtStake(int i) const
{
    // Starts from the ground height on the sheet's own datum. M stays 0 unless the stake is the
    // one where one datum gives way to the next, and DrawSteppedGroundOrdinates takes a value
    // other than 0 as the sign of such a break.
    GroundPoint g{s.Y[i], s.Datum, 0};
    if (!s.mss || s.mss->empty())
        return g;
    const std::vector<TMss>& L = *s.mss;
    const int K = int(L.size()) - 1;
    // An entry holds the stake where a stretch begins (Id) and its datum (Mss), with the Ids
    // expected in rising order. The first stretch that contains the stake decides, so a stake
    // shared by two stretches is handled as the end of the earlier one.
    for (int k = 0; k <= K; ++k) {
        if (k < K) {
            if (!(L[k].Id <= i && i <= L[k + 1].Id))
                continue;
            if (i == L[k + 1].Id) {
                // At a break the ground point is taken from the lower of the two datums, so the
                // ordinate starts at the upper end of the step. When that lower datum is the
                // sheet's own, the height from s.Y already fits.
                if (L[k + 1].Mss > L[k].Mss)
                    g.Y = yAt(i, L[k].Mss);
                else if (L[k + 1].Mss != s.Datum)
                    g.Y = yAt(i, L[k + 1].Mss);
                // The middle of the step, half the datum jump below the ground point. Datums 100
                // and 110 at Tl2 = 100 give 10 / 2 * 1000 / 100 = 50 mm. D carries the datum that
                // begins here, for the label.
                g.M = g.Y - std::abs(L[k + 1].Mss - L[k].Mss) / 2 * 1000 / Tl2;
                g.D = L[k + 1].Mss;
                return g;
            }
            g.Y = (i == L[k].Id && k > 0 && L[k].Mss > L[k - 1].Mss) ? yAt(i, L[k - 1].Mss) : yAt(i, L[k].Mss);
            return g;
        }
        if (i == L[K].Id)
            g.Y = (K > 0 && L[K].Mss > L[K - 1].Mss) ? yAt(i, L[K - 1].Mss) : yAt(i, L[K].Mss);
        else if (i > L[K].Id)
            g.Y = yAt(i, L[K].Mss);
        // Past the last entry its datum holds to the end of the sheet. A stake before the first
        // entry falls through to here with its height from s.Y unchanged.
        return g;
    }
    return g;
}

// Needs at least one entry in s.mss, which DrawProfileBands checks before the call; an empty list
// would be indexed out of range.
void ProfileDrawing::DrawSteppedGroundLine()
{
    Canvas& c = *canvas;
    const std::vector<TMss>& L = *s.mss;
    const int n = s.n;
    const int K = int(L.size()) - 1;
    if (K == 0) {
        c.ClearVertices();
        for (int j = 1; j <= n; ++j)
            c.AddVertex(s.X[j], yAt(j, L[0].Mss), 0);
        c.AddPolyline(0, false);
    } else {
        // One polyline per stretch, each including the stake where the next begins. That stake is
        // thus drawn twice at the same x, once on either datum, which makes the step. Entries at
        // stakes 1 and 8 with 12 stakes give the pieces 1 to 8 and 8 to 12.
        for (int k = 0; k < K; ++k) {
            c.ClearVertices();
            for (int j = L[k].Id; j <= L[k + 1].Id && j <= n; ++j)
                c.AddVertex(s.X[j], yAt(j, L[k].Mss), 0);
            c.AddPolyline(0, false);
            c.ClearVertices();
        }
        // When the last entry is at the last stake, no stretch follows it and a polyline would
        // have a single vertex.
        if (L[K].Id < n) {
            c.ClearVertices();
            for (int j = L[K].Id; j <= n; ++j)
                c.AddVertex(s.X[j], yAt(j, L[K].Mss), 0);
            c.AddPolyline(0, false);
        }
    }
    c.ClearVertices();
}

void ProfileDrawing::DrawCulvertCentreMark(int i, double y)
{
    // In a culvert profile counted from its centre, the stake at chainage 0.
    if (!CulvertProfileMode || !TSTDTN().CheckBox20 || s.chainages[size_t(i)] != 0)
        return;
    Canvas& c = *canvas;
    const double x = s.X[size_t(i)], ts = drawingValues().ProfileDatumTextSize;
    // The layers and style of the cross sections, drawn before in a run.
    if (c.document().layerIndex(QStringLiteral("TN_Name")) < 0)
        AddSectionLayers(c);
    c.SetCurLayerByName(QStringLiteral("TN_Name"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TN_Text02"));
    // The stake name in capitals stands 5.1 text heights above the ground, for instance 15.3 mm
    // with a text size of 3.
    c.AddText2(culvertStakePrefix(TSTDTN().RadioGroup1) + s.names[i].trimmed().toUpper(), x, y + ts / 3 * 15.3, 0, 1, ts,
               1, 0, 0);
    c.SetCurLayerByName(QStringLiteral("TN_2"));
    c.SetCurColor(256);
    drawCentreLineMark(c, x, y, s.OriginY);
    // DrawGroundOrdinates selects its layer once before its loop, so the layer has to be put back
    // here or the following ordinates would land on "TN_2".
    c.SetCurLayerByName(QStringLiteral("1d"));
    c.SetCurColor(256);
}

void ProfileDrawing::DrawGroundOrdinates()
{
    Canvas& c = *canvas;
    c.SetCurLayerByName(QStringLiteral("1d"));
    c.SetCurColor(256);
    for (int i = 1; i <= s.n; ++i) {
        c.AddLine(s.X[i], s.Y[i], 0, s.X[i], s.OriginY, 0);
        DrawCulvertCentreMark(i, s.Y[i]);
    }
}

void ProfileDrawing::DrawSteppedGroundOrdinates()
{
    Canvas& c = *canvas;
    const double y0 = s.OriginY;
    for (int i = 1; i <= s.n; ++i) {
        const GroundPoint g = GroundPointAtStake(i);
        const double x = s.X[i];
        // Selected again for each stake because the label of a break leaves "Tyle" current.
        c.SetCurLayerByName(QStringLiteral("1d"));
        c.SetCurColor(256);
        // The last stake gets a plain ordinate even when an entry sits there, as no new stretch is
        // drawn after it.
        if (g.M != 0 && i < s.n) {
            c.AddLine(x, g.Y, 0, x, g.M + 2, 0);
            c.AddLine(x, g.M - 2, 0, x, y0, 0);
            // The ordinate is left open for 4 mm round the middle of the step, and this zigzag
            // joins the two ends.
            c.ClearVertices();
            c.AddVertex(x, g.M + 2, 0);
            c.AddVertex(x - 2, g.M + 2, 0);
            c.AddVertex(x + 2, g.M - 2, 0);
            c.AddVertex(x, g.M - 2, 0);
            c.AddPolyline(0, false);
            c.ClearVertices();
            c.SetCurLayerByName(QStringLiteral("Tyle"));
            c.SetCurColor(256);
            c.SetCurTStyleByName(QStringLiteral("Textlt"));
            c.AddText2(datumPrefix(true) + fmt(g.D, 3, 0), x - 1, y0 + 2, 0, 2, drawingValues().ProfileDatumTextSize, 1, 0, 0);
        } else {
            c.AddLine(x, g.Y, 0, x, y0, 0);
        }
        // The height comes from the stretch's datum rather than s.Y, so the mark sits on the
        // stepped line.
        DrawCulvertCentreMark(i, g.Y);
    }
}

// ---------------------------------------------------------------- texts

void ProfileDrawing::DrawProfileBandTexts(double x0, double tl1, double tl2)
{
    Canvas& c = *canvas;
    const DrawingValues& v = drawingValues();
    const int n = s.n;
    const int dec = v.DrawingDecimals;
    const double T = v.ProfileTextSize, Tn = v.ProfileStakeNameTextSize, Tm = v.ProfileDatumTextSize;
    const double G = v.ProfileGroundBandWidth, D = v.ProfileDistanceBandWidth, N = v.ProfileStakeNameBandWidth;
    const double y0 = bandY(0), y1 = bandY(1), y3 = bandY(3), y4 = bandY(4);
    // Stake texts are placed by LabelX while the lines of the table use X, so a label may stand
    // beside its stake.
    const auto& LX = s.LabelX;

    c.SetCurLayerByName(QStringLiteral("Elevd"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Chu"));
    for (int i = 1; i <= n; ++i)
        c.AddText2(fmt(s.heights[i], 3, dec), LX[i], y0 - G / 2, 0, 4, T, 0.8, kPi / 2, 0);

    c.SetCurLayerByName(QStringLiteral("Named"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("TenTD"));
    for (int i = 1; i <= n; ++i) {
        const bool odd = i % 2 == 1;
        // Names alternate between two rows so that neighbours at close stakes do not run into each
        // other. In a band 5 wide with text size 2, odd stakes lie 1.25 mm and even ones 3.75 mm
        // below the band's top.
        const double f = N == 5 ? (odd ? 1.25 : 3.75) : (odd ? 2.25 : 5.75);
        c.AddText2(s.names[i].trimmed(), LX[i], y3 - Tn * f / 2, 0, 4, Tn, 0.5, 0, 0);
    }

    c.SetCurLayerByName(QStringLiteral("Distanced"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Chud"));
    for (int i = 1; i < n; ++i) {
        const QString t = fmt(s.chainages[i + 1] - s.chainages[i], 3, dec);
        const double m = (LX[i] + LX[i + 1]) / 2;
        // A distance is written level when the gap between the labels exceeds three text heights,
        // otherwise upright. With T = 2 a gap of 6 mm is still turned. There is one distance fewer
        // than stakes.
        if (LX[i + 1] - LX[i] > 3 * T)
            c.AddText2(t, m, y1 - D / 2 - 1, 0, 1, T, 0.7, 0, 0);
        else
            c.AddText2(t, m + 0.4 * T, y1 - D / 2, 0, 1, T, 0.7, kPi / 2, 0);
    }

    c.SetCurTStyleByName(QStringLiteral("Chu"));
    if (n >= 1) {
        // The length of the last chainage sets one width factor for the whole row, so the figures
        // look alike. "12345.67" has 8 characters and gives 0.8; from 11 characters on it is 0.57.
        const int chars = int(fmt(s.chainages[n], 3, dec).size());
        const double wf = chars >= 11 ? 0.57 : chars == 10 ? 0.6 : chars == 9 ? 0.7 : chars == 8 ? 0.8 : 0.95;
        for (int j = 1; j <= n; ++j)
            c.AddText2(fmt(s.chainages[j], 3, dec), LX[j] + 0.4 * T, y3 + 0.25 * T, 0, 0, T, wf, kPi / 2, 0);
    }

    // A culvert profile gets kilometre marks only with its chainages counted from its centre.
    if (n >= 1 && !(CulvertProfileMode && !TSTDTN().CheckBox20)) {
        c.SetCurLayerByName(QStringLiteral("Stationd"));
        c.SetCurColor(256);
        c.SetCurTStyleByName(QStringLiteral("Textlt"));
        const double lt1 = s.StartChainage, ltn = s.chainages[n];
        // The first mark is the start itself when it is a whole kilometre, otherwise the hundred
        // after it: 2000 stays 2000, 1234 gives 1300.
        double q = whole(lt1 / 1000) ? lt1 : std::trunc(lt1 / 100) * 100 + 100;
        if (!std::isfinite(q) || (ltn - q) / 100 > kMaxMarks)
            q = ltn + 1;   // more marks than a profile holds: none
        for (; q <= ltn; q += 100) {
            // Whole kilometres read "KM2"; the hundreds between them show their digit within the
            // kilometre, so 1300 becomes "H3". The absolute value serves chainages left of a
            // culvert's centre: -300 is also "H3".
            const QString t = whole(q / 1000)
                                  ? QStringLiteral("KM") + QString::number(qint64(std::llround(q / 1000)))
                                  : QStringLiteral("H") + QString::number(std::abs(qint64(std::trunc(q / 100))) % 10);
            // Metres from the sheet's first chainage turned into paper millimetres: at 1/1000, 100
            // m are 100 mm.
            const double X = x0 + (q - lt1) * 1000 / tl1;
            c.AddLine(X, y4, 0, X, y4 - 2, 0);
            c.AddText2(t, X - t.size(), y4 - Tn * 4.5 / 2, 0, 0, Tn, 1, 0, 0);
        }
    }

    c.SetCurLayerByName(QStringLiteral("Tyle"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Textlt"));
    const double Xc = s.StartXCopy, Xs = s.StartX;
    // A ground band of exactly 12 gets the small scale cross and a datum without decimals; any
    // other width gets the triangle with "H=" and "V=" and a datum with two decimals.
    if (G == 12) {
        c.AddLine(Xc - 30, y0 + 10, 0, Xc - 30, y0 + 30, 0);
        c.AddLine(Xc - 40, y0 + 20, 0, Xc - 30, y0 + 20, 0);
        c.AddText2(QStringLiteral("1/") + fmt(tl1, 3, 0), Xc - 35, y0 + 21, 0, 1, Tm, 1, 0, 0);
        c.AddText2(QStringLiteral("1/") + fmt(tl2, 3, 0), Xc - 32, y0 + 15, 0, 1, Tm, 1, kPi / 2, 0);
        c.AddText2(datumPrefix(true) + fmt(s.Datum, 3, 0), Xs - 25, y0 + 2, 0, 1, Tm, 1, 0, 0);
    } else {
        c.ClearVertices();
        c.AddVertex(Xc - 52.45, y0 + 16.709, 0);
        c.AddVertex(Xc - 35.21, y0 + 50.631, 0);
        c.AddVertex(Xc - 35.21, y0 + 16.709, 0);
        c.AddPolyline(0, true);
        c.ClearVertices();
        c.AddText2(QStringLiteral("H=1/") + fmt(tl1, 3, 0), Xc - 42.5, y0 + 10, 0, 1, Tm, 1, 0, 0);
        c.AddText2(QStringLiteral("V=1/") + fmt(tl2, 3, 0), Xc - 28, y0 + 29.5, 0, 1, Tm, 1, kPi / 2, 0);
        c.AddText2(datumPrefix(false) + fmt(s.Datum, 3, 2), Xs - 20.6, y0 + 2, 0, 1, Tm, 1, 0, 0);
    }
}

void ProfileDrawing::DrawProfileEndChainages()
{
    Canvas& c = *canvas;
    if (s.n < 1)
        return;
    const DrawingValues& v = drawingValues();
    const double Tm = v.ProfileDatumTextSize;
    c.SetCurLayerByName(QStringLiteral("lytrinh"));
    c.SetCurColor(256);
    c.SetCurTStyleByName(QStringLiteral("Textlytrinh"));
    const int ends[2] = {1, s.n};
    double ys[2];
    for (int k = 0; k < 2; ++k)
        ys[k] = GroundPointAtStake(ends[k]).Y;
    for (int k = 0; k < 2; ++k)
        c.AddLine(s.X[ends[k]], ys[k], 0, s.X[ends[k]], ys[k] + 40, 0);
    for (int k = 0; k < 2; ++k)
        c.AddRect(s.X[ends[k]], ys[k] + 40 + Tm, 0, 10 * Tm, 2 * Tm, 0);
    for (int k = 0; k < 2; ++k)
        c.AddText2(chainageFlagText(s.chainages[ends[k]], v.DrawingDecimals).left(22), s.X[ends[k]],
                   ys[k] + 40 + 0.375 * Tm, 0, 1, Tm, 1, 0, 0);
}

// ---------------------------------------------------------------- curve band

void ProfileDrawing::DrawCurveBand(double x0, double tl1)
{
    Canvas& c = *canvas;
    const int n = s.n;
    if (n < 1)
        return;
    const DrawingValues& v = drawingValues();
    const int dec = v.DrawingDecimals;
    const double ts = v.ProfileTextSize;
    const double lt1 = s.StartChainage, ltn = s.chainages[n];
    const double Xs = s.StartX, Xn = s.X[n];
    const double y5 = bandY(5);
    // The base line runs 9 mm below the top of the band. Steps for right-hand curves rise above it
    // and those for left-hand curves drop below it, by 5 mm with a radius and 2.5 mm without.
    const double Yb = y5 - 9;
    const auto X = [&](double ch) { return x0 + (ch - lt1) * 1000 / tl1; };
    c.SetCurLayerByName(QStringLiteral("Ytcd"));
    c.SetCurColor(256);
    const int m = int(s.curves.size());
    // A sheet without curves gets the straight base line alone; the code further down relies on at
    // least one curve when it reads C[0] and C[m - 1].
    if (m < 1) {
        c.AddLine(s.X[1], Yb, 0, Xn, Yb, 0);
        return;
    }
    // The arrays belong to the sheet and run parallel to s.curves. They are refilled here, so
    // nothing of an earlier sheet remains.
    s.bandApexX.assign(m, 0.0);
    s.bandStepY.assign(m, 0.0);
    s.bandStartX.assign(m, 0.0);
    s.bandEndX.assign(m, 0.0);
    c.SetCurTStyleByName(QStringLiteral("Text05"));
    const auto& C = s.curves;
    for (int i = 0; i < m; ++i) {
        const CurveElement& e = C[i];
        const bool right = e.Side == QLatin1String("P");
        s.bandApexX[i] = X(e.Chainage);
        s.bandStepY[i] = right ? (e.R != 0 ? y5 - 4 : y5 - 6.5) : (e.R != 0 ? y5 - 14 : y5 - 11.5);
        if (e.R != 0) {
            s.bandStartX[i] = X(e.Start);
            s.bandEndX[i] = X(e.End);
        } else {
            // A bend without a radius has no start or end to plot, so it is shown 3 mm to either
            // side of its apex.
            s.bandStartX[i] = s.bandApexX[i] - 3;
            s.bandEndX[i] = s.bandApexX[i] + 3;
        }
        // A curve already running when the sheet begins is cut at the left edge.
        if (e.Start <= lt1)
            s.bandStartX[i] = x0;
    }
    // Texts of the curves whose apex lies on the sheet.
    for (int i = 0; i < m; ++i) {
        const CurveElement& e = C[i];
        if (e.Chainage < lt1 || e.Chainage > ltn)
            continue;
        const bool right = e.Side == QLatin1String("P");
        const double ax = s.bandApexX[i];
        const auto at = [&](double k) { return y5 - k - ts / 2; };
        QString angle = QStringLiteral("A=") + platform::formatInt(e.Degrees, 4) + QChar(0x02DA) +
                        platform::formatInt(e.Minutes, 2) + QLatin1Char('\'') + fmt(e.Seconds, 3, 1) + QLatin1Char('"');
        if (e.R != 0)
            angle += QStringLiteral(" R=") + fmt(e.R, 4, dec);
        const bool clothoid = e.R != 0 && e.L != 0;
        if (clothoid)
            angle += QStringLiteral(" L=") + fmt(e.L, 4, dec);
        // Distances below the band's top, chosen to keep the name outside the step and the values
        // on its other side. A right-hand curve has its step at 4, the name at 2.5 and the angle
        // at 7; a left-hand one has its step at 14, the name at 18 and the angle at 2.
        double kAngle, kName;
        if (e.R == 0) {
            kAngle = right ? 11.5 : 6;
            kName = right ? 4.5 : 15.5;
        } else {
            kAngle = right ? 7 : 2;
            kName = right ? 2.5 : 18;
        }
        c.AddText2(angle, ax, at(kAngle), 0, 1, ts, 0.5, 0, 0);
        if (e.ApexName != QLatin1String("0")) {
            if (clothoid) {
                c.AddText2(e.ApexName, ax, at(kName), 0, 1, 1.5 * ts, 0.5, 0, 0);
            } else {
                c.SetCurTStyleByName(QStringLiteral("TenTD"));
                c.AddText2(e.ApexName, ax, at(kName), 0, 1, 1.25 * ts, 0.8, 0, 0);
                // The remaining texts in this loop expect "Text05", so the style is restored after
                // the name.
                c.SetCurTStyleByName(QStringLiteral("Text05"));
            }
        }
        if (e.R != 0) {
            c.AddText2(QStringLiteral("T=") + fmt(e.T, 4, 2) + QStringLiteral(" P=") + fmt(e.B, 4, dec), ax,
                       at(right ? 11.5 : 6), 0, 1, ts, 0.5, 0, 0);
            c.AddText2(QStringLiteral("KT=") + fmt(e.K, 4, dec), ax, at(right ? 16.5 : 11), 0, 1, ts, 0.5, 0, 0);
        }
    }
    // Rounded corner from a to b round the sharp corner p.
    const double r = 1.5, k = 1.5 - 1.5 / std::sqrt(2.0);
    // Points a and b must lie r from p on legs at right angles. The arc's middle is then 1.5 - 1.5
    // / sqrt(2), about 0.44 mm, from p along both legs, which gives the third point for the arc.
    const auto corner = [&](double px, double py, double ax, double ay, double bx, double by) {
        const double mx = px + k * ((ax - px) / r + (bx - px) / r);
        const double my = py + k * ((ay - py) / r + (by - py) / r);
        c.AddArc3P(ax, ay, 0, mx, my, bx, by);
    };
    // Not valid for the first curve, as gapAfter is not for the last; the callers test first or
    // last before calling.
    const auto gapBefore = [&](int i) { return s.bandStartX[i] - s.bandEndX[i - 1]; };
    const auto gapAfter = [&](int i) { return s.bandStartX[i + 1] - s.bandEndX[i]; };
    for (int i = 0; i < m; ++i) {
        const CurveElement& e = C[i];
        // Bends without a radius have no rounded corners and are drawn with the sides below;
        // curves that begin beyond the sheet are left out.
        if (e.R == 0 || ltn < e.Start)
            continue;
        const double sgn = e.Side == QLatin1String("P") ? 1 : -1;
        const double Sx = s.bandStartX[i], Ex = s.bandEndX[i], Sy = s.bandStepY[i];
        const bool first = i == 0, last = i == m - 1;
        // Two rounded corners take 1.5 mm each, so the base line is rounded between neighbouring
        // curves only when more than 3 mm lie between them.
        const bool lowerStart = (first && s.X[1] < Sx) || (!first && gapBefore(i) > 3);
        const bool upperStart = s.X[1] < Sx;
        if (ltn >= e.End) {
            if (upperStart)
                c.AddLine(Sx + r, Sy, 0, Ex - r, Sy, 0);
            else if (std::abs(Sx - Ex) > 0.1)
                c.AddLine(Sx, Sy, 0, Ex - r, Sy, 0);
            if (lowerStart)
                corner(Sx, Yb, Sx - r, Yb, Sx, Yb + r * sgn);
            if (upperStart)
                corner(Sx, Sy, Sx, Sy - r * sgn, Sx + r, Sy);
            corner(Ex, Sy, Ex - r, Sy, Ex, Sy - r * sgn);
            if (last || gapAfter(i) > 3)
                corner(Ex, Yb, Ex, Yb + r * sgn, Ex + r, Yb);
        } else {
            if (lowerStart)
                corner(Sx, Yb, Sx - r, Yb, Sx, Yb + r * sgn);
            if (upperStart)
                corner(Sx, Sy, Sx, Sy - r * sgn, Sx + r, Sy);
            // The curve runs on past the sheet, so its step line is cut at the last stake and the
            // corners at its end are left out.
            c.AddLine(Sx + r, Sy, 0, Ex - Xn > 0.1 ? Xn : Ex - r, Sy, 0);
        }
    }
    // The base line between the steps.
    const auto has = [](const CurveElement& e) { return e.R != 0 ? 1.0 : 0.0; };
    // The base line stops r short of a curve with a radius, where the rounded corner begins, but
    // reaches right up to a bend without one.
    if (lt1 < C[0].Start) {
        const double sx = s.bandStartX[0];
        if (C[0].R != 0 && Xs < sx - r)
            c.AddLine(Xs, Yb, 0, sx - r, Yb, 0);
        else if (C[0].R == 0 && sx > Xs)
            c.AddLine(Xs, Yb, 0, sx, Yb, 0);
    }
    if (ltn > C[m - 1].End) {
        const double ex = s.bandEndX[m - 1];
        if (C[m - 1].R != 0 && Xn > ex + r)
            c.AddLine(ex + r, Yb, 0, Xn, Yb, 0);
        else if (C[m - 1].R == 0 && Xn > ex)
            c.AddLine(ex, Yb, 0, Xn, Yb, 0);
    }
    for (int i = 0; i + 1 < m; ++i) {
        if (!(ltn >= C[i + 1].Start))
            continue;
        const double g = s.bandStartX[i + 1] - s.bandEndX[i];
        // Ends next to a curve with a radius give up r for the corner: a 10 mm gap between two
        // such curves leaves a 7 mm line, and 8.5 mm when one of them has no radius. A gap of 3 mm
        // or less has no corners and is bridged in full.
        if (C[i].R == 0 && C[i + 1].R == 0)
            c.AddLine(s.bandEndX[i], Yb, 0, s.bandStartX[i + 1], Yb, 0);
        else if (g > 3)
            c.AddLine(s.bandEndX[i] + r * has(C[i]), Yb, 0, s.bandStartX[i + 1] - r * has(C[i + 1]), Yb, 0);
        else
            c.AddLine(s.bandEndX[i], Yb, 0, s.bandStartX[i + 1], Yb, 0);
    }
    // The sides of the steps.
    for (int i = 0; i < m; ++i) {
        const CurveElement& e = C[i];
        if (ltn < e.Start)
            continue;
        const double sgn = e.Side == QLatin1String("P") ? 1 : -1;
        const double Sx = s.bandStartX[i], Ex = s.bandEndX[i], Sy = s.bandStepY[i];
        const bool first = i == 0, last = i == m - 1;
        // A curve that began before the sheet has no left side here, and one that ends beyond it
        // gets no right side further down.
        if (lt1 <= e.Start) {
            // The upright side leaves room for the corners. For a right-hand curve with both, it
            // runs from 7.5 to 5.5 mm below the band's top. Without a radius the side is a slanted
            // line between base and apex.
            if (e.R != 0)
                c.AddLine(Sx, (first || gapBefore(i) > 3) ? Yb + r * sgn : Yb, 0, Sx, Sy - r * sgn, 0);
            else
                c.AddLine(Sx, Yb, 0, s.bandApexX[i], Sy, 0);
        }
        if (ltn >= e.End) {
            if (e.R != 0)
                c.AddLine(Ex, (last || gapAfter(i) > 3) ? Yb + r * sgn : Yb, 0, Ex, Sy - r * sgn, 0);
            else
                c.AddLine(s.bandApexX[i], Sy, 0, Ex, Yb, 0);
        }
    }
}

} // namespace profile_drawing
