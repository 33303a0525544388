#pragma once
// The independent tools the Excel tests check against: xlrd reads a
// workbook (read_xls.py gives its cells as the texts our reader gives), and
// LibreOffice Calc converts files to and from Excel 97-2003
// (testing_support::convertWithOffice).

#include "platform/xls/xls_workbook.h"
#include "support/oracles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace xls_oracles {

// Every sheet of the file as xlrd reads it; `ok` false when xlrd refuses it.
inline std::vector<platform::xls::Sheet> readWithXlrd(const QString& path, bool* ok = nullptr)
{
    const auto p = testing_support::runPython(QString(BRELKO_SOURCE_DIR) + "/tests/platform/xls/read_xls.py", {path}, {path},
                                              {QStringLiteral("xlrd")}, QString(), std::chrono::seconds(120));
    if (ok)
        *ok = p.ok();
    else {
        EXPECT_TRUE(p.finished);
        EXPECT_EQ(p.exitCode, 0) << p.standardError.toStdString();
    }
    const QJsonArray sheets = QJsonDocument::fromJson(p.standardOutput).array();
    std::vector<platform::xls::Sheet> out;
    for (const auto& s : sheets) {
        platform::xls::Sheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const auto& r : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList line;
            for (const auto& c : r.toArray())
                line << c.toString();
            sheet.rows.push_back(line);
        }
        out.push_back(sheet);
    }
    return out;
}

} // namespace xls_oracles
