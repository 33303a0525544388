// The big tables' name cells are the escape (and the padding and cut) of the
// name, whatever letters it holds.

#include "network/plane_engine/reports/report_cells.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plane_engine;
using namespace plane_engine::reports;
using platform::report::padCut;
using platform::report::rtfEscape;

TEST(ReportCells, NameCellsEqualTheEscapeOfTheName)
{
    const QString names[] = {QString(), u"GPS-12"_qs, u"  DC 7 "_qs, u"A{1}"_qs, u"C:\\mốc"_qs, u"Mốc 15"_qs,
                             u"Mo\u0302\u0301c"_qs /* decomposed tone marks */, u"a\tb"_qs, u"x\ny"_qs,
                             u"DEL\u007F"_qs, u"\U0001F600"_qs, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs};
    for (const QString& name : names) {
        AccuracyText t;
        addEscapedName(t, name);
        EXPECT_EQ(t.text(), rtfEscape(name)) << name.toStdString();
        for (auto [n, m] : {std::pair{11, 16}, std::pair{17, 16}, std::pair{5, 5}, std::pair{0, 3}, std::pair{3, 0}}) {
            t.clear();
            addEscapedPadCut(t, name, n, m);
            EXPECT_EQ(t.text(), rtfEscape(padCut(name, n, m))) << name.toStdString() << " " << n << " " << m;
        }
    }
}

// A row of byte cells writes what the row of their texts writes, held by
// the table or streamed, with cells above ASCII (a raw letter, a lone
// surrogate), empty cells and fewer or more cells than the table has.
TEST(ReportCells, ByteRowsWriteWhatTheirTextsWrite)
{
    using platform::report::RtfTable;
    using platform::report::ReportDocument;
    const QList<QStringList> rows = {
        {u"1"_qs, u"GPS-01 "_qs, u"2300000.123"_qs},
        {u"2"_qs, u"Độ"_qs, QString(QChar(0xD800)) + u"x"_qs, QString()},
        {u"3"_qs},
        {u"4"_qs, u"\\cf1 12.5"_qs, u"\\'E0"_qs, u"a"_qs, u"b"_qs},
    };
    const auto table = [] {
        RtfTable t(platform::report::ruledTableStyle(), -284, 3000);
        t.setDataCells({platform::report::dataCell(1000), platform::report::dataCell(1000), platform::report::dataCell(1000)});
        return t;
    };
    const auto asBytes = [](ByteRow& row, const QStringList& texts) {
        row.clear();
        for (const QString& text : texts)
            row.add(text);
    };
    RtfTable heldTexts = table(), heldBytes = table();
    ByteRow row;
    for (const QStringList& texts : rows) {
        heldTexts.addRow(texts);
        asBytes(row, texts);
        row.addTo(heldBytes);
    }
    EXPECT_EQ(heldBytes.build(), heldTexts.build());
    QTemporaryDir dir;
    QByteArray written[2];
    for (int bytes = 0; bytes < 2; ++bytes) {
        const QString path = dir.filePath(QString::number(bytes));
        ASSERT_TRUE(ReportDocument::write(path, [&](ReportDocument& doc) {
            RtfTable t = table();
            t.begin(doc);
            for (const QStringList& texts : rows) {
                if (!bytes) {
                    t.addRow(texts);
                    continue;
                }
                asBytes(row, texts);
                row.addTo(t);
            }
            t.finish();
        }));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        written[bytes] = f.readAll();
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_TRUE(written[0].contains("GPS-01 "));
}
