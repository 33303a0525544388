// Excel 97-2003 exchange: what our writer produces is read back the same by
// our reader and by xlrd, Vietnamese text and numbers included.

#include "platform/xls/xls_grid.h"
#include "platform/xls/xls_workbook.h"
#include "support/oracles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Every sheet of the file as xlrd reads it.
std::vector<xls::Sheet> readWithXlrd(const QString& path)
{
    // The script prints JSON: an array of sheets, each with a name and rows of cells. The checks
    // below use EXPECT because a function that returns a value cannot hold an ASSERT, so a failed
    // run still returns. Output that is not a JSON array gives an empty vector, so callers must
    // assert the size before indexing.
    const auto p = testing_support::runPython(QString(BRELKO_SOURCE_DIR) + "/tests/platform/xls/read_xls.py", {path}, {path},
                                              {QStringLiteral("xlrd")}, QString(), std::chrono::seconds(60));
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.exitCode, 0) << p.standardError.toStdString();
    const QJsonArray sheets = QJsonDocument::fromJson(p.standardOutput).array();
    std::vector<xls::Sheet> out;
    for (const auto& s : sheets) {
        xls::Sheet sheet;
        sheet.name = s.toObject().value(QStringLiteral("name")).toString();
        for (const auto& r : s.toObject().value(QStringLiteral("rows")).toArray()) {
            QStringList line;
            // toString() gives an empty string for a JSON value that is not a string, so the
            // script has to deliver numbers already formatted as text.
            for (const auto& c : r.toArray())
                line << c.toString();
            sheet.rows.push_back(line);
        }
        out.push_back(sheet);
    }
    return out;
}

// Drops empty cells from the end only, since a sheet need not store them. Empty cells before a
// filled one stay, because they fix its column: {"A", "", ""} becomes {"A"}, but {"", "x"} keeps
// both.
QStringList trimmed(QStringList l)
{
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Compares cell by cell, ignoring how far each side pads its rows. A failed ASSERT leaves only
// this helper; the calling test goes on.
void expectSameCells(const GridModel& grid, const xls::Sheet& sheet)
{
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QStringList want = trimmed(grid.rowCells(r));
        // A sheet may end before the grid does. Rows it lacks count as blank, so they match only
        // if the grid's rows are blank too.
        const QStringList got = r < int(sheet.rows.size()) ? trimmed(sheet.rows[size_t(r)]) : QStringList();
        ASSERT_EQ(want, got) << "row " << r;
    }
    // Rows past the end of the grid are allowed, but must hold no text.
    for (size_t r = size_t(grid.rowCount()); r < sheet.rows.size(); ++r)
        EXPECT_TRUE(trimmed(sheet.rows[r]).isEmpty());
}

// GoogleTest builds a new fixture for each test, so each has its own directory, removed with its
// files afterwards. Tests can reuse file names without seeing each other's output.
struct XlsTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Fills a 6 by 6 grid with cases that are easy to lose: accented letters, negative numbers,
// number-like text, outer spaces, a quote mark and gaps between cells. Row 4 is left blank and row
// 5 has only its last cell, so both blank rows and leading empty cells must keep their place.
void fillSurveyGrid(GridModel& g)
{
    g.setColumnCount(6);
    g.setRowCount(6);
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Tọa độ X(m)"),
                      QStringLiteral("Tọa độ Y(m)"), QStringLiteral("H-Height(m)"), QStringLiteral("Ghi chú")});
    g.setRowCells(1, {QStringLiteral("1"), QStringLiteral("Mốc ĐC-1"), QStringLiteral("2345678.123"),
                      QStringLiteral("567890.456"), QStringLiteral("-12.5"), QStringLiteral("Đường Nguyễn Huệ")});
    // Texts that look like numbers but would change when read as one stay text.
    g.setRowCells(2, {QStringLiteral("2"), QStringLiteral("P09"), QStringLiteral("2345678.100"),
                      QStringLiteral("1e-07"), QStringLiteral("007"), QStringLiteral(" có dấu cách ")});
    g.setRowCells(3, {QStringLiteral("3"), QString(), QStringLiteral("0"), QString(), QStringLiteral("12°30'15\""),
                      QStringLiteral("Ấp Ở Ỹ ỹ ự")});
    g.setCell(5, 5, QStringLiteral("cuối"));
}

TEST_F(XlsTest, GridRoundTripsThroughOurReaderAndXlrd)
{
    GridModel g;
    fillSurveyGrid(g);
    QString error;
    ASSERT_TRUE(xls::exportGrid(g, path("a.xls"), QStringLiteral("Bảng tọa độ"), &error)) << error.toStdString();

    QStringList names;
    ASSERT_TRUE(xls::readSheetNames(path("a.xls"), &names, &error)) << error.toStdString();
    EXPECT_EQ(names, QStringList{QStringLiteral("Bảng tọa độ")});
    xls::Sheet ours;
    ASSERT_TRUE(xls::readSheet(path("a.xls"), QString(), &ours, &error)) << error.toStdString();
    expectSameCells(g, ours);

    const auto theirs = readWithXlrd(path("a.xls"));
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].name, QStringLiteral("Bảng tọa độ"));
    expectSameCells(g, theirs[0]);

    // Starts smaller than the sheet, so the import has to resize the grid. The rows are then
    // compared untrimmed, which also holds their width to six cells.
    GridModel back(2, 2);
    ASSERT_TRUE(xls::importGrid(back, path("a.xls"), QStringLiteral("Bảng tọa độ"), &error));
    EXPECT_EQ(back.rowCount(), 6);
    EXPECT_EQ(back.columnCount(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(back.rowCells(r), g.rowCells(r));
}

TEST_F(XlsTest, LibreOfficeOpensWhatWeWriteAndWeReadWhatItWrites)
{
    GridModel g;
    fillSurveyGrid(g);
    QString error;
    ASSERT_TRUE(xls::exportGrid(g, path("lo.xls"), QStringLiteral("Bảng tọa độ"), &error)) << error.toStdString();
    // Our workbook to tab-separated UTF-8 text through LibreOffice.
    const auto toText = testing_support::convertWithOffice({path("lo.xls")}, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76"),
                                                           dir.path());
    ASSERT_TRUE(toText.finished);
    QFile csv(path("lo.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << toText.standardError.toStdString();
    // Rows are matched to lines by index, so no line may vanish. The blank row 4 must still arrive
    // with its tabs: a wholly empty line would be skipped, leaving five lines and failing the size
    // check.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6);
    // Undoes CSV quoting. The carriage return goes first, as it would hide the closing quote of a
    // line's last cell. For example, "12°30'15""" loses its outer quotes, then the doubled quote
    // becomes one, giving 12°30'15".
    auto unquote = [](QString t) {
        t.remove(QLatin1Char('\r'));
        if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
            t = t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return t;
    };
    for (int r = 0; r < 6; ++r) {
        QStringList cells;
        // Splitting on every tab is enough here because no cell of the survey grid contains a tab
        // or a line break.
        for (const QString& c : lines[r].split(QLatin1Char('\t')))
            cells << unquote(c);
        // LibreOffice writes numbers in its own general form (1e-07 as
        // 0.0000001): those compare as numbers.
        const QStringList want = trimmed(g.rowCells(r)), got = trimmed(cells);
        ASSERT_EQ(got.size(), want.size()) << "row " << r;
        for (int c = 0; c < want.size(); ++c) {
            bool a = false, b = false;
            const double x = want[c].toDouble(&a), y = got[c].toDouble(&b);
            // Both sides must parse as numbers before they may differ in spelling. This also lets
            // 007 match 7; the exact text of such cells is checked by the round trip test above.
            if (a && b && x == y)
                continue;
            EXPECT_EQ(got[c], want[c]) << "row " << r << " column " << c;
        }
    }

    // A workbook LibreOffice wrote, read by us.
    ASSERT_TRUE(testing_support::convertWithOffice({path("lo.csv")}, QStringLiteral("xls"), path("lo2"),
                                                   QStringLiteral("Text - txt - csv (StarCalc):9,34,76"))
                    .finished);
    // The converted file keeps the base name lo and gets the new extension, inside the lo2
    // directory, so it does not overwrite the first workbook.
    xls::Sheet back;
    ASSERT_TRUE(xls::readSheet(dir.filePath(QStringLiteral("lo2/lo.xls")), 0, &back, &error)) << error.toStdString();
    ASSERT_GE(back.rows.size(), 6u);
    // value() returns an empty string past the end of a row, so a short row fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(back.rows[1].value(1), QStringLiteral("Mốc ĐC-1"));
    EXPECT_EQ(back.rows[1].value(5), QStringLiteral("Đường Nguyễn Huệ"));
    EXPECT_EQ(back.rows[1].value(4), QStringLiteral("-12.5"));
}

TEST_F(XlsTest, SeveralSheetsAndLongStringTablesAcrossContinueRecords)
{
    // Enough distinct strings that the shared string table spans several
    // records, one of them longer than a record, split inside its letters.
    xls::Sheet a{QStringLiteral("Bảng trị đo góc"), {}};
    for (int r = 0; r < 3000; ++r)
        a.rows.push_back({QStringLiteral("Điểm %1").arg(r), QString::number(r * 0.25), QStringLiteral("ư%1").arg(r % 7)});
    QString longText;
    // Cycles through three neighbouring letters from U+1EA1 on. None fits in one byte, so the text
    // takes 12000 bytes, more than the 8224 a BIFF8 record can hold.
    for (int i = 0; i < 6000; ++i)
        longText += QChar(u'ạ' + (i % 3));
    a.rows.push_back({longText});
    // The blank middle row and the empty first cell of the last row check that positions survive:
    // "x" must come back in row 2, column 1.
    xls::Sheet b{QStringLiteral("Bảng trị đo cạnh"), {{QStringLiteral("A"), QStringLiteral("B")}, {}, {QString(), QStringLiteral("x")}}};
    xls::Writer w;
    QString error;
    ASSERT_TRUE(w.addSheet(a, &error));
    ASSERT_TRUE(w.addSheet(b, &error));
    // The refused sheet must leave the writer usable: the save that follows has to succeed and
    // hold just two sheets.
    EXPECT_FALSE(w.addSheet(b, &error)) << "a name already taken";
    ASSERT_TRUE(w.save(path("b.xls"), &error)) << error.toStdString();

    const auto theirs = readWithXlrd(path("b.xls"));
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(theirs[0].name, a.name);
    EXPECT_EQ(theirs[1].name, b.name);
    ASSERT_EQ(theirs[0].rows.size(), a.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r)
        ASSERT_EQ(trimmed(theirs[0].rows[r]), trimmed(a.rows[r])) << r;
    EXPECT_EQ(trimmed(theirs[1].rows[2]), (QStringList{QString(), QStringLiteral("x")}));

    xls::Sheet ours;
    ASSERT_TRUE(xls::readSheet(path("b.xls"), 0, &ours, &error)) << error.toStdString();
    ASSERT_EQ(ours.rows.size(), a.rows.size());
    EXPECT_EQ(ours.rows.back().value(0), longText);
    EXPECT_EQ(ours.rows[2999], a.rows[2999]);
    // Reads into the sheet that still holds the first one's 3001 rows, so the old rows must be
    // replaced, not added to.
    ASSERT_TRUE(xls::readSheet(path("b.xls"), QStringLiteral("Bảng trị đo cạnh"), &ours, &error));
    EXPECT_EQ(trimmed(ours.rows[2]), (QStringList{QString(), QStringLiteral("x")}));
    EXPECT_FALSE(xls::readSheet(path("b.xls"), QStringLiteral("Không có"), &ours, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Không có trang")));
}

TEST_F(XlsTest, FullHeightSheetNeedsTheExtraFatIndex)
{
    // 65536 rows of numbers make a workbook of more than 109 FAT sectors.
    xls::Sheet s{QStringLiteral("Sheet1"), {}};
    s.rows.reserve(xls::kMaxRows);
    for (int r = 0; r < xls::kMaxRows; ++r)
        s.rows.push_back({QString::number(r), QString::number(r + 0.5), QString::number(-r), QString::number(r * 3),
                          QString::number(r * 7), QString::number(r + 1), QString::number(r + 2), QString::number(r + 3)});
    xls::Writer w;
    QString error;
    ASSERT_TRUE(w.addSheet(s, &error));
    const QByteArray bytes = w.workbookBytes();
    // A FAT sector of 512 bytes holds 128 entries, one per sector of the file, and the header has
    // room to list 109 of them. That covers 109 * 128 * 512 = 7143424 bytes; a larger workbook
    // needs further index sectors. Spread over 65536 rows this is 109 bytes a row, hence eight
    // numbers in each.
    EXPECT_GT(bytes.size(), 109 * 128 * 512);
    ASSERT_TRUE(w.save(path("c.xls"), &error));
    xls::Sheet ours;
    ASSERT_TRUE(xls::readSheet(path("c.xls"), 0, &ours, &error)) << error.toStdString();
    ASSERT_EQ(int(ours.rows.size()), xls::kMaxRows);
    EXPECT_EQ(ours.rows.back(), s.rows.back());
    EXPECT_EQ(ours.rows[12345], s.rows[12345]);

    s.rows.push_back({QStringLiteral("một dòng quá")});
    // A new writer, so that the refusal comes from row 65537 and not from the name Sheet1 being
    // taken already.
    xls::Writer tooBig;
    EXPECT_FALSE(tooBig.addSheet(s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("65536")));
}

TEST_F(XlsTest, UnreadableFilesSayWhy)
{
    QFile f(path("bad.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook at all");
    // Closing writes the buffered text to disk before the reader opens the file.
    f.close();
    QStringList names;
    QString error;
    EXPECT_FALSE(xls::readSheetNames(path("bad.xls"), &names, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Không đọc được tệp "))) << error.toStdString();
    EXPECT_FALSE(xls::readSheetNames(path("none.xls"), &names, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("không tìm thấy tệp")));
    GridModel g;
    // Excel does not allow a slash in a sheet name, so the export has to return false.
    EXPECT_FALSE(xls::exportGrid(g, path("x.xls"), QStringLiteral("a/b"), &error));
}

// A grid as wide and long as a sheet holds, with a few cells, is written at
// the size of its cells: each row's empty cells at its end are left out of
// the sheet made of it, not made by the million, and the cells read back.
TEST_F(XlsTest, AWideGridOfFewCellsMakesASheetOfItsCells)
{
    // The constructor and setCell take the column first, then the row, while setRowCells takes the
    // row. This grid has 250 columns and 65281 rows, and the last setCell below fills its far
    // corner.
    GridModel g(250, 65281);
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm")});
    g.setCell(0, 1, QStringLiteral("1"));
    g.setCell(3, 2, QStringLiteral("2345678.123"));
    g.setCell(249, 65280, QStringLiteral("cuối"));
    const xls::Sheet s = xls::sheetFromGrid(g, QStringLiteral("Bảng"));
    ASSERT_EQ(s.rows.size(), size_t(65281));
    size_t cells = 0;
    for (const QStringList& r : s.rows)
        cells += size_t(r.size());
    // The rows need 2, 1, 4 and 250 cells up to their last filled one, 257 in all, so the limit
    // leaves little slack. Keeping every empty cell would make 250 * 65281 = 16320250.
    EXPECT_LE(cells, size_t(260));
    QString error;
    ASSERT_TRUE(xls::exportGrid(g, path("wide.xls"), QStringLiteral("Bảng"), &error)) << error.toStdString();
    xls::Sheet back;
    ASSERT_TRUE(xls::readSheet(path("wide.xls"), 0, &back, &error)) << error.toStdString();
    expectSameCells(g, back);
}

} // namespace
