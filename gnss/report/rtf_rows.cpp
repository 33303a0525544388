/*
 * Turns a table layout, a set of cell descriptions and their texts into the RTF of one table row.
 * tableRow writes the row's properties, then all cell definitions, then all contents, taking each
 * content's paragraph settings from cellOpening. withBorders and withFlag make varied copies of a
 * cell set, so one description can serve several kinds of row.
 */
#include "gnss/report/rtf_rows.h"

#include "platform/report/rtf_document.h"
#include "platform/report/rtf_escape.h"

namespace gnss_report {

QString cellOpening(const TableLayout& layout, const RtfCell& cell)
{
    // A cell's own opening replaces everything below, so its align and flag and the layout's
    // settings then have no effect.
    if (!cell.opening.isEmpty())
        return cell.opening;
    QString s = QStringLiteral("\\pard\\intbl");
    if (layout.itap)
        s += QStringLiteral("\\itap1");
    s += QStringLiteral("\\li0\\fi0\\ri0\\sb0\\sa0");
    if (layout.lineSpacing)
        s += QStringLiteral("\\slmult0\\sl24");
    s += QStringLiteral("\\q") + QLatin1Char(cell.align);
    s += cell.flag.isEmpty() ? QStringLiteral("\\wpparflg96") : cell.flag;
    // The final blank ends the control word. Without it a cell text of 125 would read as \fs24125,
    // a font size, and vanish from the cell.
    s += QStringLiteral("\\clshdnil\\plain\\fs24 ");
    return s;
}

// The texts go in as RTF, unescaped, so names must pass through esc first. A cell without a text
// stays empty, and texts beyond the last cell are dropped.
QString tableRow(const TableLayout& layout, const std::vector<RtfCell>& cells, const QStringList& texts, bool heading,
                 int height)
{
    QString s = QStringLiteral("{\\trowd\\trleft") + QString::number(layout.left);
    // A negative height means the layout's minimum; 0 leaves the height to the contents even where
    // the layout has a minimum.
    const int h = height >= 0 ? height : layout.minHeight;
    if (h > 0)
        s += QStringLiteral("\\trrh") + QString::number(h);
    if (heading)
        s += QStringLiteral("\\trhdr");
    const QString g = QString::number(layout.gap);
    s += QStringLiteral("\\trgaph") + g + QStringLiteral("\\trpaddfl3\\trpaddl") + g + QStringLiteral("\\trpaddfr3\\trpaddr") + g;
    if (layout.rowBorders)
        for (const char* b : {"l", "r", "t", "b", "v", "h"})
            s += QStringLiteral("\\trbrdr") + QLatin1String(b) + QStringLiteral("\\brdrs\\brdrw10");
    s += QStringLiteral("\\trftsWidth3\\trwWidth") + QString::number(layout.width);
    // In RTF \cellx ends a cell's definition, so borders, width, merging and alignment must all
    // stand before it. It gives the cell's right edge, not its width.
    for (const RtfCell& c : cells) {
        for (const char* b : {"b", "r", "t", "l"})
            if (c.borders.contains(QLatin1Char(b[0])))
                s += QStringLiteral("\\clbrdr") + QLatin1String(b) + QStringLiteral("\\brdrs\\brdrw10");
        s += QStringLiteral("\\clshdnil\\clftsWidth3\\clwWidth") + QString::number(c.width);
        s += c.merge;
        s += c.top ? QStringLiteral("\\clvertalt") : QStringLiteral("\\clvertalc");
        s += QStringLiteral("\\cellx") + QString::number(c.right);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        // \cell ends a cell's content. It is written before every cell but the first and once more
        // after the loop, so three cells get three.
        if (i > 0)
            s += QStringLiteral("\\cell");
        // A head row keeps with the next row: a page never ends on the head.
        s += heading ? platform::report::keptWithNext(cellOpening(layout, cells[i])) : cellOpening(layout, cells[i]);
        if (qsizetype(i) < texts.size())
            s += texts[qsizetype(i)];
    }
    s += QStringLiteral("\\cell\\row}");
    return s;
}

// Works on its own copy and replaces the borders of every cell; the letters are l, r, t and b, as
// tableRow looks for them.
std::vector<RtfCell> withBorders(std::vector<RtfCell> cells, const QString& borders)
{
    for (RtfCell& c : cells)
        c.borders = borders;
    return cells;
}

// The flag replaces the default \wpparflg96, and only in cells without an opening of their own.
std::vector<RtfCell> withFlag(std::vector<RtfCell> cells, const QString& flag)
{
    for (RtfCell& c : cells)
        c.flag = flag;
    return cells;
}

QString esc(const QString& text) { return platform::report::rtfEscape(text); }

QString fixed(double value, int width, int decimals) { return platform::report::F(value, width, decimals); }

} // namespace gnss_report
