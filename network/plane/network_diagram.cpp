/*
 * Draws a network figure as a scaled sheet that replaces all entities of a CAD document, and works
 * out the scales, spacing and paper sizes for it. The drawing is made in ground metres, so paper
 * millimetres are multiplied by scale / 1000. The figure's x is the northing and y the easting, so
 * they are swapped in each drawing call. Everything is checked first, then the old entities go and
 * the frame, grid, labels, title, lines, symbols, table and arcs follow. Layer, text style and
 * colour are current settings of the document, so each part sets its own before it draws.
 */
#include "network/plane/network_diagram.h"

#include "common/column_rules.h"
#include "common/names.h"
#include "common/plane_geometry.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/cad/edit_run.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

namespace plane {

using platform::cad::CadDocument;
using plane_engine::NetworkFigure;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDown = 270.0; // 3π/2, texts and symbols along the northing

// *v is overwritten even when the text is refused, so it may be read only after true. Zero,
// negative numbers and NaN are refused.
bool positiveNumber(const QString& text, double* v)
{
    bool ok = false;
    *v = ParseColumnDouble(text.trimmed(), &ok);
    return ok && *v > 0;
}

QString label(double v) { return platform::formatFixed(v, 0, 3); }

// The labels of a run of values, each value formatted once: a value met
// again (a grid whose step is lost in the size of its coordinates stands
// still) gives the text made for it, shared.
class Labels {
public:
    // The reference is to the one kept text and holds only until the next call with another value.
    const QString& operator()(double v)
    {
        // the same bits: -0 and 0 may read differently
        if (!made_ || std::bit_cast<std::uint64_t>(v) != std::bit_cast<std::uint64_t>(value_)) {
            value_ = v;
            text_ = label(v);
            made_ = true;
        }
        return text_;
    }

private:
    double value_ = 0;
    QString text_;
    bool made_ = false;
};

} // namespace

// Rounds up to the first entry that is large enough, so the series must stay ascending: 1200 gives
// 2000. Above 1000000, and for NaN, the result is 2000000.
double StandardScale(double w)
{
    static const double series[] = {200, 500, 1000, 2000, 5000, 10000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000};
    for (double s : series)
        if (w <= s)
            return s;
    return 2000000;
}

// Sizes are in paper millimetres, the long side in L. Code 4 and unknown codes share the default;
// code 6 passes the custom sizes on unchecked, so callers test them for being positive.
void PaperArea(int code, double customLength, double customWidth, double* L, double* S)
{
    switch (code) {
    case 1: *L = 1080, *S = 740; return;
    case 2: *L = 740, *S = 540; return;
    case 3: *L = 540, *S = 370; return;
    case 5: *L = 270, *S = 185; return;
    case 6: *L = customLength, *S = customWidth; return;
    default: *L = 370, *S = 270; return;
    }
}

// Fits the diagonal of the points' extent into the paper length. For 300 m by 400 m on 370 mm, 500
// * 1000 / 370 is about 1351, which gives 2000. A single point has diagonal 0 and gives 200, as do
// an empty figure and a length that is not positive.
double ProposeDrawingScale(const NetworkFigure& f, int code, double customLength)
{
    if (f.pointCount() <= 0 || f.x.empty())
        return 200;
    double minX = f.x[0], maxX = f.x[0], minY = f.y[0], maxY = f.y[0];
    for (int i = 1; i < f.pointCount(); ++i) {
        minX = std::min(minX, f.x[i]), maxX = std::max(maxX, f.x[i]);
        minY = std::min(minY, f.y[i]), maxY = std::max(maxY, f.y[i]);
    }
    double L = 0, S = 0;
    // Only L is used here, so the custom length also stands in for the width.
    PaperArea(code == 0 ? 4 : code, customLength, customLength, &L, &S);
    if (!(L > 0))
        return 200;
    return StandardScale(std::hypot(maxX - minX, maxY - minY) * 1000 / L);
}

// The steps are tested in ascending order, each limit belonging to the larger factor: 25000 still
// gives 1, 25001 gives 0.75. The leading blank is part of the result.
QString InsertBlockFactorText(double S)
{
    if (S <= 25000) return QStringLiteral(" 1");
    if (S <= 50000) return QStringLiteral(" 0.75");
    if (S <= 100000) return QStringLiteral(" 0.6");
    if (S <= 200000) return QStringLiteral(" 0.5");
    if (S <= 250000) return QStringLiteral(" 0.3");
    if (S <= 500000) return QStringLiteral(" 0.2");
    if (S <= 1000000) return QStringLiteral(" 0.1");
    return QStringLiteral(" 0.05");
}

// The index is counted differently from PaperArea's code. The scale is converted by the ratio 420
// / length and rounded up to the series: index 0 at S = 1000 gives 353.5 and so "1/500". An
// unknown index or an unusable custom length gives an empty string.
QString PaperScaleText(int paperIndex, double S, const QString& customLengthText)
{
    double W = 0;
    // The 0 at index 3 is never divided by, because that index is handled first and keeps the
    // scale itself.
    static const double lengths[] = {1188, 840, 594, 0, 297};
    if (paperIndex == 3) {
        W = std::trunc(S);
    } else if (paperIndex == 5) {
        double L = 0;
        if (!positiveNumber(customLengthText, &L))
            return QString();
        W = S * 420 / L;
    } else if (paperIndex >= 0 && paperIndex < 5) {
        W = S * 420 / lengths[paperIndex];
    } else {
        return QString();
    }
    return QStringLiteral("1/") + platform::formatFixed(StandardScale(W), 0);
}

// Unlike PaperScaleText, this rounds to a whole number and not to the series: S = 1000 with length
// 500 gives "1/840", where the other gives "1/1000".
QString CustomLengthScaleText(double S, const QString& customLengthText)
{
    double L = 0;
    if (!positiveNumber(customLengthText, &L))
        return QString();
    return QStringLiteral("1/") + platform::formatFixed(platform::roundHalfEven(S * 420 / L), 0);
}

// The first two characters are dropped without a look, so the text needs a prefix such as "1/":
// "1/2000" gives 2000. Zero or a negative number is returned as read, and DrawNetworkDiagram
// refuses it as a scale.
double ScaleOfText(const QString& text, double proposed)
{
    bool ok = false;
    const double v = ParseColumnDouble(text.trimmed().mid(2).trimmed(), &ok);
    return ok ? v : proposed;
}

// Unreadable text and 0 both give 5. A negative number comes back as it is and is refused by
// DrawNetworkDiagram when used as its spacing.
double SpacingOfText(const QString& text)
{
    bool ok = false;
    const double v = ParseColumnDouble(text.trimmed(), &ok);
    return !ok || v == 0 ? 5.0 : v;
}

// Each row of f.angles is three point numbers counted from 1, the station in the middle; the arc
// runs clockwise from the first direction to the third. The numbers are not checked here, so the
// caller must have done it.
void DrawFixedAngleArcs(CadDocument& doc, const NetworkFigure& f, double s, double factor)
{
    doc.AddLayer(QStringLiteral("Kh_goc"), 2);
    doc.SetCurLayerByName(QStringLiteral("Kh_goc"));
    doc.SetCurColor(256);
    const int n = int(f.angles.size());
    for (int i = 0; i < n; ++i) {
        const int a = f.angles[i][0] - 1, b = f.angles[i][1] - 1, c = f.angles[i][2] - 1;
        const double alpha = Azimuth(f.x[b], f.y[b], f.x[a], f.y[a]);
        const double beta = Azimuth(f.x[b], f.y[b], f.x[c], f.y[c]);
        double w = beta - alpha;
        // Brings the angle into one turn: from azimuth 350° to 20° the difference is -330°, which
        // becomes 30°.
        if (w < 0)
            w += 2 * kPi;
        if (w >= 2 * kPi)
            w -= 2 * kPi;
        // Counts the rows of this station among this one and the six before it, so t is 1 to 7 and
        // neighbouring arcs of one station get growing radii. With factor 1 the first is 2.25 mm
        // on paper, the next 2.5 mm.
        int t = 0;
        for (int j = std::max(0, i - 6); j <= i; ++j)
            if (f.angles[j][1] == f.angles[i][1])
                ++t;
        const double rho = factor * s * (2 + 0.25 * t) / 1000;
        // The arc through the directions alpha, alpha + w/2 and beta at rho
        // from the station: centred on the station itself, so the radius
        // stays exact at survey coordinates. Azimuths turn clockwise from
        // north; drawing angles counter-clockwise from east.
        const double start = 90.0 - (alpha + w) * 180 / kPi;
        // The start is the clockwise end of the angle, since the sweep runs the other way. From
        // north (0°) to east (90°), start is 0° and the sweep of 90° leads back to north.
        doc.AddArc(f.y[b], f.x[b], 0, rho, start, w * 180 / kPi);
    }
}

// All refusals come before the first change, so a refused call leaves the drawing as it was. f.y,
// f.h and f.names must reach pointCount(), as they are read for each point. A symbol file that
// cannot be loaded is no refusal: its symbols are left out.
bool DrawNetworkDiagram(CadDocument& doc, const NetworkFigure& f, const DiagramOptions& o, QString* error)
{
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int P = f.pointCount();
    if (P <= 0 || int(f.x.size()) < P)
        return refuse(QStringLiteral("Không có điểm nào để vẽ lưới"));
    const double s = o.scale, g = o.spacing;
    // Written as a negation so that NaN is refused too; the tests of spacing and paper below do
    // the same.
    if (!(s > 0))
        return refuse(QStringLiteral("Tỷ lệ lưới phải lớn hơn 0"));
    if (!(g > 0))
        return refuse(QStringLiteral("Khoảng cách lưới phải lớn hơn 0"));
    const int code = o.paperCode == 0 ? 4 : o.paperCode;
    double Lp = 0, Sp = 0;
    PaperArea(code, o.customLength, o.customWidth, &Lp, &Sp);
    if (!(Lp > 0) || !(Sp > 0))
        return refuse(QStringLiteral("Kích thước giấy phải lớn hơn 0"));
    for (int i = 0; i < P; ++i)
        if (!std::isfinite(f.x[i]) || !std::isfinite(f.y[i]))
            return refuse(QStringLiteral("Tọa độ điểm ") + f.names[i] + QStringLiteral(" không xác định"));
    // Later steps index the coordinates with these numbers less 1 and do not test them again.
    for (const auto& [a, b] : f.directions)
        if (a < 1 || a > P || b < 1 || b > P)
            return refuse(QStringLiteral("Số hiệu điểm ngoài bảng điểm"));
    for (const auto& t : f.angles)
        for (int k : t)
            if (k < 1 || k > P)
                return refuse(QStringLiteral("Số hiệu điểm ngoài bảng điểm"));

    // one undo step, the watchers told once it stands
    const platform::cad::EditRun change(doc);
    for (platform::cad::EntityId id = doc.GetFirstEntity(); id != 0;) {
        // Fetched before the erase, so that the walk does not go on from an erased entity.
        const platform::cad::EntityId next = doc.GetNextEntity(id);
        doc.EntityErase(id);
        id = next;
    }
    // 0 means not set and gives 3, so whole metres cannot be asked for.
    const int decimals = o.lengthDecimals == 0 ? 3 : o.lengthDecimals;
    const double mm = s / 1000; // one millimetre on paper, in metres
    // Text height, 2 mm on paper in whole metres: 2 at 1:1000, and 2.5 becomes 2 at 1:1250 because
    // halves go to the even number.
    const double N = platform::roundHalfEven(2 * s / 1000);

    doc.AddTStyle(QStringLiteral("chu"), QStringLiteral("VnshxH"));
    doc.AddLayer(QStringLiteral("khung"), 4);
    doc.SetCurLayerByName(QStringLiteral("khung"));
    doc.SetCurColor(256);

    double minX = f.x[0], maxX = f.x[0], minY = f.y[0], maxY = f.y[0];
    for (int i = 1; i < P; ++i) {
        minX = std::min(minX, f.x[i]), maxX = std::max(maxX, f.x[i]);
        minY = std::min(minY, f.y[i]), maxY = std::max(maxY, f.y[i]);
    }
    const double dX = maxX - minX, dY = maxY - minY;
    const double L = Lp * mm, S = Sp * mm;
    // The long side of the paper follows the larger extent of the figure, northing or easting.
    const bool portrait = dX > dY;
    const double extX = portrait ? L : S, extY = portrait ? S : L;
    const double mX = (extX - dX) / 2, mY = (extY - dY) / 2;
    double X0, Y0;
    // Above 1:1000 the sheet is centred on the figure before the corner is cut to 100 m: with minX
    // = 5250 and a margin of 120, 5130 becomes 5100. Otherwise the corner comes from the minimum
    // alone.
    if (s > 1000) {
        X0 = 100 * std::trunc((minX - mX) / 100);
        Y0 = 100 * std::trunc((minY - mY) / 100);
    } else {
        X0 = 100 * std::trunc(minX / 100);
        Y0 = 100 * std::trunc(minY / 100);
    }
    const double X1 = X0 + extX, Y1 = Y0 + extY;

    // Takes northing before easting, while AddLine takes easting first.
    const auto frame = [&](double x0, double y0, double x1, double y1) {
        doc.AddLine(y0, x0, 0, y0, x1, 0);
        doc.AddLine(y0, x1, 0, y1, x1, 0);
        doc.AddLine(y1, x1, 0, y1, x0, 0);
        doc.AddLine(y0, x0, 0, y1, x0, 0);
    };
    frame(X0, Y0, X1, Y1);
    // The spacing serves twice: as millimetres between the two frames here and as centimetres
    // between grid lines in K. At 1:1000 with g = 5 that is 5 m and 50 m.
    const double m = g * s / 1000;
    frame(X0 - m, Y0 - m, X1 + m, Y1 + m);

    // The grid; a step this small gives at most as many lines as the sheet
    // has spacings. A step lost in the size of the coordinates no longer
    // moves on: the grid ends there, not after as many lines drawn on one.
    const double K = g * s / 100;
    // Both ends are left out, as the frame already lies there: from 1000 to 1370 by 50 gives 1050
    // to 1350, seven lines.
    const auto gridLines = [K](double from, double to) {
        std::vector<double> lines;
        for (double v = from + K; v < to && lines.size() < 100000;) {
            lines.push_back(v);
            const double next = v + K;
            if (!(next > v))
                break;
            v = next;
        }
        return lines;
    };
    const std::vector<double> gridX = gridLines(X0, X1), gridY = gridLines(Y0, Y1);
    // The lists grow once to what follows: the grid, its labels, the
    // network's lines and symbols, the coordinate table and the arcs (the
    // crosses' inner marks grow them as they come).
    doc.reserveEntities(gridX.size() * (o.crosses ? 3 : 2) + gridY.size() * (o.crosses ? 3 : 2) + f.directions.size() +
                        6 * size_t(P) + f.angles.size() + 40);
    if (!o.crosses) {
        for (double v : gridX)
            doc.AddLine(Y0, v, 0, Y1, v, 0);
        for (double v : gridY)
            doc.AddLine(v, X0, 0, v, X1, 0);
    } else {
        // Each arm is 5 mm long. The first loop draws the east-west arms and the ticks on the west
        // and east edges, the second the north-south arms and the other ticks; a cross needs both.
        const double c = 5 * mm;
        for (double v : gridX) {
            doc.AddLine(Y0, v, 0, Y0 + c, v, 0);
            doc.AddLine(Y1, v, 0, Y1 - c, v, 0);
            for (double w : gridY)
                doc.AddLine(w - c, v, 0, w + c, v, 0);
        }
        for (double w : gridY) {
            doc.AddLine(w, X0, 0, w, X0 + c, 0);
            doc.AddLine(w, X1, 0, w, X1 - c, 0);
            for (double v : gridX)
                doc.AddLine(w, v - c, 0, w, v + c, 0);
        }
    }

    doc.AddLayer(QStringLiteral("text"), 1);
    doc.AddTStyle(QStringLiteral("chu0"), QStringLiteral("Arial"));
    doc.SetCurLayerByName(QStringLiteral("text"));
    doc.SetCurTStyleByName(QStringLiteral("chu0"));
    doc.SetCurColor(256);
    Labels labelX, labelY;
    for (double v : gridX)
        doc.AddText2(labelX(v), Y0 + 1 * mm, v + 2 * mm, 0, 0, N, 1, 0, 0);
    for (double w : gridY)
        doc.AddText2(labelY(w), w + 2 * mm, X0 + 11 * mm, 0, 0, N, 1, kDown, 0);
    // The frame's own edges are labelled apart, because the grid lists do not contain them.
    doc.AddText2(label(X0), Y0 + 1 * mm, X0 + 2 * mm, 0, 0, N, 1, 0, 0);
    doc.AddText2(label(X1), Y0 + 1 * mm, X1 - 3 * mm, 0, 0, N, 1, 0, 0);
    doc.AddText2(label(Y0), Y0 + 3 * mm, X0 + 14 * mm, 0, 0, N, 1, kDown, 0);
    doc.AddText2(label(Y1), Y1 - 2 * mm, X0 + 11 * mm, 0, 0, N, 1, kDown, 0);

    // Title block, in the TCVN3 letters of its font.
    doc.SetCurTStyleByName(QStringLiteral("chu"));
    const QString title = UnicodeToTcvn3(u"Sơ đồ lưới mặt bằng");
    const QString area = UnicodeToTcvn3(QString(QStringLiteral("KHU VỰC: ") + o.projectName.trimmed()));
    const QString scaleText = UnicodeToTcvn3(u"TỶ LỆ : 1/") + label(s);
    // A figure at least as tall as it is wide has its title along the east side, turned 270°,
    // otherwise above the north edge. The offsets fall from title to scale, so the title lies
    // farthest from the sheet.
    if (dX >= dY) {
        const double y = (X0 + X1) / 2;
        doc.AddText2(title, Y1 + 18 * mm, y, 0, 1, 1.5 * N, 1, kDown, 0);
        doc.AddText2(area, Y1 + 12 * mm, y, 0, 1, 1.5 * N, 1, kDown, 0);
        doc.AddText2(scaleText, Y1 + 6 * mm, y, 0, 1, 1.5 * N, 1, kDown, 0);
    } else {
        const double x = (Y0 + Y1) / 2;
        doc.AddText2(title, x, X1 + 19 * mm, 0, 1, 1.5 * N, 1, 0, 0);
        doc.AddText2(area, x, X1 + 12 * mm, 0, 1, 1.5 * N, 1, 0, 0);
        doc.AddText2(scaleText, x, X1 + 6 * mm, 0, 1, N, 1, 0, 0);
    }

    // Network lines, each pair once whatever its direction.
    doc.AddLayer(QStringLiteral("Canhgoc"), 1);
    doc.AddLayer(QStringLiteral("Canhdo"), 6);
    std::set<std::pair<int, int>> drawn;
    for (const auto& [a, b] : f.directions) {
        if (!drawn.insert({std::min(a, b), std::max(a, b)}).second)
            continue;
        const bool fixedLine = a > f.newCount && b > f.newCount;
        doc.SetCurLayerByName(fixedLine ? QStringLiteral("Canhgoc") : QStringLiteral("Canhdo"));
        doc.SetCurColor(256);
        doc.AddLine(f.y[a - 1], f.x[a - 1], 0, f.y[b - 1], f.x[b - 1], 0);
    }

    // Point symbols.
    const double r = portrait ? 3 * kPi / 2 : 0;
    // The name is upper-cased so that the comparisons below ignore case. False means the block
    // could not be added, and the caller then skips that group of symbols.
    const auto blockOf = [&](const QString& file, QString* upperName) {
        *upperName = QFileInfo(file.trimmed()).fileName().toUpper();
        return doc.AddBlockFile(file.trimmed()) >= 0;
    };
    const double f1 = o.factor * s / 1000;
    QString newName, fixedName;
    doc.AddLayer(QStringLiteral("DCC2"), 3);
    doc.SetCurLayerByName(QStringLiteral("DCC2"));
    doc.SetCurTStyleByName(QStringLiteral("chu0"));
    doc.SetCurColor(256);
    if (blockOf(o.newBlockFile, &newName)) {
        const QString block = ExtractBaseName(o.newBlockFile.trimmed());
        // These file names choose the insertion that also takes the height and twice the size
        // factor; other blocks get the name and position only.
        const bool control = newName == QStringLiteral("DCC2.DWG") || newName == QStringLiteral("DCC2H.DWG") ||
                             newName == QStringLiteral("DCC2.DXF") || newName == QStringLiteral("DCC2H.DXF");
        for (int i = 0; i < f.newCount; ++i) {
            if (control)
                drawing::InsertControlPointBlock(doc, f.names[i], f.x[i], f.y[i], f.h[i], 2 * f1, r,
                                                 QStringLiteral("DCC2"), block, 3, o.blankZeroHeight);
            else
                drawing::InsertDescBlock(doc, block, f.names[i], f.x[i], f.y[i], f1, r);
        }
    }
    doc.AddLayer(QStringLiteral("GPS"), 3);
    doc.SetCurLayerByName(QStringLiteral("GPS"));
    doc.SetCurColor(256);
    if (blockOf(o.fixedBlockFile, &fixedName)) {
        const QString block = ExtractBaseName(o.fixedBlockFile.trimmed());
        const bool control = fixedName == QStringLiteral("GPS.DWG") || fixedName == QStringLiteral("GPS.DXF");
        // Fixed points follow the new ones in the arrays, so the two loops together cover each
        // point once.
        for (int i = f.newCount; i < P; ++i) {
            if (control)
                drawing::InsertControlPointBlock(doc, f.names[i], f.x[i], f.y[i], f.h[i], 2 * f1, r,
                                                 QStringLiteral("GPS"), block, 3, o.blankZeroHeight);
            else
                drawing::InsertDescBlock(doc, block, f.names[i], f.x[i], f.y[i], f1, r);
        }
    }

    // Coordinate table beside the sheet.
    const double x0 = Y1 + 80 * mm, y0 = X1, h = (14 + 4.0 * P) * mm;
    doc.AddLayer(QStringLiteral("toado"), 3);
    doc.SetCurLayerByName(QStringLiteral("toado"));
    doc.SetCurColor(256);
    for (double dx : {0.0, 10.0, 28.0, 80.0, 100.0})
        doc.AddLine(x0 + dx * mm, y0, 0, x0 + dx * mm, y0 - h, 0);
    // The rule between X and Y starts 7 mm down, so that their common heading above stays
    // undivided.
    doc.AddLine(x0 + 54 * mm, y0 - 7 * mm, 0, x0 + 54 * mm, y0 - h, 0);
    doc.AddLine(x0, y0, 0, x0 + 100 * mm, y0, 0);
    doc.AddLine(x0, y0 - h, 0, x0 + 100 * mm, y0 - h, 0);
    doc.AddLine(x0 + 28 * mm, y0 - 7 * mm, 0, x0 + 80 * mm, y0 - 7 * mm, 0);
    doc.AddLine(x0, y0 - 12 * mm, 0, x0 + 100 * mm, y0 - 12 * mm, 0);
    doc.AddLayer(QStringLiteral("XYH"), 7);
    doc.AddTStyle(QStringLiteral("chu1"), QStringLiteral("Vnshx"));
    doc.SetCurLayerByName(QStringLiteral("XYH"));
    doc.SetCurTStyleByName(QStringLiteral("chu1"));
    doc.SetCurColor(256);
    // Offsets are millimetres from the table's top left corner, so dy is negative going down.
    const auto text = [&](const QString& t, double dx, double dy) { doc.AddText2(t, x0 + dx * mm, y0 + dy * mm, 0, 0, N, 1, 0, 0); };
    text(UnicodeToTcvn3(u"T.tự"), 3, -7);
    text(UnicodeToTcvn3(u"Tên điểm"), 13, -7);
    text(UnicodeToTcvn3(u"Toạ độ"), 50, -4);
    text(QStringLiteral("X(m)"), 38, -10);
    text(QStringLiteral("Y(m)"), 65, -10);
    text(UnicodeToTcvn3(u"Độ cao"), 87, -4);
    text(QStringLiteral("H(m)"), 88, -8);
    for (int j = 1; j <= P; ++j) {
        const double dy = -(12 + 4.0 * j);
        text(QString::number(j), 3, dy);
        text(UnicodeToTcvn3(f.names[j - 1]), 13, dy);
        text(platform::formatFixed(f.x[j - 1], decimals, 3), 32.7, dy);
        text(platform::formatFixed(f.y[j - 1], decimals, 3), 59, dy);
        // A height of exactly 0 leaves the cell empty.
        if (f.h[j - 1] != 0)
            text(platform::formatFixed(f.h[j - 1], decimals, 3), 86, dy);
    }
    // Relies on the checks of f.angles and the scale made at the top.
    DrawFixedAngleArcs(doc, f, s, o.factor);
    return true;
}

} // namespace plane
