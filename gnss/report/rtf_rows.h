#pragma once
// The table rows of the GNSS reports, over the shared report writer's escape
// and number forms. A table is one report line: "\pard\tblstart1" (or
// "\tblstart1"), its rows "{\trowd ... \row}", and a closing paragraph. A
// row holds its definition (indent, minimum height, heading mark, gap and
// cell margins, row borders, preferred width), one definition per cell
// (borders, width, vertical alignment, right edge) and one paragraph per
// cell. Each row carries its own cells, so two-line blocks and merged
// headings take what they need.

#include <QString>
#include <QStringList>
#include <vector>

namespace gnss_report {

struct TableLayout {
    int left = -17;          // \trleft (twips)
    int gap = 17;            // \trgaph and the cell margins (twips)
    int minHeight = 284;     // \trrh; 0: none
    bool rowBorders = true;  // the six row borders
    int width = 0;           // preferred width (twips)
    bool itap = false;       // "\itap1" in the cell paragraphs
    bool lineSpacing = true; // "\slmult0\sl24" in the cell paragraphs
};

struct RtfCell {
    int width = 0;
    int right = 0;                  // right edge (twips from the row's origin)
    QString borders = QStringLiteral("brtl"); // letters of bottom, right, top, left present
    char align = 'c';               // 'c', 'l', 'r', 'j'
    bool top = false;               // \clvertalt, else \clvertalc
    QString merge;                  // "\clvmgf", "\clvmrg" or empty
    QString flag;                   // paragraph flag; empty: "\wpparflg96"
    QString opening;                // the whole paragraph opening, when given
};

// The paragraph opening of a cell in a table of that layout.
QString cellOpening(const TableLayout& layout, const RtfCell& cell);

// One row: `texts` are RTF (data already escaped); missing texts are empty.
QString tableRow(const TableLayout& layout, const std::vector<RtfCell>& cells, const QStringList& texts,
                 bool heading, int height = -1);

// A copy of the cells with one alignment, border set or flag changed.
std::vector<RtfCell> withBorders(std::vector<RtfCell> cells, const QString& borders);
std::vector<RtfCell> withFlag(std::vector<RtfCell> cells, const QString& flag);

// Data text as RTF text (escaped once).
QString esc(const QString& text);
// fixed(W, D): rounded to D decimals (halves to even), padded on the left to W.
QString fixed(double value, int width, int decimals);
// The red mark of a value over its limit.
inline QString red() { return QStringLiteral("\\cf1 "); }

} // namespace gnss_report

namespace gnss_report {
// The Vietnamese or the English text (UTF-8 literals).
inline QString vnEn(bool english, const char* vietnamese, const char* englishText)
{
    return QString::fromUtf8(english ? englishText : vietnamese);
}
// The dash text of a value that is not given, or of an extreme no record took part in.
inline QString dashes() { return QStringLiteral("------"); }
} // namespace gnss_report
