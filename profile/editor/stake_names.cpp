/*
 * Fills the profile grid's stake names from the lines of a name file and counts what did not
 * match. Both entry points end in fillStakeNames, which walks grid rows and file lines side by
 * side by index, writes the name where both a stake and a name exist, and passes it on to the
 * stake record. ReadStakeNames loads the file first, while FillStakeNames takes lines already
 * held.
 */
#include "profile/editor/stake_names.h"

#include "common/a_string_list.h"
#include "common/line_text.h"
#include "platform/core/errors.h"

#include <QFileInfo>

#include <algorithm>

namespace profile {

namespace {

// Anything typed in the row besides its number and its boxes.
bool holdsStake(const platform::GridModel& g, int r)
{
    for (int c = kColTen; c < g.columnCount(); ++c)
        if (c != kColCong && c != kColVeTN && c != kColCat && !g.cell(c, r).trimmed().isEmpty())
            return true;
    return false;
}

// The names of `lines`, a line list or the file's text and line starts.
template <typename Lines>
StakeNameFill fillStakeNames(ProfileDocument& d, Lines& lines, const QString& fileName)
{
    StakeNameFill f;
    platform::GridModel& g = d.GridTracdoc;
    int firstUnused = 0, firstKept = 0;
    const int last = std::max(g.rowCount() - 1, lines.Count() - 1);
    for (int r = 1; r <= last; ++r) {
        const bool named = r < lines.Count() && lines.NumberOfColumn(r) >= 1;
        // The stakeCount test also keeps the ListTDTN index below in range.
        const bool stake = r < g.rowCount() && r < d.stakeCount() && holdsStake(g, r);
        if (named && stake) {
            const QString name = lines.GetString(r, 0);
            // An equal name leaves Modified alone, but the record is still refreshed from the row.
            if (g.cell(kColTen, r) != name) {
                g.setCell(kColTen, r, name);
                d.Modified = true;
            }
            GetValues(d, kColTen, r);
            d.ListTDTN[size_t(r)].Line = RowMark::of(g, r);
            ++f.named;
        } else if (named) {
            if (f.unused++ == 0)
                firstUnused = r;
        } else if (stake) {
            if (f.kept++ == 0)
                firstKept = r;
        }
    }
    const QString file = QFileInfo(fileName).fileName();
    if (f.named == 0 && f.unused == 0) {
        f.message = QStringLiteral("Tệp \"%1\" không có tên cọc nào để điền (dòng đầu tiên của tệp không được đọc).").arg(file);
        return f;
    }
    QStringList parts;
    // File lines count from 0 here and from 1 for the user, hence the + 1; a grid row is shown as
    // it is.
    if (f.unused > 0)
        parts << QStringLiteral("%1 tên từ dòng %2 của tệp không có cọc để điền, không được dùng.").arg(f.unused).arg(firstUnused + 1);
    if (f.kept > 0)
        parts << QStringLiteral("%1 cọc từ dòng %2 của bảng trắc dọc không có tên trong tệp, giữ tên cũ.").arg(f.kept).arg(firstKept);
    if (!parts.isEmpty())
        f.message = QStringLiteral("Đã điền %1 tên cọc từ tệp \"%2\".\n").arg(f.named).arg(file) + parts.join(QLatin1Char('\n'));
    return f;
}

} // namespace

StakeNameFill FillStakeNames(ProfileDocument& d, aStringList& lines, const QString& fileName)
{
    return fillStakeNames(d, lines, fileName);
}

StakeNameFill ReadStakeNames(ProfileDocument& d, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw platform::Failure(QStringLiteral("Không tìm thấy tệp tin \"%1\".").arg(fileName));
    // Held as the file's text and where its lines start, not a string a line.
    aLineText lines;
    LoadLoggedFile(lines, fileName);
    return fillStakeNames(d, lines, fileName);
}

} // namespace profile
