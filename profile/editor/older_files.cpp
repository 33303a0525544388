// The 3.22 height document: the profile table ".dpf" and the height table ".dcf".
#include "profile/editor/chainage_rows.h"
#include "profile/editor/file_lines.h"
#include "profile/editor/profile_files.h"

#include "common/angles.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

// No ground lies 10 km above or below the sea: a larger "height" is another
// file's number.
constexpr double kMaxGroundHeight = 10000;

QString baseOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0)
        return path;
    return path.left(path.size() - (name.size() - dot));
}

int columnsOf(const aLineText& lines, int i)
{
    if (i < 0 || i >= lines.Count())
        return 0;
    return int(OwnFieldsUpTo(lines.line(i), kReadFields).size());
}

QString dpfCurveLine(double Gocc, double lt, double BK, double LN, const QString& name)
{
    TAddC c;
    c.Gocc = Gocc;
    c.lt = lt;
    c.BK = BK;
    c.LN = LN;
    c.Di = name;
    return CurveLine(c);
}

} // namespace

QString GetTenDinh(const QString& prefix, const QString& name)
{
    if (name.size() <= 1)
        return QString();
    return prefix + name.mid(1);
}

// ---- ".dpf"

bool LoadFilePDF(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    if (QFileInfo(fileName).isFile())
        RefuseCompressed(fileName);
    // The file is read in blocks, never held: a pass finds where the stakes
    // begin, one checks them, and one reads them.
    BlockLines lines;
    if (!lines.open(d, fileName))
        return false;
    ShowTD(d);
    ShowYTC(d);
    const int faultsBefore = faults ? faults->count : 0;
    // The stakes begin after a count line (the first line of one field, or
    // the second after an empty first), or at the first of two lines of
    // three fields or more; else at the first line.
    int begin = 0;
    {
        int before = 0, first = 0; // the fields of the line before and of line 0
        lines.forEachWhile([&](int i, QString& line) {
            const int here = int(OwnFieldsUpTo(line, kReadFields).size());
            bool stop = false;
            if (i == 0) {
                first = here;
                if (here == 1)
                    begin = 1, stop = true;
            } else if (before >= 3 && here >= 3) {
                begin = i - 1, stop = true;
            } else if (i == 2 && first == 0 && before == 1) {
                begin = 2, stop = true;
            }
            before = here;
            return !stop;
        });
    }
    // A file of no stake, or of "heights" no ground has (a point file of
    // X, Y and H renamed, read as chainage X and height Y), is no profile
    // table: refused before anything is read into the document.
    bool anyStake = false;
    int stakeLines = 0; // the stake lines before the curve count
    bool counted = false;
    lines.forEach([&](int i, QString& line) {
        if (i < begin)
            return;
        const QStringList f = OwnFieldsUpTo(line, kReadFields);
        if (f.size() == 1)
            counted = true;
        if (f.size() < 3)
            return;
        if (!counted)
            ++stakeLines;
        anyStake = true;
        bool ok = false;
        const double h = NumberOf(f[2], &ok);
        if (ok && std::abs(h) > kMaxGroundHeight)
            throw platform::Failure(QStringLiteral("Tệp tin \"%1\", dòng %2: độ cao %3 không phải độ cao của một cọc. "
                                                   "Tệp tin không phải bảng trắc dọc (.dpf); tệp tọa độ điểm (tên, X, Y, H) "
                                                   "mở bằng \"Mở định dạng tệp tọa độ điểm mia (Pt, X, Y, H, Code)\".")
                                        .arg(QFileInfo(fileName).fileName())
                                        .arg(i + 1)
                                        .arg(f[2].trimmed()));
    });
    if (!anyStake)
        throw platform::Failure(QStringLiteral("Tệp tin \"%1\" không có cọc nào: không có gì để mở.").arg(QFileInfo(fileName).fileName()));
    // Rows for the stakes, or the grid's first 21 when fewer: never one for
    // each line of a file of empty lines.
    const int n = lines.count();
    GridModel& g = d.GridTracdoc;
    g.setRowCount(std::min(n, std::max(21, stakeLines)) + 1);
    ShowTD(d);
    int r = 1;
    bool curves = false; // past the curve count, and some to read
    bool stakesDone = false;
    int separate = 0;
    std::optional<ChainageRows> byChainage;
    // The end of the stake lines: rows past the stakes cut, the curve grid
    // made ready when a count of curves follows.
    const auto endStakes = [&](double curveCount, bool counted) {
        stakesDone = true;
        const int stakes = r - 1;
        if (stakes > 21)
            g.setRowCount(stakes + 1);
        if (counted && curveCount > 0) {
            curves = true;
            d.GridBYTC.clear();
            if (curveCount < 100000 && d.GridBYTC.rowCount() < int(curveCount) + 1)
                d.GridBYTC.setRowCount(int(curveCount) + 1);
            d.ListAddC.emplace();
        }
    };
    lines.forEach([&](int i, QString& line) {
        if (i < begin)
            return;
        if (!stakesDone) {
            QStringList f = OwnFieldsUpTo(line, kReadFields);
            line = QString(); // read: its fields hold what is kept
            if (f.size() >= 3) {
                ensureRow(g, r);
                // The row written whole, its other cells (the boxes' texts
                // among them) as they are: its text is made once, of its size.
                QStringList cells = g.rowCells(r);
                if (cells.size() <= kColDesp)
                    cells.resize(kColDesp + 1); // (cells past the grid's are not written)
                cells[0] = QStringLiteral("  %1").arg(r);
                cells[kColTen] = f[0];
                cells[kColLt] = f[1];
                cells[kColH] = f[2];
                cells[kColOff] = f.size() > 3 ? f[3] : QString();
                cells[kColDesp] = f.size() > 4 ? WithoutLastStar(takeJoined(f, 4)) : QString();
                g.setRowCells(r, cells);
                AddCheck(g, kColCong, r, false);
                AddCheck(g, kColVeTN, r, false);
                if (d.settings.sCheckBox5)
                    AddCheck(g, kColCat, r, false);
                bool ok = false;
                const double lt = NumberOf(f[1], &ok);
                if (r == 1)
                    d.LTmin = d.LTmax = lt;
                else if (ok) {
                    d.LTmin = std::min(d.LTmin, lt);
                    d.LTmax = std::max(d.LTmax, lt);
                }
                ++r;
            } else if (f.size() == 1) {
                endStakes(NumberOf(f[0]), true);
            }
            return;
        }
        if (!curves)
            return;
        const QStringList f = CurveFieldsUpTo(line, kReadFields);
        line = QString(); // read: its fields hold what is kept
        if (f.size() < 5)
            return;
        const double lt = NumberOf(f[1]);
        const double D = std::trunc(NumberOf(f[2])), M = std::trunc(NumberOf(f[3]));
        const double S = NumberOf(f[4]);
        if (faults && (M >= 60 || S >= 60))
            faults->add(QStringLiteral("* Góc đường cong dòng thứ: %1, phần phút hoặc giây ≥ 60").arg(i + 1), i);
        const double a = DmsToRad(D, M, S);
        const double model = ModelAngle(f[0], a);
        const QString name = f.value(7).trimmed();
        // the first stake within 1 cm of the curve's chainage (a curve
        // line writes no chainage cell, so the rows are looked up once)
        int row = -1;
        if (!(lt > d.LTmax || lt < d.LTmin)) {
            if (!byChainage) {
                std::vector<std::pair<double, int>> rows;
                rows.reserve(size_t(g.rowCount()));
                for (int k = 1; k < g.rowCount(); ++k) {
                    bool ok = false;
                    const double c = NumberOf(g.cell(kColLt, k), &ok);
                    if (ok)
                        rows.emplace_back(c, k);
                }
                byChainage.emplace(std::move(rows));
            }
            row = byChainage->first(lt, 0.01);
        }
        if (row > 0) {
            g.setCell(kColBK, row, f.value(5));
            g.setCell(kColLN, row, f.value(6));
            g.setCell(kColDi, row,
                      (name.isEmpty() || name == QLatin1String("0")) ? GetTenDinh(QStringLiteral("D"), g.cell(kColTen, row).trimmed())
                                                                     : name);
            g.setCell(kColGoc, row, RadToPackedDmsText(model));
        } else {
            TAddC c;
            c.lt = lt;
            c.Di = name;
            c.BK = NumberOf(f.value(5));
            c.LN = NumberOf(f.value(6));
            c.Gocc = model;
            d.ListAddC->push_back(c);
            ++separate;
            ensureRow(d.GridBYTC, separate);
            d.GridBYTC.setCell(0, separate, QString::number(separate));
            for (int k = 0; k < 8 && k < f.size(); ++k)
                d.GridBYTC.setCell(k + 1, separate, f[k]);
        }
    }, true);
    if (!stakesDone)
        endStakes(0, false);
    if (curves) {
        d.GridBYTC.setRowCount(std::max(2, separate + 1));
        ShowYTC(d);
    }
    // the faults found here are this file's, whatever is read after it
    if (faults && faults->count > faultsBefore)
        faults->fileName = fileName;
    const StakeHeadings headings = HeadingsOf(g);
    // The stakes made here take their rows' texts as they are made; a row's
    // values change only its own cells.
    const int had = d.stakeCount();
    for (int k = 1; k < g.rowCount(); ++k) {
        if (d.stakeCount() <= k)
            AddNewStakes(d, g.rowCount() - d.stakeCount());
        else if (k < had)
            d.ListTDTN[size_t(k)].Line = RowMark::of(g, k);
        GetRowValues(d, k, headings);
    }
    if (g.rowCount() < d.stakeCount())
        g.setRowCount(d.stakeCount());
    return true;
}

namespace {

// The ".dpf" lines into either kind of lines: the stakes' count, a line per
// named stake, the curves' count and a line per curve; false (and no line)
// when the profile grid is empty. The counts are taken first, so each line
// is put down once, in order.
template <typename Lines>
bool putDPFLines(const ProfileDocument& d, int Ik, Lines& lines)
{
    const GridModel& g = d.GridTracdoc;
    if (GridIsEmpty(g))
        return false;
    int stakes = 0;
    std::vector<int> curved;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Ten.isEmpty())
            continue;
        ++stakes;
        if (std::fabs(s.Gocc() - M_PI) > 1e-14)
            curved.push_back(k);
    }
    lines.Add(QString::number(stakes));
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (s.Ten.isEmpty())
            continue;
        const QStringList f{s.Ten, platform::formatFixed(s.lt, 3), platform::formatFixed(Ik == 1 ? s.Hdt : s.Hi, 3),
                            Ik == 1 ? QStringLiteral("0.000") : platform::formatFixed(s.Off(), 3)};
        // (the description, which may be long, is not copied into the line)
        const QString head = f.join(QLatin1Char('\t')) + QLatin1Char('\t');
        if constexpr (std::is_same_v<Lines, WrittenLines>)
            lines.Add(head, s.Desp.get(), s.CheckTN ? QStringView() : QStringView(u"\t*"));
        else
            lines.Add(head + s.Desp.get() + (s.CheckTN ? QString() : QStringLiteral("\t*")));
    }
    std::vector<double> stakeAt, elementAt;
    stakeAt.reserve(curved.size());
    for (int k : curved)
        stakeAt.push_back(d.ListTDTN[size_t(k)].lt);
    if (d.ListAddC) {
        elementAt.reserve(d.ListAddC->size());
        for (const TAddC& c : *d.ListAddC)
            elementAt.push_back(c.lt);
    }
    const CurvePlaces places = PlaceCurveElements(stakeAt, elementAt);
    size_t curves = curved.size();
    for (size_t place = 0; place <= curved.size(); ++place)
        curves += places.start[place + 1] - places.start[place];
    lines.Add(QString::number(curves));
    const auto elements = [&](size_t place) {
        for (size_t i = places.start[place]; i < places.start[place + 1]; ++i) {
            const TAddC& c = (*d.ListAddC)[places.order[i]];
            lines.Add(dpfCurveLine(c.Gocc, c.lt, c.BK, c.LN, c.Di));
        }
    };
    for (size_t j = 0; j < curved.size(); ++j) {
        const TTDTN& s = d.ListTDTN[size_t(curved[j])];
        elements(j);
        lines.Add(dpfCurveLine(s.Gocc(), s.lt, s.BK(), s.LN(), g.cell(kColDi, curved[j]).trimmed()));
    }
    elements(curved.size());
    return true;
}

} // namespace

aStringList DPFFileLines(const ProfileDocument& d, int Ik)
{
    aStringList lines;
    putDPFLines(d, Ik, lines);
    return lines;
}

void SaveFileDPF(ProfileDocument& d, const QString& fileName, int Ik)
{
    WrittenLines lines;
    if (!putDPFLines(d, Ik, lines))
        return;
    lines.save(d, baseOf(fileName) + QStringLiteral(".dpf"));
}

// ---- ".dcf"

int GetKieuKC(ProfileDocument& d)
{
    int K = 0, N = 0, S = 0;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (!s.CheckTN)
            continue;
        ++K;
        for (const StoredRows* rows : {&s.LIT, &s.LIP}) {
            double previous = 0;
            for (qsizetype r = 1; r < rows->size(); ++r) {
                bool ok = false;
                const QString t = rows->cell(r, 1).trimmed();
                const double v = NumberOf(t, &ok);
                if (t.isEmpty() || !ok)
                    continue;
                ++N;
                if (r > 1 && v >= previous)
                    ++S;
                previous = v;
            }
        }
    }
    return (K > 0 && N > 2 * K && N - 2 * K == S) ? 1 : 0;
}

void SaveFileDCF(ProfileDocument& d, const QString& fileName, int decimals)
{
    const QString target = baseOf(fileName) + QStringLiteral(".dcf");
    const bool cumulative = d.settings.sComboBox2 == 1;
    aStringList lines;
    for (int k = 1; k < d.stakeCount(); ++k) {
        const TTDTN& s = d.ListTDTN[size_t(k)];
        if (!s.CheckTN || s.Ten.isEmpty())
            continue;
        lines.Add(NameField(s.Ten));
        for (const StoredRows* rows : {&s.LIT, &s.LIP}) {
            const int countLine = lines.Count();
            lines.Add(QString());
            int written = 0, dec = decimals;
            double previous = 0;
            for (qsizetype r = 1; r < rows->size(); ++r) {
                const CellRow& row = (*rows)[r];
                const QString dist = CellOf(row, 1), h = CellOf(row, 2), desc = CellOf(row, 3);
                if (dist.trimmed().isEmpty() || h.trimmed().isEmpty())
                    continue;
                QString out = dist;
                if (cumulative) {
                    const double v = NumberOf(dist);
                    if (written == 0) {
                        dec = dist.contains(QLatin1Char('.')) ? DecimalPlaces(dist.trimmed()) : decimals;
                    } else {
                        out = platform::formatFixed(v - previous, dec, 3);
                    }
                    previous = v;
                }
                QStringList f{out, h};
                if (!desc.trimmed().isEmpty())
                    f.append(desc);
                lines.Add(f.join(QLatin1Char('\t')));
                ++written;
            }
            lines[countLine] = QString::number(written);
        }
    }
    saveLines(d, lines, target);
}

namespace {

struct DcfReader {
    ProfileDocument& d;
    const aLineText& lines;
    ReadFaults* faults;
    bool counts = false;
    StakeMatcher matcher;
    int stake = -1;     // matched stake, -1 none
    bool left = true;
    int nl = 0, nr = 0; // points per side
    int switches = 0;

    void fault(const QString& m, int i)
    {
        if (faults)
            faults->add(m, i);
    }

    void name(const QString& raw, int i)
    {
        const QString name = raw.trimmed();
        left = true;
        nl = nr = 0;
        switches = 0;
        d.TNTGrid.clear();
        d.TNPGrid.clear();
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
        stake = matcher.match(d, name, i, faults);
    }

    void point(const QStringList& f, int i)
    {
        const int n = left ? ++nl : ++nr;
        GridModel& g = left ? d.TNTGrid : d.TNPGrid;
        ensureRow(g, n);
        g.setCell(0, n, QString::number(n));
        g.setCell(1, n, f.value(0));
        g.setCell(2, n, f.value(1));
        g.setCell(3, n, f.size() > 2 ? f.mid(2).join(QLatin1Char('\t')) : QString());
        if (!IsNumber(f.value(0)))
            fault(QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %1").arg(i + 1), i);
        if (!IsNumber(f.value(1)))
            fault(QStringLiteral("* Kiểm tra, độ cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: %1").arg(i + 1), i);
        if (stake < 0)
            return;
        TTDTN& s = d.ListTDTN[size_t(stake)];
        StoreRow(left ? s.LIT : s.LIP, n, RowOf(g, n));
        if ((left && n == 1) || (!left && counts && !s.CheckTN))
            MarkCrossSection(d, stake);
    }

    void switchRight(int i)
    {
        if (++switches > 1 || !left) {
            fault(counts ? QStringLiteral("* Chưa nhập tên cọc hoặc tên cọc nhập thành 2 cột, kiểm tra từ dòng thứ: %1 lên phía trên").arg(i + 1)
                         : QStringLiteral("* Chưa nhập tên cọc hoặc tên cọc nhập thành 2 cột, kiểm tra từ dòng thứ: %1 lên trên ").arg(i + 1),
                  i);
        }
        left = false;
    }

    void run()
    {
        const int n = lines.Count();
        counts = false;
        if (n > 3)
            for (int i = 0; i <= 2 && i + 1 < n; ++i)
                if (columnsOf(lines, i) == 1 && columnsOf(lines, i + 1) == 1)
                    counts = true;
        enum class State { Name, LeftCount, Points } state = State::Name;
        for (int i = 0; i < n; ++i) {
            const QStringList f = OwnFieldsUpTo(lines.line(i), kReadFields);
            const int c = int(f.size());
            if (counts) {
                if (c == 0)
                    continue;
                switch (state) {
                case State::Name:
                    if (c == 1) {
                        name(f[0], i);
                        state = State::LeftCount;
                    } else {
                        switchRight(i);
                        point(f, i);
                    }
                    break;
                case State::LeftCount:
                    if (c == 1) {
                        left = true;
                    } else {
                        // A name followed by points: its counts are missing.
                        switchRight(i);
                        left = true;
                        point(f, i);
                    }
                    state = State::Points;
                    break;
                case State::Points:
                    if (c >= 2)
                        point(f, i);
                    else if (left)
                        left = false;
                    else {
                        name(f[0], i);
                        state = State::LeftCount;
                    }
                    break;
                }
            } else {
                if (c == 0) {
                    const bool afterPoint = i > 0 && columnsOf(lines, i - 1) >= 2;
                    const bool beforePoint = columnsOf(lines, i + 1) >= 2;
                    if (afterPoint && beforePoint)
                        switchRight(i);
                } else if (c == 1) {
                    name(f[0], i);
                } else {
                    point(f, i);
                }
            }
        }
    }
};

} // namespace

bool LoadFileDCF(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    aLineText lines;
    try {
        if (!loadLines(d, fileName, lines))
            return false;
        ReadFaults local;
        ReadFaults* f = faults ? faults : &local;
        const int before = f->count;
        DcfReader reader{d, lines, f, false, StakeMatcher{}};
        reader.matcher.setWindow(d);
        reader.run();
        // The writer puts individual distances into a table with counts; an
        // older table's kind is judged from its distances.
        d.settings.sComboBox2 = reader.counts ? 0 : GetKieuKC(d);
        ShowTNDC(d, d.TNTGrid);
        ShowTNDC(d, d.TNPGrid);
        if (f->count > before) {
            f->IdEr = 72;
            f->fileName = fileName;
        }
    } catch (const platform::Abort&) {
        throw;
    } catch (const std::exception&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi mở tệp tin: \"%1\"").arg(fileName));
    }
    return true;
}

bool LoadFileTDTNDCF_OLD(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    RefuseCompressed(fileName);
    d.IdSave = 1;
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    const QString base = baseOf(fileName);
    QString profileFile, heightFile;
    if (ext == QLatin1String("DPF")) {
        profileFile = fileName;
        if (QFileInfo(base + QStringLiteral(".dcf")).isFile())
            heightFile = base + QStringLiteral(".dcf");
    } else if (ext == QLatin1String("DCF")) {
        heightFile = fileName;
        if (QFileInfo(base + QStringLiteral(".dpf")).isFile())
            profileFile = base + QStringLiteral(".dpf");
    }
    if (!profileFile.isEmpty() && LoadFilePDF(d, profileFile, faults) && !heightFile.isEmpty())
        LoadFileDCF(d, heightFile, faults);
    d.settings.RadioGSLTN = 0;
    LoadGrid(d);
    d.Modified = false;
    return true;
}

} // namespace profile
