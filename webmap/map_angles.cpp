/*
 * Converts between radians and the angle texts people read and type. RatoGocS splits an angle into
 * degrees, minutes and rounded seconds, and AngleToText chooses between that and decimal degrees.
 * TextToAngle goes the other way and, in form 0, splits at the signs RatoGocS writes, so its texts
 * can be read back.
 */
#include "webmap/map_angles.h"

#include "platform/core/numtext.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace webmap {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::optional<int> wholeNumber(const QString& t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

QString RatoGocS(double radians, int decimals)
{
    double d = radians * 180.0 / kPi;
    if (!std::isfinite(d))
        return {};
    // whole turns say nothing of a direction, and beyond them no integer holds the degrees
    if (std::fabs(d) >= 360.0)
        d = std::fmod(d, 360.0);
    long D = long(std::trunc(d));
    long M = long(std::trunc((d - D) * 60.0));
    double S = ((d - D) * 60.0 - M) * 60.0;
    S = platform::roundHalfEven(S, decimals);
    // Rounding can lift 59.9999999 to 60, so the carry runs from seconds to minutes to degrees.
    if (S >= 60.0) {
        S -= 60.0;
        ++M;
    }
    if (S < 0)
        S = 0.0;
    if (M >= 60) {
        M -= 60;
        ++D;
    }
    // After the reduction above only a carry reaches 360: 359°59'59.9999999" becomes
    // 0°00'00.000000".
    if (D >= 360)
        D -= 360;
    QString s = platform::formatFixed(S, decimals);
    if (S < 10.0)
        s.prepend(u'0');
    return QString::number(D) + QStringLiteral("°") + QStringLiteral("%1").arg(M, 2, 10, QLatin1Char('0')) +
           QLatin1Char('\'') + s + QLatin1Char('"');
}

QString AngleToText(int decimals, int form, double radians)
{
    // Ten places for 6 decimals, as a millionth of a second is about 0.0000000003 degrees.
    if (form == 1)
        return platform::formatFixed(radians * 180.0 / kPi, decimals + 4) + QStringLiteral("°");
    return RatoGocS(radians, decimals);
}

std::optional<double> TextToAngle(const QString& text, int form)
{
    const QString t = text.trimmed();
    if (form == 1) {
        QString s = t;
        const int at = s.indexOf(QRegularExpression(QStringLiteral("[°◦]")));
        if (at >= 0)
            s.remove(at, 1);
        bool ok = false;
        const double deg = platform::parseDouble(s.trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        return deg * kPi / 180.0;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,°'\"]+"));
    const QStringList cols = t.split(separators, Qt::SkipEmptyParts);
    QString dText, mText, sText;
    if (cols.size() == 1) {
        const QString& p = cols[0];
        int dot = p.indexOf(u'.');
        if (dot < 0)
            dot = p.size();
        // Minutes and seconds take four digits before the point, so a degree digit needs a fifth.
        // 1050530.5 has its point at 7 and splits into 105, 05 and 30.5.
        if (dot < 5)
            return std::nullopt;  // no degrees part
        sText = p.mid(dot - 2);
        mText = p.mid(dot - 4, 2);
        dText = p.left(dot - 4);
    } else if (cols.size() >= 3) {
        dText = cols[0];
        mText = cols[1];
        sText = cols[2];
    } else {
        return std::nullopt;
    }
    const auto D = wholeNumber(dText), M = wholeNumber(mText);
    bool ok = false;
    const double S = platform::parseDouble(sText.trimmed(), &ok);
    if (!D || !M || !ok)
        return std::nullopt;
    return (*D + *M / 60.0 + S / 3600.0) * kPi / 180.0;
}

} // namespace webmap
