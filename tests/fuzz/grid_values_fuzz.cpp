// The conversion page's cell readers: the input is a point table (lines of
// tab-separated cells, header in row 1), read in every source angle format
// for a national and a local old system, then each cell as an angle and as
// a result text, and the common-point readers over the same table.

#include "datum/common_point_run.h"
#include "datum/grid_values.h"
#include "platform/core/errors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace datum;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPointTable t;
    // The first 48 lines (up to each line feed) and their first 12 cells,
    // cut from the text as they are taken.
    const QStringView all(text);
    for (qsizetype from = 0; t.rows.size() < 48 && from <= all.size();) {
        qsizetype lf = all.indexOf(u'\n', from);
        if (lf < 0)
            lf = all.size();
        const QStringView line = all.sliced(from, lf - from);
        QStringList cells;
        for (qsizetype at = 0; cells.size() < 12;) {
            const qsizetype tab = line.indexOf(u'\t', at);
            cells << line.sliced(at, (tab < 0 ? line.size() : tab) - at).toString();
            if (tab < 0)
                break;
            at = tab + 1;
        }
        t.rows << cells;
        from = lf + 1;
    }
    if (size <= (1u << 16)) {
        // The rows a split of the whole text gives.
        QList<QStringList> split;
        for (const QString& line : text.split(u'\n').mid(0, 48))
            split << line.split(u'\t').mid(0, 12);
        if (split != t.rows)
            __builtin_trap();
    }
    const QStringList header = t.header();
    const TBlockColumns columns[] = {FineColCu(header), FineColMoi(header)};
    FineColNH(header);
    FineColT(header);

    TCellMarks marks;
    for (int format = kSourcePacked; format <= kSourceRadians; ++format) {
        for (int system : {kSystemVN2000, kSystemHN72, kSystemOther}) {
            TCaseCode code;
            TReadContext ctx{system, SourceAngleFormat(format), &code};
            for (const TBlockColumns& c : columns) {
                for (int row = 2; row < t.rowCount(); ++row) {
                    double B, L, H, X, Y, Z;
                    bool third = false;
                    DocGocBLH(t, row, c, ctx, marks, B, L, H);
                    DocToadoXYH(t, row, c, ctx, marks, X, Y, Z, &third);
                    DocGocBL(t, row, c, ctx, marks, B, L);
                    DocToadoXY(t, row, c, ctx, marks, X, Y);
                    for (double packed : {B, L}) {
                        if (isMissing(packed))
                            continue;
                        int d, m;
                        double s;
                        QStringList messages;
                        KiemtraGocDPG(packed, d, m, s, messages);
                        PackedNumberText(packed);
                    }
                }
            }
        }
    }
    for (int row = 0; row < t.rowCount(); ++row) {
        for (int column = 0; column < t.rows[row].size(); ++column) {
            const QString cell = t.cell(column, row);
            DocGocDPG(t, column, row, marks);
            PackedAngleOfText(cell);
            CleanNumberText(cell);
            Taosothuc(cell, QStringLiteral("X"));
            Taosothuc(cell, QStringLiteral("Y"));
            // One result format per source format and cell, in turn through
            // the four kinds and their fewest and most decimals.
            static const int items[] = {0, 6, 13, 19, 5, 12, 18, 24};
            for (int source = kSourcePacked; source <= kSourceRadians; ++source)
                FormatGocKQ(cell, SourceAngleFormat(source), GetDinhdangGoc(items[(row + column + source) % 8]),
                            QStringLiteral("N"));
        }
    }
    HasKetQua(t);

    TPlaneFit fit;
    try {
        DocCacDiemTrung(t, fit, marks);
    } catch (const platform::Failure&) {
    }
    for (int row = 2; row < t.rowCount(); ++row) {
        double X, Y;
        try {
            DocCacDiemmoi(t, row, X, Y, marks);
        } catch (const platform::Failure&) {
        }
    }
    return 0;
}
