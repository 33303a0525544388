#include "version.h"

#include <QStringList>
#include <tuple>

namespace platform::net {

TVersionNumber ParseVersion(const QString& text)
{
    TVersionNumber v;
    uint16_t* parts[4] = {&v.Major, &v.Minor, &v.Release, &v.Build};
    const QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < pieces.size(); ++i) {
        bool ok = false;
        const uint value = pieces[i].toUInt(&ok);
        if (!ok || pieces[i].isEmpty())
            break;
        *parts[i] = uint16_t(value);
    }
    return v;
}

QString versionText(const TVersionNumber& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

bool isNewer(const TVersionNumber& a, const TVersionNumber& b)
{
    const auto key = [](const TVersionNumber& v) { return std::tuple(v.Major, v.Minor, v.Release, v.Build); };
    return key(a) > key(b);
}

QString versionTextValue(const QByteArray& text, const QString& name)
{
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

VersionInfo parseVersionInfo(const QByteArray& text)
{
    VersionInfo info;
    info.latest = ParseVersion(versionTextValue(text, QStringLiteral("LatestVersion")));
    info.latestText = versionText(info.latest);
    info.updateUrl = versionTextValue(text, QStringLiteral("UpdateURL"));
    info.date = versionTextValue(text, QStringLiteral("DateUpdate"));
    info.product = versionTextValue(text, QStringLiteral("ProductVersion"));
    info.autoInstall = versionTextValue(text, QStringLiteral("Auto")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return info;
}

QString FileNameFromUrl(const QString& url)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.mid(slash + 1);
}

} // namespace platform::net
