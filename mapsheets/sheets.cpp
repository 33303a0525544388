#include "mapsheets/sheets.h"

#include "datum/projection/transverse_mercator.h"
#include "datum/zones.h"
#include "platform/core/ini_file.h"

#include <QFileInfo>
#include <cmath>

namespace mapsheets {

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr double kNorthBound = 0.41887902047863909849;   // 24 degrees
constexpr double kWestBound = 1.7802358370342161684;     // 102 degrees
constexpr double kSouthBound = 0.13962634015954636615;   // 8 degrees
constexpr double kEastBound = 1.9896753472735357177;     // 114 degrees

bool readNumber(const QString& text, double& v)
{
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

void setRectangle(TManhBD& m)
{
    m.XtR = m.Xt;
    m.YtR = m.Yb;
    m.XbL = m.Xb;
    m.YbL = m.Yt;
}

// The trimmed text with one final ")" removed.
QString stripCloseParen(const QString& text)
{
    QString t = text.trimmed();
    if (t.size() > 1 && t.endsWith(QLatin1Char(')')))
        t.chop(1);
    return t;
}

enum class Naming { Dash, Paren, InParen };

struct TopoLevel {
    int scale, parent, rows, cols;
    long double dB, dL;   // degrees
    Naming naming;
    int labels;           // 0 numbers, 1 upper letters, 2 lower letters, 3 a..h,k, 4 Roman
};

constexpr TopoLevel kTopo[] = {
    {500000, 1000000, 2, 2, 2.0L, 3.0L, Naming::Dash, 1},
    {250000, 500000, 2, 2, 1.0L, 1.5L, Naming::Dash, 0},
    {100000, 1000000, 8, 12, 0.5L, 0.5L, Naming::Dash, 0},
    {50000, 100000, 2, 2, 0.25L, 0.25L, Naming::Dash, 1},
    {25000, 50000, 2, 2, 0.125L, 0.125L, Naming::Dash, 2},
    {10000, 25000, 2, 2, 0.0625L, 0.0625L, Naming::Dash, 0},
    {5000, 100000, 16, 16, 0.03125L, 0.03125L, Naming::Paren, 0},
    {2000, 5000, 3, 3, 0.625L / 60, 0.625L / 60, Naming::InParen, 3},
    {1000, 2000, 2, 2, 0.3125L / 60, 0.3125L / 60, Naming::InParen, 4},
    {500, 2000, 4, 4, 0.15625L / 60, 0.15625L / 60, Naming::InParen, 0},
};

const TopoLevel* topoLevel(int scale)
{
    for (const TopoLevel& l : kTopo)
        if (l.scale == scale)
            return &l;
    return nullptr;
}

QString label(int kind, int n)
{
    static const char* roman[] = {"I)", "II)", "III)", "IV)"};
    switch (kind) {
    case 1: return QString(QChar('A' + n - 1));
    case 2: return QString(QChar('a' + n - 1));
    case 3: return n == 9 ? QStringLiteral("k") : QString(QChar('a' + n - 1));
    case 4: return QString::fromLatin1(roman[n - 1]);
    default: return QString::number(n);
    }
}

QString childName(const TopoLevel& l, const QString& parent, int n)
{
    switch (l.naming) {
    case Naming::Dash: return parent + u'-' + label(l.labels, n);
    case Naming::Paren: return parent + QStringLiteral("-(") + label(l.labels, n) + u')';
    case Naming::InParen:
        return stripCloseParen(parent) + u'-' + label(l.labels, n) + (l.labels == 4 ? QString() : QStringLiteral(")"));
    }
    return {};
}

void projectCorners(const SheetSettings& s, TManhBD& m)
{
    ProjectBL(s, m.Bt, m.Lt, m.Xt, m.Yt);
    ProjectBL(s, m.Bb, m.Lb, m.Xb, m.Yb);
    ProjectBL(s, m.Bt, m.Lb, m.XtR, m.YtR);
    ProjectBL(s, m.Bb, m.Lt, m.XbL, m.YbL);
}

// A division of more than 10^6 sheets is an area typed wrong, not a map: it
// is refused before it is made.
constexpr size_t kMostSheets = 1000000;

bool areaInBounds(double north, double west, double south, double east)
{
    return !(north > kNorthBound || west < kWestBound || south < kSouthBound || east > kEastBound);
}

} // namespace

double TextToValue(const QString& text, double fallback, bool isGridSpacing, bool* kcp)
{
    if (isGridSpacing && kcp)
        *kcp = false;
    QString rest;
    for (QChar c : text.trimmed()) {
        if (c == u',')
            c = u'.';
        if (c == u'.' || (c >= u'0' && c <= u'9'))
            rest += c;
        else if (c == u'\'' && isGridSpacing && kcp)
            *kcp = true;
    }
    if (rest.isEmpty())
        return fallback;
    double v = 0;
    return readNumber(rest, v) ? v : fallback;
}

QString CompleteMm(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty() && t.back().toUpper() != u'M')
        t += u'm';
    if (t.size() > 1 && t[t.size() - 2].toUpper() != u'M')
        t += u'm';
    return t;
}

QString CompleteDegrees(const QString& text)
{
    QString t = text.trimmed();
    if (!t.endsWith(QChar(0x25E6)))
        t += QChar(0x25E6);
    return t;
}

QString CompleteMinutes(const QString& text)
{
    QString t = text.trimmed();
    if (!t.endsWith(u'\''))
        t += u'\'';
    return t;
}

int MeridianDegrees(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QChar(0x25E6)))
        t.chop(1);
    int v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c.unicode() - '0');
        if (v > 100000)
            break;
    }
    return v;
}

QString CornerText(double value, bool rounded)
{
    if (!std::isfinite(value))
        return QStringLiteral("  0");
    const double v = rounded ? std::nearbyint(value) : std::trunc(value);
    return QString::number(qint64(v)).rightJustified(3, u' ');
}

SheetSettings ReadSettings(const SheetDialogTexts& t)
{
    SheetSettings s;
    s.texts = t;
    s.kind = t.kind;
    s.frameMode = t.frameMode;
    s.crosses = t.crosses;
    s.drawApart = t.drawApart;
    const int degrees = MeridianDegrees(t.meridianDegrees);
    QString minutesText = t.meridianMinutes.trimmed();
    if (minutesText.endsWith(u'\''))
        minutesText.chop(1);
    double minutes = 0;
    if (!minutesText.trimmed().isEmpty() && !readNumber(minutesText, minutes))
        minutes = 0;
    s.L0 = double((degrees + (long double)minutes / 60) * kPi / 180);
    s.Heso = 0.9999;
    s.KCLuoi = TextToValue(t.gridSpacing, 100, true, &s.kcp);
    s.CC = TextToValue(t.labelHeight, 2);
    s.DauCong = TextToValue(t.crossLength, 10);
    s.KcTachK = TextToValue(t.sheetGap, 100);
    s.Wi = TextToValue(t.frameWidth, 1.5);
    s.scaleText = t.kind == KindCadastral ? t.scaleCad : t.scaleTopo;
    s.TL = TextToValue(s.scaleText, 1000);
    s.KcTachK = s.KcTachK * s.TL / 1000;
    double f = 0;
    if (t.datum == DatumHN72) {
        s.Heso = 1;
        s.BK = 6378245;
        f = 0.003352329869259135;
    } else {
        s.BK = 6378137;
        f = 0.00335281066474748;
        s.Heso = t.zone == Zone6 ? 0.9996 : 0.9999;
    }
    s.EE = 2 * f - f * f;
    s.areaValid = readNumber(t.areaXtl, s.AreaXtl) && readNumber(t.areaYtl, s.AreaYtl)
               && readNumber(t.areaXbr, s.AreaXbr) && readNumber(t.areaYbr, s.AreaYbr);
    return s;
}

void ProjectBL(const SheetSettings& s, double B, double L, double& X, double& Y)
{
    datum::BLtoXY(s.BK, s.EE, B, L, s.L0, s.Heso, 0, X, Y);
}

void AreaBL(const SheetSettings& s, double& north, double& west, double& south, double& east)
{
    double b = 0, l = 0;
    datum::XYtoBL(s.BK, s.EE, s.AreaXtl, s.AreaYtl, s.L0, s.Heso, 0, b, l);
    north = double(b * kPi / 180);
    west = double(l * kPi / 180);
    datum::XYtoBL(s.BK, s.EE, s.AreaXbr, s.AreaYbr, s.L0, s.Heso, 0, b, l);
    south = double(b * kPi / 180);
    east = double(l * kPi / 180);
}

bool SheetMeetsAreaBL(const TManhBD& m, double north, double west, double south, double east)
{
    return north >= m.Bb && south <= m.Bt && east >= m.Lt && west <= m.Lb;
}

bool SheetMeetsAreaXY(const TManhBD& m, double xtl, double ytl, double xbr, double ybr)
{
    return xtl >= m.Xb && xbr <= m.Xt && ybr >= m.Yt && ytl <= m.Yb;
}

void SheetsTopo1000000(SheetList& list)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            TManhBD m;
            m.Lt = double((102 + 6 * i) * kPi / 180);
            m.Lb = double((108 + 6 * i) * kPi / 180);
            m.Bt = double((24 - 4 * j) * kPi / 180);
            m.Bb = double((20 - 4 * j) * kPi / 180);
            m.Manh = QString(QChar(70 - j)) + u'-' + QString::number(48 + i);
            list.push_back(m);
        }
}

bool SheetsTopo(const SheetSettings& s, int scale, SheetList& list)
{
    if (scale == 1000000) {
        SheetList made;
        SheetsTopo1000000(made);
        for (TManhBD& m : made) {
            projectCorners(s, m);
            list.push_back(m);
        }
        return true;
    }
    const TopoLevel* l = topoLevel(scale);
    if (!l || !s.areaValid)
        return false;
    double north, west, south, east;
    AreaBL(s, north, west, south, east);
    if (!std::isfinite(north) || !std::isfinite(south) || !std::isfinite(west) || !std::isfinite(east)
        || !areaInBounds(north, west, south, east))
        return false;
    SheetList parents;
    if (!SheetsTopo(s, l->parent, parents))
        return false;
    const long double dB = l->dB * kPi / 180, dL = l->dL * kPi / 180;
    for (const TManhBD& p : parents) {
        if (!SheetMeetsAreaBL(p, north, west, south, east))
            continue;
        int n = 0;
        for (int j = 0; j < l->rows; ++j)
            for (int k = 0; k < l->cols; ++k) {
                TManhBD m;
                const long double bt = (long double)p.Bt - j * dB, lt = (long double)p.Lt + k * dL;
                m.Bt = double(bt);
                m.Bb = double(bt - dB);
                m.Lt = double(lt);
                m.Lb = double(lt + dL);
                if (list.size() >= kMostSheets)
                    return false;
                m.Manh = childName(*l, p.Manh, ++n);
                projectCorners(s, m);
                list.push_back(m);
            }
    }
    return true;
}

void FilterSheetsBL(const SheetSettings& s, SheetList& candidates, SheetList& result)
{
    if (candidates.empty() || !s.areaValid)
        return;
    double north, west, south, east;
    AreaBL(s, north, west, south, east);
    for (TManhBD& m : candidates)
        if (SheetMeetsAreaBL(m, north, west, south, east))
            result.push_back(std::move(m));
    candidates.clear();
}

bool SheetsCad(const SheetSettings& s, int scale, SheetList& list)
{
    if (!s.areaValid)
        return false;
    auto name = [](double xt, double yt) {
        return QString::number(qint64(std::trunc(xt / 1000))) + u' ' + QString::number(qint64(std::trunc(yt / 1000)));
    };
    if (scale == 10000 || scale == 5000) {
        const double S = scale == 10000 ? 6000 : 3000;
        const auto whole = [](double v) { return std::floor(v / 1000) == v / 1000; };
        const double X0 = whole(s.AreaXtl) ? s.AreaXtl : std::trunc(s.AreaXtl / 1000) * 1000 + 1000;
        const double Y0 = std::trunc(s.AreaYtl / 1000) * 1000;
        const double X1 = std::trunc(s.AreaXbr / 1000) * 1000;
        const double Y1 = whole(s.AreaYbr) ? s.AreaYbr : std::trunc(s.AreaYbr / 1000) * 1000 + 1000;
        const double c = std::trunc((Y1 - Y0) / S) + 1, r = std::trunc((X0 - X1) / S) + 1;
        if (r <= 0 || c <= 0 || r * c > double(kMostSheets))
            return false;
        for (int i = 1; i <= int(r); ++i)
            for (int j = 1; j <= int(c); ++j) {
                TManhBD m;
                m.Xt = X0 - (i - 1) * S;
                m.Xb = m.Xt - S;
                m.Yt = Y0 + (j - 1) * S;
                m.Yb = m.Yt + S;
                setRectangle(m);
                m.Manh = name(m.Xt, m.Yt);
                list.push_back(m);
            }
        return true;
    }
    int parent = 2000, n = 0;
    double S = 0;
    switch (scale) {
    case 2000: parent = 5000, n = 3, S = 1000; break;
    case 1000: n = 2, S = 500; break;
    case 500: n = 4, S = 250; break;
    case 200: n = 10, S = 100; break;
    default: return false;
    }
    SheetList parents;
    if (!SheetsCad(s, parent, parents))
        return false;
    for (const TManhBD& p : parents) {
        if (!SheetMeetsAreaXY(p, s.AreaXtl, s.AreaYtl, s.AreaXbr, s.AreaYbr))
            continue;
        int counter = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                TManhBD m;
                m.Xt = p.Xt - i * S;
                m.Xb = m.Xt - S;
                m.Yt = p.Yt + j * S;
                m.Yb = m.Yt + S;
                setRectangle(m);
                ++counter;
                if (scale == 1000)
                    m.Manh = p.Manh + u'-' + QChar('a' + counter - 1);
                else if (scale == 500)
                    m.Manh = p.Manh + QStringLiteral("-(") + QString::number(counter) + u')';
                else
                    m.Manh = p.Manh + u'-' + QString::number(counter);
                if (list.size() >= kMostSheets)
                    return false;
                list.push_back(m);
            }
    }
    return true;
}

void FilterSheetsXY(const SheetSettings& s, SheetList& candidates, SheetList& result)
{
    if (candidates.empty())
        return;
    for (TManhBD& m : candidates)
        if (SheetMeetsAreaXY(m, s.AreaXtl, s.AreaYtl, s.AreaXbr, s.AreaYbr))
            result.push_back(std::move(m));
    candidates.clear();
}

bool FreeFrameSheet(const SheetSettings& s, SheetList& list)
{
    const SheetDialogTexts& t = s.texts;
    double xt, yt, xb, yb;
    if (!readNumber(t.freeXtl, xt) || !readNumber(t.freeYtl, yt) || !readNumber(t.freeXbr, xb) || !readNumber(t.freeYbr, yb))
        return false;
    TManhBD m;
    // the frame's top is the larger northing and its left the smaller easting,
    // whichever corner they were typed in
    m.Xt = std::max(xt, xb);
    m.Xb = std::min(xt, xb);
    m.Yt = std::min(yt, yb);
    m.Yb = std::max(yt, yb);
    setRectangle(m);
    m.Manh = (s.kind == KindCadastral ? QString::fromUtf8("B¶n ®å ®Þa chÝnh tØ lÖ: 1/") + t.scaleCad
                                      : QString::fromUtf8("B¶n ®å ®Þa h×nh tØ lÖ: 1/") + t.scaleTopo);
    list.push_back(m);
    return true;
}

SheetList Laykhung(const SheetSettings& s, bool hasDrawing)
{
    SheetList result;
    if (!hasDrawing)
        return result;
    if (s.frameMode == FrameFree) {
        FreeFrameSheet(s, result);
        return result;
    }
    const double tl = s.TL;
    if (tl != std::trunc(tl) || tl <= 0 || tl > 1e7)
        return result;
    const int scale = int(tl);
    SheetList candidates;
    if (s.kind == KindCadastral) {
        static const int scales[] = {10000, 5000, 2000, 1000, 500, 200};
        if (std::find(std::begin(scales), std::end(scales), scale) == std::end(scales))
            return result;
        SheetsCad(s, scale, candidates);
        FilterSheetsXY(s, candidates, result);
    } else {
        static const int scales[] = {1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2000, 1000, 500};
        if (std::find(std::begin(scales), std::end(scales), scale) == std::end(scales))
            return result;
        SheetsTopo(s, scale, candidates);
        FilterSheetsBL(s, candidates, result);
    }
    GetDXDY(s, result);
    return result;
}

void GetDXDY(const SheetSettings& s, SheetList& sheets)
{
    for (TManhBD& m : sheets) {
        m.Dx = m.Dy = 0;
        m.EntCount = 0;
    }
    if (!s.drawApart || s.frameMode != FrameStandard || sheets.empty())
        return;
    TManhBD& s0 = sheets.front();
    const double h = s0.Xt - s0.Xb, w = s0.Yb - s0.Yt;
    if (!(h > 0) || !(w > 0))
        return;
    const double dx0 = (s.AreaXtl - s.AreaXbr) / (2 * h) * s.KcTachK;
    const double dy0 = s.AreaYbr - s.AreaYtl + 500;
    const double xt0 = s0.Xt, yt0 = s0.Yt;
    for (TManhBD& m : sheets) {
        const double r = std::nearbyint((m.Xt - xt0) / h), c = std::nearbyint((m.Yt - yt0) / w);
        m.Dx = dx0 + r * s.KcTachK;
        m.Dy = dy0 + c * s.KcTachK;
    }
}

QString SideFileName(const QString& drawingPath)
{
    // only the file name loses its extension, never a folder with a dot
    const int slash = int(std::max(drawingPath.lastIndexOf(u'/'), drawingPath.lastIndexOf(u'\\')));
    const int dot = int(drawingPath.lastIndexOf(u'.'));
    return (dot > slash + 1 ? drawingPath.left(dot) : drawingPath) + QStringLiteral(".ini");
}

bool LoadIniF(const QString& iniName, SideSelections& sel)
{
    if (!QFileInfo(iniName).isFile())
        return false;
    platform::IniFile ini(iniName);
    const auto key = [&](const char* name) {
        const QString v = ini.readString(QStringLiteral("KHUNG"), QString::fromLatin1(name)).trimmed();
        if (v.isEmpty())
            return 0;
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : -1;
    };
    sel.Kieukhung = key("Kieukhung");
    sel.Loaibd = key("Loaibd");
    sel.KieuTD = key("KieuTD");
    sel.Diaphuong = key("Diaphuong");
    return true;
}

bool SaveIniF(const QString& iniName, const SideSelections& sel, QString* error)
{
    platform::IniFile ini(iniName);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Kieukhung"), sel.Kieukhung);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Loaibd"), sel.Loaibd);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("KieuTD"), sel.KieuTD);
    ini.writeInteger(QStringLiteral("KHUNG"), QStringLiteral("Diaphuong"), sel.Diaphuong);
    return ini.save(error);
}

} // namespace mapsheets
