// Alignment reports and the two SoftDesk listings.
#include "profile/editor/foreign_files.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/foreign_text.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "common/grid_cells.h"
#include "common/line_text.h"
#include "common/plane_geometry.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace profile {

using namespace detail;
using platform::GridModel;

TDTSSDKValues& DTSSDKValues()
{
    static TDTSSDKValues v;
    return v;
}

TLuachonTDValues& LuachonTDValues()
{
    static TLuachonTDValues v;
    return v;
}

int& DemDinhSD()
{
    static int n = 0;
    return n;
}

int& DemTenCoc()
{
    static int n = 0;
    return n;
}

void ConfirmDTSSDK(const TDTSSDKValues& values)
{
    DTSSDKValues() = values;
    DemDinhSD() = values.firstVertex - 1;
}

namespace {

// The columns of a foreign line by the column rule (a tab is a separator).
QStringList columnsOf(const QString& line)
{
    QString t = line;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return SplitFields(t);
}

bool whole(double v) { return std::isfinite(v) && v == std::trunc(v); }

double numberOr0(QStringView text)
{
    bool ok = false;
    const double v = NumberOf(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

// A curve point or vertex of an alignment report: its chainage and the
// vertex it belongs to, its name made when asked ("ND", "TD", "TC", "NC" or
// "P" and the vertex number, or the vertex's own name "D" and its number).
struct SpecialPoint {
    enum Kind : uint8_t { ND, TD, TC, NC, P, D };
    double lt;
    int number;
    Kind kind;
    QString name() const
    {
        static const char* const prefixes[] = {"ND", "TD", "TC", "NC", "P", "D"};
        return QLatin1String(prefixes[kind]) + QString::number(number);
    }
};
static_assert(sizeof(SpecialPoint) == 16);

// For each of the rounded chainages `wanted`, the first place `at` of
// `count` chainages (rounded(at), rounded to the centimetre) within 0.011
// of it, or -1. One walk over the chainages, each rounded once, the wanted
// ones found through their centimetres (a match lies in the chainage's
// centimetre or one of its two neighbours; wanted chainages of one
// centimetre are the same): many stakes and a long report cost no walk for
// each stake. Wanted chainages too large to count in centimetres are
// looked at one by one.
std::vector<int> firstNear(const std::vector<double>& wanted, int count, const std::function<double(int)>& rounded)
{
    constexpr double kLarge = 1e12;
    std::vector<int> found(wanted.size(), -1);
    std::vector<std::pair<long long, int>> byCentimetre;
    std::vector<int> large;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (std::fabs(wanted[i]) < kLarge)
            byCentimetre.emplace_back(std::llround(wanted[i] * 100), int(i));
        else
            large.push_back(int(i));
    }
    std::sort(byCentimetre.begin(), byCentimetre.end());
    std::vector<char> done(byCentimetre.size(), 0); // at a centimetre's first entry: all its chainages found
    size_t open = wanted.size();
    for (int at = 0; at < count && open > 0; ++at) {
        const double v = rounded(at);
        const auto take = [&](int i) {
            if (found[size_t(i)] >= 0 || std::fabs(v - wanted[size_t(i)]) > 0.011)
                return false;
            found[size_t(i)] = at;
            --open;
            return true;
        };
        if (std::fabs(v) < 2 * kLarge) {
            const long long c = std::llround(v * 100);
            for (long long k = c - 1; k <= c + 1; ++k) {
                const auto it = std::lower_bound(byCentimetre.begin(), byCentimetre.end(), std::pair<long long, int>(k, -1));
                if (it == byCentimetre.end() || it->first != k || done[size_t(it - byCentimetre.begin())])
                    continue;
                bool all = true;
                for (auto j = it; j != byCentimetre.end() && j->first == k; ++j)
                    all = (found[size_t(j->second)] >= 0 || take(j->second)) && all;
                done[size_t(it - byCentimetre.begin())] = all;
            }
        }
        for (size_t j = 0; j < large.size();) {
            if (take(large[j])) {
                large[j] = large.back();
                large.pop_back();
            } else {
                ++j;
            }
        }
    }
    return found;
}

} // namespace

QString GetTenCoc(double x)
{
    if (!whole(x / 100))
        return QString::number(++DemTenCoc());
    const double h = std::trunc(x / 100);
    if (!whole(x / 1000))
        return QStringLiteral("H") + QString::number(int(std::fabs(std::fmod(h, 10.0))));
    DemTenCoc() = 0;
    return QStringLiteral("KM") + platform::formatShortest(std::trunc(x / 1000));
}

double GetLytrinhSD(const QString& text)
{
    QString t = text.trimmed();
    const int plus = int(t.indexOf(QLatin1Char('+')));
    if (plus >= 0)
        t.remove(plus, 1);
    return numberOr0(t);
}

bool GetGocDinh(const QString& text, int* D, int* M, double* S)
{
    QString t = text;
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    const QStringList c = columnsOf(t);
    const double d = std::trunc(numberOr0(c.value(0))), m = std::trunc(numberOr0(c.value(1))), s = numberOr0(c.value(2));
    if (d < 0 || d > 360 || m < 0 || m > 60 || s < 0 || s > 60)
        return false;
    double sec = 60 - s, min = 59 - m, deg = 179 - d;
    if (sec >= 60) {
        sec -= 60;
        min += 1;
    }
    if (min > 59) {
        min -= 60;
        deg += 1;
    }
    // A vertex without deflection is a straight (180°), not 0°.
    if (deg > 180)
        deg -= 180;
    *D = int(deg);
    *M = int(min);
    *S = sec;
    return true;
}

QString GetHuongRe(double Xp, double Yp, double Xv, double Yv, double Xn, double Yn)
{
    double a = Azimuth(Xv, Yv, Xn, Yn) - Azimuth(Xv, Yv, Xp, Yp);
    if (a < 0)
        a += 2 * M_PI;
    return a > M_PI ? QStringLiteral("P") : QStringLiteral("T");
}

double RoundDecimals(int n, double x)
{
    if (!std::isfinite(x))
        return 0;
    bool ok = false;
    const double v = NumberOf(platform::formatFixed(x, n).trimmed(), &ok);
    return ok ? v : 0;
}

// ---- Alignment report

namespace {

// The vertex file of `count` vertices, vertex(k, line) appending the fields
// of vertex k to the line. The lines are held in blocks and encoded block by
// block: what a line list of them writes, without a string a line or a copy
// of the whole text.
template <typename Vertex>
void saveTdd(const QString& fileName, const QString& startChainage, const TddLine& start, size_t count, Vertex vertex,
             const TddLine& end)
{
    WrittenLines out;
    const auto point = [&](const TddLine& p) { out.Add(p.name + QLatin1Char('\t') + p.X + QLatin1Char('\t') + p.Y); };
    out.Add(QStringLiteral("TOA DO DINH"));
    out.Add(startChainage + QStringLiteral("\t20"));
    point(start);
    QString line;
    for (size_t k = 0; k < count; ++k) {
        line.clear();
        vertex(k, line);
        out.Add(line);
    }
    point(end);
    out.save(platform::TextEncoding::Legacy, fileName);
}

} // namespace

void SaveToFileTDD(const QString& fileName, const QString& startChainage, const TddLine& start,
                   const std::vector<TddLine>& vertices, const TddLine& end)
{
    saveTdd(fileName, startChainage, start, vertices.size(), [&](size_t k, QString& line) {
        const TddLine& x = vertices[k];
        line += x.name + QLatin1Char('\t') + x.X + QLatin1Char('\t') + x.Y + QLatin1Char('\t') + x.R + QLatin1Char('\t') + x.L;
    }, end);
}

bool GetYtcSD(ProfileDocument& d, const QString& fName, int Iactive)
{
    if (!QFileInfo(fName).isFile())
        return false;
    QString text;
    SetLogFileName(fName);
    loadForeignText(fName, &text);
    // A vertex of the report; its name is "D" and its number. Its turn is
    // 'P' (right), 'T' (left) or none yet.
    struct Vertex {
        double lt = 0, X = 0, Y = 0, LN = 0, BK = 0, S = 0;
        int D = 180, M = 0;
        int number = 0;
        char turn = 0;
        QString name() const { return QStringLiteral("D") + QString::number(number); }
        QString turnText() const { return turn ? QString(QLatin1Char(turn)) : QString(); }
    };
    // What only the vertex being read needs: its curve points' chainages and
    // its count of spiral points.
    struct Curve {
        double ND = 0, TD = 0, TC = 0, NC = 0;
        int spiral = 0;
    } curve;
    // Lists of many entries grown in blocks, never copied whole to grow.
    std::deque<Vertex> v(1); // entry 0 a placeholder
    std::deque<SpecialPoint> special;
    QString startChainage;
    TddLine start;
    int pi = 0, w = 0;
    double startX = 0, startY = 0;
    // A vertex is finished when the next one starts: its chainage from its
    // curve points; its line of the vertex file is made from it when written.
    auto finish = [&](Vertex& x) {
        if (x.LN > 0)
            x.lt = (curve.ND + curve.NC) / 2;
        else if (x.BK > 0)
            x.lt = (curve.TD + curve.TC) / 2;
    };
    QString before;              // keyword of the line before
    ForeignColumns beforeCols;   // its columns
    platform::forEachLine(text, [&](int i, QStringView line) {
        const ForeignColumns c = foreignColumns(line);
        const QString kw = c.value(0).trimmed().toString().toUpper();
        auto station = [](const ForeignColumns& cols) { return GetLytrinhSD(cols.value(1).toString()); };
        if (kw == QLatin1String("PI")) {
            ++pi;
            if (pi == 1) {
                startX = numberOr0(c.value(2));
                startY = numberOr0(c.value(3));
                startChainage = platform::formatShortest(station(c));
                start = {QStringLiteral("DD"), c.value(2).toString(), c.value(3).toString(), {}, {}};
            } else {
                ++w;
                if (w > 1)
                    finish(v[size_t(w - 1)]);
                Vertex x;
                x.number = ++DemDinhSD();
                x.lt = station(c);
                x.X = numberOr0(c.value(2));
                x.Y = numberOr0(c.value(3));
                v.push_back(x);
                curve = Curve();
            }
        } else if (w >= 1) {
            Vertex& x = v[size_t(w)];
            auto point = [&](double lt, SpecialPoint::Kind kind, double Curve::*field) {
                curve.*field = lt;
                special.push_back({lt, x.number, kind});
            };
            if (kw == QLatin1String("SPI") && before == QLatin1String("TS")) {
                point(station(beforeCols), SpecialPoint::ND, &Curve::ND);
                ++curve.spiral;
            } else if (kw == QLatin1String("SC") && before == QLatin1String("SPI")) {
                point(station(c), SpecialPoint::TD, &Curve::TD);
                ++curve.spiral;
            } else if (kw == QLatin1String("SPI") && before == QLatin1String("SC")) {
                point(station(beforeCols), SpecialPoint::TC, &Curve::TC);
                ++curve.spiral;
            } else if (kw == QLatin1String("PC") && before == QLatin1String("SPI")) {
                point(station(c), SpecialPoint::NC, &Curve::NC);
                ++curve.spiral;
            } else if ((kw == QLatin1String("CC") || kw == QLatin1String("RP")) && before == QLatin1String("PC")) {
                point(station(beforeCols), SpecialPoint::TD, &Curve::TD);
                curve.spiral = 0;
            } else if (kw == QLatin1String("PT") && (before == QLatin1String("CC") || before == QLatin1String("RP"))) {
                point(station(c), SpecialPoint::TC, &Curve::TC);
                curve.spiral = 0;
            } else if (kw == QLatin1String("DELTA") && c.size() == 2) {
                if (!GetGocDinh(c[1].toString(), &x.D, &x.M, &x.S))
                    throw platform::Failure(
                        QStringLiteral("Tệp tin \"%1\", dòng %2: góc chuyển hướng \"%3\" không phải là độ-phút-giây, tệp tọa độ đỉnh không được ghi.")
                            .arg(QFileInfo(fName).fileName())
                            .arg(i + 1)
                            .arg(c[1].toString()));
            } else if (kw == QLatin1String("DELTA") && c.size() == 4) {
                const QString t = c[3].trimmed().toString().toUpper();
                if (t == QLatin1String("RIGHT"))
                    x.turn = 'P';
                else if (t == QLatin1String("LEFT"))
                    x.turn = 'T';
            } else if (kw == QLatin1String("RADIUS") && before == QLatin1String("LENGTH") && curve.spiral > 0) {
                x.BK = numberOr0(c.value(1));
                x.LN = numberOr0(beforeCols.value(1));
            } else if (kw == QLatin1String("RADIUS") && curve.spiral == 0) {
                x.BK = numberOr0(c.value(1));
            }
        }
        before = kw;
        beforeCols = c;
    });
    text = QString();
    if (pi < 2)
        throw platform::Failure(QStringLiteral("Tệp tin \"%1\" có ít hơn hai đỉnh (PI): không có điểm cuối tuyến, tệp tọa độ đỉnh không được ghi.")
                                    .arg(QFileInfo(fName).fileName()));
    // The finished vertices, 1 to w - 1, then the last one as the end point.
    saveTdd(BaseOf(fName) + QStringLiteral(".tdd"), startChainage, start, size_t(std::max(0, w - 1)), [&](size_t k, QString& line) {
        const Vertex& x = v[k + 1];
        line += x.name() + QLatin1Char('\t') + platform::formatShortest(x.X) + QLatin1Char('\t') + platform::formatShortest(x.Y)
              + QLatin1Char('\t') + platform::formatShortest(x.BK) + QLatin1Char('\t') + platform::formatShortest(x.LN);
    }, {QStringLiteral("DC"), platform::formatShortest(v[size_t(w)].X), platform::formatShortest(v[size_t(w)].Y), {}, {}});
    DemTenCoc() = 0;
    for (int k = 1; k < w; ++k) {
        Vertex& x = v[size_t(k)];
        if (!x.turn) {
            const double Xp = k == 1 ? startX : v[size_t(k - 1)].X, Yp = k == 1 ? startY : v[size_t(k - 1)].Y;
            x.turn = GetHuongRe(Xp, Yp, x.X, x.Y, v[size_t(k + 1)].X, v[size_t(k + 1)].Y) == QLatin1String("P") ? 'P' : 'T';
        }
        special.push_back({x.lt, x.number, x.BK > 0 ? SpecialPoint::P : SpecialPoint::D});
    }
    if (Iactive != 0)
        return true;
    GridModel& b = d.GridBYTC;
    b.setRowCount(w + 1);
    ShowYTC(d);
    // The stakes are renamed first, while the curve points are needed; the
    // curve grid is then filled from the vertices, each let go once written.
    // Only rows that hold a stake are renamed (the boxes of an empty row are
    // no data).
    GridModel& g = d.GridTracdoc;
    auto holdsStake = [&](int r) { return !g.cell(kColTen, r).trimmed().isEmpty() || !g.cell(kColLt, r).trimmed().isEmpty(); };
    // Each stake's first curve point and first vertex at its chainage, found
    // before the stakes are renamed in order.
    std::vector<int> rows;
    std::vector<double> rounded;
    for (int F = 1; F <= d.stakeCount() - 2 && F < g.rowCount(); ++F)
        if (holdsStake(F)) {
            rows.push_back(F);
            rounded.push_back(RoundDecimals(2, d.ListTDTN[size_t(F)].lt));
        }
    const std::vector<int> specialAt =
        firstNear(rounded, int(special.size()), [&](int at) { return RoundDecimals(2, special[size_t(at)].lt); });
    const std::vector<int> vertexAt =
        firstNear(rounded, std::max(0, w - 1), [&](int at) { return RoundDecimals(2, v[size_t(at + 1)].lt); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const int F = rows[i];
        const TTDTN& s = d.ListTDTN[size_t(F)];
        g.setCell(kColTen, F, whole(s.lt / 100) || specialAt[i] < 0 ? GetTenCoc(s.lt) : special[size_t(specialAt[i])].name());
        if (vertexAt[i] >= 0) {
            const Vertex& x = v[size_t(vertexAt[i] + 1)];
            const double a = DmsToRad(x.D, x.M, x.S);
            g.setCell(kColGoc, F, RadToPackedDmsText(x.turn == 'P' ? 2 * M_PI - a : a));
            g.setCell(kColBK, F, platform::formatShortest(x.BK));
            g.setCell(kColLN, F, platform::formatShortest(x.LN));
            g.setCell(kColDi, F, x.name());
        }
    }
    std::deque<SpecialPoint>().swap(special);
    v.pop_front(); // the placeholder
    for (int k = 1; k < w; ++k) {
        const Vertex& x = v.front();
        const QStringList cells{QString::number(k), x.turnText(), platform::formatShortest(x.lt), QString::number(x.D), QString::number(x.M),
                                platform::formatShortest(x.S), platform::formatShortest(x.BK), platform::formatShortest(x.LN), x.name()};
        for (int c = 0; c < cells.size(); ++c)
            b.setCell(c, k, cells[c]);
        v.pop_front();
    }
    return true;
}

// ---- SoftDesk section listing

namespace {

const QString kSoftDeskHeader = QStringLiteral("Station       Offset     Elevation      Description");

struct SdPoint {
    double o = 0, e = 0;
    QString desc;
};

// Individual distances of one side, the points taken outward from the centre
// line (offsets absolute), thinned or all.
std::vector<SdPoint> sideDistances(std::vector<SdPoint> pts, bool leftSide, bool thin, double H0, double D, double T)
{
    if (leftSide)
        std::reverse(pts.begin(), pts.end());
    for (SdPoint& p : pts)
        p.o = std::fabs(p.o);
    std::vector<SdPoint> out;
    if (!thin) {
        double last = 0;
        for (const SdPoint& p : pts) {
            out.push_back({p.o - last, p.e, p.desc});
            last = p.o;
        }
        return out;
    }
    const size_t N = pts.size();
    double last = 0, run = 0, dh = 0;
    for (size_t p = 0; p < N; ++p) {
        // The last point of a side always stays, unless it is its only one;
        // dh is taken from the listed point before, kept or not.
        bool keep;
        if (p == 0) {
            run = pts[0].o;
            dh = pts[0].e - H0;
            keep = (N > 1 && p == N - 1) || std::fabs(dh) >= T || run >= D;
        } else if (p == N - 1) {
            keep = true;
        } else {
            run += pts[p].o - pts[p - 1].o;
            dh = pts[p].e - pts[p - 1].e;
            keep = std::fabs(dh) >= T || run >= D;
        }
        if (keep) {
            out.push_back({pts[p].o - last, pts[p].e, pts[p].desc});
            last = pts[p].o;
            run = 0;
        }
    }
    return out;
}

} // namespace

bool LoadFileSoftDesk(ProfileDocument& d, const QString& fName, ReadFaults* faults)
{
    if (!QFileInfo(fName).isFile())
        return false;
    const TDTSSDKValues& o = DTSSDKValues();
    aLineText lines;
    SetLogFileName(fName);
    lines.LoadFromFile(fName);
    GridModel& g = d.GridTracdoc;
    ShowTD(d);
    ShowYTC(d);
    const int n = lines.Count();
    int messages = 0;
    const int dec = std::clamp(o.SoThapPhanSD, 0, 12);
    if (n >= 17) {
        DemTenCoc() = 0;
        // Rows for the sections (at most one a line naming "Existing") and
        // the document's own stakes: the grid ends cut to the stakes, so a
        // file of many other lines makes no rows it would only drop again.
        int sections = 0;
        for (int i = 1; i < n; ++i) {
            const ForeignColumns c = foreignColumns(lines.line(i).trimmed());
            if (!c.isEmpty() && c[0] == QLatin1String("Existing"))
                ++sections;
        }
        g.setRowCount(std::min(std::max(2, n - 1), std::max(d.stakeCount(), sections + 1)));
        ShowTD(d);
        reserveStakes(d, size_t(sections));
        int j = 0, m = 0, header = 0, u = 1;
        ClearedRows cleared;
        std::vector<SdPoint> left, right;
        double chainage = 0, centre = 0;
        QString station;
        auto finishSection = [&](int r) {
            const QString where = lines.line(u - 1).trimmed().toString();
            auto message = [&](const char* ending) {
                ++messages;
                if (faults)
                    faults->add(QStringLiteral("  %1. Trắc ngang tại lý trình %2, dòng %3%4").arg(messages).arg(where).arg(u).arg(QString::fromUtf8(ending)),
                                u - 1);
            };
            if (left.empty())
                message(", bên trái không có điểm nội suy");
            if (right.empty())
                message(", bên phải không có điểm nội suy");
            if (m == 0)
                message(", không có điểm tim (điểm trắc dọc)");
            bool ok = false;
            const double lt = NumberOf(station.trimmed(), &ok);
            if (ok && !station.trimmed().isEmpty() && std::isfinite(lt))
                chainage = lt;
            ensureRow(g, r);
            g.setCell(0, r, QString::number(r));
            g.setCell(kColTen, r, GetTenCoc(chainage));
            g.setCell(kColLt, r, platform::formatFixed(chainage, dec, 3));
            g.setCell(kColH, r, platform::formatFixed(centre, dec, 3));
            g.setCell(kColOff, r, QStringLiteral("0.000"));
            AddCheck(g, kColCong, r, false);
            AddCheck(g, kColVeTN, r, false);
            if (d.settings.sCheckBox5)
                AddCheck(g, kColCat, r, false);
            if (d.stakeCount() >= r + 1)
                RenewStake(d, r, cleared);
            else
                while (d.stakeCount() < r + 1)
                    AddNew(d, cleared);
            TTDTN& s = d.ListTDTN[size_t(r)];
            for (bool isLeft : {true, false}) {
                const std::vector<SdPoint> pts =
                    sideDistances(isLeft ? left : right, isLeft, o.thin, centre, o.KcTiaSD, o.CcTiaSD);
                GridModel& sg = isLeft ? d.TNTGrid : d.TNPGrid;
                ensureRow(sg, int(pts.size()));
                for (int p = 1; p <= int(pts.size()); ++p) {
                    const SdPoint& x = pts[size_t(p - 1)];
                    sg.setCell(0, p, QString::number(p));
                    sg.setCell(1, p, platform::formatFixed(x.o, dec, 3));
                    sg.setCell(2, p, platform::formatFixed(x.e, dec, 3));
                    sg.setCell(3, p, x.desc);
                    if (isLeft && p == 1)
                        MarkCrossSection(d, r);
                    StoreRow(isLeft ? s.LIT : s.LIP, p, RowOf(sg, p));
                }
            }
        };
        for (int i = 1; i < n; ++i) {
            const QStringView t = lines.line(i).trimmed();
            if (t == kSoftDeskHeader)
                header = i;
            const ForeignColumns c = foreignColumns(t);
            if (!c.isEmpty() && i > header && c[0] == QLatin1String("Existing")) {
                ++j;
                if (j > 1)
                    finishSection(j - 1);
                d.TNTGrid.clear();
                d.TNPGrid.clear();
                ShowTNDC(d, d.TNTGrid);
                ShowTNDC(d, d.TNPGrid);
                left.clear();
                right.clear();
                m = 0;
                station.clear();
                const ForeignColumns prev = foreignColumns(lines.line(i - 1).trimmed());
                if (prev.size() == 1) {
                    station = prev[0].toString();
                    const int plus = int(station.indexOf(QLatin1Char('+')));
                    if (plus >= 0)
                        station.remove(plus, 1);
                }
                u = i;
                continue;
            }
            if (j >= 1 && i > u && c.size() >= 2) {
                const SdPoint p{numberOr0(c[0]), numberOr0(c[1]), c.size() >= 3 ? c[2].toString() : QString()};
                if (p.o == 0) {
                    ++m;
                    centre = p.e;
                } else {
                    (p.o < 0 ? left : right).push_back(p);
                }
            }
        }
        if (j >= 1)
            finishSection(j);
        lines = aLineText(); // every section is in
        g.setRowCount(d.stakeCount());
        const StakeHeadings headings = HeadingsOf(g);
        for (int r = 1; r < g.rowCount(); ++r)
            GetRowValues(d, r, headings);
        d.settings.sComboBox2 = 0;
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
        LoadGrid(d);
    }
    // (and a short listing's text goes before the alignment report beside
    // it is read whole in its turn)
    lines = aLineText();
    const QString con = BaseOf(fName) + QStringLiteral(".con");
    if (QFileInfo(con).isFile()) {
        try {
            GetYtcSD(d, con, 0);
        } catch (const platform::Failure& f) {
            if (faults)
                faults->add(f.message(), -1);
        }
        const StakeHeadings headings = HeadingsOf(g);
        for (int r = 1; r < g.rowCount() && r < d.stakeCount(); ++r)
            GetRowValues(d, r, headings);
    }
    if (faults && !faults->empty())
        faults->fileName = fName;
    d.Modified = false;
    return true;
}

// ---- SoftDesk station-offset listing

bool LoadFileSoftOS(ProfileDocument& d, const QString& fName, ReadFaults* faults)
{
    Q_UNUSED(faults);
    if (!QFileInfo(fName).isFile())
        return false;
    // Read in blocks, two passes: the listing's lines are never held. The
    // document keeps the encoding it had.
    detail::BlockLines lines;
    const platform::TextEncoding encoding = d.encoding;
    lines.open(d, fName);
    d.encoding = encoding;
    GridModel& g = d.GridTracdoc;
    ShowTD(d);
    ShowYTC(d);
    const int cTen = FindGridColumn(g, u"Tên cọc"), cLt = FindGridColumn(g, u"Lý trình"), cH = FindGridColumn(g, u"Độ cao"),
              cOff = FindGridColumn(g, u"Dịch tim");
    // Rows for the station lines and the document's own stakes: the grid
    // ends cut to the stakes, so other lines make no rows.
    // The columns of a station line, as views of the line (its brackets made
    // blanks); none for any other line.
    auto stationColumns = [](QString& t) {
        t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
        ForeignColumns c = foreignColumns(t);
        if (c.size() < 2 || !c[1].contains(QLatin1Char('+')))
            c = ForeignColumns();
        return c;
    };
    int stations = 0;
    lines.forEach([&](int, QString& t) {
        if (!stationColumns(t).isEmpty())
            ++stations;
    });
    g.setRowCount(std::min(lines.count() + 1, std::max(d.stakeCount(), stations + 1)));
    ShowTD(d);
    reserveStakes(d, size_t(stations));
    const bool byOrder = LuachonTDValues().byOrder;
    int r = 0;
    ClearedRows cleared;
    lines.forEach([&](int, QString& line) {
        const ForeignColumns c = stationColumns(line);
        if (c.isEmpty())
            return;
        ++r;
        QString station = c[1].toString();
        station.remove(station.indexOf(QLatin1Char('+')), 1);
        const QString desc = c.size() >= 5 ? c.last.trimmed().toString() : QString();
        g.setCell(0, r, QString::number(r));
        if (cTen > 0)
            g.setCell(cTen, r, (desc.isEmpty() || byOrder) ? QString::number(r) : desc);
        if (cLt > 0)
            g.setCell(cLt, r, station);
        if (cH > 0)
            g.setCell(cH, r, c.size() >= 4 ? c[3].toString() : QString());
        if (cOff > 0)
            g.setCell(cOff, r, c.size() >= 3 ? c[2].toString() : QString());
        if (d.ColC > 0)
            AddCheck(g, d.ColC, r, false);
        if (d.ColV > 0)
            AddCheck(g, d.ColV, r, false);
        if (d.settings.sCheckBox5)
            AddCheck(g, kColCat, r, false);
        if (d.stakeCount() < r + 1)
            while (d.stakeCount() < r + 1)
                AddNew(d, cleared);
        else
            RenewStake(d, r, cleared);
    }, true);
    g.setRowCount(d.stakeCount());
    const StakeHeadings headings = HeadingsOf(g);
    for (int k = 1; k < g.rowCount(); ++k)
        GetRowValues(d, k, headings);
    LoadGrid(d);
    g.setModified(false);
    d.Modified = false;
    return true;
}

bool IsSoftDeskListing(const QString& fName)
{
    if (!QFileInfo(fName).isFile())
        return false;
    QString text;
    loadForeignText(fName, &text);
    bool listing = false;
    platform::forEachLine(text, [&](int, QStringView line) {
        const ForeignColumns c = foreignColumns(line);
        if (c.isEmpty())
            return true;
        listing = c[0] == QLatin1String("Project");
        return false;
    });
    return listing;
}

} // namespace profile
