#include "profile/editor/nova_files.h"

#include "profile/editor/file_lines.h"
#include "profile/editor/foreign_text.h"

#include "common/a_string_list.h"
#include "common/angles.h"
#include "common/column_rules.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/progress.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <optional>
#include <utility>

namespace profile {

using namespace detail;
using platform::GridModel;

namespace {

// The code and layer fields of a point description.
QStringList codeFields(const QString& desc)
{
    static const QStringList one{"MN1", "MD1", "NM1", "NM 1", "MN 1", "MD 1", "MT", "MDT"};
    static const QStringList two{"MN2", "MD2", "NM2", "NM 2", "MN 2", "MD 2", "MP", "MDP"};
    if (desc.isEmpty())
        return {QStringLiteral("NOBLOCK*0*")};
    const bool first = one.contains(desc), second = two.contains(desc);
    if (first || second)
        return {GetStrColumn(desc, 1) + QStringLiteral("*0*"), first ? QStringLiteral("1") : QStringLiteral("2")};
    return {desc + QStringLiteral("*0*")};
}

QString fixed(double v, int n) { return platform::formatFixed(v, n); }

// A number field shown with 3 decimals; other text as it stands.
QString shown3(const QString& text)
{
    bool ok = false;
    const double v = NumberOf(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? fixed(v, 3) : text;
}

double numberOr0(const QString& t)
{
    bool ok = false;
    const double v = NumberOf(t.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace

void SaveToFileNTD(ProfileDocument& d, const QString& fileName, int version, bool keepChainage)
{
    // The lines kept as the blocks the save encodes, no string a line.
    WrittenLines lines;
    lines.Add(version == 1 ? QStringLiteral("TDN\tVersion 3.2") : QStringLiteral("TDN\tVersion 3.5"));
    lines.Add(QStringLiteral("SYMBOLS\tND\tTD\tP\tTC\tNC"));
    if (version != 1)
        lines.Add(QStringLiteral("TYPEINPUT\t0\t0\t0\t0\t0"));
    const double first = d.stakeCount() > 1 ? d.ListTDTN[1].lt : 0;
    const bool cumulative = d.settings.sComboBox2 == 1;
    for (int i = 1; i < d.stakeCount(); ++i) {
        const TTDTN& s = d.ListTDTN[size_t(i)];
        // A row without a stake (no name) is no POLE.
        if (s.Ten.trimmed().isEmpty())
            continue;
        lines.Add(QStringList{QStringLiteral("POLE"), s.Ten, fixed(keepChainage ? s.lt : s.lt - first, 5), fixed(s.Hi, 5),
                              version == 1 ? QStringLiteral("90.00000") : QStringLiteral("0.00000"), fixed(s.BK(), 5), fixed(s.Gocc(), 12)}
                      .join(QLatin1Char('\t')));
        for (bool left : {true, false})
            for (const SidePoint& p : sidePoints(left ? s.LIT : s.LIP, cumulative)) {
                QStringList f{left ? QStringLiteral("TARGETL") : QStringLiteral("TARGETR"), fixed(left ? -p.c : p.c, 5), fixed(p.e, 5)};
                f += codeFields(p.desc);
                lines.Add(f.join(QLatin1Char('\t')));
            }
    }
    try {
        lines.save(platform::TextEncoding::Legacy, fileName);
    } catch (const platform::Failure&) {
        throw platform::Failure(QStringLiteral("Có lỗi trong khi ghi tệp tin: \"%1\"").arg(fileName));
    }
    platform::setStatusText(0, QStringLiteral("Ghi tệp NTD kết thúc"));
}

bool LoadFileNTD(ProfileDocument& d, const QString& fileName, ReadFaults* faults)
{
    Q_UNUSED(faults);
    // The file read in blocks, two passes, its lines never held; the
    // document keeps the file's encoding.
    if (!QFileInfo(fileName).isFile())
        return false;
    BlockLines lines;
    lines.open(d, fileName);
    GridModel& g = d.GridTracdoc;
    ShowTD(d);
    // A row for each stake line; the section lines need none.
    int stakeLines = 0;
    QString ND = QStringLiteral("ND"), TD = QStringLiteral("TD"), NC = QStringLiteral("NC"), TC = QStringLiteral("TC");
    lines.forEach([&](int i, QString& line) {
        stakeLines += line.trimmed().startsWith(QLatin1String("POLE"), Qt::CaseInsensitive);
        if (i == 1) {
            const QStringList f = OwnFieldsFirst(line, 5);
            if (f.size() > 4) {
                ND = f[1].trimmed();
                TD = f[2].trimmed();
                TC = f[3].trimmed();
                NC = f[4].trimmed();
            }
        }
    });
    g.setRowCount(std::max(2, stakeLines + 1));
    ShowTD(d);
    reserveStakes(d, size_t(stakeLines));
    // What the stakes read so far tell a curve stake of its transition: the
    // last TD stake after the last NC or TC one, and the length back to its
    // ND (the nearest ND of the same vertex, case aside, after the last NC
    // before the TD), found when the TD is read. Each stake is looked at
    // once, so a file of many curve stakes costs no walk back each.
    struct Transitions {
        qsizetype count = 0, lastStop = -1, lastNC = -1, lastTD = -1;
        std::optional<double> length; // of the last TD, when it has its ND
        QHash<QString, std::pair<qsizetype, double>> lastND; // vertex -> place, chainage
    } poles;
    auto symbolOf = [](const QString& name) { return name.trimmed().left(2); };
    auto vertexOf = [&](const QString& name) {
        const QString t = name.trimmed(), s = symbolOf(name);
        return (s == ND || s == TD) ? t.mid(2) : t;
    };
    int r = 0, kl = 0, kr = 0;
    ClearedRows cleared;
    lines.forEach([&](int, QString& line) {
        // (no field past the seventh is read)
        const QStringList f = OwnFieldsFirst(line, 7);
        if (f.size() < 2)
            return;
        const QString key = f[0].trimmed().toUpper();
        if (key == QLatin1String("POLE")) {
            ++r;
            kl = kr = 0;
            d.TNTGrid.clear();
            d.TNPGrid.clear();
            ShowTNDC(d, d.TNTGrid);
            ShowTNDC(d, d.TNPGrid);
            ensureRow(g, r);
            // the row is the stake's alone: no cell of a stake the row held
            // before stays (the curve cells a straight stake leaves unset)
            for (int c = 1; c < g.columnCount(); ++c)
                if (!g.cellView(c, r).isEmpty())
                    g.setCell(c, r, QString());
            const QString name = f.value(1);
            g.setCell(0, r, QString::number(r));
            g.setCell(kColTen, r, name);
            g.setCell(kColLt, r, shown3(f.value(2)));
            g.setCell(kColH, r, shown3(f.value(3)));
            g.setCell(kColOff, r, QStringLiteral("0.000"));
            if (d.ColC > 0)
                AddCheck(g, d.ColC, r, false);
            if (d.ColV > 0)
                AddCheck(g, d.ColV, r, false);
            if (d.settings.sCheckBox5)
                AddCheck(g, kColCat, r, false);
            const double lt = numberOr0(f.value(2));
            if (f.size() > 6) {
                double a = numberOr0(f[6]);
                if (a > 2 * M_PI)
                    a = PackedOrDegToRad(a);
                if (std::fabs(a - M_PI) * 3600 < 1) {
                    g.setCell(kColGoc, r, QString());
                } else {
                    if (a < 0)
                        a += 2 * M_PI;
                    g.setCell(kColGoc, r, RadToPackedDmsText(a));
                    const double R = numberOr0(f[5]);
                    g.setCell(kColBK, r, R != 0 ? f[5] : QString());
                    // The transition: back to this curve's TD, then to its ND.
                    if (poles.lastTD > poles.lastStop && poles.length && *poles.length != 0)
                        g.setCell(kColLN, r, fixed(*poles.length, 3));
                    g.setCell(kColDi, r, vertexOf(name));
                }
            }
            {
                const QString symbol = symbolOf(name);
                const qsizetype at = poles.count++;
                const bool stop = symbol == NC || symbol == TC;
                if (stop)
                    poles.lastStop = at;
                if (symbol == NC)
                    poles.lastNC = at;
                if (symbol == TD && !stop) {
                    poles.lastTD = at;
                    const auto nd = poles.lastND.constFind(vertexOf(name).toUpper());
                    poles.length = nd != poles.lastND.cend() && nd->first > poles.lastNC ? std::optional<double>(lt - nd->second)
                                                                                          : std::nullopt;
                }
                if (symbol == ND && symbol != NC)
                    poles.lastND.insert(vertexOf(name).toUpper(), {at, lt});
            }
            if (d.stakeCount() < r + 1)
                while (d.stakeCount() < r + 1)
                    AddNew(d, cleared);
            else
                RenewStake(d, r, cleared);
        } else if ((key == QLatin1String("TARGETL") || key == QLatin1String("TARGETR")) && r > 0) {
            const bool left = key == QLatin1String("TARGETL");
            const int k = left ? ++kl : ++kr;
            TTDTN& s = d.ListTDTN[size_t(r)];
            if (left && k == 1)
                MarkCrossSection(d, r);
            GridModel& sg = left ? d.TNTGrid : d.TNPGrid;
            ensureRow(sg, k);
            const double o = numberOr0(f.value(1));
            QString code = f.value(3);
            if (code.size() > 3)
                code.chop(3);
            if (code.trimmed().toUpper() == QLatin1String("NOBLOCK"))
                code.clear();
            if (f.size() > 4)
                code += QLatin1Char(' ') + f[4];
            sg.setCell(0, k, QString::number(k));
            sg.setCell(1, k, fixed(left ? std::fabs(o) : o, 3));
            sg.setCell(2, k, shown3(f.value(2)));
            sg.setCell(3, k, code);
            StoreRow(left ? s.LIT : s.LIP, k, RowOf(sg, k));
        }
    }, true);
    g.setRowCount(std::max(2, d.stakeCount()));
    const StakeHeadings headings = HeadingsOf(g);
    for (int k = 1; k < g.rowCount(); ++k)
        GetRowValues(d, k, headings);
    d.settings.sComboBox2 = 1;
    ShowTNDC(d, d.TNTGrid);
    ShowTNDC(d, d.TNPGrid);
    LoadGrid(d);
    d.Modified = false;
    return true;
}

} // namespace profile
