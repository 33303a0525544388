/*
 * Turns the stakes of a profile document into the text lines of three kinds of section file and
 * saves them. Each line builder walks ListTDTN from index 1, leaves out unnamed stakes, and asks
 * sidesOf for the left and right point lists that the mode selects. The matching Write function
 * hands the finished lines to save, which turns any error into one failure message. For modes 1 to
 * 3 the lists in drawing() have to be filled beforehand. The dcfx and ntd builders also trim the
 * document's grid first, so they take the document as non-const.
 */
#include "profile/drawing/section_files.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/editor/profile_document.h"

#include "common/a_string_list.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/grid/grid_model.h"

#include <algorithm>
#include <span>

namespace profile_drawing {

namespace {

// A view of one side as three parallel lists that it doesn't own, so it holds only while the
// stake's lists stay unchanged. Entry 0 is a placeholder and the points run from 1 to count().
struct Side {
    std::span<const double> d;
    std::span<const double> e;
    const QStringList* k;
    // The shortest list decides, less the placeholder: sizes 5, 5 and 4 give 3 points. Empty lists
    // would give -1, hence the floor at 0.
    int count() const { return std::max(0, int(std::min({d.size(), e.size(), size_t(k->size())})) - 1); }
};

std::pair<Side, Side> sidesOf(const profile::TTDTN& t, int mode)
{
    switch (mode) {
    case 1:
        return {{t.drawing().dsnst, t.drawing().dhnst, &t.drawing().Cdnst},
                {t.drawing().dsnsp, t.drawing().dhnsp, &t.drawing().Cdnsp}};
    case 2:
        return {{t.drawing().dsdtt, t.drawing().dhdtt, &t.drawing().Cddtt},
                {t.drawing().dsdtp, t.drawing().dhdtp, &t.drawing().Cddtp}};
    case 3:
        return {{t.drawing().dsct, t.drawing().dhct, &t.drawing().Cdct},
                {t.drawing().dscp, t.drawing().dhcp, &t.drawing().Cdcp}};
    // Modes 0 and 4 both land here, as does any other number, and read the stake's own lists
    // instead of those in drawing().
    default:
        return {{t.dst, t.dht, &t.Cdt.get()}, {t.dsp, t.dhp, &t.Cdp.get()}};
    }
}

QString f2(double x)
{
    return platform::formatFixed(x, drawingValues().DrawingDecimals, 2);
}

QString pointLine(const QString& lead, const Side& s, int j)
{
    QStringList f;
    // An empty lead adds no field at all, so the line then starts with the distance and not with a
    // tab.
    if (!lead.isEmpty())
        f.append(lead);
    f << f2(s.d[size_t(j)]) << f2(s.e[size_t(j)]) << (*s.k)[j];
    return f.join(QLatin1Char('\t'));
}

void cutGrid(profile::ProfileDocument& d)
{
    // Grid row i belongs to stake i, so rows past the end of the stake list are dropped. A shorter
    // grid is left as it is.
    if (d.GridTracdoc.rowCount() > int(d.ListTDTN.size()))
        d.GridTracdoc.setRowCount(int(d.ListTDTN.size()));
}

void save(const profile::ProfileDocument& d, const QStringList& lines, const QString& fileName)
{
    try {
        aStringList out;
        for (const QString& l : lines)
            out.Add(l);
        out.SaveToFile(fileName, d.encoding);
    } catch (...) {
        platform::fail(QStringLiteral("Có lỗi trong việc ghi dữ liệu vào tệp tin ") + fileName);
    }
}

} // namespace

QStringList sectionListDcfLines(const profile::ProfileDocument& d, int mode)
{
    QStringList lines;
    for (size_t i = 1; i < d.ListTDTN.size(); ++i) {
        const profile::TTDTN& t = d.ListTDTN[i];
        // An unnamed stake is left out here as in the other two kinds.
        if (!t.CheckTN || t.Ten.isEmpty())
            continue;
        const auto [l, r] = sidesOf(t, mode);
        // A stake without points on both sides is skipped, name included. With points on one side
        // only, the other still writes its count of 0, so two counted blocks follow every name.
        if (l.count() == 0 && r.count() == 0)
            continue;
        lines.append(t.Ten);
        for (const Side& s : {l, r}) {
            lines.append(QString::number(s.count()));
            for (int j = 1; j <= s.count(); ++j)
                lines.append(pointLine(QString(), s, j));
        }
    }
    return lines;
}

QStringList sectionFileDcfxLines(profile::ProfileDocument& d, int mode, bool heightFromStake)
{
    cutGrid(d);
    const platform::GridModel& g = d.GridTracdoc;
    QStringList lines;
    for (int i = 1; i < int(d.ListTDTN.size()); ++i) {
        const profile::TTDTN& t = d.ListTDTN[size_t(i)];
        if (t.Ten.isEmpty())
            continue;
        const auto cell = [&](int c, const char* blank) {
            const QString v = g.cell(c, i);
            // A cell of spaces only counts as blank and gets the default; other text goes out
            // untrimmed.
            return v.trimmed().isEmpty() ? QString::fromLatin1(blank) : v;
        };
        // With heightFromStake the height comes from Hdt instead of column 3, and the field of
        // column 8 is forced to 0.
        QStringList f{QStringLiteral("POLE"), g.cell(1, i), g.cell(2, i),
                      heightFromStake ? platform::formatFixed(t.Hdt, 3, 3) : g.cell(3, i), cell(4, "1800000"),
                      cell(5, "0"), cell(6, "0"), cell(7, "NO"), heightFromStake ? QStringLiteral("0") : cell(8, "0")};
        if (!g.cell(9, i).trimmed().isEmpty())
            f.append(g.cell(9, i));
        lines.append(f.join(QLatin1Char('\t')));
        // The POLE line is already written here, so an unchecked stake keeps its line and loses
        // only its points.
        if (!t.CheckTN)
            continue;
        const auto [l, r] = sidesOf(t, mode);
        for (int j = 1; j <= l.count(); ++j)
            lines.append(pointLine(QStringLiteral("L"), l, j));
        for (int j = 1; j <= r.count(); ++j)
            lines.append(pointLine(QStringLiteral("R"), r, j));
    }
    // The distances are odd ones: said so, or the page would guess them
    // cumulative whenever they happen to grow along a side.
    lines.append(QStringLiteral("KIEUKC\t0"));
    return lines;
}

QStringList sectionFileNtdLines(profile::ProfileDocument& d, int mode)
{
    cutGrid(d);
    QStringList lines{QStringLiteral("TDN\tVersion 3.5"), QStringLiteral("SYMBOLS\tND\tTD\tP\tTC\tNC"),
                      QStringLiteral("TYPEINPUT\t0\t0\t0\t0\t0")};
    // Stations are written relative to the first stake unless the setting keeps them: lt of 1000
    // and 1025.5 become 0 and 25.5. The size test covers a list that holds nothing past index 0.
    const double first = d.ListTDTN.size() > 1 ? d.ListTDTN[1].lt : 0;
    const bool keep = TSTDTN().sCheckBox3;
    const auto f5 = [](double x) { return platform::formatFixed(x, 5, 5); };
    for (size_t i = 1; i < d.ListTDTN.size(); ++i) {
        const profile::TTDTN& t = d.ListTDTN[i];
        if (t.Ten.isEmpty())
            continue;
        lines.append(QStringList{QStringLiteral("POLE"), t.Ten, f5(keep ? t.lt : t.lt - first), f5(t.Hi),
                                 QStringLiteral("0.00000"), f5(t.BK()), platform::formatFixed(t.Gocc(), 12, 12)}
                         .join(QLatin1Char('\t')));
        if (!t.CheckTN)
            continue;
        const auto [l, r] = sidesOf(t, mode);
        for (const auto& [s, tag, sign] : {std::tuple{l, "TARGETL", -1.0}, std::tuple{r, "TARGETR", 1.0}}) {
            double c = 0;
            for (int j = 1; j <= s.count(); ++j) {
                // This format wants offsets from the centre, so the individual distances are
                // summed, negative on the left: 2 and 3 there give -2 and -5.
                c += s.d[size_t(j)];
                lines.append(QStringList{QString::fromLatin1(tag), f5(sign * c), f5(s.e[size_t(j)]),
                                         QStringLiteral("NOBLOCK*0*"), (*s.k)[j]}
                                 .join(QLatin1Char('\t')));
            }
        }
    }
    return lines;
}

void WriteSectionListDcf(profile::ProfileDocument& d, const QString& fileName, int mode)
{
    save(d, sectionListDcfLines(d, mode), fileName);
}

void WriteSectionFileDcfx(profile::ProfileDocument& d, const QString& fileName, int mode, bool heightFromStake)
{
    save(d, sectionFileDcfxLines(d, mode, heightFromStake), fileName);
}

void WriteSectionFileNtd(profile::ProfileDocument& d, const QString& fileName, int mode)
{
    save(d, sectionFileNtdLines(d, mode), fileName);
}

} // namespace profile_drawing
