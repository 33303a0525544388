/*
 * Computes what the main window needs at start-up and while it runs: scale factor, size and place,
 * page number, progress text, companion paths and wrapped hints. The functions keep no state
 * between calls; screen sizes, times and text measurement come in as arguments. The scale given to
 * startWindowGeometry is a divisor and must not be zero.
 */
#include "shell_rules.h"

#include "platform/core/ini_file.h"
#include "platform/core/numtext.h"
#include "platform/core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace shell {

// The 1.25 step takes in everything above 1 up to 1.375, so its interval is wider than the others.
// Above that the distance from 1.375 is counted in whole quarters: 1.7 gives floor(1.3) = 1 and so
// 1.75.
double snapScaleFactor(double r)
{
    if (r <= 1.0)
        return r;
    if (r < 1.375)
        return 1.25;
    if (r >= 2.875)
        return 3.0;
    // Quarters from 1.5 to 2.75, each covering [q - 0.125, q + 0.125).
    return 1.5 + 0.25 * std::floor((r - 1.375) / 0.25);
}

int readIniInteger(const platform::IniFile& ini, const QString& key, int fallback)
{
    return platform::settingInteger(ini.readString(QString::fromLatin1(kSettingsSection), key), fallback);
}

WindowGeometry startWindowGeometry(int storedWidth, int storedHeight, double scale,
                                   int screenWidth, int screenHeight)
{
    WindowGeometry g;
    g.width = int(platform::roundToInt(storedWidth * scale));
    g.height = int(platform::roundToInt(storedHeight * scale));
    // The minimum is tested in design units, after dividing the scale out again. A stored width of
    // 1000 at scale 1.5 gives 1500, which is 1000 in design units, so it is raised to 1905.
    if (platform::roundToInt(g.width / scale) < 1270)
        g.width = int(platform::roundToInt(1270 * scale));
    if (platform::roundToInt(g.height / scale) < 750)
        g.height = int(platform::roundToInt(750 * scale));
    // The offset turns negative: a 1905 wide window on a 1280 screen gets left = -627, which puts
    // its right edge at 1278. A screen size of 0 leaves the place unset.
    if (screenWidth > 0 && screenWidth < g.width)
        g.left = screenWidth - g.width - 2;
    if (screenHeight > 0 && screenHeight < g.height)
        g.top = screenHeight - g.height - 10;
    return g;
}

QRect fitToScreen(const QRect& wanted, const QRect& available, int titleBar)
{
    if (available.isEmpty())
        return wanted;
    // Half the height at most goes to the title bar, so at least one pixel is left for the client
    // and the bounds of the height clamp below stay in order.
    titleBar = std::clamp(titleBar, 0, available.height() / 2);
    const int width = std::clamp(wanted.width(), 1, available.width());
    const int height = std::clamp(wanted.height(), 1, available.height() - titleBar);
    // The place is limited after the size, because its upper bound uses the clamped width or
    // height. With 1040 available, a title bar of 30 and a height of 800, the top can be at most
    // 210 below the area's top.
    const int left = std::clamp(wanted.left(), available.left(), available.left() + available.width() - width);
    const int top = std::clamp(wanted.top(), available.top(), available.top() + available.height() - titleBar - height);
    return QRect(left, top, width, height);
}

int startPage(int stored) { return stored >= 9 ? 3 : stored; }

// The position in the list is the page number: startPage's 3 is the fourth caption.
QStringList pageCaptions()
{
    return {QStringLiteral("          "), QStringLiteral("Soạn thảo"), QStringLiteral("Bình đồ"),
            QStringLiteral("Bình sai mặt bằng"), QStringLiteral("Bình sai độ cao"), QStringLiteral("Tọa độ"),
            QStringLiteral("Chuyển tọa độ"), QStringLiteral("Trắc dọc trắc ngang"), QStringLiteral("Biên tập GPS"),
            QStringLiteral("Google maps"), QStringLiteral("Xem trang Web")};
}

QTime elapsedSince(const QTime& start, const QTime& now)
{
    // An invalid start counts as midnight. From 23:59:50 to 00:00:10 the difference is -86380000
    // ms, and the added day makes it 20 s. Whole days are lost.
    int ms = start.isValid() ? start.msecsTo(now) : now.msecsSinceStartOfDay();
    if (ms < 0)
        ms += 24 * 3600 * 1000;
    return QTime::fromMSecsSinceStartOfDay(ms);
}

std::optional<QString> mainformShowText(const QString& st1, int64_t idext, int64_t idextMax, const QTime& elapsed)
{
    const int64_t step = idextMax / 100;
    // Fewer than 100 steps give a step of 0, which would divide by zero in the remainder below;
    // such short runs show no progress.
    if (step <= 0)
        return std::nullopt;
    if (idext % step != 0)
        return std::nullopt;
    // 64-bit product: engines with tens of millions of steps must not overflow.
    const int64_t p = platform::roundToInt(double(idext * 100) / double(idextMax));
    // The percentage is already rounded, so one value can appear twice: with 250 steps, both step
    // 24 (9.6) and step 26 (10.4) give 10%.
    if (p % 10 != 0)
        return std::nullopt;
    const QString percent = idextMax < idext ? QString() : QString::number(p) + QLatin1Char('%');
    return st1 + QStringLiteral(" Thời gian: ") + elapsed.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(", ") + percent;
}

QString mainformShow1Text(const QString& st1, const QTime& elapsed)
{
    return st1 + QStringLiteral(" Thời gian: ") + elapsed.toString(QStringLiteral("hh:mm:ss"));
}

QString pageHintFilePath(const QString& drawing)
{
    const int slash = std::max(drawing.lastIndexOf(QLatin1Char('/')), drawing.lastIndexOf(QLatin1Char('\\')));
    const int dot = drawing.lastIndexOf(QLatin1Char('.'));
    // A missing dot or separator is -1, so a name without a dot is kept whole and a dot inside a
    // folder name is not taken for an extension.
    return (dot > slash ? drawing.left(dot) : drawing) + QStringLiteral(".64");
}

QString bareFileName(const QString& path) { return QFileInfo(path).fileName(); }

// A relative path is resolved against the current directory, so the result depends on it.
QString folderOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absolutePath()); }

} // namespace shell

namespace shell {

QStringList wrapHintParts(const QString& hint, const std::function<int(const QString&)>& width, int limit)
{
    if (hint.isEmpty() || width(hint) <= limit)
        return {hint};
    QStringList parts;
    QString line;
    qsizetype tail = 0;
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // With one pixel per character and a limit of 5, "ab cde fg" gives "ab ", "cde " and " fg".
    for (qsizetype i = 0; i < hint.size(); ++i) {
        const QChar c = hint.at(i);
        line += c;
        if (width(line) < limit)
            continue;
        if (isBlank(c)) {
            parts << line;
            line.clear();
            tail = i;
            continue;
        }
        qsizetype k = line.size() - 1;
        while (k >= 0 && !isBlank(line.at(k)))
            --k;
        if (k < 0)
            continue;
        parts << line.left(k + 1);
        // Turns the blank's place in the line into its index in the whole hint, where the last
        // part will start.
        tail = i - (line.size() - 1 - k);
        line = line.mid(k + 1);
    }
    parts << hint.mid(tail);
    return parts;
}

QString wrapHint(const QString& hint, const std::function<int(const QString&)>& width, int limit)
{
    return wrapHintParts(hint, width, limit).join(QStringLiteral("<br>"));
}

} // namespace shell
