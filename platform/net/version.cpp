#include "version.h"

#include <tuple>

namespace platform::net {

namespace {

// The first four parts of a dotted version; parsing stops at the first part
// that is not a number. Parts past the fourth are never looked at.
TVersionNumber parseVersionView(QStringView text)
{
    TVersionNumber v;
    uint16_t* parts[4] = {&v.Major, &v.Minor, &v.Release, &v.Build};
    const QStringView all = text.trimmed();
    qsizetype start = 0;
    for (int i = 0; i < 4 && start <= all.size(); ++i) {
        qsizetype dot = all.indexOf(u'.', start);
        if (dot < 0)
            dot = all.size();
        const QStringView piece = all.sliced(start, dot - start);
        bool ok = false;
        const uint value = piece.toUInt(&ok);
        if (!ok || piece.isEmpty())
            break;
        *parts[i] = uint16_t(value);
        start = dot + 1;
    }
    return v;
}

} // namespace

TVersionNumber ParseVersion(const QString& text)
{
    return parseVersionView(text);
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
QStringView valueViewIn(QStringView text, QStringView name)
{
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.first(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(eq + 1).trimmed();
        start = end + 1;
    }
    return {};
}

QString valueIn(QStringView text, QStringView name)
{
    return valueViewIn(text, name).toString();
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
    info.latest = parseVersionView(valueViewIn(decoded, u"LatestVersion"));
    info.latestText = versionText(info.latest);
    info.updateUrl = valueIn(decoded, u"UpdateURL");
    info.date = valueIn(decoded, u"DateUpdate");
    info.product = valueIn(decoded, u"ProductVersion");
    info.autoInstall = valueViewIn(decoded, u"Auto").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return info;
}

QString FileNameFromUrl(const QString& url)
{
    const int slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.mid(slash + 1);
}

} // namespace platform::net
