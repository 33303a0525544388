/*
 * Checks how a list of surveyed points is turned into a stake file and a section file. A line
 * holds a point number, two coordinates, a height and a description, and a mark in the description
 * makes the point a stake centre. LoadFileXYZ writes the .dpf and .dc2 beside the list, and
 * OpenPointFile also loads them into a document. Dialog answers come from ScriptedDialogs and the
 * starting chainage from StartChainageAsker.
 */
#include "profile_fixture.h"

#include "profile/editor/point_file.h"
#include "profile/editor/profile_documents.h"

#include "platform/core/dialogs.h"
#include "platform/core/encoding.h"
#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

TEST(PointFile, MarksAndTheirFirstWord)
{
    QString De;
    for (const char* code : {"K1 TIM", "K2 tim", "K3 ++"}) {
        EXPECT_TRUE(Gettim(code, &De)) << code;
        EXPECT_EQ(De.left(1), QStringLiteral("K"));
    }
    EXPECT_TRUE(Gettim("(TI)", &De));
    // A mark without a word before it empties De, so the "K3" of the last loop pass does not stay
    // in it.
    EXPECT_TRUE(De.isEmpty());
    EXPECT_TRUE(Gettrai("Mep TT", &De));
    EXPECT_EQ(De, QStringLiteral("Mep"));
    EXPECT_FALSE(Gettrai("Mep PP", &De));
    EXPECT_FALSE(Gettim("+", &De));
}

TEST(PointFile, SidesByTheRouteAndStakesByNumber)
{
    QTemporaryDir dir;
    const QString xyz = dir.filePath("route.xyz");
    // Stakes numbered 30, 10, 20 come in the order 10, 20, 30; the route runs
    // north from (1000, 1000).
    writeFile(xyz, "30 1200 1000 12 K3 TIM\r\n"
                   "10 1000 1000 10 K1 TIM bờ ruộng\r\n"
                   "11 1000 1010 10.5 Mep PP\r\n"
                   "12 1000 990 9.5 Mep PP\r\n"
                   "\r\n"
                   "13 1000 1000 10.2 X PP\r\n"
                   "20 1100 1000 11 K2 ++\r\n");
    platform::ScriptedDialogs dialogs;
    // The asker is shared by the whole program, so it is cleared at the end of the test. Its 100
    // becomes the chainage of the first stake, and the stakes 100 m apart follow at 200 and 300.
    StartChainageAsker() = [](double* v) {
        *v = 100;
        return true;
    };
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    ReadFaults f;
    ASSERT_TRUE(OpenPointFile(*d, xyz, &f));
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(platform::decodeAs(fileBytes(dir.filePath("route.dpf")), platform::TextEncoding::Legacy),
              QStringLiteral("3\r\nK1\t100.000\t10.000\t0.00\tbờ ruộng\r\nK2\t200.000\t11.000\t0.00\t\r\nK3\t300.000\t12.000\t0.00\t\r\n"));
    EXPECT_EQ(platform::decodeAs(fileBytes(dir.filePath("route.dc2")), platform::TextEncoding::Legacy),
              QStringLiteral("K1\r\n10.000\t-0.500\tMep PP\r\n\r\n0.000\t0.200\tX\r\n10.000\t0.500\tMep\r\nK2\r\nK3\r\n"));
    EXPECT_EQ(d->FileName, dir.filePath("route.dc2"));
    EXPECT_EQ(d->FileNameDCF, dir.filePath("route.dcf"));
    EXPECT_EQ(d->settings.layoutNumber(), 2);
    EXPECT_TRUE(d->ListTDTN[1].CheckTN);

    // Both files now exist: each replacement is asked; No keeps them.
    dialogs.queue(platform::DialogAnswer::No);
    dialogs.queue(platform::DialogAnswer::No);
    // Contents that the program would never write, so a replaced file is noticed.
    writeFile(dir.filePath("route.dc2"), "kept");
    LoadFileXYZ(xyz);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_TRUE(dialogs.asked()[1].text.startsWith(QStringLiteral("Tệp tin trắc ngang: ")));
    EXPECT_EQ(fileBytes(dir.filePath("route.dc2")), QByteArray("kept"));
    StartChainageAsker() = nullptr;
}

TEST(PointFile, NumberOfACentrePointWithoutOne)
{
    QTemporaryDir dir;
    const QString xyz = dir.filePath("n.txt");
    writeFile(xyz, "1 1000 1000 10 A TIM\r\n2 1000 1005 10 a\r\n3 1000 1006 10 b\r\n4 1000 1007 10 c\r\n"
                   "K5 1100 1000 11 B TIM\r\nx 1100 1001 11 d\r\ny 1100 1002 11 e\r\n12 1050 1000 11 C TIM\r\n");
    platform::ScriptedDialogs dialogs;
    LoadFileXYZ(xyz);
    // K5 on line 4 gets 12 - 3 = 9: between A (1) and C (12).
    const QString dpf = QString::fromUtf8(fileBytes(dir.filePath("n.dpf")));
    EXPECT_LT(dpf.indexOf("\nA\t"), dpf.indexOf("\nB\t"));
    EXPECT_LT(dpf.indexOf("\nB\t"), dpf.indexOf("\nC\t"));
}

TEST(PointFile, RefusedFiles)
{
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    // a has a side point before the first centre, b only one centre and c none at all.
    writeFile(dir.filePath("a.xyz"), "1 0 0 0 bờ\r\n2 10 0 0 K1 TIM\r\n3 20 0 0 K2 TIM\r\n");
    EXPECT_THROW(LoadFileXYZ(dir.filePath("a.xyz")), platform::Failure);
    writeFile(dir.filePath("b.xyz"), "2 10 0 0 K1 TIM\r\n3 20 0 0 x\r\n");
    EXPECT_THROW(LoadFileXYZ(dir.filePath("b.xyz")), platform::Failure);
    writeFile(dir.filePath("c.xyz"), "2 10 0 0 x\r\n");
    EXPECT_THROW(LoadFileXYZ(dir.filePath("c.xyz")), platform::Failure);
    // empty, and lines that hold no point
    writeFile(dir.filePath("d.xyz"), "");
    EXPECT_THROW(LoadFileXYZ(dir.filePath("d.xyz")), platform::Failure);
    writeFile(dir.filePath("e.xyz"), "\r\nPt X Y\r\n");
    EXPECT_THROW(LoadFileXYZ(dir.filePath("e.xyz")), platform::Failure);
    // A refused list must not leave a section file behind, as it would be taken for a finished
    // one.
    for (const char* name : {"a", "b", "c", "d", "e"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(name) + ".dc2")));
}
