/*
 * Turns the text of a control point list into points in memory and finds a point by what the user
 * typed. The archive reader only fetches the list's bytes and passes them to the parser, so one
 * set of line rules applies to both ways in. The lookup scans the resulting vector in list order.
 * Nothing is kept between calls.
 */
#include "webmap/control_points.h"

#include "common/column_rules.h"
#include "platform/archive/archive.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "platform/core/text_lines.h"

#include <QFileInfo>

#include <cmath>

namespace webmap {

namespace {
constexpr qint64 kMaxListBytes = qint64(64) << 20;
}

std::vector<TDiemBL> ParseControlPoints(const QByteArray& bytes)
{
    // The lines are walked as views of the text: a list of many lines that
    // are not points costs its text, not a string for each line.
    std::vector<TDiemBL> out;
    const QString text = platform::decodeText(bytes).text;
    ColumnLayout layout;
    size_t points = 0;
    // This pass only counts, so the vector is allocated once at its final size. Both passes must
    // use the same column rule and the same test.
    platform::forEachLine(text, [&](int, QStringView line) {
        ComputeColumns(line, ColumnRule::Normal, layout);
        points += layout.count == 3;
    });
    out.reserve(points);
    platform::forEachLine(text, [&](int, QStringView line) {
        ComputeColumns(line, ColumnRule::Normal, layout);
        if (layout.count != 3)
            return;
        TDiemBL p;
        p.Ten = layout.column(line, 0).toString();
        p.B = ParseColumnDouble(NumberText(layout.column(line, 1), ColumnRule::Normal), nullptr);
        p.L = ParseColumnDouble(NumberText(layout.column(line, 2), ColumnRule::Normal), nullptr);
        // Text that parses to NaN or infinity is stored as 0 too, so every point leaves with
        // finite coordinates.
        if (!std::isfinite(p.B)) p.B = 0.0;
        if (!std::isfinite(p.L)) p.L = 0.0;
        out.push_back(p);
    });
    return out;
}

std::vector<TDiemBL> ExtractPointArchive(const QString& archive, const QByteArray& password, QString* error)
{
    if (error)
        error->clear();
    if (!QFileInfo(archive).isFile())
        return {};
    try {
        platform::ZipArchive zip(archive, password);
        const auto member = zip.readMemberAtMost(QStringLiteral("WGS84.BL"), kMaxListBytes);
        if (!member) {
            if (error)
                *error = QStringLiteral("Tệp \"%1\" không có danh sách điểm khống chế.").arg(archive);
            return {};
        }
        return ParseControlPoints(*member);
    } catch (const platform::Failure& e) {
        if (error)
            *error = QStringLiteral("Không đọc được danh sách điểm khống chế \"%1\": %2").arg(archive, e.message());
    }
    return {};
}

long long LeadingNumber(const QString& text)
{
    long long n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Tested before multiplying: up to this limit n * 10 + 9 still fits, so the signed
        // arithmetic cannot overflow.
        if (n > (LLONG_MAX - 9) / 10)
            return LLONG_MAX;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

int FindControlPoint(const std::vector<TDiemBL>& points, const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return -1;
    const long long n = LeadingNumber(t);
    // Typing "12" finds "12A" through the number 12. "A5" has leading number 0, so it can match
    // only as a whole name.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].Ten == t || (n != 0 && LeadingNumber(points[i].Ten) == n))
            return int(i);
    return -1;
}

} // namespace webmap
