/*
 * Numbers the points of a foreign network file from 1 and cuts its route lines into such numbers.
 * Names are added in file order, since a point's number is its place in the table, and looking up
 * a number outside the table ends in a failure. The width code taken from route 1 stays with the
 * caller and sets how later packed lines are cut.
 */
#include "network/plane/foreign_points.h"

#include "common/column_rules.h"
#include "common/input_error_window.h"
#include "platform/core/errors.h"

#include <algorithm>

namespace plane {

void ForeignPointTable::add(QString name)
{
    const int n = seen.value(name);
    // Counted under the name as read, before any letter: the third "P1" finds n = 2 and becomes
    // "P1B". After the 27th the letter stays "Z".
    seen.insert(name, n + 1);
    if (n > 0) {
        if (name.size() >= 8)
            name = name.left(7);
        name += QChar(u'A' + std::min(n - 1, 25));
    }
    names << name;
}

QString ForeignPointTable::at(const QString& file, int lineIndex, int number) const
{
    if (number < 1 || number > size())
        BadForeignPointNumber(file, lineIndex, number);
    return names[number];
}

void BadForeignPointNumber(const QString& file, int lineIndex, int number)
{
    const QString text = QStringLiteral("Số hiệu điểm ") + QString::number(number) +
                         QStringLiteral(" không có trong bảng tên điểm, dòng: ") + QString::number(lineIndex + 1);
    if (platform::InputErrorWindow* w = inputErrorWindow())
        w->showFileAtLine(file, lineIndex + 1, text, true);
    platform::fail(text);
}

std::vector<int> RouteLinePoints(const QString& text, int routeIndex, QString* widthCode)
{
    QString line = text.trimmed();
    const int n = ColumnCountDC(line);
    std::vector<int> out;
    if (n >= 3) {
        for (int k = 2; k <= n; ++k)
            out.push_back(GetIntColumnDC(line, k));
        return out;
    }
    if (n == 2 && line.size() >= 12)
        line = QStringLiteral("001") + GetStrColumnDC(line, 2);
    else if (n != 1 || line.size() < 12)
        return out;
    if (routeIndex == 1)
        *widthCode = line.left(3);
    const int w = *widthCode == QStringLiteral("000") ? 4 : 3;
    // Slot 0 is the route number and a remainder shorter than w is dropped: "001002003004" gives
    // 2, 3, 4.
    const int slots = int(line.size()) / w;
    for (int s = 1; s < slots; ++s) {
        bool ok = false;
        const int v = ParseColumnInt(line.mid(s * w, w).trimmed(), &ok);
        // One unreadable field gives up the whole line, numbers already read included.
        if (!ok)
            return {};
        out.push_back(v);
    }
    return out;
}

QString ZeroPadded(int n, int width)
{
    const QString t = QString::number(n);
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}

} // namespace plane
