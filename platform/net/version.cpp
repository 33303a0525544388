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

namespace {

// The value of the first "name = value" line of `text` (lines end at line
// feeds; blanks and carriage returns around the name and the value dropped),
// looked up in views of the text.
QString valueIn(QStringView text, QStringView name)
{
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.first(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(eq + 1).trimmed().toString();
        start = end + 1;
    }
    return {};
}

} // namespace

QString versionTextValue(const QByteArray& text, const QString& name)
{
    return valueIn(QString::fromUtf8(text), name);
}

VersionInfo parseVersionInfo(const QByteArray& text)
{
    // decoded once, each value looked up in the one text
    const QString decoded = QString::fromUtf8(text);
    VersionInfo info;
    info.latest = ParseVersion(valueIn(decoded, u"LatestVersion"));
    info.latestText = versionText(info.latest);
    info.updateUrl = valueIn(decoded, u"UpdateURL");
    info.date = valueIn(decoded, u"DateUpdate");
    info.product = valueIn(decoded, u"ProductVersion");
    info.autoInstall = valueIn(decoded, u"Auto").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return info;
}

QString FileNameFromUrl(const QString& url)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.mid(slash + 1);
}

} // namespace platform::net
