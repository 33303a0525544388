/*
 * Builds the lines of a levelling file from the run's fixed heights, height differences and
 * distances, and puts them on disk. The two line builders only read the shared data; the two
 * writers pass their result to WriteLevellingFile, which compares it with the file on disk, asks
 * where needed and writes. Both writers then empty FixedH and HeightDifference, so whatever needs
 * those lists has to run before them. Lists are read from index 1, and a short list yields zeros
 * or blank names instead of a read past its end.
 */
#include "network/plane_engine/checks/levelling_file.h"

#include "network/plane_engine/result_files.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QFileInfo>
#include <cmath>

namespace plane_engine::checks {

using plane_engine::NameList;
using plane_engine::PlaneRun;
using plane_engine::SharedAdjustmentData;

namespace {

const QChar kTab('\t');

double valueAt(const std::vector<double>& v, int i) { return i >= 0 && i < int(v.size()) ? v[i] : 0.0; }

// The criterion goes into the file as a whole number: "30mm" gives 30, and a text without a usable
// number gives 30 as well.
QString criterionField(const QString& text)
{
    const double ct = GetInFValue(text, 30.0);
    return QString::number(platform::roundToInt(ct));
}

// Linear search with an exact, case-sensitive comparison. The lowest number wins when a name
// occurs twice, and 0 means not found, because point numbers start at 1.
int pointNumberOf(const SharedAdjustmentData& d, const QString& name)
{
    for (int p = 1; p <= d.PointCount && p < int(d.PointName.size()); ++p)
        if (d.PointName[p] == name)
            return p;
    return 0;
}

} // namespace

double GetInFValue(const QString& text, double fallback)
{
    QString t = text;
    t.replace(QChar(','), QChar('.'));
    QString kept;
    // Units and blanks drop out here, so "12,5 mm" reaches the parser as "12.5".
    for (QChar c : t)
        if (c.isDigit() || c == QChar('.') || c == QChar('-') || c == QChar('+'))
            kept += c;
    bool ok = false;
    const double v = platform::parseDouble(kept, &ok);
    return ok && std::isfinite(v) ? v : fallback;
}

QStringList TraverseLevellingLines(const SharedAdjustmentData& d, const QString& title, const QString& criterionText,
                                   int lengthDecimals, const NameList& rowNames, int rowCount, int firstFixed,
                                   int lastFixed, int layoutCode)
{
    QStringList lines;
    lines << title;
    lines << QString::number(rowCount) + kTab + criterionField(criterionText) + kTab + QString::number(layoutCode);
    for (int j = firstFixed; j <= lastFixed; ++j)
        lines << (j < int(d.FixedName.size()) ? d.FixedName[j] : QString()) + kTab
                     + platform::formatFixed(valueAt(d.FixedH, j), lengthDecimals, 3);
    // Index 0 is unused, so size - 1 is the last usable row, and the smaller of the two keeps both
    // reads below in range. With rowCount 5 and lists that end at index 4, rows 1 to 4 get values
    // and row 5 only its name; an empty list gives -1 and leaves every row with its name alone.
    const int withValues = std::min<int>(int(d.HeightDifference.size()) - 1, int(d.DistanceValue.size()) - 1);
    for (int r = 1; r <= rowCount; ++r) {
        const QString name = r < int(rowNames.size()) ? rowNames[r] : QString();
        if (r <= withValues)
            lines << platform::formatFixed(d.HeightDifference[r], lengthDecimals, 8) + kTab
                         + platform::formatFixed(d.DistanceValue[r] / 1000.0, lengthDecimals, 3) + kTab + name;
        else
            // The last station has no distance of its own: its name closes the route.
            lines << name;
    }
    return lines;
}

QStringList NetworkLevellingLines(const SharedAdjustmentData& d, const QString& title, const QString& criterionText,
                                  int lengthDecimals, const NameList& routeTexts)
{
    QStringList lines;
    lines << title;
    lines << QString::number(d.FixedCount) + kTab + QString::number(d.DistanceCount) + kTab
                 + criterionField(criterionText) + kTab + QStringLiteral("2");
    for (int j = 1; j <= d.FixedCount; ++j)
        lines << (j < int(d.FixedName.size()) ? d.FixedName[j] : QString()) + kTab
                     + platform::formatFixed(valueAt(d.FixedH, j), lengthDecimals, 3);
    // One line per distance, its length divided by 1000 (1250 is written as 1.25 with the decimals
    // asked for). A missing height difference is written as 0.
    for (int k = 1; k <= d.DistanceCount; ++k) {
        const QString from = k < int(d.DistanceFromName.size()) ? d.DistanceFromName[k] : QString();
        const QString to = k < int(d.DistanceToName.size()) ? d.DistanceToName[k] : QString();
        lines << from + kTab + to + kTab + platform::formatFixed(valueAt(d.HeightDifference, k), lengthDecimals, 3) + kTab
                     + platform::formatFixed(valueAt(d.DistanceValue, k) / 1000.0, lengthDecimals, 3);
    }
    // Without routes the count line is left out too. With routes, a missing text still gives an
    // empty line, so the number of lines agrees with the count above them.
    if (d.RouteCount >= 1) {
        lines << QString::number(d.RouteCount);
        for (int r = 1; r <= d.RouteCount; ++r)
            lines << (r < int(routeTexts.size()) ? routeTexts[r] : QString());
    }
    return lines;
}

bool WriteLevellingFile(PlaneRun& run, const QString& path, const QStringList& lines)
{
    if (path.isEmpty())
        return false;
    // The last line is also ended with CR LF. This same string is compared with the file on disk,
    // so a change to the line ends makes an otherwise equal file count as different.
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (QFileInfo::exists(path)) {
        platform::DecodedText old;
        // Equal contents need neither a question nor a write. A file that cannot be read falls
        // through to the question like one that differs.
        if (platform::readTextFile(path, &old) && old.text == text)
            return true;
        // Anything else under that name may be a levelling document the user
        // keeps beside the plane data: replace it only when asked to.
        const QString question = QStringLiteral("Tệp ") + path
                                 + QStringLiteral(" đã có. Ghi đè bằng số liệu thủy chuẩn lượng giác của lưới mặt bằng?");
        run.host.setErrorText(question);
        if (!run.askYes(plane_engine::kPlaneCaption, question))
            return false;
    }
    QString error;
    if (!platform::writeTextFile(path, text, platform::TextEncoding::Legacy, &error)) {
        run.showErrorBox(plane_engine::kPlaneCaption,
                         QStringLiteral("Không thể ghi vào tệp: [") + path + QStringLiteral("], ") + error);
        return false;
    }
    return true;
}

void WriteTraverseLevellingFile(PlaneRun& run, const QString& criterionText, const NameList& rowNames, int rowCount,
                                int firstFixed, int lastFixed, int layoutCode)
{
    const QString path = plane_engine::StripFileExt(run.settings().fileName) + QStringLiteral(".dc");
    const QStringList lines = TraverseLevellingLines(run.data, run.settings().networkTitle, criterionText,
                                                     run.settings().lengthDecimals, rowNames, rowCount, firstFixed,
                                                     lastFixed, layoutCode);
    // An unnamed plane file has no place for the result, so nothing is written. The lists below
    // are emptied all the same, also after a refusal or a failed write.
    if (!run.settings().fileName.isEmpty())
        WriteLevellingFile(run, path, lines);
    run.data.FixedH.clear();
    run.data.HeightDifference.clear();
}

void WriteNetworkLevellingFile(PlaneRun& run, const QString& criterionText, const NameList& routeTexts,
                               const QString& fileName)
{
    const QStringList lines = NetworkLevellingLines(run.data, run.settings().networkTitle, criterionText,
                                                    run.settings().lengthDecimals, routeTexts);
    // The test is on the name of the plane data, while the target comes from the caller;
    // WriteLevellingFile turns down an empty target itself.
    if (!run.settings().fileName.isEmpty())
        WriteLevellingFile(run, fileName, lines);
    run.data.FixedH.clear();
    run.data.HeightDifference.clear();
}

// Decides for each end by its neighbour and keeps all names between. With A, B, C, D fixed and 1,
// 2 new, the names A B 1 2 C D give " B 1 2 C": A is followed by fixed B and D comes after fixed
// C, so both drop out. B 1 2 C is kept whole.
QString LevellingRouteText(const SharedAdjustmentData& d, const QStringList& names,
                           const std::function<int(const QString&)>& numberOf)
{
    const auto pointNumber = [&](const QString& name) { return numberOf ? numberOf(name) : pointNumberOf(d, name); };
    const int n = int(names.size());
    // New points are numbered 1..NewCount and fixed points after them. An unknown name has number
    // 0 and so counts as not fixed.
    const auto isFixed = [&](int p) { return p > d.NewCount; };
    QString text;
    for (int l = 0; l < n; ++l) {
        const int e = pointNumber(names[l]);
        if (l == 0) {
            // A route of a single name has no neighbour; 0 stands in for it, so the name stays if
            // it is a fixed point.
            const int f = n > 1 ? pointNumber(names[1]) : 0;
            if (isFixed(e) && !isFixed(f))
                text = names[l];
        } else if (l < n - 1) {
            text += QChar(' ') + names[l];
        } else {
            const int before = pointNumber(names[l - 1]);
            if (isFixed(e) && !isFixed(before))
                text += QChar(' ') + names[l];
        }
    }
    return text;
}

} // namespace plane_engine::checks
