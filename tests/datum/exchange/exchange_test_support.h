#pragma once
// Helpers of the GPX and KML tests: temporary files, the outside readers
// (xmllint, ogrinfo, Python's zipfile) and the rows the writers get.

#include "datum/exchange/exchange.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace exchange_test {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

inline ToolRun runTool(const QString& program, const QStringList& args, const QStringList& environment = {})
{
    QProcess p;
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// xmllint's verdict: empty when well-formed, else its complaint.
inline QString xmllintComplaint(const QString& path)
{
    const ToolRun r = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    return r.exitCode == 0 && r.err.isEmpty() ? QString() : r.err + QStringLiteral(" (exit ") + QString::number(r.exitCode) + u')';
}

// A feature as ogrinfo lists it: its name field and the coordinates of its geometry.
struct OgrFeature {
    QString layer, name;
    QString geometry;  // "POINT", "LINESTRING", ...
    std::vector<std::vector<double>> coordinates;
};

// `skip`, when given, names GDAL drivers left out ("LIBKML" to have the
// plain KML driver read a file).
inline std::vector<OgrFeature> ogrFeatures(const QString& path, const QString& skip = {})
{
    const ToolRun r = runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path},
                              skip.isEmpty() ? QStringList() : QStringList{QStringLiteral("GDAL_SKIP=") + skip});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<OgrFeature> features;
    static const QRegularExpression feature(QStringLiteral("^OGRFeature\\((.*)\\):"));
    static const QRegularExpression name(QStringLiteral("^\\s+[Nn]ame \\(String\\) = (.*)$"));
    static const QRegularExpression geometry(QStringLiteral("^\\s+([A-Z]+)( Z)? \\((.*)\\)$"));
    for (const QString& line : r.out.split(u'\n')) {
        if (const auto m = feature.match(line); m.hasMatch()) {
            features.push_back(OgrFeature{m.captured(1), {}, {}, {}});
        } else if (const auto m = name.match(line); m.hasMatch() && !features.empty()) {
            features.back().name = m.captured(1);
        } else if (const auto m = geometry.match(line); m.hasMatch() && !features.empty()) {
            features.back().geometry = m.captured(1);
            for (const QString& tuple : m.captured(3).split(u',')) {
                std::vector<double> values;
                for (const QString& v : tuple.split(u' ', Qt::SkipEmptyParts))
                    values.push_back(v.toDouble());
                features.back().coordinates.push_back(values);
            }
        }
    }
    return features;
}

// A zip archive with the given members, made by Python's zipfile (an outside
// writer; it stores member names as given, "../x" included).
inline QString makeZip(const QTemporaryDir& dir, const QString& name, const std::vector<std::pair<QString, QByteArray>>& members)
{
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n");
    QStringList args{QStringLiteral("-c"), QString(), dir.filePath(name)};
    int i = 0;
    for (const auto& [member, bytes] : members) {
        const QString source = writeFile(dir, QStringLiteral("member%1.bin").arg(i), bytes);
        script += QStringLiteral("z.writestr(zipfile.ZipInfo(sys.argv[%1]), open(sys.argv[%2], 'rb').read())\n").arg(2 + 2 * i).arg(3 + 2 * i);
        args << member << source;
        ++i;
    }
    script += QStringLiteral("z.close()\n");
    args[1] = script;
    const ToolRun r = runTool(QStringLiteral("/usr/bin/python3"), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (int k = 0; k < i; ++k)
        QFile::remove(dir.filePath(QStringLiteral("member%1.bin").arg(k)));
    return dir.filePath(name);
}

inline datum::exchange::TExchangeRow row(const QString& name, double B, double L, const QString& height = {},
                                         const QString& mark = {})
{
    datum::exchange::TExchangeRow r;
    r.name = name;
    r.B = B;
    r.L = L;
    r.height = height;
    r.mark = mark;
    return r;
}

// One placemark's line of n tuples as short as KML allows ("3,7 ": about 4
// bytes a vertex), longitude i % 9 + 1 and latitude i / 9 % 9 + 1, ending
// with `tail` inside the coordinates.
inline QByteArray longKmlLine(qsizetype n, const QByteArray& tail = {})
{
    QByteArray kml = "<kml><Placemark><name>T</name><LineString><coordinates>";
    kml.reserve(n * 4 + 200);
    for (qsizetype i = 0; i < n; ++i) {
        kml += char('1' + i % 9);
        kml += ',';
        kml += char('1' + i / 9 % 9);
        kml += ' ';
    }
    kml += tail;
    kml += "</coordinates></LineString></Placemark></kml>";
    return kml;
}

inline QDateTime fixedStamp() { return QDateTime::fromString(QStringLiteral("2024-03-07T10:11:12Z"), Qt::ISODate); }

inline QString fixture(const QString& name)
{
    return QString(BRELKO_FIXTURES_DIR) + "/datum/exchange/" + name;
}

} // namespace exchange_test
