/*
 * Turns a stake grid into the stake list and the apex table, checks both, and reads, writes and
 * plots the route's text files. ReadStakeGrid fills the stakes, refreshes the named range through
 * FindNamedStakeRange and rebuilds the curves in chainage order. CheckStakeOrder relies on that
 * range and on curve chainages computed after the reading, so it comes after both. The results are
 * shared through StakeListState, whose arrays use the grid's row numbers, with index 0 for the
 * header row.
 */
#include "route/alignment/stake_list.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/angles.h"
#include "common/grid_cells.h"
#include "common/names.h"
#include "drawing/point_blocks.h"
#include "platform/cad/document.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace route_alignment {

void FindNamedStakeRange(const StakeList& stakes, StakeListState& st)
{
    st.FirstNamedStake = st.LastNamedStake = 0;
    for (int i = 1; i < int(stakes.size()); ++i)
        if (!stakes[size_t(i)].Ten.isEmpty()) {
            // Index 0 is the header row, so 0 can mean that no named stake was met yet. With names
            // in rows 2 and 5 only, the range is 2 to 5 with unnamed rows inside it, so loops over
            // the range test Ten again.
            if (st.FirstNamedStake == 0)
                st.FirstNamedStake = i;
            st.LastNamedStake = i;
        }
}

void SetStakeArrayLength(StakeListState& st, int n)
{
    // One entry more than n lets stake numbers index the arrays directly: n = 4 gives entries 0 to
    // 4. A negative n gives size 0, and the guard below then keeps entry 0 from being touched.
    const size_t size = n < 0 ? 0 : size_t(n) + 1;
    st.StakeX.assign(size, 0);
    st.StakeY.assign(size, 0);
    for (std::vector<real>* v : {&st.OutlineLeftX, &st.OutlineLeftY, &st.OutlineRightX, &st.OutlineRightY}) {
        v->assign(size, kNoOutline);
        if (size)
            (*v)[0] = 0;
    }
}

real StakeGridCellReal(platform::GridModel& grid, int column, const QString& caption, int row, StakeListState& st)
{
    const QString text = grid.cell(column, row).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double v = platform::parseDouble(text, &ok);
    // The finite test also turns away text that parses to infinity or NaN, which would otherwise
    // spread into the coordinates derived from it.
    if (ok && std::isfinite(v))
        return v;
    const QString message = caption + QStringLiteral(" nhập không đúng số thực");
    grid.setCurrentCell(column, row);
    grid.setCellColor(column, row, platform::kGridRed);
    grid.setComment(column, row, message);
    st.InputErrorFlag = true;
    if (st.showStakeTab)
        st.showStakeTab();
    throw platform::Failure(message);
}

namespace {

struct Columns {
    int name, chainage, height, desc, left, right, angle, radius, transition, apexName;
};

// A column index of 0 means not available, and ReadStakeGrid tests for it before reading. The side
// distance columns are set to 0 without a search when the project has no sides.
Columns findColumns(const platform::GridModel& g, bool sides)
{
    const auto c = [&](const char* header) { return FindGridColumn(g, QString::fromUtf8(header)); };
    Columns k{};
    k.name = c("Tên cọc");
    k.chainage = c("Lý trình");
    k.height = c("Độ cao");
    k.desc = c("Mô tả");
    k.left = sides ? c("K/c bên trái") : 0;
    k.right = sides ? c("K/c bên phải") : 0;
    k.angle = c("Góc đỉnh cong");
    k.radius = c("Bán kính");
    k.transition = c("Đoạn nối");
    k.apexName = c("Tên đỉnh");
    return k;
}

// The given angle also carries the turn side: above π it is a right turn, marked P and folded to
// 2π − a. So a = 3.5 gives P and about 2.783, while a = 2.5 gives T and 2.5. Assigning a fresh
// entry first drops any computed elements, which must be worked out again.
void setCurve(RouteApexEntry& e, real mid, real R, real L, const QString& name, real a)
{
    e = RouteApexEntry{};
    e.MidChainage = mid;
    e.Radius = R;
    e.TransitionLength = L;
    e.ApexName = name;
    e.TurnSide = a > kPi ? QStringLiteral("P") : QStringLiteral("T");
    e.VertexAngle = a > kPi ? 2 * kPi - a : a;
}

} // namespace

void ReadStakeGrid(platform::GridModel& grid, StakeList& stakes, const std::vector<CurveListEntry>& curveList,
                   const StakeGridOptions& options, StakeListState& st)
{
    const Columns k = findColumns(grid, options.sideDistances);
    // Growing in place keeps the section rows LIT and LIP of the entries, which this reading does
    // not touch.
    if (stakes.size() < size_t(grid.rowCount()))
        stakes.resize(size_t(grid.rowCount()));
    if (k.chainage) {
        for (int r = 1; r < grid.rowCount(); ++r) {
            StakeEntry& s = stakes[size_t(r)];
            // Cleared before the name test, so a row whose name was erased drops out of the named
            // range instead of keeping its former stake.
            s.Ten.clear();
            s.Desp.clear();
            s.LT = s.H = 0;
            const QString name = grid.cell(k.name ? k.name : 0, r).trimmed();
            if (name.isEmpty())
                continue;
            if (k.name)
                s.Ten = name;
            s.LT = StakeGridCellReal(grid, k.chainage, QStringLiteral("Lý trình"), r, st);
            if (k.height)
                s.H = StakeGridCellReal(grid, k.height, QStringLiteral("Cao độ tim"), r, st);
            if (k.desc)
                s.Desp = grid.cell(k.desc, r).trimmed();
            if (options.sideDistances) {
                if (options.fixedSideDistance) {
                    s.offsetT = options.fixedLeft;
                    s.offsetP = options.fixedRight;
                } else {
                    if (k.left)
                        s.offsetT = StakeGridCellReal(grid, k.left, QStringLiteral("Khoảng cách cọc bên trái"), r, st);
                    if (k.right)
                        s.offsetP = StakeGridCellReal(grid, k.right, QStringLiteral("Khoảng cách cọc bên phải"), r, st);
                }
            }
        }
    }
    FindNamedStakeRange(stakes, st);
    if (!k.angle)
        return;
    std::vector<RouteApexEntry>& curves = st.table.apexes;
    curves.clear();
    for (int r = 1; r < grid.rowCount(); ++r) {
        // π means no bend, so a row whose angle cell is empty or is not a number adds no curve and
        // raises no error.
        real a = kPi;
        bool ok = false;
        const QString text = grid.cell(k.angle, r).trimmed();
        const double packed = text.isEmpty() ? 0 : platform::parseDouble(text, &ok);
        if (ok)
            a = PackedDmsToRad(packed);
        if (std::fabs(a - kPi) <= 1e-14L)
            continue;
        RouteApexEntry e;
        const real mid = k.chainage ? StakeGridCellReal(grid, k.chainage, QStringLiteral("Lý trình phân giác"), r, st) : 0;
        const real R = k.radius ? StakeGridCellReal(grid, k.radius, QStringLiteral("Bán kính đường cong"), r, st) : 0;
        const real L = k.transition ? StakeGridCellReal(grid, k.transition, QStringLiteral("Chiều dài đoạn nối L"), r, st) : 0;
        setCurve(e, mid, R, L, k.apexName ? grid.cell(k.apexName, r).trimmed() : QString(), a);
        curves.push_back(e);
    }
    for (const CurveListEntry& c : curveList) {
        RouteApexEntry e;
        setCurve(e, c.LT, c.BK, c.LN, c.Di, c.Gocc);
        curves.push_back(e);
    }
    // Later steps take neighbouring entries as previous and next on the route, so the table must
    // be in chainage order. The stable sort leaves a grid curve ahead of a curveList entry with
    // the same midpoint.
    std::stable_sort(curves.begin(), curves.end(),
                     [](const RouteApexEntry& a, const RouteApexEntry& b) { return a.MidChainage < b.MidChainage; });
}

// Call it after ComputeCurveElementsAndChainages has run for the apexes, since the overlap test
// reads NCChainage and NDChainage. The first conflict found ends the check.
QString CheckStakeOrder(const StakeList& stakes, const StakeListState& st)
{
    const StakeEntry* previous = nullptr;
    // The test i >= 1 ends the loop at once for the empty range 0 to 0.
    for (int i = st.FirstNamedStake; i >= 1 && i <= st.LastNamedStake; ++i) {
        const StakeEntry& s = stakes[size_t(i)];
        if (s.Ten.isEmpty())
            continue;
        // Equal chainages pass. Unnamed rows never become previous, so neighbouring named stakes
        // are compared.
        if (previous && s.LT < previous->LT)
            return QStringLiteral("Cọc ") + s.Ten + QStringLiteral(" có lý trình nhỏ hơn cọc ") + previous->Ten
                 + QStringLiteral(" đứng trước: lý trình các cọc phải tăng dần");
        previous = &s;
    }
    for (int j = 2; j <= st.table.ApexCount(); ++j) {
        const RouteApexEntry &a = Apex(st.table, j - 1), &b = Apex(st.table, j);
        // Curves may touch, and the tolerance absorbs rounding: an end at 250.0000000005 against a
        // start at 250 passes, an end at 250.001 does not.
        if (a.NCChainage > b.NDChainage + 1e-9L)
            return QStringLiteral("Đường cong tại đỉnh ") + a.ApexName + QStringLiteral(" chồng lên đường cong tại đỉnh ")
                 + b.ApexName + QStringLiteral(": cuối đường cong vượt quá điểm đầu đường cong sau");
    }
    return {};
}

void SaveRouteFile(const QStringList& lines, const QString& file)
{
    // Plain ASCII is the same bytes in every code page: written straight.
    qsizetype total = 0;
    bool ascii = true;
    for (const QString& l : lines) {
        total += l.size() + 2;
        for (QChar c : l)
            if (c.unicode() > 0x7F) {
                ascii = false;
                break;
            }
        if (!ascii)
            break;
    }
    if (!ascii) {
        aStringList list(lines);
        list.SetLineBreak(QStringLiteral("\r\n"));
        list.SaveToFile(file, platform::TextEncoding::Legacy);
        return;
    }
    QByteArray bytes;
    bytes.reserve(total);
    for (const QString& l : lines) {
        bytes += l.toLatin1();
        bytes += "\r\n";
    }
    QString error;
    if (!platform::writeFileAtomically(file, bytes, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + file + QStringLiteral(" (") + error + QLatin1Char(')'));
}

// ASCII text goes out exactly as given, so its line ends must already be CR LF; the other path
// splits the text into lines and sets the line break itself.
void SaveRouteText(const QString& text, const QString& file)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 0x7F) {
            ascii = false;
            break;
        }
    if (!ascii) {
        aStringList list;
        list.SetText(text);
        list.SetLineBreak(QStringLiteral("\r\n"));
        list.SaveToFile(file, platform::TextEncoding::Legacy);
        return;
    }
    QString error;
    if (!platform::writeFileAtomically(file, text.toLatin1(), &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: ") + file + QStringLiteral(" (") + error + QLatin1Char(')'));
}

QStringList LineFields(const QString& line)
{
    QStringList out;
    if (line.contains(QLatin1Char('\t'))) {
        for (const QString& f : line.split(QLatin1Char('\t')))
            out << f.trimmed();
        // Empty fields inside the line stay so that later fields keep their positions: A, tab,
        // tab, 5, tab gives the three fields A, empty and 5.
        while (!out.isEmpty() && out.back().isEmpty())
            out.removeLast();
        return out;
    }
    ColumnLayout layout;
    ComputeColumns(line, ColumnRule::Normal, layout);
    for (int k = 0; k < int(layout.spans.size()); ++k)
        out << layout.column(line, k).toString();
    return out;
}

int LineFieldViews(QStringView line, QStringView* out, int kept)
{
    std::fill(out, out + kept, QStringView());
    if (line.contains(u'\t')) {
        int k = 0, count = 0;
        for (QStringView f : line.tokenize(u'\t')) {
            f = f.trimmed();
            if (k < kept)
                out[k] = f;
            // The count runs to the last field that is not blank, matching LineFields, and may
            // exceed kept: with kept = 2 the fields A, blank, 5 put A and an empty view in out and
            // return 3.
            if (!f.isEmpty())
                count = k + 1;
            ++k;
        }
        return count;
    }
    thread_local ColumnLayout layout;
    ComputeColumns(line, ColumnRule::Normal, layout);
    const int count = int(layout.spans.size());
    for (int k = 0; k < kept && k < count; ++k)
        out[k] = layout.column(line, k);
    return count;
}

void PlotPointFile(platform::cad::CadDocument* doc, const QString& fileName, const StakeSettings& s,
                   const QString& supportFolder)
{
    if (!doc || !QFileInfo::exists(fileName))
        return;
    doc->AddLayer(s.pointLayer.trimmed(), 8, 1, 1);
    doc->SetCurLayerByName(s.pointLayer.trimmed());
    doc->SetCurColor(256);
    const bool haveBlock = doc->AddBlockFile(QDir(supportFolder).filePath(QStringLiteral("Point.dwg"))) >= 0;
    aStringList list;
    // Tested only here, so the point layer is set up and made current even when the block or the
    // list cannot be loaded and nothing is plotted.
    if (!LoadLoggedFile(list, fileName) || !haveBlock)
        return;
    for (int i = 0; i < list.Count(); ++i) {
        const int n = list.NumberOfColumn(i);
        if (n < 4)
            continue; // a short line is no point (it would repeat the previous one)
        const QString name = list.GetString(i, 0);
        const double X = list.GetDouble(i, 1), Y = list.GetDouble(i, 2), H = list.GetDouble(i, 3);
        const QString desc = n >= 5 ? list.GetString1(i, 4).trimmed() : QString();
        drawing::InsertSurveyPointBlock(*doc, QStringLiteral("Point"), X, Y, H, s.pointTextSize, 0, name, desc,
                                        s.pointDecimals);
    }
}

} // namespace route_alignment
