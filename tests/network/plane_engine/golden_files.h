#pragma once
// Golden files of the plane reports: a test compares what it wrote with the
// file kept under tests/fixtures/network/plane_engine/golden/, byte for byte.
// Run a test with BRELKO_UPDATE_GOLDEN=1 to write the kept files anew (and
// review the difference before committing it).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace plane_engine::testing {

inline QString goldenPath(const QString& relative)
{
    return QString(BRELKO_FIXTURES_DIR) + "/network/plane_engine/golden/" + relative;
}

inline bool updatingGolden() { return qEnvironmentVariableIntValue("BRELKO_UPDATE_GOLDEN") == 1; }

// The first line that differs, for the failure message.
inline std::string firstDifference(const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> a = expected.split('\n'), b = actual.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : QByteArray("<end>");
        const QByteArray y = i < b.size() ? b[i] : QByteArray("<end>");
        if (x != y)
            return "line " + std::to_string(i + 1) + "\n  kept:    " + x.left(400).toStdString()
                   + "\n  written: " + y.left(400).toStdString();
    }
    return "same lines";
}

// Compares `actual` with the kept file `relative` (or writes it when updating).
inline void expectGolden(const QString& relative, const QByteArray& actual)
{
    const QString path = goldenPath(relative);
    if (updatingGolden()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(actual);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden file " << path.toStdString();
    const QByteArray expected = in.readAll();
    EXPECT_TRUE(expected == actual) << relative.toStdString() << " differs from its golden file: "
                                    << firstDifference(expected, actual);
}

// Compares the file `written` with the kept file `relative`.
inline void expectGoldenFile(const QString& relative, const QString& written)
{
    QFile in(written);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "not written: " << written.toStdString();
    expectGolden(relative, in.readAll());
}

} // namespace plane_engine::testing
