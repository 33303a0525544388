/*
 * Reads and writes measured cross-section files, .dc1 to .dc6, where the digit in the extension
 * picks the layout. The reader also needs the profile table, a .dpf of the same base name, so the
 * tests write that file first. A stake's points then land in its left and right stored rows, and
 * problems are collected in ReadFaults instead of stopping the load. The later tests go the other
 * way, saving and comparing bytes, and open files through a plan as the document layer does.
 */
#include "profile_fixture.h"

#include "profile/editor/profile_documents.h"
#include "profile/editor/profile_files.h"

#include "platform/core/errors.h"

#include <gtest/gtest.h>

using namespace profile;
using namespace profile_test;

namespace {

// Stakes K1 to K3 at 0, 20 and 40. Measured points can only attach to these names.
const QByteArray kProfile = "3\r\nK1\t0.000\t10.000\t0.000\t\r\nK2\t20.000\t11.000\t0.000\t\r\nK3\t40.000\t12.000\t0.000\t\r\n0\r\n";

// The load is checked with EXPECT because a fatal assertion cannot be used in a function that
// returns a value; after a failed load the caller still gets the document.
std::unique_ptr<ProfileDocument> readDc(const QString& path, ReadFaults* f)
{
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    EXPECT_TRUE(LoadFileDCX(*d, path, f));
    return d;
}

// A row that does not exist comes back empty, so a missing point shows up as a failed comparison
// and not as a read past the end. The stake index is not checked. Points are counted from 1.
CellRow measuredRow(const ProfileDocument& d, int stake, bool left, int r)
{
    const StoredRows& rows = left ? d.ListTDTN[size_t(stake)].LITC : d.ListTDTN[size_t(stake)].LIPC;
    return r < int(rows.size()) ? rows[size_t(r)] : CellRow();
}

} // namespace

TEST(DcFile, MissingProfileTableChangesNothing)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.dc3"), "K1\r\n1.5\r\n2\t1.2\t90\r\n");
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    // A null fault list is accepted. Without a .dpf beside it the load returns false and leaves
    // settings and file name as they were.
    EXPECT_FALSE(LoadFileDCX(*d, dir.filePath("a.dc3"), nullptr));
    EXPECT_EQ(d->settings.RadioGSLTN, start.settings.RadioGSLTN);
    EXPECT_EQ(d->FileName, start.FileName);
}

TEST(DcFile, LayoutTwoMarksAndLayoutFiveIsSelected)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    // Points follow the stake's name, left side first; an empty line switches to the right side. A
    // star or slash standing alone at the end of a line is a mark, while the slash inside a/b
    // belongs to the description.
    writeFile(dir.filePath("r.dc5"), "K1\r\n5.0 0.25 bờ ruộng *\r\n6 0.3 a/b *\r\n\r\n2\t0.1\r\nK2\r\n3\t0.2\t /\r\n");
    ReadFaults f;
    auto d = readDc(dir.filePath("r.dc5"), &f);
    EXPECT_TRUE(f.empty()) << f.messages.join('\n').toStdString();
    // The setting counts from 0, so layout 5 is stored as 4.
    EXPECT_EQ(d->settings.sComboBox1, 4);
    EXPECT_EQ(d->settings.RadioGSLTN, 1);
    EXPECT_EQ(d->FileName, dir.filePath("r.dc5"));
    // The description keeps its inner blank, and the star becomes code 1.
    EXPECT_EQ(measuredRow(*d, 1, true, 1).mid(1, 4), (QStringList{"5.0", "0.25", "bờ ruộng", "1"}));
    EXPECT_EQ(measuredRow(*d, 1, true, 2).mid(3, 2), (QStringList{"a/b", "1"}));
    EXPECT_EQ(measuredRow(*d, 1, false, 1).mid(1, 2), (QStringList{"2", "0.1"}));
    // A slash without any description gives an empty text and code 2.
    EXPECT_EQ(measuredRow(*d, 2, true, 1).mid(3, 2), (QStringList{"", "2"}));
    // Only stakes that received points are flagged as having a section; K3 is absent from the
    // file.
    EXPECT_TRUE(d->ListTDTN[2].CheckTN);
    EXPECT_FALSE(d->ListTDTN[3].CheckTN);
}

TEST(DcFile, LayoutThreeCarriesTheNewInstrumentHeight)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    // The line under the name is the first instrument height, 1.42. The 1.45 after the slash holds
    // from the next point on, so it appears in row 2 and not in the row where it was written.
    writeFile(dir.filePath("r.dc3"), "K1\r\n1.42\r\n12 1.5 85.3 taluy / 1.45\r\n20 1.1 88\r\n\r\n5 1.3 90 bờ *\r\n");
    ReadFaults f;
    auto d = readDc(dir.filePath("r.dc3"), &f);
    EXPECT_TRUE(f.empty()) << f.messages.join('\n').toStdString();
    // TT, distance, staff, vertical angle, instrument height, description, code
    EXPECT_EQ(measuredRow(*d, 1, true, 1), (QStringList{"1", "12", "1.5", "85.3", "1.42", "taluy", "2"}));
    EXPECT_EQ(measuredRow(*d, 1, true, 2), (QStringList{"2", "20", "1.1", "88", "1.45", "", ""}));
    // The right side's first row has no instrument height, since none was given after the empty
    // line.
    EXPECT_EQ(measuredRow(*d, 1, false, 1), (QStringList{"1", "5", "1.3", "90", "", "bờ", "1"}));
}

TEST(DcFile, LayoutSixAndFourThirdFields)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    writeFile(dir.filePath("r.dc6"), "K1\r\n1.4\r\n3 0.5 2\r\n4 0.6 1.7 cỏ\r\n");
    writeFile(dir.filePath("r.dc4"), "K1\r\n1.4\r\n3 1.5 7 mương\r\n");
    ReadFaults f;
    auto six = readDc(dir.filePath("r.dc6"), &f);
    EXPECT_EQ(measuredRow(*six, 1, true, 1).mid(3, 4), (QStringList{"", "1.4", "2", ""}));
    EXPECT_EQ(measuredRow(*six, 1, true, 2).mid(3, 4), (QStringList{"1.7", "", "cỏ", ""}));
    auto four = readDc(dir.filePath("r.dc4"), &f);
    // Layout 4 has no column for the 7, so it is passed over and only mương is kept.
    EXPECT_EQ(measuredRow(*four, 1, true, 1), (QStringList{"1", "3", "1.5", "1.4", "mương", ""}));
    EXPECT_TRUE(f.empty());
}

TEST(DcFile, FaultsNameTheirLinesAndUnknownStakesKeepTheirPoints)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    // K9 is not in the profile; its points must not reach K1 (or any stake).
    writeFile(dir.filePath("r.dc4"), "K1\r\n1.4\r\n3 x\r\n\r\ny 1\r\nK9\r\n2 1.1\r\n");
    ReadFaults f;
    auto d = readDc(dir.filePath("r.dc4"), &f);
    // Later checks index the list, so a wrong count has to end the test here.
    ASSERT_EQ(f.messages.size(), 3);
    EXPECT_EQ(f.messages[0], QStringLiteral("* Kiểm tra, chênh cao không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ: 3"));
    EXPECT_EQ(f.messages[1], QStringLiteral("* Kiểm tra, khoảng cách không phải số hoặc tên cọc nhập thành 2 cột, dòng thứ : 5"));
    EXPECT_TRUE(f.messages[2].startsWith(QStringLiteral("* Tên cọc trắc ngang K9, không có trong trắc dọc")));
    EXPECT_EQ(f.IdEr, 71);
    EXPECT_EQ(f.lines, (QList<int>{2, 4, 5}));
    // Text that is not a number is reported but still stored, so the user can see and correct it.
    EXPECT_EQ(measuredRow(*d, 1, true, 1).mid(1, 2), (QStringList{"3", "x"}));
    EXPECT_EQ(measuredRow(*d, 1, false, 1).mid(1, 2), (QStringList{"y", "1"}));
    // 2 is the distance of K9's only point. It must not be appended behind the points of a stake
    // that does exist.
    for (int k = 1; k <= 3; ++k)
        for (bool left : {true, false})
            EXPECT_NE(measuredRow(*d, k, left, 2).value(1), QStringLiteral("2"));
    for (int k = 2; k <= 3; ++k)
        EXPECT_FALSE(d->ListTDTN[size_t(k)].CheckTN);
}

TEST(DcFile, LayoutFourWriterMarks)
{
    QTemporaryDir dir;
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    // Layout 4 is chosen before ShowTNCC runs on both grids, so that they are set up for the
    // layout in which the rows are typed.
    d->settings.sComboBox1 = 3;
    ShowTNCC(*d, d->TNTCGrid);
    ShowTNCC(*d, d->TNPCGrid);
    typeStake(*d, 1, "K1", "0", "10");
    // distance, staff, instrument height, description, code
    typeRows(*d, 1, true, true, {{"2", "1.1", "1.40", "a", "1"}, {"4", "1.2", "", "b", "2"}, {"6", "1.3", "1.52", "", ""},
                                 {"8", "1.0", "", "c", "2"}});
    typeRows(*d, 1, false, true, {{"3", "1.4", "", "", ""}});
    // The name is given as .dcx, but the file written is w.dc4: the last argument sets the digit.
    SaveFileDCX(*d, dir.filePath("w.dcx"), 4);
    // The height 1.52 belongs to the third point, yet it is written after the slash of the second,
    // where the reader expects it. The fourth point also has code 2, but no new height follows it,
    // so its slash is left out.
    EXPECT_EQ(fileBytes(dir.filePath("w.dc4")),
              QByteArray("K1\r\n1.40\r\n2\t1.1\ta *\r\n4\t1.2\tb\t/\t1.52\r\n6\t1.3\r\n8\t1.0\tc\r\n\r\n3\t1.4\r\n"));
}

TEST(DcFile, LayoutOneRoundTripIsByteIdentical)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    // K 3 has a blank in its name, and the tab after it keeps the line from being taken for a
    // distance and a height. Its left side is empty, so the separating empty line comes at once.
    const QByteArray text = "K1\r\n2\t0.1\tbờ *\r\n3.5\t-0.25\t /\r\n4\t0.5\r\n\r\n1.5\t0.05\truộng lúa\r\n"
                            "K 3\t\r\n\r\n2\t0.3\tmương *\r\n";
    QByteArray profile = kProfile;
    // The stake is renamed in the profile too, otherwise the section would find no stake to go to.
    profile.replace("K3\t", "K 3\t");
    writeFile(dir.filePath("r.dpf"), profile);
    writeFile(dir.filePath("r.dc1"), text);
    ReadFaults f;
    auto d = readDc(dir.filePath("r.dc1"), &f);
    EXPECT_TRUE(f.empty()) << f.messages.join('\n').toStdString();
    EXPECT_TRUE(d->ListTDTN[3].CheckTN);
    SaveFileDCX(*d, dir.filePath("again.dc1"), 1);
    EXPECT_EQ(fileBytes(dir.filePath("again.dc1")), text);
}

TEST(DcFile, OpenedAndSavedThroughTheDocumentLayer)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("r.dpf"), kProfile);
    writeFile(dir.filePath("r.dc2"), "K2\r\n5\t0.2\r\n");
    auto current = std::make_unique<ProfileDocument>();
    // The .dpf is the file being opened, but the .dc2 beside it makes the plan choose the Dc
    // reader.
    const OpenPlan plan = PlanLoadFileByExt(dir.filePath("r.dpf"), ".DPF");
    EXPECT_EQ(plan.reader, ProfileReader::Dc);
    ReadFaults f;
    ASSERT_TRUE(RunOpenPlan(current, plan, &f));
    EXPECT_EQ(current->settings.layoutNumber(), 2);
    EXPECT_TRUE(current->ListTDTN[2].CheckTN);
    // Set by hand, as nothing was edited after opening.
    current->Modified = true;
    EXPECT_EQ(Save(*current), SaveOutcome::Written);
    // One more line end than in the file read: the writer puts the empty line before the right
    // side even when that side has no points.
    EXPECT_EQ(fileBytes(dir.filePath("r.dc2")), QByteArray("K2\r\n5\t0.2\r\n\r\n"));
    EXPECT_TRUE(QFileInfo(dir.filePath("r.dpf")).isFile());
}

TEST(CompressedDocument, RefusedWithItsNameAndThePageUnchanged)
{
    QTemporaryDir dir;
    // The literal is split after \x14 because a hex escape takes in as many hex digits as follow,
    // and the A would become part of it.
    const QByteArray signature("a\\\x04\x05\x14" "A\r\n\x01\x02\x03", 11);
    for (const char* name : {"old.dpf", "old.dc3"}) {
        writeFile(dir.filePath(name), signature);
        // The profile table gets the same bytes, so for old.dc3 both files are compressed, and the
        // message still has to name the one that was opened.
        writeFile(dir.filePath("old.dpf"), signature);
        EXPECT_TRUE(IsCompressedDocument(dir.filePath(name)));
        auto current = std::make_unique<ProfileDocument>();
        typeStake(*current, 1, "K1", "0", "10");
        ProfileDocument* before = current.get();
        ReadFaults f;
        try {
            RunOpenPlan(current, PlanLoadFileByExt(dir.filePath(name), QFileInfo(name).suffix().prepend('.')), &f);
            ADD_FAILURE() << name << " was read";
        } catch (const platform::Failure& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(name))) << e.message().toStdString();
        }
        // The pointer itself is compared: a refused file must not swap the open document for a new
        // one.
        EXPECT_EQ(current.get(), before);
        EXPECT_EQ(current->GridTracdoc.cell(kColTen, 1), QStringLiteral("K1"));
    }
    // Begins like the signature, but a B stands between the A and the line end, so it counts as
    // plain text.
    writeFile(dir.filePath("text.dpf"), "a\\\x04\x05\x14" "AB\r\n");
    EXPECT_FALSE(IsCompressedDocument(dir.filePath("text.dpf")));
}
