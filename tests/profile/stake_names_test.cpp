/*
 * Checks how a text file of names is filled into the stakes by ReadStakeNames. The fixture types
 * four stakes, each test writes a names file and reads it, and the results are checked in both the
 * grid and the stake records, along with the counts, the message and the Modified flag.
 */
#include "profile_fixture.h"

#include "profile/editor/stake_names.h"

#include "common/a_string_list.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

struct StakeNames : ::testing::Test {
    QTemporaryDir dir;
    ProfileDocument d;
    void SetUp() override
    {
        typeStake(d, 1, "A", "0", "10");
        typeStake(d, 2, "B", "20", "11");
        typeStake(d, 3, "C", "40", "12");
        // A stake with a chainage but no name still takes one from the file, so row 4 counts among
        // the stakes to fill.
        typeStake(d, 4, "", "60", "13");
    }
    QString file(const QByteArray& text)
    {
        const QString p = dir.filePath(QStringLiteral("road.ten"));
        writeFile(p, text);
        return p;
    }
    QStringList names() const
    {
        QStringList out;
        // Joins the grid's name and the record's, so a fill that reached only one of them shows
        // up; entry 0 is row 1.
        for (int k = 1; k <= 5; ++k)
            out << d.GridTracdoc.cell(kColTen, k) + QLatin1Char('|') + d.ListTDTN[size_t(k)].Ten;
        return out;
    }
};

} // namespace

TEST_F(StakeNames, LineKNamesRowKFromTheFirstColumn)
{
    // Line 0 is never read; an empty line leaves its stake's name; the name
    // for the row without a stake is not used.
    const StakeNameFill f = ReadStakeNames(d, file("KM0\r\nĐ1 cọc đầu\r\n\r\nH2\r\nP4\r\nX5\r\n"));
    EXPECT_EQ(names(), (QStringList{"Đ1|Đ1", "B|B", "H2|H2", "P4|P4", "|"}));
    EXPECT_EQ((std::vector<int>{f.named, f.unused, f.kept}), (std::vector<int>{3, 1, 1}));
    EXPECT_EQ(f.message, QStringLiteral("Đã điền 3 tên cọc từ tệp \"road.ten\".\n"
                                        "1 tên từ dòng 6 của tệp không có cọc để điền, không được dùng.\n"
                                        "1 cọc từ dòng 2 của bảng trắc dọc không có tên trong tệp, giữ tên cũ."));
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(LogFileName(), dir.filePath(QStringLiteral("road.ten")));
}

TEST_F(StakeNames, FilesThatNameNothingOrAreMissingAreTold)
{
    for (const QByteArray& text : {QByteArray(), QByteArray("TEN COC\r\n"), QByteArray("x\r\n\r\n  \r\n")}) {
        const StakeNameFill f = ReadStakeNames(d, file(text));
        EXPECT_EQ(f.named, 0);
        EXPECT_TRUE(f.message.contains(QStringLiteral("không có tên cọc nào"))) << f.message.toStdString();
    }
    EXPECT_EQ(names().first(), QStringLiteral("A|A"));
    EXPECT_FALSE(d.Modified);
    EXPECT_THROW(ReadStakeNames(d, dir.filePath(QStringLiteral("none.ten"))), platform::Failure);
}

TEST_F(StakeNames, MatchingCountsSayNothing)
{
    const StakeNameFill f = ReadStakeNames(d, file("\nN1\nN2\nN3\nN4\n"));
    EXPECT_TRUE(f.message.isEmpty());
    EXPECT_EQ(f.named, 4);
    EXPECT_EQ(names()[3], QStringLiteral("N4|N4"));
}
