/*
 * Fills the baseline list from Compass solution files, at most one row per file. DocKLCOPM gets
 * the names from FindCompassBaselineFiles, which tries the given folder, then its parents, then a
 * folder picked by the user. Each file is read in one pass: station names and ratio are taken
 * wherever they stand, but rms, heights and coordinates count only once the FIX line has been met.
 * Sorting by shift has to come before numbering, because the labels follow the final order.
 */
#include "gnss/import/reader_compass.h"

#include "gnss/import/reader_tbc.h"
#include "gnss/import/report_lines.h"

#include <QDir>
#include <QFileInfo>

namespace gnss_import {

using gnss_report::MissingValue;
using gnss_report::TGnssResults;
using gnss_report::TTridocanhB1;

namespace {

// The extension is tested first so that other files are not loaded. The title may stand on any
// line, and a file that fails to load does not qualify.
bool qualifies(TReportFiles& files, const QString& name)
{
    if (UpperExtension(name) != QLatin1String(".ISB") || !QFileInfo(name).isFile())
        return false;
    SetLogFileName(name);
    const auto list = files.load(name);
    if (list)
        for (int m = 0; m < list->Count(); ++m)
            if (list->line(m).trimmed().toString().toUpper() == QLatin1String("COMPASS SOLUTION OF BASELINE"))
                return true;
    return false;
}

} // namespace

void FindCompassBaselineFiles(TReaderContext& ctx, const QString& folder, QStringList& list)
{
    if (folder.isEmpty() || IsFolderEmpty(folder) || !QFileInfo(folder).isDir())
        return;
    QStringList listing = ctx.files.names(QStringLiteral("*.isb"));
    // Names already gathered by ctx.files are reused when it holds this same folder. Cleaning both
    // paths makes "/a/b/" equal to "/a/b".
    if (QDir::cleanPath(ctx.files.folder()) != QDir::cleanPath(folder)) {
        listing.clear();
        FindFilesRecursive(listing, folder, QStringLiteral("*.isb"));
    }
    // The caller's list may already hold names, so growth beyond this size, not a non-empty list,
    // shows that this call found something.
    const qsizetype before = list.size();
    auto examine = [&](const QStringList& names) {
        for (const QString& n : names)
            if (qualifies(ctx.files, n) && !list.contains(n))
                list << n;
    };
    examine(listing);
    // Climbing needs a listing with no .isb name at all. Names that exist but fail the title test
    // lead straight to the question below.
    if (listing.isEmpty()) {
        // The solution files often lie a few folders above the report: climb
        // as many levels as the folder is deep, less the first three, but
        // never to a folder right under the root or above the home folder.
        QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const int c = int(path.count(QLatin1Char('/')));
        // Example: /home/u/p/a/b/c has 6 slashes, giving 3 levels, so the search may reach
        // /home/u/p.
        const int levels = c <= 3 ? 1 : c == 4 ? 2 : c - 3;
        const QString home = QDir::cleanPath(QDir::homePath());
        for (int level = 0; level < levels && list.size() == before; ++level) {
            const QString parent = QFileInfo(path).absolutePath();
            // A folder right under the root (/tmp, /home) is no project's.
            if (parent == path || parent.count(QLatin1Char('/')) < 2 || path == home || home.startsWith(parent + QLatin1Char('/')))
                break;
            path = parent;
            if (IsFolderEmpty(path))
                continue;
            QStringList more;
            FindFilesRecursive(more, path, QStringLiteral("*.isb"));
            // The listing accumulates over the levels and is examined again each time; the
            // contains test in examine keeps duplicates out.
            listing << more;
            examine(listing);
        }
    }
    if (list.size() > before)
        return;
    if (!ctx.host.askYes(kCompassCaption, QStringLiteral("Không tìm thấy các file giải cạnh  \"có chọn thư mục giải cạnh để xử lý tiếp\"?")))
        return;
    const QString other = ctx.pickFolder ? ctx.pickFolder() : QString();
    if (other.isEmpty() || IsFolderEmpty(other))
        return;
    QStringList all;
    FindFilesRecursive(all, other, QStringLiteral("*.*"));
    examine(all);
}

void DocKLCOPM(TReaderContext& ctx, TGnssResults& r)
{
    QStringList files;
    FindCompassBaselineFiles(ctx, ctx.o.Efolder.trimmed(), files);
    if (files.isEmpty())
        return;
    // Created only when there are files, so an empty search leaves the results untouched.
    r.ListB1.emplace();
    for (const QString& file : files) {
        const auto loaded = ctx.files.load(file);
        if (!loaded)
            continue;
        SetLogFileName(file);
        const TReportLines L(loaded, file);
        double from[3] = {0, 0, 0}, to[3] = {0, 0, 0}, hFrom = 0, hTo = 0;
        QString t1, t2, ratio, rms;
        bool fixed = false;
        for (int m = 0; m < L.Count(); ++m) {
            const int n = L.columns(m);
            const QString c0 = L.col(m, 0).toUpper();
            if (L.columnsDC(m) > 2 && L.colDC(m, 0).toUpper() == QLatin1String("STATION")) {
                t1 = L.colDC(m, 1);
                t2 = L.colDC(m, 2);
            }
            // The value stands two columns after the label, hence the bound n - 3. The first ratio
            // found is kept.
            if (n >= 4 && ratio.isEmpty())
                for (int k = 1; k <= n - 3; ++k)
                    if (L.col(m, k).toUpper() == QLatin1String("RATIO")) {
                        ratio = L.col(m, k + 2);
                        break;
                    }
            if (L.trimmed(m).toUpper() == QLatin1String("FIX"))
                fixed = true;
            // Rows below this point are ignored until FIX has appeared. Afterwards a later block
            // overwrites an earlier one, so the last rms and coordinates win.
            if (!fixed)
                continue;
            if (n >= 4)
                for (int k = 1; k <= n - 2; ++k)
                    if (L.col(m, k).toUpper() == QLatin1String("RMS")) {
                        rms = L.col(m, k + 1);
                        break;
                    }
            // The two rows under this heading end with the heights of the FROM and TO stations.
            if (n >= 3 && L.col(m, 2).toUpper() == QLatin1String("WGS84_LAT.") && m + 3 < L.Count()) {
                if (L.columns(m + 1) >= 7 && L.col(m + 1, 0).toUpper() == QLatin1String("FROM"))
                    hFrom = numberOr0(L.last(m + 1));
                if (L.columns(m + 2) >= 7 && L.col(m + 2, 0).toUpper() == QLatin1String("TO"))
                    hTo = numberOr0(L.last(m + 2));
            }
            // The M in column 2 tells coordinate rows from other FROM and TO rows; the values
            // stand in columns 1, 3 and 5.
            if (n >= 7 && L.col(m, 2).toUpper() == QLatin1String("M") && (c0 == QLatin1String("FROM") || c0 == QLatin1String("TO"))) {
                double* p = c0 == QLatin1String("FROM") ? from : to;
                p[0] = numberOr0(L.col(m, 1));
                p[1] = numberOr0(L.col(m, 3));
                p[2] = numberOr0(L.col(m, 5));
            }
        }
        // Zero means "not read", so a file without FIX or with an incomplete pair of stations
        // gives no row.
        if (from[0] == 0 || from[1] == 0 || from[2] == 0 || to[0] == 0 || to[1] == 0 || to[2] == 0)
            continue;
        TTridocanhB1 b;
        b.T1 = t1;
        b.T2 = t2;
        b.DX = to[0] - from[0];
        b.DY = to[1] - from[1];
        b.DZ = to[2] - from[2];
        b.DH = hTo - hFrom;
        b.Pdop = MissingValue;
        double v = 0;
        b.Ratio = isNumber(ratio, &v) ? v : MissingValue;
        b.Rms = isNumber(rms, &v) ? v : MissingValue;
        if (ctx.o.shiftColumn) {
            const QFileInfo info(file);
            // The shift text is the end of the path without its extension: /data/AB012345.isb
            // gives "2345".
            const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
            if (stem.size() > 4)
                b.TT = stem.right(4);
        }
        r.ListB1->push_back(b);
    }
    auto& B1 = *r.ListB1;
    if (ctx.o.shiftColumn && ctx.o.sortByShift) {
        // The keys must be set before SortByShift runs.
        for (TTridocanhB1& b : B1)
            b.Id = ShiftKey(b.TT);
        SortByShift(B1);
    }
    // Two digits at least: index 8 becomes B09 and index 9 becomes B10.
    for (size_t i = 0; i < B1.size(); ++i)
        B1[i].Kyhieu = (i + 1 < 10 ? QStringLiteral("B0") : QStringLiteral("B")) + QString::number(i + 1);
}

} // namespace gnss_import
