// The two section pairs of a profile ".dpf" (chainage, elevation, name a
// line): the extended SoftDesk listing ".prn" of "S EG" ... "E" blocks, and
// the LTEC section file ".ltec" of station lines and their points.
#include "profile/editor/foreign_files.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/foreign_text.h"
#include "profile/editor/near_station.h"
#include "profile/editor/profile_documents.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "common/column_rules.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

const QString kReadCaption = QStringLiteral("Đọc số liệu Softdesk Mở rộng");

bool numberOf(QStringView text, double* v)
{
    bool ok = false;
    const double x = NumberOf(text.trimmed(), &ok);
    ok = ok && !text.trimmed().isEmpty() && std::isfinite(x);
    *v = ok ? x : 0;
    return ok;
}

struct Block {
    int start;      // the "S EG" line
    double station;
};

// A stake takes the first block from where the last one ended whose station
// is within this of its chainage.
constexpr double kNearStation = 0.0151;

std::vector<double> stationsOf(const std::vector<Block>& blocks)
{
    std::vector<double> v;
    v.reserve(blocks.size());
    for (const Block& b : blocks)
        v.push_back(b.station);
    return v;
}

// A profile line of three columns or more: its place and its chainage (its
// columns are cut again from the line where they are wanted).
struct PairLine {
    int index;
    double lt;
    bool ok;
};

// One file of a pair: its text and line starts, and the encoding a line list
// loaded from it takes.
void loadPairFile(const QString& fileName, aLineText& lines, platform::TextEncoding* encoding)
{
    QString text;
    loadForeignText(fileName, &text, encoding);
    if (text.size() > aLineText::kMaxSize)
        platform::fail(QStringLiteral("Không đọc được tệp: ") + fileName + QStringLiteral(" (quá lớn)"));
    lines.SetText(std::move(text));
}

// The profile lines of three columns or more, with their chainages.
std::vector<PairLine> pairProfileLines(const aLineText& P)
{
    std::vector<PairLine> rows;
    for (int i = 0; i < P.Count(); ++i) {
        const ForeignColumns c = foreignColumns(P.line(i));
        if (c.size() < 3)
            continue;
        PairLine l{i, 0, false};
        l.ok = numberOf(c[0], &l.lt);
        rows.push_back(l);
    }
    return rows;
}

// Stakes out of chainage order: the user sorts them (in memory), or they are
// read as they stand and each such line is shown once the read is over.
template <typename NameOf>
void askOrder(std::vector<PairLine>& rows, const QString& caption, NameOf nameOf, ReadFaults* f)
{
    double previous = -9999;
    QString previousName;
    for (const PairLine& l : rows) {
        if (!l.ok)
            continue;
        const QString name = nameOf(l);
        if (l.lt < previous) {
            const QString q = QStringLiteral("Dòng thứ: %1, Lý trình cọc: %2, Lt=%3 nhỏ hơn lý trình cọc trước: %4, Lt=%5 "
                                             "\"Sắp xếp lại các cọc theo lý trình tăng dần ấn \"Yes\", hoặc ấn \"No\" mở trình "
                                             "soạn thảo sửa lại lý trình cho chính xác\"?")
                                  .arg(l.index + 1)
                                  .arg(name, platform::formatShortest(l.lt), previousName, platform::formatShortest(previous));
            if (platform::askQuestion(caption, q) == platform::DialogAnswer::Yes) {
                std::vector<PairLine> numbered;
                for (const PairLine& x : rows)
                    if (x.ok)
                        numbered.push_back(x);
                std::stable_sort(numbered.begin(), numbered.end(), [](const PairLine& a, const PairLine& b) { return a.lt < b.lt; });
                size_t k = 0;
                for (PairLine& x : rows)
                    if (x.ok)
                        x = numbered[k++];
                f->messages.clear();
                f->lines.clear();
                return;
            }
            f->add(QStringLiteral("* Dòng thứ: %1, lý trình %2 nhỏ hơn lý trình cọc trước").arg(l.index + 1).arg(platform::formatShortest(l.lt)),
                   l.index);
        }
        previous = l.lt;
        previousName = name;
    }
}

// Profile row j and its stake record from a profile line.
void writePairStake(ProfileDocument& d, int j, const PairLine& l, const QString& chainage, const QString& name, double H,
                    const QString& fName, ReadFaults* f, ClearedRows& cleared)
{
    GridModel& g = d.GridTracdoc;
    d.TNTGrid.clear();
    d.TNPGrid.clear();
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    ensureRow(g, j);
    if (!l.ok) {
        f->add(QStringLiteral("Lỗi lý trình không đúng số thực, dòng: %1 tệp \"%2\"").arg(l.index).arg(fName), l.index);
        g.setComment(kColLt, j, QStringLiteral("Lý trình không đúng số thực"));
        g.setCellColor(kColLt, j, platform::kGridRed);
    }
    g.setCell(0, j, QString::number(j));
    g.setCell(kColTen, j, name);
    g.setCell(kColLt, j, chainage);
    g.setCell(kColH, j, platform::formatShortest(H));
    if (d.ColC > 0)
        AddCheck(g, d.ColC, j, false);
    if (d.ColV > 0)
        AddCheck(g, d.ColV, j, false);
    if (d.settings.sCheckBox5)
        AddCheck(g, kColCat, j, false);
    if (d.stakeCount() < j + 1)
        while (d.stakeCount() < j + 1)
            AddNew(d, cleared);
    else
        RenewStake(d, j, cleared);
}

struct PairPoint {
    double o, e;
    QString desc;
};

// The side grids and stored rows of stake j: the left points given from the
// farthest, the right ones from the nearest; cumulative distances.
void fillPairSides(ProfileDocument& d, int j, std::vector<PairPoint> left, const std::vector<PairPoint>& right)
{
    std::reverse(left.begin(), left.end());
    TTDTN& s = d.ListTDTN[size_t(j)];
    for (bool isLeft : {true, false}) {
        const std::vector<PairPoint>& pts = isLeft ? left : right;
        GridModel& sg = isLeft ? d.TNTGrid : d.TNPGrid;
        ensureRow(sg, int(pts.size()));
        for (int p = 1; p <= int(pts.size()); ++p) {
            const PairPoint& x = pts[size_t(p - 1)];
            sg.setCell(0, p, QString::number(p));
            sg.setCell(1, p, platform::formatShortest(std::fabs(x.o)));
            sg.setCell(2, p, platform::formatShortest(x.e));
            sg.setCell(3, p, x.desc);
            if (isLeft && p == 1)
                MarkCrossSection(d, j);
            StoreRow(isLeft ? s.LIT : s.LIP, p, RowOf(sg, p));
        }
    }
}

// The rows a pair read starts the grid with: one a profile line at most,
// and only those the stakes keep, since the grid ends cut to the stakes
// (finishPair); other lines of the profile make none.
int pairGridRows(const ProfileDocument& d, int lines, size_t stakeLines)
{
    return std::min(lines + 1, std::max({2, d.stakeCount(), int(stakeLines) + 1}));
}

void finishPair(ProfileDocument& d, const QString& fName, ReadFaults* f)
{
    GridModel& g = d.GridTracdoc;
    g.setRowCount(std::max(2, d.stakeCount()));
    const StakeHeadings headings = HeadingsOf(g);
    for (int r = 1; r < g.rowCount(); ++r)
        GetRowValues(d, r, headings);
    d.settings.sComboBox2 = 1;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    LoadGrid(d);
    if (!f->empty()) {
        f->IdEr = 73;
        if (f->fileName.isEmpty())
            f->fileName = fName;
    }
    d.Modified = false;
}

QString pairPointLine(double o, double e, int N) { return platform::formatFixed(o, N, 3) + platform::formatFixed(e, N, 14); }

// The profile's lines: chainage, elevation and name of every stake.
void SDMRProfileLines(const ProfileDocument& d, int N, WrittenLines& P)
{
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        P.Add(platform::formatFixed(s.lt, N, 5) + platform::formatFixed(s.Hi, N, 14) + QLatin1Char(' ') + s.Ten);
    }
}

// The listing's lines: a block of its points for every stake with ground.
void SDMRListingLines(const ProfileDocument& d, int N, WrittenLines& S)
{
    const bool cumulative = d.settings.sComboBox2 == 1;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (!s.CheckTN)
            continue;
        S.Add(platform::formatFixed(s.lt, N, 5));
        S.Add(QStringLiteral("S EG"));
        const auto left = sidePoints(s.LIT, cumulative), right = sidePoints(s.LIP, cumulative);
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            S.Add(pairPointLine(-it->c, it->e, N));
        S.Add(pairPointLine(0, s.Hi, N));
        for (const auto& p : right)
            S.Add(pairPointLine(p.c, p.e, N));
        S.Add(QStringLiteral("E"));
    }
}

} // namespace

void SaveToFileSDMR(ProfileDocument& d, const QString& fName, const QString& fName1, int N)
{
    // One file's lines at a time, each held as its bytes in blocks.
    try {
        {
            WrittenLines P;
            SDMRProfileLines(d, N, P);
            P.save(d, fName);
        }
        WrittenLines S;
        SDMRListingLines(d, N, S);
        S.save(d, fName1);
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi ghi tệp tin: \"%1\"").arg(fName));
    }
    platform::setStatusText(0, QStringLiteral("Ghi tệp SotfDesk mở rộng kết thúc"));
}

QStringList SDMRTargets(const ProfileDocument& d)
{
    const QString base = BaseOf(d.FileNameDCF);
    return {base + QStringLiteral("_S.dpf"), base + QStringLiteral("_S.prn")};
}

bool LoadFileSDMR(ProfileDocument& d, const QString& fName, const QString& fName1, ReadFaults* faults)
{
    if (!QFileInfo(fName).isFile() || !QFileInfo(fName1).isFile())
        return false;
    ReadFaults local;
    ReadFaults* f = faults ? faults : &local;
    GridModel& g = d.GridTracdoc;
    ShowTD(d);
    ShowYTC(d);
    aLineText P, S;
    SetLogFileName(fName);
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;
    loadPairFile(fName, P, &encoding);
    loadPairFile(fName1, S, nullptr);
    d.encoding = encoding;
    std::vector<PairLine> rows = pairProfileLines(P);
    askOrder(rows, kReadCaption, [&](const PairLine& l) { return fieldsTail(P.line(l.index), 2).trimmed(); }, f);
    // The listing's blocks: "S EG" after a line of one column, the station.
    std::vector<Block> blocks;
    for (int D = 1; D < S.Count(); ++D) {
        const ForeignColumns c = foreignColumns(S.line(D));
        if (c.size() != 2 || c[0].toString().toUpper() != QLatin1String("S") || c[1].toString().toUpper() != QLatin1String("EG"))
            continue;
        const ForeignColumns b = foreignColumns(S.line(D - 1));
        if (b.size() != 1)
            continue;
        double station = 0;
        if (!numberOf(b[0], &station))
            f->add(QStringLiteral("Lỗi lý trình không đúng số thực, dòng: %1 tệp \"%2\"").arg(D - 1).arg(fName1), -1);
        if (!rows.empty())
            blocks.push_back({D, station});
    }
    g.setRowCount(pairGridRows(d, P.Count(), rows.size()));
    reserveStakes(d, rows.size());
    ShowTD(d);
    size_t nextBlock = 0;
    FirstNearStation nearBlock(stationsOf(blocks), kNearStation);
    int j = 0;
    ClearedRows cleared;
    for (const PairLine& l : rows) {
        ++j;
        double H = 0;
        {
            const ForeignColumns c = foreignColumns(P.line(l.index));
            numberOf(c[1], &H);
            writePairStake(d, j, l, c[0].toString(), fieldsTail(P.line(l.index), 2).trimmed(), H, fName, f, cleared);
        }
        if (!l.ok)
            continue;
        const size_t found = nearBlock.find(nextBlock, l.lt);
        if (found == blocks.size())
            continue;
        nextBlock = found + 1;
        std::vector<PairPoint> left, right;
        for (int i = blocks[found].start + 1; i < S.Count(); ++i) {
            const ForeignColumns c = foreignColumns(S.line(i));
            if (c.size() == 1 && c[0].toString().toUpper() == QLatin1String("E"))
                break;
            if (c.size() < 2)
                continue;
            PairPoint p{0, 0, c.size() >= 3 ? fieldsTail(S.at(i).replace(QLatin1Char('\t'), QLatin1Char(' ')), 2).trimmed() : QString()};
            numberOf(c[0], &p.o);
            numberOf(c[1], &p.e);
            if (p.o < 0 || (p.o == 0 && p.e != H))
                left.push_back(p);
            else if (p.o > 0)
                right.push_back(p);
        }
        fillPairSides(d, j, std::move(left), right);
    }
    // The files' texts are done with before the grid is shown.
    P = aLineText();
    S = aLineText();
    finishPair(d, fName, f);
    return true;
}

// ---- LTEC

bool LoadFileLTec(ProfileDocument& d, const QString& fName, const QString& fName1, ReadFaults* faults)
{
    if (!QFileInfo(fName).isFile() || !QFileInfo(fName1).isFile())
        return false;
    ReadFaults local;
    ReadFaults* f = faults ? faults : &local;
    const QString caption = QStringLiteral("ĐỌC SỐ LIỆU LTEC");
    GridModel& g = d.GridTracdoc;
    ShowTD(d);
    ShowYTC(d);
    aLineText P, S;
    SetLogFileName(fName);
    platform::TextEncoding encoding = platform::TextEncoding::Legacy;
    loadPairFile(fName, P, &encoding);
    loadPairFile(fName1, S, nullptr);
    d.encoding = encoding;
    std::vector<PairLine> rows = pairProfileLines(P);
    askOrder(rows, caption, [&](const PairLine& l) { return foreignColumns(P.line(l.index))[2].toString(); }, f);
    // The station lines (one column, never the last line) with their values:
    // the block search runs over these, so stakes without a block cost no
    // rescans of the file. A section line's columns are cut where it is read.
    const int n = S.Count();
    std::vector<Block> stations;
    for (int k = 0; k + 1 < n; ++k)
        if (const ForeignColumns c = foreignColumns(S.line(k)); c.size() == 1) {
            double v = 0;
            if (!numberOf(c[0], &v))
                f->add(QStringLiteral("Lỗi lý trình không đúng số thực, dòng: %1 tệp \"%2\"").arg(k).arg(fName1), -1);
            // a profile without stakes looks for no station
            if (!rows.empty())
                stations.push_back({k, v});
        }
    auto sectionFault = [&](const QString& m, int line) {
        if (f->fileName.isEmpty() || f->fileName == fName1) {
            f->fileName = fName1;
            f->add(m, line);
        } else {
            f->add(m, -1);
        }
    };
    g.setRowCount(pairGridRows(d, P.Count(), rows.size()));
    reserveStakes(d, rows.size());
    ShowTD(d);
    int j = 0, q = 0;
    ClearedRows cleared;
    size_t from = 0; // the first station at or after q
    FirstNearStation nearStation(stationsOf(stations), kNearStation);
    for (const PairLine& l : rows) {
        ++j;
        double h = 0;
        {
            const ForeignColumns c = foreignColumns(P.line(l.index));
            numberOf(c[1], &h);
            writePairStake(d, j, l, c[0].toString(), c[2].toString(), h, fName, f, cleared);
        }
        if (!f->empty() && f->fileName.isEmpty())
            f->fileName = fName;
        while (from < stations.size() && stations[from].start < q)
            ++from;
        const size_t b = nearStation.find(from, l.lt);
        if (b == stations.size())
            continue;
        const int k = stations[b].start;
        q = k;
        double u = 0;
        if (k + 1 < n && numberOf(foreignColumns(S.line(k + 1)).value(0), &u) && u > 0)
            sectionFault(QStringLiteral("* Dòng thứ %1, Khoảng cách bên trái > 0, S = %2").arg(k + 2).arg(platform::formatGeneral(u)), k + 1);
        std::vector<PairPoint> left, right;
        for (int m = k + 1; m < n; ++m) {
            const ForeignColumns c = foreignColumns(S.line(m));
            if (c.size() >= 2) {
                PairPoint p{0, 0, c.size() >= 3 ? fieldsTail(S.at(m).replace(QLatin1Char('\t'), QLatin1Char(' ')), 2).trimmed() : QString()};
                numberOf(c[0], &p.o);
                numberOf(c[1], &p.e);
                if (p.o >= 1000)
                    sectionFault(QStringLiteral("* Dòng thứ %1, khoảng cách quá lớn =%2; hoặc lý trình cọc nhập lớn hơn 1 cột")
                                     .arg(m + 1)
                                     .arg(platform::formatGeneral(p.o)),
                                 m);
                if (p.o < 0 || (p.o == 0 && p.e != h))
                    left.push_back(p);
                else if (p.o > 0)
                    right.push_back(p);
            }
            if (m == n - 1 || c.size() == 1)
                continue;
            if (foreignColumns(S.line(m + 1)).size() == 1) {
                q = m + 1;
                break;
            }
        }
        fillPairSides(d, j, std::move(left), right);
    }
    // The files' texts are done with before the grid is shown.
    P = aLineText();
    S = aLineText();
    finishPair(d, fName, f);
    return true;
}

} // namespace profile
