#include "network/plane_engine/result_files.h"

#include "common/names.h"

#include "platform/core/file_io.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <iterator>

namespace plane_engine {

using platform::formatFixed;

QString StripFileExt(const QString& path) { return StripPathExt(path); }

namespace {

// Appends `field` to `line`, with at least one blank between them.
void appendField(QString& line, const QString& field)
{
    if (!line.isEmpty() && !field.startsWith(QLatin1Char(' ')))
        line += QLatin1Char(' ');
    line += field;
}

// Blank-separated fields, not common's column rule: these are the engine's
// own files, written name first with blanks between the fields, and a point
// name may hold any character but a blank ("P{1}", "K-2,3"), which the
// column rule would cut apart.
//
// The first `want` fields of `line` into `out`, as views of it; the number
// found (at most `want`). The blanks are those of a regular expression's \s:
// space, tab, line feed, vertical tab, form feed and carriage return.
int firstColumns(QStringView line, QStringView* out, int want)
{
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    };
    int found = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (found < want) {
        while (i < n && blank(line[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !blank(line[i]))
            ++i;
        out[found++] = line.sliced(start, i - start);
    }
    return found;
}

QString baseName(const PlaneRun& run) { return StripFileExt(run.settings().fileName); }

} // namespace

QString FormatResultLine(const QString& name, double x, double y, double h, bool withHeight, bool fixed,
                         int lengthDecimals)
{
    QString line = name.trimmed();
    appendField(line, formatFixed(x, lengthDecimals, 14));
    appendField(line, formatFixed(y, lengthDecimals, 12));
    if (withHeight)
        appendField(line, formatFixed(h, lengthDecimals, 10));
    if (fixed)
        line += QStringLiteral(" *");
    return line;
}

void SaveLines(const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    QString error;
    if (!platform::writeTextFile(path, text, platform::TextEncoding::Legacy, &error))
        platform::fail(QStringLiteral("Không thể ghi vào tệp: [") + path + QStringLiteral("], ") + error);
}

void WriteResultFiles(PlaneRun& run)
{
    const SharedAdjustmentData& d = run.data;
    const int L = d.LengthDecimals;
    auto height = [&](int i) { return i < int(d.PointH.size()) ? d.PointH[i] : 0.0; };
    QStringList xyh, xy;
    for (int i = 1; i <= d.NewCount; ++i) {
        xyh << FormatResultLine(d.PointName[i], d.PointX[i], d.PointY[i], height(i), true, false, L);
        xy << FormatResultLine(d.PointName[i], d.PointX[i], d.PointY[i], 0, false, false, L);
    }
    for (int j = 1; j <= d.FixedCount; ++j) {
        const double h = height(d.FigureNewCount + j);
        xyh << FormatResultLine(d.FixedName[j], d.FixedX[j], d.FixedY[j], h, true, true, L);
        xy << FormatResultLine(d.FixedName[j], d.FixedX[j], d.FixedY[j], 0, false, true, L);
    }
    const QString base = baseName(run);
    SaveLines(base + QStringLiteral(".xyh"), xyh);
    SaveLines(base + QStringLiteral(".xy"), xy);
    run.host.writeAdjustedCoordinateReport(run, base + QStringLiteral("_THTD.rtf"));
}

void WriteResultFilesInOrder(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const int L = d.LengthDecimals;
    auto height = [&](int i) { return i < int(d.PointH.size()) ? d.PointH[i] : 0.0; };
    QStringList xyh, xy;
    for (int k = 1; k < int(d.OutputNames.size()); ++k) {
        const QString name = d.OutputNames[k].trimmed();
        double x = 0, y = 0, h = 0;
        bool fixed = false;
        for (int p = d.FigureNewCount + 1; p <= d.PointCount; ++p) {
            const int j = p - d.FigureNewCount;
            if (j < int(d.FixedName.size()) && d.FixedName[j].trimmed() == name) {
                x = d.FixedX[j];
                y = d.FixedY[j];
                h = height(p);
                fixed = true;
            }
        }
        for (int i = 1; i <= d.NewCount; ++i) {
            if (d.PointName[i].trimmed() == name) {
                x = d.PointX[i];
                y = d.PointY[i];
                h = height(i);
                fixed = false;
            }
        }
        xyh << FormatResultLine(name, x, y, h, true, fixed, L);
        xy << FormatResultLine(name, x, y, 0, false, fixed, L);
    }
    d.OutputNames.clear();
    d.OutputNameCount = 0;
    const QString base = baseName(run);
    SaveLines(base + QStringLiteral(".xyh"), xyh);
    SaveLines(base + QStringLiteral(".xy"), xy);
    run.host.writeAdjustedCoordinateReport(run, base + QStringLiteral("_THTD.rtf"));
}

void ReadHeightsFile(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const QString path = baseName(run) + QStringLiteral(".h");
    if (!QFileInfo::exists(path))
        return;
    platform::DecodedText text;
    QString error;
    if (!platform::readTextFile(path, &text, &error))
        platform::fail(QStringLiteral("Không đọc được tệp: ") + path + QStringLiteral(", ") + error);
    d.HeightFileName.assign(1, QString());
    d.HeightFileValue.assign(1, 0.0);
    d.HeightFileCount = 0;
    // The lines as views of the text, only a line's first two fields made;
    // the entries counted first, so the lists take exactly their room.
    size_t entries = 1;
    platform::forEachLine(text.text, [&](int, QStringView line) {
        QStringView cols[2];
        entries += firstColumns(line, cols, 2) == 2;
    });
    d.HeightFileName.reserve(entries);
    d.HeightFileValue.reserve(entries);
    // A name met again shares the text of its last entry (found by its hash
    // in a small table of recent names), so a file that gives a few names
    // over and over holds their text once.
    QString recent[256];
    platform::forEachLine(text.text, [&](int n, QStringView line) {
        QStringView cols[2];
        if (firstColumns(line, cols, 2) < 2)
            return;
        bool ok = false;
        double h = platform::parseDouble(cols[1], &ok);
        if (!ok) {
            if (run.askYes(QStringLiteral("UASTRINGLIST"), QStringLiteral("Dừng để xem và sửa không"))) {
                run.host.openFileAtLine(path, n);
                platform::fail(QStringLiteral("Đã dừng và mở lại"));
            }
            h = 0;
        }
        QString name = cols[0].toString().toUpper();
        QString& seen = recent[qHash(name) % std::size(recent)];
        if (seen == name)
            name = seen;
        else
            seen = name;
        d.HeightFileName.push_back(std::move(name));
        d.HeightFileValue.push_back(h);
        ++d.HeightFileCount;
    });
}

void AssignHeightsFromFile(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    d.PointH.assign(d.PointCount + 1, 0.0);
    // The file's last height of each name, found by a hash.
    QHash<QString, double> heights;
    heights.reserve(d.HeightFileCount);
    for (int k = 1; k <= d.HeightFileCount; ++k)
        heights.insert(d.HeightFileName[k].trimmed().toUpper(), d.HeightFileValue[k]);
    for (int i = 1; i <= d.PointCount; ++i) {
        const auto it = heights.constFind(d.PointName[i].trimmed().toUpper());
        if (it != heights.cend())
            d.PointH[i] = *it;
    }
}

void ReadApproxCoordinatesXy(PlaneRun& run)
{
    SharedAdjustmentData& d = run.data;
    const QString path = baseName(run) + QStringLiteral(".xy");
    platform::DecodedText text;
    QString error;
    if (!QFileInfo::exists(path) || !platform::readTextFile(path, &text, &error)) {
        run.host.setErrorText(QStringLiteral("Lỗi: Không có tệp tọa độ gần đúng ") + path);
        run.logError(run.host.errorText());
        run.showErrorBox(kPlaneCaption, run.host.errorText());
        run.StopBS();
    }
    d.PointX.resize(std::max<int>(d.PointX.size(), d.PointCount + 1), kNotComputed);
    d.PointY.resize(std::max<int>(d.PointY.size(), d.PointCount + 1), kNotComputed);
    std::vector<bool> found(d.NewCount + 1, false);
    // The new points by name (a name given twice: each of its points).
    QHash<QString, std::vector<int>> newPoints;
    for (int i = 1; i <= d.NewCount; ++i)
        newPoints[d.PointName[i].trimmed().toUpper()].push_back(i);
    platform::forEachLine(text.text, [&](int, QStringView line) {
        QStringView cols[3];
        if (firstColumns(line, cols, 3) < 3)
            return;
        bool okx = false, oky = false;
        const double x = platform::parseDouble(cols[1], &okx);
        const double y = platform::parseDouble(cols[2], &oky);
        if (!okx || !oky || !std::isfinite(x) || !std::isfinite(y))
            return;
        const auto named = newPoints.constFind(cols[0].toString().toUpper());
        if (named == newPoints.cend())
            return;
        for (int i : *named)
            if (!found[i]) {
                d.PointX[i] = x;
                d.PointY[i] = y;
                found[i] = true;
            }
    });
    QStringList missing;
    for (int i = 1; i <= d.NewCount; ++i)
        if (!found[i])
            missing << d.PointName[i].trimmed();
    if (!missing.isEmpty()) {
        run.host.setErrorText(QStringLiteral("Lỗi: Tệp tọa độ gần đúng không có điểm: ") + missing.join(QStringLiteral(", ")));
        run.logError(run.host.errorText());
        run.showErrorBox(kPlaneCaption, run.host.errorText());
        run.StopBS();
    }
}

} // namespace plane_engine
