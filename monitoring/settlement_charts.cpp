#include "monitoring/settlement_charts.h"

#include "platform/cad/edit_run.h"

#include "platform/cad/document.h"
#include "platform/cad/tcvn3.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

namespace monitoring {

namespace {

using platform::cad::CadDocument;

QString tc(const QString& s) { return platform::cad::unicodeToTcvn3(s); }

void layer(CadDocument& cad, const QString& name)
{
    cad.SetCurLayerByName(name);
    cad.SetCurColor(256);
}

void textLayer(CadDocument& cad, const QString& name, const QString& style)
{
    layer(cad, name);
    cad.SetCurTStyleByName(style);
}

// The chart alignments (0 bottom left, 3 middle left, 4 middle centre,
// 5 middle right) in the drawing engine's codes.
int engineAlign(int align)
{
    switch (align) {
    case 3: return 9;
    case 4: return 10;
    case 5: return 11;
    default: return 0;
    }
}

void text(CadDocument& cad, const QString& s, double x, double y, int align, double h, double w)
{
    cad.AddText2(s, x, y, 0, engineAlign(align), h, w, 0, 0);
}

void line(CadDocument& cad, double x1, double y1, double x2, double y2) { cad.AddLine(x1, y1, 0, x2, y2, 0); }

bool has(double y) { return y != kMissing; }

// Two decimals, halves away from zero as a surveyor rounds by hand.
QString fixed2(double v) { return platform::formatFixedAway(platform::roundHalfAway(v, 6), 2); }

// The horizontal axis along the top with its arrow (A1).
void horizontalAxis(CadDocument& cad, const QString& lay, double X0, double Y0, double XL)
{
    layer(cad, lay);
    const double XE = XL + 30000;
    line(cad, X0, Y0, XE, Y0);
    line(cad, XL + 25500, Y0 - 1000, XE, Y0);
    line(cad, XL + 25500, Y0 + 1000, XE, Y0);
}

// The settlement axis pointing down (A2).
void settlementAxis(CadDocument& cad, double X0, double Y0, double Ym)
{
    layer(cad, QStringLiteral("Dolun"));
    line(cad, X0, Y0, X0, Ym - 8000);
    line(cad, X0 + 1000, Ym - 3500, X0, Ym - 8000);
    line(cad, X0 - 1000, Ym - 3500, X0, Ym - 8000);
}

void bars(CadDocument& cad, const std::vector<double>& X, const std::vector<double>& Y, double Y0, size_t from)
{
    layer(cad, QStringLiteral("Cotdung"));
    for (size_t k = from; k < X.size() && k < Y.size(); ++k)
        if (has(Y[k]))
            line(cad, X[k], Y0, X[k], Y[k]);
}

// The ticks of a scale from zero line Z up to Y0 and down to Ym, d apart:
// the upward pass's k = 0 ... n and the downward pass's k = 1 ... m.
double tickCountAt(double Y0, double Ym, double Z, double d)
{
    double count = 0;
    const double n = std::trunc((Y0 - Z) / d);
    if (n >= 0)
        count += n + 1;
    const double m = std::trunc((Z - Ym) / d);
    if (m >= 1)
        count += m;
    return count;
}

// How many of the typed steps one tick of the scale spans: 1, or when the
// chart's values span more ticks than a sheet shows (kMaxScaleTicks), the
// least of 2, 5, 10, 20, 50 ... that brings them within it. The ticks drawn
// are then every f-th tick of the typed scale, at its heights and labels.
double scaleSpan(double Y0, double Ym, double Z, double d)
{
    for (double decade = 1;; decade *= 10)
        for (const double f : {decade, 2 * decade, 5 * decade})
            // NaN counts (no ticks) and infinite spans end the search too.
            if (!(tickCountAt(Y0, Ym, Z, d * f) > double(kMaxScaleTicks)) || std::isinf(f))
                return f;
}

size_t tickCount(double Y0, double Ym, double Z, double d)
{
    const double count = tickCountAt(Y0, Ym, Z, d * scaleSpan(Y0, Ym, Z, d));
    return count > 0 ? size_t(std::min(count, double(kMaxScaleTicks))) : 0;
}

// The axis charts' scale draws only what falls strictly between Ym and Y0:
// the steps k of its downward (k = 1 ... m below the zero line Z) and upward
// (k = 0 ... n above it) passes that come near the band, one step either
// side for the half ticks and the rounding of the heights.
struct BandSteps {
    double downFrom = 1, downTo = 0, upFrom = 0, upTo = -1;
    double count() const { return std::max(0.0, downTo - downFrom + 1) + std::max(0.0, upTo - upFrom + 1); }
};

BandSteps bandSteps(double Y0, double Ym, double Z, double D)
{
    BandSteps b;
    const double m = std::trunc((Z - Ym) / D), n = std::trunc((Y0 - Z) / D);
    if (m >= 1) {
        b.downFrom = std::max(1.0, std::floor((Z - Y0) / D) - 1);
        b.downTo = std::min(m, std::ceil((Z - Ym) / D) + 1);
    }
    if (n >= 0) {
        b.upFrom = std::max(0.0, std::floor((Ym - Z) / D) - 1);
        b.upTo = std::min(n, std::ceil((Y0 - Z) / D) + 1);
    }
    return b;
}

// As scaleSpan(), for the steps of an axis chart's band.
double bandSpan(double Y0, double Ym, double Z, double d)
{
    for (double decade = 1;; decade *= 10)
        for (const double f : {decade, 2 * decade, 5 * decade})
            if (!(bandSteps(Y0, Ym, Z, d * f).count() > double(kMaxScaleTicks)) || std::isinf(f))
                return f;
}

size_t bandTickCount(double Y0, double Ym, double Z, double d)
{
    const double count = bandSteps(Y0, Ym, Z, d * bandSpan(Y0, Ym, Z, d)).count();
    return count > 0 ? size_t(std::min(count, double(kMaxScaleTicks))) : 0;
}

// The settlement scale left of the axis (A4).
void scale(CadDocument& cad, const SettlementRun& run, double X0, double Y0, double Ym, double Z,
           const QString& labelLayer, const QString& labelStyle, bool whole)
{
    const double d = run.BuocThang * 1000 / run.TyleDung;
    const double step = run.BuocThang, td = run.TyleDung;
    const double f = scaleSpan(Y0, Ym, Z, d);
    auto tick = [&](double y, double yh, double value) {
        layer(cad, QStringLiteral("Luoi"));
        line(cad, X0, y, X0 - 3000, y);
        if (Ym < yh && yh < Y0)
            line(cad, X0, yh, X0 - 1500, yh);
        textLayer(cad, labelLayer, labelStyle);
        text(cad, whole ? ScaleLabelWhole(value) : ScaleLabelGeneral(value), X0 - 5000, y, 4, 2000, 1);
    };
    // k counts the ticks drawn, j = k·f the typed steps from the zero line.
    const double n = std::trunc((Y0 - Z) / (d * f));
    for (int k = 0; k <= n && k < kMaxScaleTicks; ++k) {
        const double j = k * f;
        tick(Z + j * d, Z + (1000.0 * j * step - 500 * f * step) / td, j * step);
    }
    const double m = std::trunc((Z - Ym) / (d * f));
    for (int k = 1; k <= m && k < kMaxScaleTicks; ++k) {
        const double j = k * f;
        tick(Z - j * d, Z - (j - 0.5 * f) * d, -j * step);
    }
}

void values(CadDocument& cad, const std::vector<double>& S, const std::vector<double>& X,
            const std::vector<double>& Y, size_t from)
{
    textLayer(cad, QStringLiteral("Text_Dolun"), QStringLiteral("Text_Dolun"));
    for (size_t k = from; k < X.size() && k < Y.size() && k < S.size(); ++k)
        if (has(Y[k]))
            text(cad, fixed2(S[k]), X[k], Y[k] - 3000, 4, 2500, 1);
}

void polyline(CadDocument& cad, const std::vector<double>& X, const std::vector<double>& Y, size_t from,
              const QString& lay)
{
    cad.ClearVertices();
    layer(cad, lay);
    for (size_t k = from; k < X.size() && k < Y.size(); ++k)
        if (has(Y[k]))
            cad.AddVertex(X[k], Y[k], 0);
    // A line needs two points; a lone point is shown by its value and bar.
    if (cad.vertices().size() >= 2)
        cad.AddPolyline(0, false);
    cad.ClearVertices();
}

// Layer names carry dates with "-": "/" is not allowed in a layer name.
QString layerDate(double date) { return DateToText(date).replace(u'/', u'-'); }

} // namespace

QString ScaleLabelGeneral(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    if (!std::isfinite(v))
        return platform::formatShortest(v);
    // The value to 15 significant digits, in decimals where they show it:
    // from 0.00001 to below 10^15 (labels k times the step, 100000 and not
    // 1e+05, 0.3 and not the 0.30000000000000004 that 3 times 0.1 makes).
    char buf[64];
    const auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const char* e = std::find(static_cast<const char*>(buf), static_cast<const char*>(sci.ptr), 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), sci.ptr, exponent);
    if (exponent < -5 || exponent >= 15)
        return platform::formatGeneral(v, 15);
    const auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 14 - exponent);
    const char* end = fixed.ptr;
    if (std::find(static_cast<const char*>(buf), end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    return QString::fromLatin1(buf, qsizetype(end - buf));
}

QString ScaleLabelWhole(double v)
{
    // A step typed far beyond whole numbers of int64 is labelled as it is.
    return platform::roundsToInt(v) ? QString::number(platform::roundToInt(v)) : QString::number(v, 'g', 15);
}

void Mlayers(CadDocument& cad, ChartKind kind)
{
    const bool byCycle = kind == ChartKind::Cycle;
    cad.AddLayer(QStringLiteral("Thoigian"), 7);
    cad.AddLayer(QStringLiteral("Dolun"), 7);
    cad.AddLayer(QStringLiteral("Cotdung"), 4);
    cad.AddLayer(QStringLiteral("Luoi"), 7);
    cad.AddLayer(QStringLiteral("DoThiLun"), 3);
    cad.AddLayer(QStringLiteral("Text_TieuDe"), 7);
    cad.AddTStyle(QStringLiteral("Text_TieuDe"), QStringLiteral("vnArial"));
    const QString marks = byCycle ? QStringLiteral("Text_Moc") : QStringLiteral("Text_ChuKy");
    cad.AddLayer(marks, 7);
    cad.AddTStyle(marks, QStringLiteral("vnArial"));
    cad.AddLayer(byCycle ? QStringLiteral("Text_MocDLun") : QStringLiteral("Text_TGDLun"), 7);
    cad.AddTStyle(byCycle ? QStringLiteral("Text_MocDlun") : QStringLiteral("Text_TGDlun"), QStringLiteral("vnArial"));
    cad.AddLayer(QStringLiteral("Text_Dolun"), 7);
    cad.AddTStyle(QStringLiteral("Text_Dolun"), QStringLiteral("Arial"));
}

void MlayersT(CadDocument& cad)
{
    cad.AddLayer(QStringLiteral("Khoangcach"), 7);
    cad.AddLayer(QStringLiteral("Dolun"), 7);
    cad.AddLayer(QStringLiteral("Cotdung"), 4);
    cad.AddLayer(QStringLiteral("Luoi"), 7);
    cad.AddLayer(QStringLiteral("DoThiLun"), 3);
    cad.AddLayer(QStringLiteral("Text_TieuDe"), 7);
    cad.AddTStyle(QStringLiteral("Text_TieuDe"), QStringLiteral("vnArialH"));
    cad.AddLayer(QStringLiteral("Text_Moc"), 7);
    cad.AddTStyle(QStringLiteral("Text_Moc"), QStringLiteral("vnArial"));
    cad.AddLayer(QStringLiteral("Text_DLun"), 7);
    cad.AddTStyle(QStringLiteral("Text_Dlun"), QStringLiteral("vnArial"));
    cad.AddLayer(QStringLiteral("Text_Dolun"), 7);
    cad.AddTStyle(QStringLiteral("Text_Dolun"), QStringLiteral("Arial"));
}

void Vetheomoc(CadDocument& cad, const SettlementRun& run)
{
    for (const TDiemLun& b : run.ListDiemLun) {
        if (b.X.empty() || b.C >= int(b.Y.size()))
            continue;
        const double XL = b.X.back();
        const size_t C = size_t(b.C);
        horizontalAxis(cad, QStringLiteral("Thoigian"), b.X0, b.Y0, XL);
        settlementAxis(cad, b.X0, b.Y0, b.Ym);
        bars(cad, b.X, b.Y, b.Y0, C);
        scale(cad, run, b.X0, b.Y0, b.Ym, b.Y[C], QStringLiteral("Text_ChuKy"), QStringLiteral("Text_ChuKy"), true);
        polyline(cad, b.X, b.Y, C, QStringLiteral("DoThiLun"));
        values(cad, b.S, b.X, b.Y, C);
        const QString cycleWord = tc(QStringLiteral("Chu kỳ"));  // one text shared by every label
        for (size_t j = 0; j < b.X.size(); ++j) {
            textLayer(cad, QStringLiteral("Text_ChuKy"), QStringLiteral("Text_ChuKy"));
            text(cad, cycleWord, b.X[j], b.Y0 + 9000, 4, 2000, 0.8);
            text(cad, j < b.CK.size() ? DateToText(b.CK[j]) : QString(), b.X[j], b.Y0 + 5000, 4, 2000, 0.8);
            layer(cad, QStringLiteral("Luoi"));
            line(cad, b.X[j], b.Y0, b.X[j], b.Y0 + 3000);
        }
        textLayer(cad, QStringLiteral("Text_TGDLun"), QStringLiteral("Text_TGDlun"));
        text(cad, tc(QStringLiteral("Độ lún (mm)")), b.X0, b.Ym - 13000, 4, 3000, 1);
        text(cad, tc(QStringLiteral("Thời gian")), XL + 32000, b.Y0 - 2000, 0, 3000, 1);
        textLayer(cad, QStringLiteral("Text_TieuDe"), QStringLiteral("Text_TieuDe"));
        text(cad, tc(QStringLiteral("Biểu đồ lún, ")) + tc(run.project) + tc(QStringLiteral("- Mốc: ")) + b.Ten,
             (b.X0 + XL + 30000) / 2, b.Y0 + 20000, 4, 3000, 1);
    }
}

namespace {

void benchmarkMark(CadDocument& cad, const QString& name, double x, double Y0)
{
    textLayer(cad, QStringLiteral("Text_Moc"), QStringLiteral("Text_Moc"));
    text(cad, tc(QStringLiteral("Mốc ")) + name, x, Y0 + 7000, 4, 2000, 0.8);
    layer(cad, QStringLiteral("Luoi"));
    line(cad, x, Y0, x, Y0 + 3000);
}

} // namespace

void Vetheochuky(CadDocument& cad, const SettlementRun& run)
{
    for (size_t i = 1; i < run.ListCKLun.size(); ++i) {
        const TCKLun& c = run.ListCKLun[i];
        if (c.X.empty())
            continue;
        const double XL = c.X.back();
        horizontalAxis(cad, QStringLiteral("Thoigian"), c.X0, c.Y0, XL);
        settlementAxis(cad, c.X0, c.Y0, c.Ym);
        bars(cad, c.X, c.Y, c.Y0, 0);
        scale(cad, run, c.X0, c.Y0, c.Ym, c.Y1, QStringLiteral("Text_Moc"), QStringLiteral("Text_Moc"), false);
        polyline(cad, c.X, c.Y, 0, QStringLiteral("DoThiLun"));
        values(cad, c.S, c.X, c.Y, 0);
        for (size_t j = 0; j < c.X.size(); ++j)
            benchmarkMark(cad, c.Ten.value(int(j)), c.X[j], c.Y0);
        textLayer(cad, QStringLiteral("Text_MocDlun"), QStringLiteral("Text_MocDlun"));
        text(cad, tc(QStringLiteral("Độ lún (mm)")), c.X0, c.Ym - 13000, 4, 3000, 1);
        text(cad, tc(QStringLiteral("Mốc")), XL + 32000, c.Y0 - 1500, 0, 3000, 1);
        textLayer(cad, QStringLiteral("Text_TieuDe"), QStringLiteral("Text_TieuDe"));
        text(cad,
             tc(QStringLiteral("Biểu đồ lún, ")) + tc(run.project) + tc(QStringLiteral("- Chu kỳ "))
                 + QString::number(i + 1) + QStringLiteral(" (") + DateToText(c.CK) + QStringLiteral(")"),
             (c.X0 + XL + 30000) / 2, c.Y0 + 20000, 4, 3000, 1);
    }
}

void VetheochukyTrung(CadDocument& cad, const SettlementRun& run)
{
    cad.AddLayer(QStringLiteral("Thoigian"), 7);
    cad.AddLayer(QStringLiteral("Dolun"), 7);
    cad.AddLayer(QStringLiteral("Cotdung"), 4);
    cad.AddLayer(QStringLiteral("Luoi"), 7);
    cad.AddLayer(QStringLiteral("DoThiLun"), 3);
    cad.AddLayer(QStringLiteral("Text_TieuDe"), 7);
    cad.AddTStyle(QStringLiteral("Text_TieuDe"), QStringLiteral("vnArial"));
    cad.AddLayer(QStringLiteral("Text_Moc"), 7);
    cad.AddTStyle(QStringLiteral("Text_Moc"), QStringLiteral("vnArial"));
    cad.AddLayer(QStringLiteral("Text_MocDLun"), 7);
    cad.AddTStyle(QStringLiteral("Text_MocDlun"), QStringLiteral("vnArial"));
    cad.AddTStyle(QStringLiteral("Text_Dolun"), QStringLiteral("Arial"));
    const auto& list = run.ListCKLun;
    if (list.size() < 2 || list[1].X.empty())
        return;
    const TCKLun& C1 = list[1];
    double XMax = -100000000;
    for (size_t i = 1; i < list.size(); ++i)
        if (!list[i].X.empty())
            XMax = std::max(XMax, list[i].X.back());
    horizontalAxis(cad, QStringLiteral("Thoigian"), C1.X0, C1.Y0, XMax);
    settlementAxis(cad, C1.X0, C1.Y0, C1.Ym);
    textLayer(cad, QStringLiteral("Text_MocDlun"), QStringLiteral("Text_MocDlun"));
    text(cad, tc(QStringLiteral("Độ lún (mm)")), C1.X0, C1.Ym - 13000, 4, 3000, 1);
    text(cad, tc(QStringLiteral("Mốc")), XMax + 32000, C1.Y0 - 1500, 0, 3000, 1);
    auto colour = [](size_t i) { return int(std::min<size_t>(i, 255)); };
    for (size_t i = 1; i < list.size(); ++i) {
        const QString name = QStringLiteral("DoThiLun_") + layerDate(list[i].CK);
        cad.AddLayer(name, colour(i));
        polyline(cad, list[i].X, list[i].Y, 0, name);
    }
    cad.SetCurTStyleByName(QStringLiteral("Text_Dolun"));
    for (size_t i = 1; i < list.size(); ++i) {
        const TCKLun& c = list[i];
        const QString name = QStringLiteral("Text_Dolun_") + layerDate(c.CK);
        cad.AddLayer(name, colour(i));
        layer(cad, name);
        const bool even = i % 2 == 0;
        for (size_t k = 0; k < c.X.size() && k < c.Y.size(); ++k) {
            if (!has(c.Y[k]))
                continue;
            double y = c.Y[k];
            if (i == 2) {
                y = c.Y[k] - 1000;
            } else if (i != 1) {
                const TCKLun& before = list[i - 2];
                const double P = k < before.Y.size() ? before.Y[k] : kMissing;
                if (std::abs(c.Y[k] - P) > 2000)
                    y = c.Y[k] - 1000;
                else if (P < c.Y[k])
                    y = c.Y[k] + 1000;
                else
                    y = c.Y[k] - 2000;
            }
            text(cad, fixed2(c.S[k]), even ? c.X[k] + 1000 : c.X[k] - 1000, y, even ? 3 : 5, 2000, 0.7);
        }
    }
    scale(cad, run, C1.X0, C1.Y0, C1.Ym, C1.Y1, QStringLiteral("Text_Moc"), QStringLiteral("Text_Moc"), false);
    QStringList names;
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t k = 0; k < list[i].X.size(); ++k) {
            const QString n = list[i].Ten.value(int(k));
            if (i == 1 || int(k) >= C1.Ten.size() || n != C1.Ten[int(k)]) {
                benchmarkMark(cad, n, list[i].X[k], list[i].Y0);
                names.append(n);
            }
        }
    // Each name's bar: at the x of its last position with a value, down to
    // its lowest point over all cycles (one pass, not one search per name).
    struct Bar {
        double x = 0, low = 0;
    };
    QHash<QString, Bar> barOf;
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t k = 0; k < list[i].X.size() && k < list[i].Y.size(); ++k) {
            const QString n = list[i].Ten.value(int(k));
            if (n.isEmpty() || !has(list[i].Y[k]))
                continue;
            auto it = barOf.find(n);
            if (it == barOf.end())
                barOf.insert(n, {list[i].X[k], list[i].Y[k]});
            else
                *it = {list[i].X[k], std::min(it->low, list[i].Y[k])};
        }
    layer(cad, QStringLiteral("Cotdung"));
    for (const QString& n : names) {
        const auto it = barOf.constFind(n);
        if (it != barOf.constEnd())
            line(cad, it->x, C1.Y0, it->x, it->low);
    }
}

void Vetheotruc(CadDocument& cad, const SettlementRun& run)
{
    const auto& list = run.ListCKLun;
    if (list.empty())
        return;
    const double d = run.BuocThang * 1000 / run.TyleDung;
    const TCKLun& R0 = list[0];
    if (!R0.X.empty()) {
        textLayer(cad, QStringLiteral("Text_TieuDe"), QStringLiteral("Text_TieuDe"));
        const double x = (R0.X0 + R0.X.back()) / 2;
        text(cad, tc(QStringLiteral("MẶT CẮT LÚN THEO CÁC TRỤC ĐẶC TRƯNG")), x, R0.Y0 + 29000, 4, 3500, 1);
        text(cad, tc(run.period), x, R0.Y0 + 21000, 4, 3000, 0.8);
    }
    for (const TCKLun& a : list) {
        if (a.X.empty())
            continue;
        const double XL = a.X.back();
        textLayer(cad, QStringLiteral("Text_TieuDe"), QStringLiteral("Text_TieuDe"));
        text(cad, tc(QStringLiteral("MẶT CẮT LÚN THEO ")) + tc(a.Tieude), (a.X0 + XL) / 2, a.Y0 + 10500, 4, 3000, 1);
        layer(cad, QStringLiteral("Khoangcach"));
        line(cad, a.X0, a.Y0, XL + 20000, a.Y0);
        line(cad, XL + 15500, a.Y0 - 1000, XL + 20000, a.Y0);
        line(cad, XL + 15500, a.Y0 + 1000, XL + 20000, a.Y0);
        textLayer(cad, QStringLiteral("Text_DLun"), QStringLiteral("Text_Dlun"));
        text(cad, tc(QStringLiteral("Khoảng cách")), XL + 22000, a.Y0 - 1250, 0, 2500, 1);
        layer(cad, QStringLiteral("Dolun"));
        line(cad, a.X0, a.Y0, a.X0, a.Ym - 7200);
        line(cad, a.X0 + 1000, a.Ym - 2700, a.X0, a.Ym - 7200);
        line(cad, a.X0 - 1000, a.Ym - 2700, a.X0, a.Ym - 7200);
        bars(cad, a.X, a.Y, a.Y0, 1);
        cad.ClearVertices();
        layer(cad, QStringLiteral("DoThiLun"));
        for (size_t k = 0; k < a.X.size(); ++k)
            cad.AddVertex(a.X[k], a.Y[k], 0);
        if (cad.vertices().size() >= 2)
            cad.AddPolyline(0, false);
        cad.ClearVertices();
        textLayer(cad, QStringLiteral("Text_Moc"), QStringLiteral("Text_Moc"));
        for (size_t k = 0; k < a.X.size(); ++k)
            text(cad, a.Ten.value(int(k)), a.X[k], a.Y0 + 2000, 4, 2500, 0.75);
        textLayer(cad, QStringLiteral("Text_DLun"), QStringLiteral("Text_Dlun"));
        text(cad, tc(QStringLiteral("Độ lún (mm)")), a.X0, a.Ym - 10200, 4, 2500, 1);
        auto tick = [&](double yk, double yh, double value) {
            layer(cad, QStringLiteral("Luoi"));
            if (a.Ym < yk && yk < a.Y0)
                line(cad, a.X0 + 2000, yk, a.X0, yk);
            if (a.Ym < yh && yh < a.Y0)
                line(cad, a.X0 + 1000, yh, a.X0, yh);
            textLayer(cad, QStringLiteral("Text_Dolun"), QStringLiteral("Text_Dolun"));
            if (a.Ym < yk && yk < a.Y0)
                text(cad, ScaleLabelWhole(value), a.X0 - 1000, yk, 5, 2500, 1);
        };
        // k counts the ticks, j = k·f the typed steps from the zero line.
        const double f = bandSpan(a.Y0, a.Ym, a.Y1, d);
        const BandSteps b = bandSteps(a.Y0, a.Ym, a.Y1, d * f);
        // (counted in whole steps: far from zero a double's ++ stands still)
        for (int i = 0; i <= b.downTo - b.downFrom && i < kMaxScaleTicks; ++i) {
            const double j = (b.downFrom + i) * f;
            tick(a.Y1 - (1000.0 * j) * run.BuocThang / run.TyleDung,
                 a.Y1 - (1000.0 * j * run.BuocThang - 500 * f * run.BuocThang) / run.TyleDung, -j * run.BuocThang);
        }
        for (int i = 0; i <= b.upTo - b.upFrom && i < kMaxScaleTicks; ++i) {
            const double j = (b.upFrom + i) * f;
            tick(a.Y1 + j * d, a.Y1 + (j - 0.5 * f) * d, j * run.BuocThang);
        }
    }
}

namespace {
// Between the charts of two runs in one drawing (drawing units, as the charts' own spacing).
constexpr double kChartGap = 50000;
void drawCharts(CadDocument& cad, const SettlementRun& run);
} // namespace

size_t SettlementChartEntities(const SettlementRun& run)
{
    // Each scale tick is counted with its half tick and its label.
    const double d = run.BuocThang * 1000 / run.TyleDung;
    size_t n = 0;
    switch (run.chart) {
    case ChartKind::Benchmark:
        for (const TDiemLun& b : run.ListDiemLun) {
            if (b.X.empty() || b.C >= int(b.Y.size()))
                continue;
            const size_t shown = std::min(b.X.size(), b.Y.size()) - size_t(b.C);
            n += 6 + 3 * tickCount(b.Y0, b.Ym, b.Y[size_t(b.C)], d) + 2 * shown + 1 + 3 * b.X.size() + 3;
        }
        break;
    case ChartKind::Cycle:
        if (run.combined) {
            n += 8;
            if (run.ListCKLun.size() >= 2) {
                const TCKLun& c1 = run.ListCKLun[1];
                n += 3 * tickCount(c1.Y0, c1.Ym, c1.Y1, d);
            }
            for (size_t i = 1; i < run.ListCKLun.size(); ++i)
                n += 1 + 4 * run.ListCKLun[i].X.size();
        } else {
            for (size_t i = 1; i < run.ListCKLun.size(); ++i) {
                const TCKLun& c = run.ListCKLun[i];
                if (!c.X.empty())
                    n += 6 + 3 * tickCount(c.Y0, c.Ym, c.Y1, d) + 1 + 4 * c.X.size() + 3;
            }
        }
        break;
    case ChartKind::Axis:
        n += 2;
        for (const TCKLun& a : run.ListCKLun)
            if (!a.X.empty())
                n += 9 + 3 * bandTickCount(a.Y0, a.Ym, a.Y1, d) + 3 * a.X.size() + 1;
        break;
    }
    return n;
}

void DrawSettlementCharts(CadDocument& cad, const SettlementRun& run)
{
    // Refused before anything is drawn: a run of many cycles, or a scale of
    // fine steps, makes more objects than a drawing can hold and show.
    const size_t n = SettlementChartEntities(run);
    if (n > kMaxSettlementChartEntities)
        platform::fail(QStringLiteral("Các biểu đồ lún cần khoảng %1 đối tượng, vượt quá %2 đối tượng của một lần vẽ: "
                                      "chọn \"Thang ghi\" lớn hơn hoặc vẽ ít chu kỳ, ít mốc hơn.")
                           .arg(n)
                           .arg(kMaxSettlementChartEntities));
    // Charts of an earlier run (another kind, another table) stay where they
    // are: the new ones go to their right, one gap apart. (A drawing of none
    // is not asked its extents: that would keep a box beside every object
    // drawn.)
    const platform::cad::Box before = cad.CountEntities() > 0 ? cad.GetExtentRect() : platform::cad::Box();
    const platform::cad::EntityId first = cad.lastEntityId() + 1;
    const platform::cad::EditRun drawing(cad);
    // the drawing's lists and the undo step grow once, to what the run draws
    cad.reserveEntities(n);
    drawCharts(cad, run);
    if (before.valid()) {
        platform::cad::Box added;
        for (platform::cad::EntityId id = first; id <= cad.lastEntityId(); ++id)
            if (cad.entity(id))
                added.add(cad.entityBox(id));
        if (added.valid()) {
            const double dx = before.maxX + kChartGap - added.minX;
            cad.reserveUndoSteps(size_t(cad.lastEntityId() - first + 1));
            for (platform::cad::EntityId id = first; id <= cad.lastEntityId(); ++id)
                if (cad.entity(id))
                    cad.EntityMove(id, dx, 0);
        }
    }
}

namespace {

void drawCharts(CadDocument& cad, const SettlementRun& run)
{
    switch (run.chart) {
    case ChartKind::Axis:
        MlayersT(cad);
        Vetheotruc(cad, run);
        break;
    case ChartKind::Cycle:
        if (run.combined) {
            VetheochukyTrung(cad, run);
        } else {
            Mlayers(cad, ChartKind::Cycle);
            Vetheochuky(cad, run);
        }
        break;
    case ChartKind::Benchmark:
        Mlayers(cad, ChartKind::Benchmark);
        Vetheomoc(cad, run);
        break;
    }
}

} // namespace

} // namespace monitoring
