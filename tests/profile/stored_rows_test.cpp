#include "profile/editor/stored_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using profile::CellRow;
using profile::StoredRows;

namespace {

QString loneSurrogate() { return QString(QChar(0xD800)) + QStringLiteral("x"); }

} // namespace

TEST(StoredRows, EveryRowComesBackAsTheCellsItWasStoredWith)
{
    // Row numbers that are and are not the row's own, texts beyond ASCII, a
    // lone surrogate, a pair, control characters, empty cells against no
    // cells, a long cell and rows stored past the end.
    const std::vector<CellRow> rows{
        {"TT", "K/cách lẻ", "Độ cao", "Mô tả"},
        {"1", "0.25", "10.00", ""},
        {"7", "2.5", "9.80", "bờ ruộng"},
        {"03", "-0", "1e3", " mép  "},
        {},
        {"", "", "", ""},
        {"5", loneSurrogate(), QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0))},
        {"x", QString(300, QChar(u'ờ')), QString(70, QLatin1Char('9')), "\t\r\n"},
        {"-8", "8"},
    };
    StoredRows s;
    for (const CellRow& r : rows)
        s.push_back(r);
    ASSERT_EQ(s.size(), qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(s[qsizetype(r)], rows[r]) << r;
        EXPECT_EQ(s.cellCount(qsizetype(r)), rows[r].size()) << r;
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(s.cell(qsizetype(r), c), rows[r].value(c)) << r << ' ' << c;
    }
    EXPECT_EQ(s[6][1].size(), 2);
    EXPECT_EQ(s[6][1][0].unicode(), 0xD800);
    EXPECT_EQ(s.cell(99, 1), QString());
    EXPECT_EQ(s.cell(1, -1), QString());

    // Stored past the end: the rows between hold no cells.
    s.set(12, {"12", "3"});
    ASSERT_EQ(s.size(), 13);
    EXPECT_EQ(s[10], CellRow());
    EXPECT_EQ(s[12], (CellRow{"12", "3"}));

    // The texts in place, padded with empty cells to the count.
    s.set(2, {QStringView(u"2"), QStringView(u"4.5")}, 4);
    EXPECT_EQ(s[2], (CellRow{"2", "4.5", "", ""}));
    std::vector<CellRow> seen(s.begin(), s.end());
    EXPECT_EQ(seen.size(), size_t(s.size()));
    EXPECT_EQ(seen[2], s[2]);
}

TEST(StoredRows, CopiesShareUntilWrittenAndCompareByTheirCells)
{
    StoredRows a{{"TT", "d"}, {"1", "2"}, {"2", "3"}};
    StoredRows b = a;
    EXPECT_TRUE(b.isSharedWith(a));
    b.set(1, {"1", "2.5"});
    EXPECT_FALSE(b.isSharedWith(a));
    EXPECT_EQ(a[1], (CellRow{"1", "2"}));
    EXPECT_EQ(b[1], (CellRow{"1", "2.5"}));
    EXPECT_NE(a, b);
    b.set(1, {"1", "2"});
    EXPECT_EQ(a, b);
    // Built another way, the same cells are equal; a row of no cells is not
    // a row of empty cells.
    StoredRows c;
    c.set(2, {"2", "3"});
    c.set(0, {"TT", "d"});
    c.set(1, {"1", "2"});
    EXPECT_EQ(c, a);
    StoredRows e{{}}, f{{""}};
    EXPECT_NE(e, f);
    EXPECT_EQ(StoredRows(), StoredRows{});
    c.clear();
    EXPECT_TRUE(c.isEmpty());
}

TEST(StoredRows, RewritingEveryRowOfABigSideStaysLinearAndKeepsEachRow)
{
    // n rows, each rewritten three times at random lengths (longer, shorter,
    // the same): the run is packed as it goes, so it stays within a few
    // times the live rows, the bytes moved to grow and pack it are a few
    // times those written (counted; packed at every row put elsewhere, it
    // moves the whole run each time: some 50 n^2 bytes, 200 million at
    // 2,000 rows and at once), and every row holds its last cells.
    for (const int n : {2000, 200000}) {
        StoredRows s;
        std::vector<CellRow> want(static_cast<size_t>(n));
        double written = 0;
        const auto bytesOf = [](const CellRow& row) { return double(row.join(QString()).size()) + 8; };
        const uint64_t before = StoredRows::bytesMoved();
        for (int r = 0; r < n; ++r) {
            want[size_t(r)] = {QString::number(r), QString::number(r * 0.5), QStringLiteral("10.25"), QString()};
            s.push_back(want[size_t(r)]);
            written += bytesOf(want[size_t(r)]);
        }
        std::mt19937 random(7);
        for (int pass = 0; pass < 3; ++pass)
            for (int r = 0; r < n; ++r) {
                CellRow row = want[size_t(r)];
                row[3] = QString(int(random() % 12), QLatin1Char('a' + pass));
                want[size_t(r)] = row;
                s.set(r, row);
                written += bytesOf(row);
            }
        const double moved = double(StoredRows::bytesMoved() - before);
        ASSERT_LT(moved, 3 * written) << moved << " bytes moved for " << written << " written, " << n << " rows";
        for (int r = 0; r < n; ++r)
            ASSERT_EQ(s[r], want[size_t(r)]) << r;
        size_t live = 0;
        for (const CellRow& row : want)
            live += size_t(row.join(QString()).size()) + 8;
        EXPECT_LT(s.heldBytes(), 4 * live);
    }
}

TEST(StoredRows, RowsLikeTheRowBeforeAreHeldOnceAndEachIsWrittenAlone)
{
    // A heading and 11 blank rows, as a cleared grid is stored: the blank
    // rows share one set of bytes. Writing rows in the run, at its ends and
    // in place, changes only that row, and so does packing the run.
    const CellRow heading{"TT", "K/cách lẻ", "Độ cao", "Mô tả"}, blank{"", "", "", ""};
    StoredRows s;
    s.push_back(heading);
    for (int r = 1; r < 12; ++r)
        s.push_back(blank);
    StoredRows one;
    one.push_back(heading);
    one.push_back(blank);
    EXPECT_LT(s.heldBytes(), one.heldBytes() + 11 * 8);
    s.set(5, {"5", "2", "9", ""});
    s.set(1, {"1", "3", "9", ""});
    s.set(11, {"11", "4", "9", ""});
    s.set(5, {"5", "", "", ""}); // in place, shorter
    for (int r = 1; r < 12; ++r) {
        const CellRow want = r == 1 ? CellRow{"1", "3", "9", ""}
                           : r == 11 ? CellRow{"11", "4", "9", ""}
                           : r == 5  ? CellRow{"5", "", "", ""}
                                     : blank;
        EXPECT_EQ(s[r], want) << r;
    }
    // Rewritten until packed: the rows stay as written.
    for (int i = 0; i < 2000; ++i)
        s.set(6, {"6", QString::number(i) + QStringLiteral(".5"), "", ""});
    EXPECT_EQ(s[6], (CellRow{"6", "1999.5", "", ""}));
    EXPECT_EQ(s[7], blank);
    EXPECT_EQ(s[4], blank);
    EXPECT_EQ(s[0], heading);

    // Rows moved out of the middle of a shared run leave rows apart that
    // still share their bytes: writing one of them in place must not write
    // the others.
    StoredRows t;
    t.push_back(heading);
    for (int r = 1; r < 12; ++r)
        t.push_back(blank);
    t.set(2, {"2", "1.5", "10.25", "Mép"});
    t.set(3, {"3", "2.5", "10.75", "Tim"});
    t.set(1, {"1", "", "", ""}); // as short as a blank row
    t.set(4, {"", "", "", "x"});
    for (int r = 5; r < 12; ++r)
        EXPECT_EQ(t[r], blank) << r;
    EXPECT_EQ(t[1], (CellRow{"1", "", "", ""}));
    EXPECT_EQ(t[2], (CellRow{"2", "1.5", "10.25", "Mép"}));
    EXPECT_EQ(t[4], (CellRow{"", "", "", "x"}));

    // Random writes of a few kinds of rows (blank ones most) against a plain
    // list, every row compared after each write, through packings.
    std::mt19937 random(80);
    const std::vector<CellRow> kinds{blank, blank, {"", "", ""}, {}, {"7", "", "", ""}, {"", "1.5", "2", ""},
                                     {"", "12.345", "6.789", "Mép đường"}};
    StoredRows u;
    QList<CellRow> want;
    for (int i = 0; i < 20000; ++i) {
        if (i % 400 == 0) { // a cleared grid's rows, held once
            u.clear();
            want.clear();
            u.push_back(heading);
            want.append(heading);
            for (int k = 0; k < 30; ++k) {
                u.push_back(blank);
                want.append(blank);
            }
        }
        const qsizetype r = qsizetype(random() % 40);
        CellRow cells = kinds[random() % kinds.size()];
        if (!cells.isEmpty() && random() % 3 == 0)
            cells[0] = QString::number(r); // the row's own number
        u.set(r, cells);
        while (want.size() <= r)
            want.append(CellRow());
        want[r] = cells;
        ASSERT_EQ(u.size(), want.size());
        for (qsizetype k = 0; k < want.size(); ++k)
            ASSERT_EQ(u[k], want[k]) << "write " << i << ", row " << k;
    }
}
