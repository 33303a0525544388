/*
 * Derives the drawing sizes from a scale, checks settings, and moves the two start points between
 * the grid and a .dau text file named after the document. The file's two lines map to grid rows 1
 * and 2, its first two columns to grid columns 2 and 3. Values travel as text and are not checked
 * as numbers here. Loading reports failure by throwing, writing by returning false.
 */
#include "route/alignment/stake_settings.h"

#include "common/a_string_list.h"
#include "common/column_rules.h"
#include "common/list_text.h"
#include "common/names.h"
#include "platform/core/errors.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

namespace route_alignment {

void ApplyDrawingScale(StakeSettings& s, int N)
{
    s.scale = N;
    // For N = 500 the spacing becomes 50, the cross 2.5 and the text height 1, replacing values
    // set before.
    s.gridSpacingX = s.gridSpacingY = N * 100.0 / 1000;
    s.gridCross = N * 5.0 / 1000;
    s.textHeight = N * 2.0 / 1000;
}

QString CheckDrawingSettings(const StakeSettings& s)
{
    // The negated comparison also rejects NaN, which a test for <= 0 would let through.
    if (!(s.transitionStep > 0))
        return QStringLiteral("Khoảng cách tính toạ độ đoạn cong chuyển tiếp phải lớn hơn 0");
    if (!(s.gridSpacingX > 0) || !(s.gridSpacingY > 0))
        return QStringLiteral("Khoảng cách lưới phải lớn hơn 0");
    if (s.labelEveryX < 1 || s.labelEveryY < 1)
        return QStringLiteral("Quy cách nhãn lưới phải từ 1 trở lên");
    return {};
}

QString StartPointsFileName(const QString& document) { return StripFileExt(document) + QStringLiteral(".dau"); }

bool IsUnsavedDocumentName(const QString& document)
{
    // Only the file name is compared, so the folder does not matter.
    const QString file = QFileInfo(document).fileName();
    for (const char* name : {"Toado.slk", "TDTNSolieudo.dcx2", "TDTNDocao.dcfx"})
        if (file.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return document.trimmed().isEmpty();
}

void LoadStartPoints(platform::GridModel& grid, const QString& file)
{
    const platform::Failure failure(QStringLiteral("Không mở được tệp tin \"") + file + QStringLiteral("\""));
    if (!QFileInfo(file).isFile())
        throw failure;
    // Only the first two lines are read, as views of the file's text: what
    // follows them costs no string of its own.
    QString text;
    try {
        if (!LoadListText(file, &text))
            throw failure;
    } catch (const platform::Failure&) {
        throw failure;
    }
    SetLogFileName(file);
    int read = 0;
    ColumnLayout columns;
    platform::forEachLine(text, [&](int line, QStringView view) {
        ComputeColumns(view, ColumnRule::Normal, columns);
        // Cells are set as lines arrive, so a one-line file has already changed row 1 when the
        // failure is thrown.
        for (int c = 0; c < 2 && c < columns.count; ++c)
            grid.setCell(2 + c, 1 + line, columns.column(view, c).toString());
        return ++read < 2;
    });
    if (read < 2)
        throw failure;
}

bool WriteStartPoints(const platform::GridModel& grid, const QString& file, QString* error)
{
    aStringList list;
    for (int r = 1; r <= 2; ++r)
        list.Add(grid.cell(2, r).trimmed() + QLatin1Char('\t') + grid.cell(3, r).trimmed());
    try {
        list.SaveToFile(file, platform::TextEncoding::Legacy);
    } catch (const platform::Failure& f) {
        if (error)
            *error = f.message();
        return false;
    }
    return true;
}

} // namespace route_alignment
