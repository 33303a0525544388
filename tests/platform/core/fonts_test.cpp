// The programs' font configuration gives the families the reports and forms
// name faces that hold every Vietnamese letter with its tones, as fontconfig
// itself answers (fc-match, fc-query).

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args, const QString& config)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True when the fontconfig charset text ("20-7e a0-17f ...") holds [first, last].
bool holds(const QString& charset, uint first, uint last)
{
    std::vector<std::pair<uint, uint>> ranges;
    for (const QString& part : charset.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        bool ok1 = false, ok2 = false;
        const uint a = ends[0].toUInt(&ok1, 16);
        const uint b = ends.size() > 1 ? ends[1].toUInt(&ok2, 16) : a;
        if (ok1 && (ends.size() == 1 || ok2))
            ranges.emplace_back(a, b);
    }
    for (uint c = first; c <= last; ++c) {
        bool found = false;
        for (const auto& [a, b] : ranges)
            found = found || (a <= c && c <= b);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

TEST(ProgramFonts, WindowsFamiliesGetFacesWithEveryVietnameseLetter)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty())
        GTEST_SKIP() << "fontconfig tools not installed";
    const QString config = QString(BRELKO_SOURCE_DIR) + "/resources/Fonts/fonts.conf";
    for (const char* family : {"Times New Roman", "Arial", "Courier New", "Tahoma"}) {
        const QString file =
            run(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), QString::fromLatin1(family)},
                config);
        ASSERT_FALSE(file.isEmpty()) << family;
        const QString charset = run(QStringLiteral("fc-query"), {QStringLiteral("-f"), QStringLiteral("%{charset}"), file}, config);
        // Ạ..ỹ, and Ă ă Đ đ Ơ ơ Ư ư
        EXPECT_TRUE(holds(charset, 0x1EA0, 0x1EF9)) << family << " -> " << file.toStdString();
        for (uint c : {0x102u, 0x103u, 0x110u, 0x111u, 0x1A0u, 0x1A1u, 0x1AFu, 0x1B0u})
            EXPECT_TRUE(holds(charset, c, c)) << family << " lacks U+" << std::hex << c;
    }
}
