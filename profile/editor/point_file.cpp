// A profile built from a total-station point file (Pt, X, Y, H, code): the
// centre-line points become stakes, the others their section points, written
// as a measured document ".dc2" with its profile table ".dpf".
#include "profile/editor/point_file.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/line_text.h"
#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <deque>

namespace profile {

using namespace detail;

std::function<bool(double*)>& StartChainageAsker()
{
    static std::function<bool(double*)> ask;
    return ask;
}

double& LytrinhDiemDau()
{
    static double v = 0;
    return v;
}

namespace {

bool holdsMark(const QString& code, std::initializer_list<const char*> marks, QString* De)
{
    De->clear();
    if (code.size() < 2)
        return false;
    const QString up = code.toUpper();
    for (const char* m : marks)
        if (up.contains(QString::fromUtf8(m))) {
            if (ColumnCount(code) >= 2)
                *De = GetStrColumn(code, 1);
            return true;
        }
    return false;
}

double numberOr0(const QString& t)
{
    bool ok = false;
    const double v = NumberOf(t.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

struct Side {
    std::vector<double> ds, dh;
    QStringList desc;
};

QString fixed3(double v) { return platform::formatFixed(v, 3, 3); }

bool mayWrite(const QString& path, const QString& kind)
{
    if (!QFileInfo::exists(path))
        return true;
    return platform::askQuestion(kCaption, kind + QStringLiteral("\"%1\", đã tồn tại \"Có ghi đè không\"?").arg(path)) ==
           platform::DialogAnswer::Yes;
}

} // namespace

bool Gettim(const QString& code, QString* De) { return holdsMark(code, {"++", "--", "**", "TIM", "(TIM", "(TI)"}, De); }
bool Gettrai(const QString& code, QString* De) { return holdsMark(code, {"LF", "LL", "TT", "(T)"}, De); }
bool Getphai(const QString& code, QString* De) { return holdsMark(code, {"RT", "PP", "RR", "(P)"}, De); }

QString LoadFileXYZ(const QString& Fn)
{
    if (!QFileInfo(Fn).isFile())
        return QString();
    // The file's text and where its lines start: a line is read as a view.
    aLineText lines;
    SetLogFileName(Fn);
    lines.LoadFromFile(Fn);
    struct Point {
        double X, Y, H;
        QString code;
        int line;
    };
    // A centre-line point and the section points after it: what of a stake
    // the files written here take.
    struct Centre {
        QString Name, Desp;
        double Xt = 0, Yt = 0, ht = 0;
        int No = 0;
    };
    struct Stake {
        Centre t;
        std::vector<Point> points;
    };
    // Grown in blocks, never copied whole to grow; put in order by number
    // through a list of their places.
    std::deque<Stake> stakes;
    // The first line from `from` on whose first column is a whole number
    // other than 0, and that number; the search goes on from where the last
    // one ended, so stakes without numbers cost no pass each over the rest.
    int numberedLine = -1, numberedValue = 0, searchedTo = -1;
    auto nextNumbered = [&](int from, int* no) {
        if (numberedLine < from) {
            numberedLine = -1;
            for (int j = std::max(from, searchedTo + 1); j < lines.Count(); ++j) {
                searchedTo = j;
                if (ColumnCount(lines.line(j)) < 2)
                    continue;
                bool okj = false;
                const int v = ParseColumnInt(GetStrColumn(lines.line(j), 1).trimmed(), &okj);
                if (okj && v != 0) {
                    numberedLine = j;
                    numberedValue = v;
                    break;
                }
            }
        }
        *no = numberedValue;
        return numberedLine;
    };
    // Lines of fewer than four columns are no points: an empty line never
    // repeats the point before it, and a point without a code is not given
    // the code (and the mark) of the line before.
    for (int i = 0; i < lines.Count(); ++i) {
        const QStringView line = lines.line(i);
        if (ColumnCount(line) < 4)
            continue;
        const QString code = ColumnCount(line) >= 5 ? GetStrColumnToEnd(line, 5).trimmed() : QString();
        const Point p{numberOr0(GetStrColumn(line, 2)), numberOr0(GetStrColumn(line, 3)), numberOr0(GetStrColumn(line, 4)), code, i};
        QString De;
        if (Gettim(code, &De)) {
            Stake s;
            s.t.Name = De;
            s.t.Xt = p.X;
            s.t.Yt = p.Y;
            s.t.ht = p.H;
            bool ok = false;
            s.t.No = ParseColumnInt(GetStrColumn(line, 1).trimmed(), &ok);
            if (!ok || s.t.No == 0) {
                s.t.No = 0;
                int no = 0;
                if (const int j = nextNumbered(i + 1, &no); j >= 0)
                    s.t.No = no - (j - i);
            }
            if (ColumnCount(code) >= 3)
                s.t.Desp = GetStrColumnToEnd(code, 3).trimmed();
            stakes.push_back(std::move(s));
        } else {
            if (stakes.empty())
                throw platform::Failure(QStringLiteral("Tệp tin \"%1\", dòng %2: điểm trắc ngang đứng trước điểm tim đầu tiên, "
                                                       "không thuộc cọc nào.")
                                            .arg(QFileInfo(Fn).fileName())
                                            .arg(i + 1));
            stakes.back().points.push_back(p);
        }
    }
    // A file with no centre-line point builds no profile: told, not opened
    // as nothing.
    if (stakes.empty())
        throw platform::Failure(QStringLiteral("Tệp tin \"%1\" không có điểm tim nào (mã ++, --, **, TIM): không dựng được "
                                               "trắc dọc.")
                                    .arg(QFileInfo(Fn).fileName()));
    if (stakes.size() == 1)
        throw platform::Failure(QStringLiteral("Tệp tin \"%1\" chỉ có một điểm tim: không xác định được hướng tuyến.")
                                    .arg(QFileInfo(Fn).fileName()));
    lines = aLineText(); // the points hold what the files take of it
    std::vector<int> order(stakes.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return stakes[size_t(a)].t.No < stakes[size_t(b)].t.No; });
    const auto stake = [&](size_t k) -> const Stake& { return stakes[size_t(order[k])]; };
    // The written lines kept as the blocks their saves encode, no string a
    // line.
    WrittenLines dc;
    const size_t n = stakes.size();
    for (size_t s = 0; s < n; ++s) {
        const Centre& t = stake(s).t;
        const double A = s + 1 < n ? Azimuth(t.Xt, t.Yt, stake(s + 1).t.Xt, stake(s + 1).t.Yt)
                                   : Azimuth(stake(s - 1).t.Xt, stake(s - 1).t.Yt, t.Xt, t.Yt);
        Side left, right;
        for (const Point& p : stake(s).points) {
            const double d = PlaneDistance(p.X, p.Y, t.Xt, t.Yt), dh = p.H - t.ht;
            double r = Azimuth(p.X, p.Y, t.Xt, t.Yt) - A;
            if (r < 0)
                r += 2 * M_PI;
            if (r >= 2 * M_PI)
                r -= 2 * M_PI;
            QString De;
            bool isRight;
            QString desc = p.code;
            if (d != 0) {
                isRight = r >= M_PI;
                if (isRight ? Getphai(p.code, &De) : Gettrai(p.code, &De))
                    desc = De;
            } else if (Gettrai(p.code, &De)) {
                isRight = false;
                desc = De;
            } else if (Getphai(p.code, &De)) {
                isRight = true;
                desc = De;
            } else {
                isRight = false;
            }
            Side& side = isRight ? right : left;
            side.ds.push_back(d);
            side.dh.push_back(dh);
            side.desc.append(desc);
        }
        dc.Add(NameField(t.Name));
        auto writeSide = [&](const Side& side) {
            std::vector<size_t> order(side.ds.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return side.ds[a] < side.ds[b]; });
            for (size_t k : order)
                dc.Add(fixed3(side.ds[k]) + QLatin1Char('\t') + fixed3(side.dh[k]) + QLatin1Char('\t') + side.desc[int(k)]);
        };
        writeSide(left);
        if (!right.ds.empty()) {
            dc.Add(QString());
            writeSide(right);
        }
    }
    const QString base = BaseOf(Fn);
    const QString dpf = base + QStringLiteral(".dpf"), dc2 = base + QStringLiteral(".dc2");
    if (mayWrite(dpf, QStringLiteral("Tệp tin trắc dọc: "))) {
        double start = LytrinhDiemDau();
        if (StartChainageAsker() && StartChainageAsker()(&start))
            LytrinhDiemDau() = start;
        else
            start = LytrinhDiemDau();
        WrittenLines p;
        p.Add(QString::number(int(n)));
        double lt = start;
        for (size_t s = 0; s < n; ++s) {
            const Centre& t = stake(s).t;
            if (s > 0)
                lt += PlaneDistance(stake(s - 1).t.Xt, stake(s - 1).t.Yt, t.Xt, t.Yt);
            p.Add(QStringList{t.Name, fixed3(lt), fixed3(t.ht), QStringLiteral("0.00"), t.Desp}.join(QLatin1Char('\t')));
        }
        p.save(platform::TextEncoding::Legacy, dpf);
    }
    if (mayWrite(dc2, QStringLiteral("Tệp tin trắc ngang: ")))
        dc.save(platform::TextEncoding::Legacy, dc2);
    return dc2;
}

bool OpenPointFile(ProfileDocument& d, const QString& Fn, ReadFaults* faults)
{
    const QString M = LoadFileXYZ(Fn);
    if (M.isEmpty() || !QFileInfo(M).isFile())
        return false;
    if (!LoadFileDCX(d, M, faults))
        return false;
    d.FileName = M;
    d.FileNameDCF = BaseOf(M) + QStringLiteral(".dcf");
    return true;
}

} // namespace profile
