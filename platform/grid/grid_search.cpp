/*
 * Finds cells whose text fits a search text and rewrites them, one at a time or across a whole
 * scope. The options become a cell order and a match test; findInGrid walks that order from just
 * past a given position and returns the first cell that passes. replaceAllInGrid repeats that
 * search, feeding each hit back as the next start, and takes the new text from replacedCellText,
 * which applies the same match test first. No search state is kept between calls.
 */
#include "grid_search.h"

#include <QRegularExpression>

namespace platform {

namespace {

QString stripHtml(const QString& s)
{
    // Removes from each "<" to the next ">", so "<b>Hi</b>" gives "Hi", while a "<" with no later
    // ">" stays.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString t = s;
    t.remove(tags);
    return t;
}

QRegularExpression pattern(const QString& text, const GridSearchOptions& o, bool anchored)
{
    QString core = o.wildcards ? QRegularExpression::wildcardToRegularExpression(text, QRegularExpression::UnanchoredWildcardConversion)
                               : QRegularExpression::escape(text);
    // The lookarounds take up no characters, so a match still spans only the search text, which
    // replacedCellText relies on when it cuts. Unlike \b they also work for text ending in a
    // symbol: "c++" is found in "c++ code".
    if (o.wholeWords)
        core = QStringLiteral("(?<![\\w])") + core + QStringLiteral("(?![\\w])");
    if (anchored)
        core = QStringLiteral("^") + core;
    QRegularExpression::PatternOptions po = QRegularExpression::UseUnicodePropertiesOption;
    if (!o.caseSensitive)
        po |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(core, po);
}

// The cells of the scope in search order.
struct Order {
    int c0, c1, r0, r1;
    bool byRows, backwards;
};

Order orderOf(const GridModel& g, const GridSearchOptions& o)
{
    using S = GridSearchOptions::Scope;
    using D = GridSearchOptions::Direction;
    const int fc = o.fixedCells ? 0 : g.fixedColumns();
    const int fr = o.fixedCells ? 0 : g.fixedRows();
    Order ord{fc, g.columnCount() - 1, fr, g.rowCount() - 1, true, false};
    switch (o.scope) {
    case S::CurrentRow:
        ord.r0 = ord.r1 = g.row();
        break;
    case S::CurrentColumn:
        ord.c0 = ord.c1 = g.col();
        break;
    case S::Selection: {
        const GridRect s = g.selection();
        // A selection replaces both ranges, so the fixed row and column limits computed above
        // don't apply to it.
        ord = {s.left, s.right, s.top, s.bottom, true, false};
        break;
    }
    case S::AllCells:
        break;
    }
    ord.byRows = o.direction == D::TopToBottom || o.direction == D::BottomToTop;
    ord.backwards = o.direction == D::BottomToTop || o.direction == D::RightToLeft;
    return ord;
}

} // namespace

bool gridTextMatches(const QString& cellText, const QString& text, const GridSearchOptions& o)
{
    // An empty pattern would match every cell.
    if (text.isEmpty())
        return false;
    const QString cell = o.ignoreHtml ? stripHtml(cellText) : cellText;
    // With matchFirstCharacter set, only the start of the cell has to fit: "a?" then accepts
    // "abc", which the whole-cell test rejects.
    if (o.wildcards && !o.matchFirstCharacter) {
        // A wildcard text describes the whole cell.
        QRegularExpression re(QRegularExpression::anchoredPattern(
                                  QRegularExpression::wildcardToRegularExpression(text, QRegularExpression::UnanchoredWildcardConversion)),
                              o.caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
        return re.match(cell).hasMatch();
    }
    return pattern(text, o, o.matchFirstCharacter).match(cell).hasMatch();
}

GridCellPos findInGrid(const GridModel& g, const QString& text, const GridSearchOptions& o, GridCellPos from)
{
    const Order ord = orderOf(g, o);
    // An empty range ends here, which also keeps nInner at least 1 for the divisions in posAt.
    if (ord.c0 > ord.c1 || ord.r0 > ord.r1)
        return {};
    const int outer0 = ord.byRows ? ord.r0 : ord.c0, outer1 = ord.byRows ? ord.r1 : ord.c1;
    const int inner0 = ord.byRows ? ord.c0 : ord.r0, inner1 = ord.byRows ? ord.c1 : ord.r1;
    const int nInner = inner1 - inner0 + 1;
    const long long total = (long long)(outer1 - outer0 + 1) * nInner;
    // Turns a running index into a cell. By rows over columns 1 to 3 and rows from 1, nInner is 3
    // and k = 5 gives row 2, column 3.
    auto posAt = [&](long long k) {
        const int o = outer0 + int(k / nInner), i = inner0 + int(k % nInner);
        return ord.byRows ? GridCellPos{i, o} : GridCellPos{o, i};
    };
    long long start;
    if (!from.valid()) {
        start = ord.backwards ? total - 1 : 0;
    } else {
        const int o = ord.byRows ? from.row : from.col, i = ord.byRows ? from.col : from.row;
        // Clamping keeps k inside the scope, so start lies between -1 and total. At either extreme
        // the loop doesn't run: the search stops at the end and doesn't wrap.
        long long k = (long long)(std::clamp(o, outer0, outer1) - outer0) * nInner + (std::clamp(i, inner0, inner1) - inner0);
        start = ord.backwards ? k - 1 : k + 1;
    }
    for (long long k = start; k >= 0 && k < total; k += ord.backwards ? -1 : 1) {
        const GridCellPos p = posAt(k);
        if (gridTextMatches(g.cell(p.col, p.row), text, o))
            return p;
    }
    return {};
}

QString replacedCellText(const QString& cellText, const QString& text, const QString& replacement,
                         const GridSearchOptions& o)
{
    if (!gridTextMatches(cellText, text, o))
        return cellText;
    if (o.wildcards)
        return replacement;
    if (o.matchFirstCharacter) {
        QString out = cellText;
        return out.replace(0, text.size(), replacement);
    }
    // The replacement is taken literally, back-slashes included.
    QString result;
    // End of the last match copied. Replacing "a" by "x" in "a-b-a" appends "x", then "-b-" and
    // "x", giving "x-b-x".
    qsizetype at = 0;
    auto it = pattern(text, o, false).globalMatch(cellText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(cellText).mid(at, m.capturedStart() - at);
        result += replacement;
        at = m.capturedEnd();
    }
    result += QStringView(cellText).mid(at);
    return result;
}

int replaceAllInGrid(GridModel& g, const QString& text, const QString& replacement, const GridSearchOptions& o)
{
    GridModel::UndoGroup step(g);
    int n = 0;
    GridCellPos p = findInGrid(g, text, o);
    while (p.valid()) {
        if (!g.isReadOnly(p.col, p.row)) {
            const QString t = replacedCellText(g.cell(p.col, p.row), text, replacement, o);
            // Cells whose text would stay the same are neither written nor counted.
            if (t != g.cell(p.col, p.row)) {
                g.setCell(p.col, p.row, t);
                ++n;
            }
        }
        // Continuing past p means a changed cell isn't searched again, so replacing "a" by "aa"
        // still ends.
        p = findInGrid(g, text, o, p);
    }
    return n;
}

} // namespace platform
