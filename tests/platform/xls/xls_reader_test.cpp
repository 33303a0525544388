// The Excel reader against xlrd, cell for cell, on workbooks of ours and of
// LibreOffice (long texts across CONTINUE records, full-height sheets,
// formulas, dates); on hand-made BIFF5 and mini-stream workbooks; and on
// damaged workbooks, which are refused with the message and nothing else.

#include "platform/xls/biff_workbook.h"
#include "platform/xls/compound_file.h"
#include "platform/xls/xls_workbook.h"
#include "tests/platform/xls/xls_oracles.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using xls_oracles::readWithXlrd;

namespace {

// Cuts empty cells from the end of a row only. Empty cells further in stay, because they hold the
// later ones in their columns: {"", "B1", ""} becomes {"", "B1"}.
QStringList trimmed(QStringList l)
{
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// All sheets of the workbook by our reader.
std::vector<xls::Sheet> readWithUs(const QString& path)
{
    xls::WorkbookReader reader;
    QString error;
    EXPECT_TRUE(reader.open(path, &error)) << error.toStdString();
    std::vector<xls::Sheet> out;
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        xls::Sheet s;
        EXPECT_TRUE(reader.readSheet(i, &s, &error)) << error.toStdString();
        // A sheet that failed to read is added as well, so positions in the result still match the
        // sheet numbers.
        out.push_back(s);
    }
    return out;
}

// Our reading and xlrd's, sheet for sheet and cell for cell; rows past the
// last cell with a value do not count.
void expectSameAsXlrd(const QString& path)
{
    const auto ours = readWithUs(path);
    // Called without the `ok` flag, so a workbook xlrd refuses is itself a test failure.
    const auto theirs = readWithXlrd(path);
    ASSERT_EQ(ours.size(), theirs.size()) << path.toStdString();
    for (size_t s = 0; s < ours.size(); ++s) {
        EXPECT_EQ(ours[s].name, theirs[s].name);
        std::vector<QStringList> a, b;
        for (const auto& r : ours[s].rows)
            a.push_back(trimmed(r));
        for (const auto& r : theirs[s].rows)
            b.push_back(trimmed(r));
        // Works only after the rows were trimmed: a row of nothing but empty cells has become an
        // empty list by now and can be dropped from the end. Empty rows in the middle stay and are
        // compared.
        while (!a.empty() && a.back().isEmpty())
            a.pop_back();
        while (!b.empty() && b.back().isEmpty())
            b.pop_back();
        ASSERT_EQ(a.size(), b.size()) << path.toStdString() << " sheet " << s;
        // ASSERT stops at the first row that differs. Once a reader loses its place, the rest of a
        // full-height sheet would differ too and flood the log.
        for (size_t r = 0; r < a.size(); ++r)
            ASSERT_EQ(a[r], b[r]) << path.toStdString() << " sheet " << s << " row " << r;
    }
}

// Gives exactly `length` UTF-16 units, cutting the last repeat short where needed: "abc" to length
// 5 is "abcab". The unit must not be empty, or the loop would not end.
QString repeated(const QString& unit, int length)
{
    QString s;
    while (s.size() < length)
        s += unit;
    return s.left(length);
}

// True only if the file opened and took the full count of bytes. It is closed when the function
// returns, so the caller can open the path at once.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---- Hand-made workbook streams.

struct Biff {
    // The bytes so far. The methods append in little-endian order whatever the machine, and return
    // the object, so that a chain of calls reads like the layout of a record.
    QByteArray data;
    Biff& u8(uint8_t v) { data.append(char(v)); return *this; }
    Biff& u16(uint16_t v) { char b[2]; qToLittleEndian(v, b); data.append(b, 2); return *this; }
    Biff& u32(uint32_t v) { char b[4]; qToLittleEndian(v, b); data.append(b, 4); return *this; }
    // Copies the bits of the double into an integer so that its bytes can be put in order like
    // those of any other number.
    Biff& f64(double v) { uint64_t b; std::memcpy(&b, &v, 8); char c[8]; qToLittleEndian(b, c); data.append(c, 8); return *this; }
    Biff& raw(const QByteArray& b) { data.append(b); return *this; }
    // Writes the characters alone. The count and the width flag before them are up to the caller.
    Biff& utf16(const QString& t) { for (QChar c : t) u16(c.unicode()); return *this; }
    // The row, column and format index that open a cell record. `xf` counts the 0x00E0 records of
    // the stream from 0.
    Biff& cell(uint16_t row, uint16_t column, uint16_t xf) { return u16(row).u16(column).u16(xf); }
};

// A workbook stream as a run of records, each a 2-byte type, a 2-byte length and the body.
struct Stream {
    QByteArray data;
    // The length leaves out the 4 header bytes, so a body starts 4 bytes after the stream's size
    // before the call. The builders below use this to find a field they fill in later. A body has
    // to stay under 65536 bytes.
    void record(uint16_t type, const Biff& body)
    {
        Biff head;
        head.u16(type).u16(uint16_t(body.data.size()));
        data.append(head.data).append(body.data);
    }
    void bof(uint16_t version, uint16_t kind) { record(0x0809, Biff().u16(version).u16(kind).u16(0).u16(1995)); }
    // Overwrites four bytes already written. A sheet's offset comes early in the stream but is
    // known only when the part before the sheet is finished.
    void patch32(qsizetype at, uint32_t v) { qToLittleEndian(v, data.data() + at); }
};

// A compound document whose one stream lives in the mini stream: sector 0
// the allocation table, 1 the directory, 2 the mini table, 3.. the mini
// stream itself.
QByteArray miniStreamDocument(QByteArray stream)
{
    // Taken before the padding, because the directory must give the stream's true length.
    const uint32_t size = uint32_t(stream.size());
    // Fills up to whole mini sectors: 130 bytes get 62 more and become 192. The outer remainder
    // keeps a stream of exactly 128 from getting 64 needless bytes.
    stream.append(QByteArray((64 - stream.size() % 64) % 64, '\0'));
    // Counted between the two paddings, so that the second one, which only fills the last 512-byte
    // sector, adds no mini sectors. A stream of 300 bytes gives 5 mini sectors in 1 container
    // sector.
    const uint32_t minis = uint32_t(stream.size() / 64);
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const uint32_t containers = uint32_t(stream.size() / 512);
    Biff h;
    h.raw(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).raw(QByteArray(16, '\0'));
    // 9 and 6 are the sector sizes as powers of two: 512 and 64 bytes.
    h.u16(0x3E).u16(3).u16(0xFFFE).u16(9).u16(6).raw(QByteArray(6, '\0'));
    // These fill bytes 40 to 75. The directory's start, sector 1, falls at byte 48, the 4096 below
    // which a stream is a mini stream at 56, and the mini table's start, sector 2, at 60.
    h.u32(0).u32(1).u32(1).u32(0).u32(4096).u32(2).u32(1).u32(0xFFFFFFFE).u32(0);
    // The list of allocation table sectors starts at byte 76. Its first entry names sector 0 and
    // the other 108 are unused, which brings the header to 512 bytes.
    h.u32(0);
    for (int i = 1; i < 109; ++i)
        h.u32(0xFFFFFFFF);
    Biff fat;
    // Entry n tells what follows sector n. The table marks itself, and the directory and the mini
    // table are chains of one sector that end at once.
    fat.u32(0xFFFFFFFD).u32(0xFFFFFFFE).u32(0xFFFFFFFE);
    // Container i is sector 3 + i, so its successor is 4 + i. With two containers entry 3 holds 4
    // and entry 4 ends the chain.
    for (uint32_t i = 0; i < containers; ++i)
        fat.u32(i + 1 < containers ? 4 + i : 0xFFFFFFFE);
    while (fat.data.size() < 512)
        fat.u32(0xFFFFFFFF);
    // Builds one directory entry of 128 bytes: 64 for the name, then its length, the type, the
    // links to other entries, and the start and length of the data. With its closing zero a name
    // has room for at most 31 characters.
    auto entry = [](const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t length) {
        Biff e;
        for (QChar c : name)
            e.u16(c.unicode());
        e.u16(0);
        e.data.append(QByteArray(64 - e.data.size(), '\0'));
        // The name's length is in bytes and counts the closing zero: "Workbook" gives 18. An
        // unused entry has 0.
        e.u16(uint16_t(name.isEmpty() ? 0 : 2 * (name.size() + 1))).u8(type).u8(1);
        e.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u32(child).raw(QByteArray(36, '\0')).u32(start).u32(length).u32(0);
        return e.data;
    };
    Biff dir;
    // The root entry owns the mini stream: it starts at sector 3 and is as long as all mini
    // sectors together. Its child link 1 leads to the workbook entry.
    dir.raw(entry(QStringLiteral("Root Entry"), 5, 1, 3, minis * 64));
    // The start counts mini sectors here, not sectors of the file.
    dir.raw(entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, size));
    // Two unused entries fill the sector, as 4 times 128 is 512.
    dir.raw(entry(QString(), 0, 0xFFFFFFFF, 0, 0)).raw(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    Biff miniFat;
    // The mini sectors follow one another, so each entry points to the next and the last ends the
    // chain. One table sector has room for 128 of them.
    for (uint32_t i = 0; i < minis; ++i)
        miniFat.u32(i + 1 < minis ? i + 1 : 0xFFFFFFFE);
    while (miniFat.data.size() < 512)
        miniFat.u32(0xFFFFFFFF);
    // The order of the parts is what gives the sectors their numbers: sector n starts at byte 512
    // + n * 512.
    return h.data + fat.data + dir.data + miniFat.data + stream;
}

// A small BIFF8 workbook: one sheet with shared strings, a number and a date.
QByteArray smallBiff8Stream()
{
    Stream s;
    s.bof(0x0600, 0x0005);
    s.record(0x0042, Biff().u16(1200));
    // Two cell formats, numbers 0 and 14. A cell with xf 1 is shown as a date, one with xf 0 as a
    // plain number.
    for (uint16_t format : {0, 14})
        s.record(0x00E0, Biff().u16(0).u16(format).raw(QByteArray(16, '\0')));
    // The 4 skips the record's header and lands on the sheet offset, the first field of the body.
    // It is written as 0 and filled in below.
    const qsizetype sheetOffsetAt = s.data.size() + 4;
    s.record(0x0085, Biff().u32(0).u8(0).u8(0).u8(6).u8(1).utf16(QStringLiteral("Bảng 1")));
    Biff sst;
    sst.u32(2).u32(2);
    // Seven characters of one byte each, then three of two bytes, as the flag 0 or 1 says. The
    // second string is "ĐC1", since U+0110 is Đ.
    sst.u16(7).u8(0).raw("Tram A1");
    sst.u16(3).u8(1).u16(0x0110).u16(0x0043).u16(0x0031);
    s.record(0x00FC, sst);
    s.record(0x000A, Biff());
    // Must come after the closing record of the first part and before the sheet's BOF: only then
    // is the stream's size the place where the sheet starts.
    s.patch32(sheetOffsetAt, uint32_t(s.data.size()));
    s.bof(0x0600, 0x0010);
    // The cells name their strings by index, here in reverse order, so a reader that handed them
    // out in turn would swap them. Column 1 has no record and must read as an empty text.
    s.record(0x00FD, Biff().cell(0, 0, 0).u32(1));
    s.record(0x00FD, Biff().cell(0, 2, 0).u32(0));
    s.record(0x0203, Biff().cell(1, 1, 0).f64(-0.125));
    // The 1 picks the date format, so this number reads as 15/03/2023 12:00:00.
    s.record(0x0203, Biff().cell(2, 0, 1).f64(45000.5));
    s.record(0x000A, Biff());
    return s.data;
}

// An Excel 5/95 workbook stream: 8-bit strings in the workbook's code page
// (here windows-1258, whose tone marks follow their letter), no shared
// strings, a chart sheet besides the worksheet; padded to stay out of the
// mini stream.
QByteArray biff5Stream()
{
    Stream s;
    s.bof(0x0500, 0x0005);
    s.record(0x0042, Biff().u16(1258));
    for (uint16_t format : {0, 14})
        s.record(0x00E0, Biff().u16(0).u16(format).raw(QByteArray(12, '\0')));
    const qsizetype sheetOffsetAt = s.data.size() + 4;
    // The length counts bytes, not letters: ô and its tone mark are two bytes that come out as the
    // single letter ổ.
    s.record(0x0085, Biff().u32(0).u8(0).u8(0).u8(3).raw("S\xF4\xD2"));          // "Sổ"
    // Its offset stays 0 and leads to no chart, so the reader has to pass over the entry by its
    // kind and not follow it.
    s.record(0x0085, Biff().u32(0).u8(0).u8(2).u8(8).raw("Bi\xEA\xD2u \xF0\xF4")); // a chart: no sheet of ours
    s.record(0x000A, Biff());
    s.patch32(sheetOffsetAt, uint32_t(s.data.size()));
    s.bof(0x0500, 0x0010);
    // The literal is split because the c after \xEC would be taken as a hex digit.
    s.record(0x0204, Biff().cell(0, 0, 0).u16(6).raw("M\xF4\xEC" "c 1"));         // "Mốc 1"
    s.record(0x0203, Biff().cell(0, 1, 0).f64(2345678.123));
    // A number packed into 32 bits: bit 1 says that the upper 30 bits are an integer, and bit 0
    // that the value is to be divided by 100. So 42 comes with flag 2, and -1234 with flag 3 reads
    // as -12.34.
    s.record(0x027E, Biff().cell(1, 0, 0).u32((42u << 2) | 2));
    s.record(0x027E, Biff().cell(1, 1, 0).u32((uint32_t(-1234) << 2) | 3));      // -12.34
    // One record for several cells: row 2 from column 0, then a format and a packed number per
    // cell, and the last column, 1, at the end. The second cell uses the date format, so 45000
    // reads as 15/03/2023.
    s.record(0x00BD, Biff().u16(2).u16(0).u16(0).u32((7u << 2) | 2).u16(1).u32((45000u << 2) | 2).u16(1));
    // The last byte tells a truth value (0) from an error (1): this cell is TRUE and the next one
    // #DIV/0!.
    s.record(0x0205, Biff().cell(3, 0, 0).u8(1).u8(0));
    s.record(0x0205, Biff().cell(3, 1, 0).u8(0x07).u8(1));
    // A formula whose result is a text. The 0xFFFF at the end of the 8-byte result says it is no
    // number, and the text comes in the record right after, so nothing may be put between the two.
    s.record(0x0006, Biff().cell(4, 0, 0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0));
    s.record(0x0207, Biff().u16(5).raw("\xD0i\xEA\xD2m"));                         // "Điểm"
    s.record(0x000A, Biff());
    if (s.data.size() < 4096)
        s.data.append(QByteArray(4096 - s.data.size(), '\0'));
    return s.data;
}

// Each test gets a fixture object of its own, and with it a fresh directory that is removed
// afterwards, so equal file names in different tests do not meet.
struct XlsReaderTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// ---- Workbooks of ours.

TEST_F(XlsReaderTest, OurWorkbooksReadAsXlrdReadsThem)
{
    // Cells longer than a record, one of each kind of character width, and
    // cells after them: a reader that loses its place in the string table
    // garbles every later cell.
    xls::Sheet longCells{QStringLiteral("Ô dài"), {}};
    longCells.rows.push_back({QStringLiteral("TT"), QStringLiteral("Nội dung"), QStringLiteral("Ghi chú")});
    // Each length gives two rows, one of text that needs two bytes a character and one that fits
    // in one. The short cell after the long one shows whether the reader kept its place. An Excel
    // cell holds at most 32767 characters.
    for (int length : {9001, 10001, 32767}) {
        longCells.rows.push_back({QString::number(length), repeated(QStringLiteral("Đường Nguyễn Huệ ạ "), length),
                                  QStringLiteral("sau %1").arg(length)});
        longCells.rows.push_back({QString::number(length + 1), repeated(QStringLiteral("abcdefghij"), length),
                                  QStringLiteral("tiếp %1").arg(length)});
    }
    for (int r = 0; r < 300; ++r)
        longCells.rows.push_back({QStringLiteral("Điểm %1").arg(r), QString::number(r * 0.25)});
    xls::Sheet tall{QStringLiteral("65536 dòng"), {}};
    // The texts repeat after 977 rows, so many cells share a string, and two rows out of three end
    // in an empty cell.
    for (int r = 0; r < xls::kMaxRows; ++r)
        tall.rows.push_back({QString::number(r), QStringLiteral("P%1").arg(r % 977), QString::number(r + 0.5),
                             r % 3 == 0 ? QStringLiteral("Đ%1").arg(r) : QString()});
    xls::Writer w;
    QString error;
    ASSERT_TRUE(w.addSheet(longCells, &error));
    ASSERT_TRUE(w.addSheet(tall, &error));
    ASSERT_TRUE(w.save(path(QStringLiteral("ours.xls")), &error)) << error.toStdString();

    // Agreement with xlrd alone would not notice a workbook that was written wrongly but read
    // alike by both, so the rows are also compared with what went in.
    expectSameAsXlrd(path(QStringLiteral("ours.xls")));
    const auto ours = readWithUs(path(QStringLiteral("ours.xls")));
    ASSERT_EQ(ours.size(), 2u);
    for (size_t r = 0; r < longCells.rows.size(); ++r)
        ASSERT_EQ(trimmed(ours[0].rows[r]), longCells.rows[r]) << r;
    // The last row, 65535, divides by 3 and so has its fourth cell filled, at the far corner of
    // the sheet.
    ASSERT_EQ(int(ours[1].rows.size()), xls::kMaxRows);
    EXPECT_EQ(ours[1].rows.back(), trimmed(tall.rows.back()));
}

// ---- Workbooks of LibreOffice Calc.

TEST_F(XlsReaderTest, LibreOfficeWorkbooksReadAsXlrdReadsThem)
{
    // Tab-separated sources: long cells (shared strings across CONTINUE
    // records) and a full-height sheet; and a spreadsheet with formulas,
    // dates, times and booleans.
    QString longText = QStringLiteral("TT\tNội dung\tGhi chú\n");
    for (int length : {9001, 10001, 32767}) {
        longText += QStringLiteral("%1\t%2\tsau %1\n").arg(length).arg(repeated(QStringLiteral("Đường Nguyễn Huệ ạ "), length));
        longText += QStringLiteral("%1\t%2\ttiếp %1\n").arg(length + 1).arg(repeated(QStringLiteral("abcdefghij"), length));
    }
    for (int r = 0; r < 200; ++r)
        longText += QStringLiteral("%1\tĐiểm %1\t%1.25\n").arg(r);
    QString tallText;
    for (int r = 0; r < xls::kMaxRows; ++r)
        tallText += QStringLiteral("%1\tP%2\t%1.5\t%3\n").arg(r).arg(r % 977).arg(r % 3 == 0 ? QStringLiteral("Đ%1").arg(r) : QString());
    ASSERT_TRUE(writeBytes(path(QStringLiteral("long.csv")), longText.toUtf8()));
    ASSERT_TRUE(writeBytes(path(QStringLiteral("tall.csv")), tallText.toUtf8()));
    QFile::copy(testing_support::fixture(QStringLiteral("platform/xls/calc_cells.fods")), path(QStringLiteral("calc_cells.fods")));
    // The filter options name the tab (9) as the separator and the double quote (34) as the text
    // mark, since the files hold tabs in spite of their .csv names. The spreadsheet is converted
    // apart because these options are for text files.
    ASSERT_TRUE(testing_support::convertWithOffice({path(QStringLiteral("long.csv")), path(QStringLiteral("tall.csv"))},
                                                   QStringLiteral("xls"), path(QStringLiteral("lo")),
                                                   QStringLiteral("Text - txt - csv (StarCalc):9,34,76"))
                    .ok());
    ASSERT_TRUE(testing_support::convertWithOffice({path(QStringLiteral("calc_cells.fods"))}, QStringLiteral("xls"),
                                                   path(QStringLiteral("lo")))
                    .ok());

    for (const char* name : {"lo/long.xls", "lo/tall.xls", "lo/calc_cells.xls"})
        expectSameAsXlrd(path(QString::fromLatin1(name)));

    const auto longBook = readWithUs(path(QStringLiteral("lo/long.xls")));
    ASSERT_EQ(longBook.size(), 1u);
    // One heading, two rows for each of the three lengths and 200 short rows make 207. Rows 5 and
    // 6 are therefore the pair of length 32767.
    ASSERT_EQ(longBook[0].rows.size(), 207u);
    EXPECT_EQ(longBook[0].rows[5].value(1), repeated(QStringLiteral("Đường Nguyễn Huệ ạ "), 32767));
    EXPECT_EQ(longBook[0].rows[6].value(1), repeated(QStringLiteral("abcdefghij"), 32767));
    EXPECT_EQ(longBook[0].rows[6].value(2), QStringLiteral("tiếp 32768"));
    EXPECT_EQ(longBook[0].rows.back(), (QStringList{QStringLiteral("199"), QStringLiteral("Điểm 199"), QStringLiteral("199.25")}));
    const auto tallBook = readWithUs(path(QStringLiteral("lo/tall.xls")));
    ASSERT_EQ(int(tallBook[0].rows.size()), xls::kMaxRows);
    // 65535 = 67 * 977 + 76, hence P76.
    EXPECT_EQ(tallBook[0].rows.back(), (QStringList{QStringLiteral("65535"), QStringLiteral("P76"),
                                                    QStringLiteral("65535.5"), QStringLiteral("Đ65535")}));

    const auto cells = readWithUs(path(QStringLiteral("lo/calc_cells.xls")));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].name, QStringLiteral("Sổ đo"));
    EXPECT_EQ(cells[0].rows[0], (QStringList{QStringLiteral("Tên điểm"), QStringLiteral("2345678.123"), QStringLiteral("-12.5"),
                                             QStringLiteral("1e-07"), QStringLiteral("42")}));
    EXPECT_EQ(cells[0].rows[1].mid(0, 3), (QStringList{QStringLiteral("15/03/2023"), QStringLiteral("15/03/2023 18:30:05"),
                                                       QStringLiteral("07:05:09")}));
    // The results of formulas, not their source. The second is twice the 2345678.123 of the first
    // row.
    const QStringList formulas = cells[0].rows[2];
    ASSERT_EQ(formulas.size(), 7);
    EXPECT_EQ(formulas[0], QStringLiteral("Tên điểm 1"));
    EXPECT_EQ(formulas[1], QStringLiteral("4691356.246"));
    EXPECT_EQ(formulas[2], QStringLiteral("TRUE"));
    EXPECT_EQ(formulas[3], QStringLiteral("#DIV/0!"));
    // A formula that gives an empty text still takes up its column. If it were dropped, the checks
    // after it would look at the wrong cells.
    EXPECT_EQ(formulas[4], QString());
    EXPECT_EQ(formulas[5], repeated(QStringLiteral("ạb"), 9000) + QStringLiteral("x")); // a STRING record with CONTINUE
    // The cell after the long text shows that the reader found the next record.
    EXPECT_EQ(formulas[6], QStringLiteral("sau công thức dài"));
    EXPECT_EQ(trimmed(cells[1].rows[0]), (QStringList{QString(), QStringLiteral("B1")}));
}

// ---- Hand-made workbooks.

TEST_F(XlsReaderTest, Biff5WorkbookInItsCodePage)
{
    ASSERT_TRUE(writeBytes(path(QStringLiteral("b5.xls")), xls::writeCompoundFile(QStringLiteral("Book"), biff5Stream())));

    const auto ours = readWithUs(path(QStringLiteral("b5.xls")));
    // The stream lists two sheets, but the chart does not count.
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].name, QStringLiteral("Sổ"));
    const std::vector<QStringList> want = {
        {QStringLiteral("Mốc 1"), QStringLiteral("2345678.123")},
        {QStringLiteral("42"), QStringLiteral("-12.34")},
        {QStringLiteral("7"), QStringLiteral("15/03/2023")},
        {QStringLiteral("TRUE"), QStringLiteral("#DIV/0!")},
        {QStringLiteral("Điểm")},
    };
    // Compared without trimming, so the reader must not pad the rows: the last one has one cell
    // although others have two.
    EXPECT_EQ(ours[0].rows, want);
    // xlrd keeps the code page's separate tone marks; composed, its cells are ours.
    const auto theirs = readWithXlrd(path(QStringLiteral("b5.xls")));
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].name.normalized(QString::NormalizationForm_C), ours[0].name);
    ASSERT_EQ(theirs[0].rows.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r)
        for (int c = 0; c < want[r].size(); ++c)
            EXPECT_EQ(theirs[0].rows[r].value(c).normalized(QString::NormalizationForm_C), want[r][c]) << r << " " << c;
}

// Runs the hand-made document through both readers, then checks the exact cells, so that a mistake
// common to both would show.
TEST_F(XlsReaderTest, StreamInTheMiniStream)
{
    // A workbook stream under 4096 bytes lives in 64-byte mini sectors.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("mini.xls")), miniStreamDocument(smallBiff8Stream())));
    expectSameAsXlrd(path(QStringLiteral("mini.xls")));
    const auto ours = readWithUs(path(QStringLiteral("mini.xls")));
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].name, QStringLiteral("Bảng 1"));
    // The first row has its strings in the order of the cells, not of the table, with the gap at
    // column 1 kept.
    const std::vector<QStringList> want = {
        {QStringLiteral("ĐC1"), QString(), QStringLiteral("Tram A1")},
        {QString(), QStringLiteral("-0.125")},
        {QStringLiteral("15/03/2023 12:00:00")},
    };
    EXPECT_EQ(ours[0].rows, want);
}

// A whole number gives a date, one with a fraction a date and a time, and one below 1 a time
// alone. An empty text means that the number has no date to show.
TEST(XlsDates, SerialNumbersAsTexts)
{
    struct Case {
        double serial;
        // Counts from 1 January 1904, which is 1462 days fewer than the usual count: 43538.5 here
        // is the same moment as 45000.5 there.
        bool date1904;
        const char* text;
    };
    // Checked against xlrd's xldate_as_tuple.
    const Case cases[] = {
        {45000, false, "15/03/2023"},
        {45000.5, false, "15/03/2023 12:00:00"},
        {0.5, false, "12:00:00"},
        {0.0, false, "00:00:00"},
        {0.99999999, false, ""},               // rounds up to day 1, before March 1900
        {61, false, "01/03/1900"},
        {60, false, ""},                       // 29 February 1900 never was
        {1, false, ""},
        {1, true, "02/01/1904"},
        {43538.5, true, "15/03/2023 12:00:00"},
        {2958465.99999, false, "31/12/9999 23:59:59"},
        {2958466, false, ""},
        {-1, false, ""},
        {45000 + 2 / 86400.0, false, "15/03/2023 00:00:02"},
        {45000 + 86399.6 / 86400.0, false, "16/03/2023"}, // rounds up to the next day
    };
    // Times round to the nearest second, and the date must follow. 86399.6 seconds become 86400,
    // which is midnight of the next day and so prints without a time. 0.99999 of a day is 86399.1
    // seconds and stays at 23:59:59 on the last day of 9999.
    for (const Case& c : cases)
        EXPECT_EQ(xls::excelDateText(c.serial, c.date1904), QString::fromLatin1(c.text)) << c.serial;
}

// A format shows a date if it has a date or time letter that counts. Letters in quotes, in square
// brackets or after a backslash do not: the y of "Ngày", the d of [Red] and \d are passed over.
// [h]:mm is still a time because of the mm outside the brackets.
TEST(XlsDates, WhichFormatsShowDates)
{
    struct Case {
        const char* format;
        bool date;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", true},        {"[$-42A]dd/mm/yyyy", true}, {"hh:mm:ss", true},
        {"General", false},          {"0.00", false},             {"#,##0.000", false},
        {"\"Ngày\" 0", false},       {"[Red]0.00", false},        {"yyyy\"năm\"", true},
        {"0.00E+00", false},         {"@", false},                {"mm:ss.0", true},
        {"[h]:mm", true},            {"\\d0", false},             {"[", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xls::isDateFormatText(QString::fromUtf8(c.format)), c.date) << c.format;
    // A format of the longest a record holds, brackets never closed.
    EXPECT_FALSE(xls::isDateFormatText(QString(65535, u'[')));
    // The first closing bracket ends the whole run of opening ones, so the dd after it counts.
    // Looking for a closing bracket anew from each of the last 30000 would take some 450 million
    // steps.
    EXPECT_TRUE(xls::isDateFormatText(QString(30000, u'[') + QStringLiteral("]dd") + QString(30000, u'[')));
}

TEST_F(XlsReaderTest, FilesThatCannotBeOpenedSayWhy)
{
    QStringList names;
    QString error;
    EXPECT_FALSE(xls::readSheetNames(path(QStringLiteral("none.xls")), &names, &error));
    EXPECT_EQ(error, QStringLiteral("Không đọc được tệp ") + path(QStringLiteral("none.xls")) + QStringLiteral(": không tìm thấy tệp"));
    // A folder exists but cannot be opened as a file, which brings out the other of the two
    // reasons.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xls")));
    EXPECT_FALSE(xls::readSheetNames(path(QStringLiteral("folder.xls")), &names, &error));
    EXPECT_EQ(error, QStringLiteral("Không đọc được tệp ") + path(QStringLiteral("folder.xls")) + QStringLiteral(": không mở được tệp"));
    // Neither failure may leave names in the caller's list.
    EXPECT_TRUE(names.isEmpty());
}

// ---- Damaged workbooks.

uint32_t word(const QByteArray& b, qsizetype at) { return qFromLittleEndian<uint32_t>(b.constData() + at); }
// Writes in place at a file offset, and all four bytes must lie within the array. data() first
// gives a shared array its own copy, so changing one made from `good` leaves `good` as it was.
void setWord(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }
void setHalf(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian(v, b.data() + at); }

// The file offset of the first record of `type` in the workbook stream
// (which our writer puts in sectors 0.. at offset 512) from `from` on.
qsizetype recordAt(const QByteArray& file, uint16_t type, qsizetype from = 512)
{
    // Steps from header to header, so `from` must be the start of a record, or lengths would be
    // read out of the middle of data. The bound makes sure a whole header is there to read.
    for (qsizetype at = from; at + 4 <= file.size();) {
        const uint16_t t = qFromLittleEndian<uint16_t>(file.constData() + at);
        const uint16_t n = qFromLittleEndian<uint16_t>(file.constData() + at + 2);
        if (t == type)
            return at;
        // The length does not count the header: a body of 16 bytes moves on by 20.
        at += 4 + n;
    }
    // The failure is recorded here, and the 0 only lets the caller go on.
    ADD_FAILURE() << "no record " << type;
    return 0;
}

TEST_F(XlsReaderTest, DamagedWorkbooksAreRefusedWithTheMessage)
{
    xls::Sheet sheet{QStringLiteral("Sheet1"), {}};
    for (int r = 0; r < 400; ++r)
        sheet.rows.push_back({QStringLiteral("Điểm %1").arg(r), QString::number(r * 1.5), QStringLiteral("x%1").arg(r % 5)});
    xls::Writer w;
    ASSERT_TRUE(w.addSheet(sheet));
    const QByteArray good = w.workbookBytes();
    // Byte 48 of the header names the directory's first sector and byte 76 that of the allocation
    // table. Sector n starts at 512 + n * 512, so sector 3 is at 2048.
    const uint32_t dirStart = word(good, 48);
    const qsizetype dirAt = 512 + qsizetype(dirStart) * 512;
    const qsizetype fatAt = 512 + qsizetype(word(good, 76)) * 512;
    // The writer puts the stream in sectors 0 onwards with the directory right behind it, so the
    // directory's number is also the count of stream sectors.
    const uint32_t streamSectors = dirStart;

    struct Case {
        const char* what;
        // Changes a fresh copy of the good workbook. The offsets captured from outside were
        // measured on that workbook and fit for this reason.
        std::function<void(QByteArray&)> damage;
        const char* why;
    };
    // The first message is for a file that does not pass as a workbook at all, the second for one
    // that does but does not hold together.
    const char* notWorkbook = "không phải tệp Excel 97-2003 hợp lệ";
    const char* damaged = "tệp Excel bị hỏng";
    // Entry n of the allocation table is at fatAt + 4 * n, so setting entry 2 to 1 sends the chain
    // back to sector 1. The workbook's directory entry is at dirAt + 128, with its name at the
    // start, and its length at 120. In records, 4 bytes of header come first: + 6 is a cell's
    // column, + 10 its string index, and in the string table + 8 is the count and + 12 the first
    // string's length.
    const std::vector<Case> cases = {
        {"cut before the end of the header", [](QByteArray& b) { b.truncate(300); }, notWorkbook},
        {"cut inside the workbook stream", [](QByteArray& b) { b.truncate(512 + 2048 + 100); }, damaged},
        {"cut inside the directory", [&](QByteArray& b) { b.truncate(dirAt + 200); }, damaged},
        {"a zip archive", [](QByteArray& b) { b = QByteArray("PK\x03\x04", 4) + b.mid(4); }, notWorkbook},
        {"no workbook stream", [&](QByteArray& b) { setHalf(b, dirAt + 128 + 2, u'x'); }, notWorkbook},
        {"sector size of 1 KB", [](QByteArray& b) { setHalf(b, 30, 10); }, damaged},
        {"stream chain runs round", [&](QByteArray& b) { setWord(b, fatAt + 4 * 2, 1); }, damaged},
        {"stream chain leaves the file", [&](QByteArray& b) { setWord(b, fatAt + 4 * 1, 100000); }, damaged},
        {"stream chain ends early", [&](QByteArray& b) { setWord(b, fatAt + 4 * 1, 0xFFFFFFFE); }, damaged},
        {"stream chain through a free sector", [&](QByteArray& b) { setWord(b, fatAt + 4 * 1, 0xFFFFFFFF); }, damaged},
        {"directory chain runs round", [&](QByteArray& b) { setWord(b, fatAt + 4 * dirStart, dirStart); }, damaged},
        {"allocation table sector listed twice", [](QByteArray& b) { setWord(b, 80, word(b, 76)); }, damaged},
        {"table extension runs round",
         [&](QByteArray& b) {
             // The last four bytes of an extension sector, at 508, name the next one. The stream's
             // last sector is made to name itself, and the header then declares it as the first
             // extension (byte 68) with a count of 1 (byte 72).
             const uint32_t last = streamSectors - 1;
             setWord(b, 512 + qsizetype(last) * 512 + 508, last);
             setWord(b, 68, last);
             setWord(b, 72, 1);
         },
         damaged},
        {"stream larger than the file", [&](QByteArray& b) { setWord(b, dirAt + 128 + 120, 0x7FFFFFFF); }, damaged},
        {"root entry is no root", [&](QByteArray& b) { b[dirAt + 66] = 1; }, damaged},
        {"directory tree runs round",
         [&](QByteArray& b) {
             setWord(b, dirAt + 76, 2);              // the root's child: the empty entry 2
             setWord(b, dirAt + 256 + 68, 2);        // whose left sibling is itself
         },
         damaged},
        {"no BOF first", [](QByteArray& b) { setHalf(b, 512, 0x0001); }, notWorkbook},
        {"record runs past the stream",
         [&](QByteArray& b) {
             // The first EOF closes the part before the sheets and has no body, so the next record
             // starts 4 bytes on. The search for the sheet's BOF begins there, as the stream's
             // first BOF would be found otherwise.
             qsizetype at = recordAt(b, 0x0809, recordAt(b, 0x000A) + 4); // the sheet's BOF
             at = recordAt(b, 0x000A, at);                                 // and its EOF
             // The closing record now claims 65535 bytes, more than the stream has left.
             setHalf(b, at + 2, 0xFFFF);
         },
         damaged},
        {"sheet cut before its EOF",
         [&](QByteArray& b) {
             const qsizetype sheetAt = recordAt(b, 0x0809, recordAt(b, 0x000A) + 4);
             // Shortens the stream to end just before the sheet's EOF. Subtracting 512 turns the
             // file offset into a stream offset, as the stream starts right after the header.
             setWord(b, dirAt + 128 + 120, uint32_t(recordAt(b, 0x000A, sheetAt) - 512));
         },
         damaged},
        {"encrypted", [&](QByteArray& b) { setHalf(b, recordAt(b, 0x0042), 0x002F); }, "tệp được bảo vệ bằng mật khẩu"},
        {"string table counts more strings than it holds",
         [&](QByteArray& b) { setWord(b, recordAt(b, 0x00FC) + 8, 0x00FFFFFF); },
         damaged},
        {"string longer than the table", [&](QByteArray& b) { setHalf(b, recordAt(b, 0x00FC) + 12, 0xFFFF); }, damaged},
        {"cell text beyond the table", [&](QByteArray& b) { setWord(b, recordAt(b, 0x00FD) + 10, 1000); }, damaged},
        {"cell beyond column 255", [&](QByteArray& b) { setHalf(b, recordAt(b, 0x00FD) + 6, 300); }, damaged},
        {"sheet beyond the stream", [&](QByteArray& b) { setWord(b, recordAt(b, 0x0085) + 4, 0x7FFFFFF0); }, damaged},
        {"sheet not at its BOF",
         [&](QByteArray& b) {
             const qsizetype at = recordAt(b, 0x0085) + 4;
             // Two bytes further on is the BOF's length field, where no record starts.
             setWord(b, at, word(b, at) + 2);
         },
         damaged},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        const QString file = path(QStringLiteral("damaged.xls"));
        ASSERT_TRUE(writeBytes(file, bytes));
        // Filled beforehand, so that a reader which cleared the sheet or stored part of it before
        // failing is caught.
        xls::Sheet out{QStringLiteral("trước"), {{QStringLiteral("giữ nguyên")}}};
        QString error;
        EXPECT_FALSE(xls::readSheet(file, 0, &out, &error)) << c.what;
        EXPECT_EQ(error, QStringLiteral("Không đọc được tệp ") + file + QStringLiteral(": ") + QString::fromUtf8(c.why))
            << c.what;
        EXPECT_EQ(out.name, QStringLiteral("trước")) << c.what;
        EXPECT_EQ(out.rows, (std::vector<QStringList>{{QStringLiteral("giữ nguyên")}})) << c.what;
    }
    // The undamaged workbook reads.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("good.xls")), good));
    // Shows that the refusals above come from the damage: the same bytes unharmed give back every
    // row that was written.
    xls::Sheet back;
    ASSERT_TRUE(xls::readSheet(path(QStringLiteral("good.xls")), 0, &back));
    EXPECT_EQ(back.rows, sheet.rows);
}

} // namespace
