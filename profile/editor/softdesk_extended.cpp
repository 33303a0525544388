// The extended SoftDesk pair: a profile ".dpf" (chainage, elevation, name a
// line) and a section listing ".prn" of "S EG" ... "E" blocks.
#include "profile/editor/foreign_files.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/profile_documents.h"

#include "common/a_string_list.h"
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

QStringList columnsOf(const QString& line)
{
    QString t = line;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return SplitFields(t);
}

bool numberOf(const QString& text, double* v)
{
    bool ok = false;
    const double x = NumberOf(text.trimmed(), &ok);
    ok = ok && !text.trimmed().isEmpty() && std::isfinite(x);
    *v = ok ? x : 0;
    return ok;
}

// The cumulative distances and heights of one side's stored rows.
std::vector<std::pair<double, double>> sidePoints(const StoredRows& rows, bool cumulative)
{
    std::vector<std::pair<double, double>> out;
    double c = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QString dist = CellOf(rows[r], 1).trimmed(), h = CellOf(rows[r], 2).trimmed();
        if (dist.isEmpty() || h.isEmpty()) {
            if (r >= 3)
                break;
            continue;
        }
        double d = 0, e = 0;
        if (!numberOf(dist, &d))
            continue;
        numberOf(h, &e);
        c = cumulative ? d : c + d;
        out.emplace_back(c, e);
    }
    return out;
}

struct Block {
    int start;      // the "S EG" line
    double station;
};

} // namespace

void SaveToFileSDMR(ProfileDocument& d, const QString& fName, const QString& fName1, int N)
{
    aStringList P, S;
    const bool cumulative = d.settings.sComboBox2 == 1;
    auto pointLine = [&](double o, double e) { return platform::formatFixed(o, N, 3) + platform::formatFixed(e, N, 14); };
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        const QString lt = platform::formatFixed(s.lt, N, 5);
        P.Add(lt + platform::formatFixed(s.Hi, N, 14) + QLatin1Char(' ') + s.Ten);
        if (!s.CheckTN)
            continue;
        S.Add(lt);
        S.Add(QStringLiteral("S EG"));
        const auto left = sidePoints(s.LIT, cumulative), right = sidePoints(s.LIP, cumulative);
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            S.Add(pointLine(-it->first, it->second));
        S.Add(pointLine(0, s.Hi));
        for (const auto& p : right)
            S.Add(pointLine(p.first, p.second));
        S.Add(QStringLiteral("E"));
    }
    try {
        P.SaveToFile(fName, d.encoding);
        S.SaveToFile(fName1, d.encoding);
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
    aStringList P, S;
    SetLogFileName(fName);
    P.LoadFromFile(fName);
    S.LoadFromFile(fName1);
    d.encoding = P.Encoding();
    // The profile lines (three columns or more) with their chainages.
    struct Line {
        int index;
        QStringList cols;
        double lt;
        bool ok;
    };
    std::vector<Line> rows;
    for (int i = 0; i < P.Count(); ++i) {
        QStringList c = columnsOf(P[i]);
        if (c.size() < 3)
            continue;
        Line l{i, c, 0, false};
        l.ok = numberOf(c[0], &l.lt);
        rows.push_back(l);
    }
    // Stakes out of chainage order: sort them, or read them as they stand and
    // show the file at each such line once the read is over.
    double previous = -9999;
    QString previousName;
    for (const Line& l : rows) {
        if (!l.ok)
            continue;
        const QString name = fieldsTail(P[l.index], 2).trimmed();
        if (l.lt < previous) {
            const QString q = QStringLiteral("Dòng thứ: %1, Lý trình cọc: %2, Lt=%3 nhỏ hơn lý trình cọc trước: %4, Lt=%5 "
                                             "\"Sắp xếp lại các cọc theo lý trình tăng dần ấn \"Yes\", hoặc ấn \"No\" mở trình "
                                             "soạn thảo sửa lại lý trình cho chính xác\"?")
                                  .arg(l.index + 1)
                                  .arg(name, platform::formatShortest(l.lt), previousName, platform::formatShortest(previous));
            if (platform::askQuestion(kReadCaption, q) == platform::DialogAnswer::Yes) {
                std::vector<Line> numbered;
                for (const Line& x : rows)
                    if (x.ok)
                        numbered.push_back(x);
                std::stable_sort(numbered.begin(), numbered.end(), [](const Line& a, const Line& b) { return a.lt < b.lt; });
                size_t k = 0;
                for (Line& x : rows)
                    if (x.ok)
                        x = numbered[k++];
                f->messages.clear();
                f->lines.clear();
                break;
            }
            f->add(QStringLiteral("* Dòng thứ: %1, lý trình %2 nhỏ hơn lý trình cọc trước").arg(l.index + 1).arg(platform::formatShortest(l.lt)),
                   l.index);
        }
        previous = l.lt;
        previousName = name;
    }
    // The listing's blocks: "S EG" after a line of one column, the station.
    std::vector<Block> blocks;
    for (int D = 1; D < S.Count(); ++D) {
        const QStringList c = columnsOf(S[D]);
        if (c.size() != 2 || c[0].toUpper() != QLatin1String("S") || c[1].toUpper() != QLatin1String("EG"))
            continue;
        const QStringList b = columnsOf(S[D - 1]);
        if (b.size() != 1)
            continue;
        double station = 0;
        if (!numberOf(b[0], &station))
            f->add(QStringLiteral("Lỗi lý trình không đúng số thực, dòng: %1 tệp \"%2\"").arg(D - 1).arg(fName1), -1);
        blocks.push_back({D, station});
    }
    g.setRowCount(P.Count() + 1);
    ShowTD(d);
    size_t nextBlock = 0;
    int j = 0;
    for (const Line& l : rows) {
        ++j;
        d.TNTGrid.clear();
        d.TNPGrid.clear();
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
        double H = 0;
        numberOf(l.cols[1], &H);
        if (!l.ok) {
            f->add(QStringLiteral("Lỗi lý trình không đúng số thực, dòng: %1 tệp \"%2\"").arg(l.index).arg(fName), l.index);
            ensureRow(g, j);
            g.setComment(kColLt, j, QStringLiteral("Lý trình không đúng số thực"));
            g.setCellColor(kColLt, j, platform::kGridRed);
        }
        ensureRow(g, j);
        g.setCell(0, j, QString::number(j));
        g.setCell(kColTen, j, fieldsTail(P[l.index], 2).trimmed());
        g.setCell(kColLt, j, l.cols[0]);
        g.setCell(kColH, j, platform::formatShortest(H));
        if (d.ColC > 0)
            AddCheck(g, d.ColC, j, false);
        if (d.ColV > 0)
            AddCheck(g, d.ColV, j, false);
        if (d.settings.sCheckBox5)
            AddCheck(g, kColCat, j, false);
        if (d.stakeCount() < j + 1)
            while (d.stakeCount() < j + 1)
                AddNew(d);
        else
            GetNew(d, j);
        if (!l.ok)
            continue;
        size_t found = blocks.size();
        for (size_t b = nextBlock; b < blocks.size(); ++b)
            if (std::fabs(blocks[b].station - l.lt) < 0.0151) {
                found = b;
                break;
            }
        if (found == blocks.size())
            continue;
        nextBlock = found + 1;
        struct Pt {
            double o, e;
            QString desc;
        };
        std::vector<Pt> left, right;
        for (int i = blocks[found].start + 1; i < S.Count(); ++i) {
            const QStringList c = columnsOf(S[i]);
            if (c.size() == 1 && c[0].toUpper() == QLatin1String("E"))
                break;
            if (c.size() < 2)
                continue;
            Pt p{0, 0, c.size() >= 3 ? fieldsTail(QString(S[i]).replace(QLatin1Char('\t'), QLatin1Char(' ')), 2).trimmed() : QString()};
            numberOf(c[0], &p.o);
            numberOf(c[1], &p.e);
            if (p.o < 0 || (p.o == 0 && p.e != H))
                left.push_back(p);
            else if (p.o > 0)
                right.push_back(p);
        }
        std::reverse(left.begin(), left.end());
        TTDTN& s = d.ListTDTN[size_t(j)];
        for (bool isLeft : {true, false}) {
            const std::vector<Pt>& pts = isLeft ? left : right;
            GridModel& sg = isLeft ? d.TNTGrid : d.TNPGrid;
            ensureRow(sg, int(pts.size()));
            for (int p = 1; p <= int(pts.size()); ++p) {
                const Pt& x = pts[size_t(p - 1)];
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
    g.setRowCount(std::max(2, d.stakeCount()));
    for (int r = 1; r < g.rowCount(); ++r)
        GetRowValues(d, r);
    d.settings.sComboBox2 = 1;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    LoadGrid(d);
    if (!f->empty()) {
        f->IdEr = 73;
        f->fileName = fName;
    }
    d.Modified = false;
    return true;
}

} // namespace profile
