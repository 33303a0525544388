/*
 * Checks the program's own route files: .dcfx with heights, .dcx2 to .dcx4 with instrument
 * readings, and .ntd. A document is typed or a file written by hand, loaded into a new document,
 * and then compared cell by cell, or saved again and compared byte for byte. Stakes and section
 * points are read from the stored rows, where row 0 is the heading. In the settings sComboBox1 is
 * one less than the layout number, so 2 stands for layout 3, and sComboBox2 is 1 for distances
 * measured from the centre and 0 for single steps.
 */
#include "profile_fixture.h"

#include "profile/editor/profile_files.h"
#include "profile/editor/nova_files.h"

#include "common/a_string_list.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace profile;
using namespace profile_test;

namespace {

// Splits the file with the same aStringList that the program uses, so the tests compare whole
// lines without their line ends.
QStringList linesOf(const QString& path)
{
    aStringList l;
    l.LoadFromFile(path);
    return l;
}

// Layout 0 takes the reader for sections with heights, a positive layout the one for readings.
// Each fault fails the test here, so a test that expects faults, or that needs other settings in
// the starting document, has to call the loader itself.
std::unique_ptr<ProfileDocument> read(const QString& path, int layout = 0)
{
    ProfileDocument start;
    auto d = NewDocumentLike(start);
    ReadFaults f;
    if (layout > 0)
        EXPECT_TRUE(LoadFileDCXX(*d, path, layout, &f));
    else
        EXPECT_TRUE(LoadFileTDTN(*d, path, &f));
    EXPECT_TRUE(f.empty()) << f.messages.join(QLatin1Char('\n')).toStdString();
    return d;
}

// A route of three stakes with Vietnamese names, a blank in a name, a
// curved stake, sections on both sides and one curve element beyond them.
void fillRoute(ProfileDocument& d, bool measured)
{
    typeStake(d, 1, "Đ1", "0", "10.5");
    // The angle cell packs degrees, minutes and seconds: 1503020 is 150°30'20". The cells after it
    // are radius, transition length, apex name, offset and description.
    typeStake(d, 2, "K 1", "20", "11.2", {"1503020", "300", "50", "Đỉnh 1", "0.5", "ruộng lúa"});
    typeStake(d, 3, "K2", "40", "12");
    if (measured) {
        // The two flags of typeRows choose the left side and the measured columns. Cells are left
        // blank on purpose, so that the files also carry rows with gaps.
        typeRows(d, 1, true, true, {{"2", "1500", "8930", "1450", "bờ", "2"}, {"5", "1600", "", "", "", ""}});
        typeRows(d, 1, false, true, {{"3", "1400", "8950", "", "mép đường", "1"}});
        typeRows(d, 3, false, true, {{"4", "1200", "9015", "1500", "", ""}});
    } else {
        typeRows(d, 1, true, false, {{"2", "10.4", "bờ ruộng"}, {"5", "10.1"}});
        typeRows(d, 1, false, false, {{"3", "10.6"}});
        typeRows(d, 3, false, false, {{"4", "12.3", "taluy đắp"}});
    }
    TAddC c;
    c.lt = 650;
    c.BK = 250;
    c.LN = 30;
    // 200° is more than a half turn, so this element is written as a right turn with 360 − 200 =
    // 160°.
    c.Gocc = 200 * M_PI / 180;
    c.Di = QStringLiteral("Đ9");
    d.ListAddC = std::vector<TAddC>{c};
}

} // namespace

// Blank curve cells have to be written as something, as the fields of a line are told apart by
// position. The straight stake gets 180°00'00", zeros and NO, and the reader turns these back into
// blank cells. Otherwise a file opened and saved would fill the grid with values nobody typed.
TEST(DcfxFile, StraightStakeWritesDefaultsAndReadsBackEmpty)
{
    QTemporaryDir dir;
    ProfileDocument d;
    d.settings.sComboBox1 = 1;
    typeStake(d, 1, "K1", "100", "10.5");
    typeRows(d, 1, true, true, {{"2", "-0.1", "", ""}});
    const QString path = dir.filePath("a.dcx2");
    SaveFileDCXX(d, path, 2);
    const QStringList lines = linesOf(path);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("POLE\tK1\t100\t10.5\t1800000\t0\t0\tNO\t0"));
    EXPECT_EQ(lines[1], QStringLiteral("L\t2\t-0.1\t0"));

    auto r = read(path, 2);
    const auto& g = r->GridTracdoc;
    for (int c : {kColGoc, kColBK, kColLN, kColDi})
        EXPECT_TRUE(g.cell(c, 1).isEmpty()) << c;
    // The offset is the exception: its default "0" stays in the cell after reading.
    EXPECT_EQ(g.cell(kColOff, 1), QStringLiteral("0"));
    bool on = false;
    // The return value tells whether the cell has a check box at all, and on whether it is ticked,
    // so both are checked.
    EXPECT_TRUE(g.getCheckBoxState(kColVeTN, 1, &on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(r->ListTDTN[1].CheckTN);
    // The "0" written for the blank code cell in the line above also has to come back as blank.
    EXPECT_TRUE(CellOf(r->ListTDTN[1].LITC[1], 4).isEmpty()); // code cell
    EXPECT_EQ(r->settings.sComboBox1, 1);
}

TEST(DcfxFile, RightTurnIsWrittenAsPWithItsVertexAngle)
{
    QTemporaryDir dir;
    ProfileDocument d;
    typeStake(d, 1, "K1", "0", "10");
    fillRoute(d, false);
    const QString path = dir.filePath("r.dcfx");
    SaveFileTDTN(d, path);
    const QStringList lines = linesOf(path);
    // The vertex angle is 160°, split here into three fields, "160", "0" and "0.000", unlike the
    // packed angle of a POLE line. Reading has to undo the change of side, so the stored angle is
    // 200° again below.
    EXPECT_TRUE(lines.contains(QStringLiteral("P\t650.000\t160\t0\t0.000\t250.000\t30.000\tĐ9"))) << lines.join('|').toStdString();
    auto r = read(path);
    ASSERT_TRUE(r->ListAddC);
    ASSERT_EQ(r->ListAddC->size(), 1u);
    EXPECT_NEAR(r->ListAddC->front().Gocc, 200 * M_PI / 180, 1e-12);
    EXPECT_EQ(r->GridBYTC.cell(1, 1), QStringLiteral("P"));
}

TEST(DcfxFile, DescriptionLosesOnlyItsLastStar)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.dcfx");
    // One star at the end is a mark and is taken off, whether or not a blank stands before it. In
    // "cống **" the first star belongs to the text and stays.
    writeFile(path, "POLE\tK1\t0\t10\t1800000\t0\t0\tNO\t0\tcống **\r\nPOLE\tK2\t20\t10\t1800000\t0\t0\tNO\t0\tbờ*\r\n");
    auto r = read(path);
    EXPECT_EQ(r->GridTracdoc.cell(kColDesp, 1), QStringLiteral("cống *"));
    EXPECT_EQ(r->GridTracdoc.cell(kColDesp, 2), QStringLiteral("bờ"));
}

TEST(DcfxFile, WriteReadWriteIsByteIdentical)
{
    // Once with heights in .dcfx and once with readings in layout 3. The first file comes from the
    // typed document and the second from the document read back, so anything that the writer drops
    // or the reader changes shows up as a difference in the bytes.
    for (bool measured : {false, true}) {
        QTemporaryDir dir;
        ProfileDocument d;
        d.settings.sComboBox1 = 2; // layout 3
        ShowTNCC(d, d.TNTCGrid);
        ShowTNCC(d, d.TNPCGrid);
        fillRoute(d, measured);
        const QString first = dir.filePath(measured ? "a.dcx3" : "a.dcfx");
        const QString second = dir.filePath(measured ? "b.dcx3" : "b.dcfx");
        if (measured)
            SaveFileDCXX(d, first, 3);
        else
            SaveFileTDTN(d, first);
        auto r = read(first, measured ? 3 : 0);
        EXPECT_EQ(r->GridTracdoc.cell(kColTen, 1), QStringLiteral("Đ1"));
        // The blank inside the name must survive, so fields may be split at TABs only.
        EXPECT_EQ(r->GridTracdoc.cell(kColTen, 2), QStringLiteral("K 1"));
        EXPECT_EQ(r->ListTDTN[2].Ten, QStringLiteral("K 1"));
        if (measured)
            SaveFileDCXX(*r, second, 3);
        else
            SaveFileTDTN(*r, second);
        EXPECT_EQ(fileBytes(first), fileBytes(second)) << (measured ? "dcx3" : "dcfx");
    }
}

TEST(DcfxFile, AStakeOfAMillionSectionPointsIsReadWholeAndWrittenBackTheSame)
{
    // One stake of 10^6 points, left and right in turn, one in 1,000 with a
    // description, and a stake of two points after it: every point in its
    // stake's stored rows and the last stake's in the grids; the file as
    // the program writes it is read and written again byte for byte.
    constexpr int n = 1000000;
    QTemporaryDir dir;
    const QString first = dir.filePath("big.dcfx"), second = dir.filePath("again.dcfx");
    // Both points of a pair share a distance, as i / 2 is the same for them: 6 and 7 give 0.25 + 3
    // × 0.5 = 1.75. The height follows i itself, 10.06 and 10.07, so a point that lands on the
    // wrong side is noticed.
    const auto dist = [](int i) { return QByteArray::number(0.25 + (i / 2 % 40) * 0.5, 'f', 2); };
    const auto height = [](int i) { return QByteArray::number(10 + (i % 1000) * 0.01, 'f', 2); };
    {
        QByteArray bytes = "POLE\tK1\t0\t10.5\t1800000\t0\t0\tNO\t0\r\n";
        for (int i = 0; i < n; ++i) {
            bytes += (i % 2 ? "R\t" : "L\t") + dist(i) + '\t' + height(i);
            if (i % 1000 == 7)
                bytes += "\tb\xE1\xBB\x9D " + QByteArray::number(i);
            bytes += "\r\n";
        }
        bytes += "POLE\tK2\t20\t11\t1800000\t0\t0\tNO\t0\r\nL\t3\t10.9\r\nR\t4\t11.1\r\nKIEUKC\t0\r\n";
        QFile f(dir.filePath("made.dcfx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    auto d = read(dir.filePath("made.dcfx"));
    ASSERT_GE(d->stakeCount(), 3);
    const TTDTN& k1 = d->ListTDTN[1];
    // Half the points to a side, plus the heading in row 0.
    ASSERT_EQ(k1.LIT.size(), n / 2 + 1);
    ASSERT_EQ(k1.LIP.size(), n / 2 + 1);
    // The step of 331 is odd, so the 3,022 samples fall on left and right in turn. It also shares
    // no factor with 1,000, so three of them hit a point with a description. Checking all million
    // rows would only make the test slower.
    for (int i = 0; i < n; i += 331) {
        const CellRow& row = (i % 2 ? k1.LIP : k1.LIT)[i / 2 + 1];
        ASSERT_EQ(CellOf(row, 1), QString::fromLatin1(dist(i))) << i;
        ASSERT_EQ(CellOf(row, 2), QString::fromLatin1(height(i))) << i;
        ASSERT_EQ(CellOf(row, 3), i % 1000 == 7 ? QStringLiteral("bờ %1").arg(i) : QString()) << i;
    }
    EXPECT_EQ(d->TNTGrid.cell(1, 1), QStringLiteral("3"));
    EXPECT_EQ(d->TNPGrid.cell(2, 1), QStringLiteral("11.1"));
    // The stake before had half a million rows a side; the last one has a single point, so the row
    // below it must be blank.
    EXPECT_EQ(d->TNTGrid.cell(1, 2), QString());

    SaveFileTDTN(*d, first);
    // Frees the million rows before the file is read again, so that two such documents are not in
    // memory at the same time.
    d.reset();
    auto r = read(first);
    EXPECT_EQ(r->ListTDTN[1].LIT.size(), n / 2 + 1);
    SaveFileTDTN(*r, second);
    EXPECT_EQ(fileBytes(first), fileBytes(second));
}

TEST(DcfxFile, StakesReadWithoutSectionsShareOneSetOfBlankRows)
{
    // 2,000 stakes, every tenth with a point a side: the others hold one
    // shared set of blank rows, the same as a stake added by hand has.
    QTemporaryDir dir;
    QByteArray bytes;
    for (int i = 1; i <= 2000; ++i) {
        bytes += "POLE\tK" + QByteArray::number(i) + '\t' + QByteArray::number(20 * i) + "\t10.5\t1800000\t0\t0\tNO\t0\r\n";
        // Stakes 10, 20 and so on to 2000 have points. Stakes 101 and 1999, compared below, have
        // none.
        if (i % 10 == 0)
            bytes += "L\t5\t10.4\r\nR\t6\t10.6\r\n";
    }
    const QString path = dir.filePath("many.dcfx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    auto d = read(path);
    ASSERT_GE(d->stakeCount(), 2001);
    const TTDTN& a = d->ListTDTN[101];
    const TTDTN& b = d->ListTDTN[1999];
    // isSharedWith asks for the same storage, not just equal contents: with a copy for each stake
    // 1,800 stakes would hold the same blank rows again and again.
    EXPECT_TRUE(a.LIT.isSharedWith(b.LIT) && a.LIP.isSharedWith(b.LIP) && a.LITC.isSharedWith(b.LITC));
    EXPECT_FALSE(d->ListTDTN[10].LIT.isSharedWith(a.LIT));
    EXPECT_EQ(CellOf(d->ListTDTN[1990].LIT[1], 1), QStringLiteral("5"));
    EXPECT_EQ(CellOf(d->ListTDTN[2000].LIP[1], 2), QStringLiteral("10.6"));
    ProfileDocument fresh;
    // A stake added by hand is compared by contents only, as the order and wording of its blank
    // rows are what later code sees.
    AddNew(fresh);
    EXPECT_EQ(fresh.ListTDTN.back().LIT.size(), a.LIT.size());
    EXPECT_EQ(fresh.ListTDTN.back().LIT, a.LIT);
    EXPECT_EQ(fresh.ListTDTN.back().LIPC, a.LIPC);
}

TEST(DcfxFile, DistanceKindIsKeptOnItsOwnLine)
{
    QTemporaryDir dir;
    ProfileDocument d;
    // Individual distances that happen to grow: a guess would call them cumulative.
    typeStake(d, 1, "K1", "0", "10");
    typeRows(d, 1, true, false, {{"2", "10"}, {"3", "10"}, {"5", "10"}});
    typeRows(d, 1, false, false, {{"3", "10"}, {"6", "10"}});
    const QString path = dir.filePath("k.dcfx");
    // Steps of 2, 3, 5 and 3, 6 grow on both sides, which is the case where GetKieuKC answers 1.
    // The file states the kind, so no guess is needed and 0 comes back.
    SaveFileTDTN(d, path);
    EXPECT_EQ(read(path)->settings.sComboBox2, 0);
    // The cells stay as they are and only the setting changes, so the second read can get its 1
    // from nowhere but the file.
    d.settings.sComboBox2 = 1;
    SaveFileTDTN(d, path);
    EXPECT_EQ(read(path)->settings.sComboBox2, 1);
}

TEST(DcxFile, InstrumentHeightIsCarriedAndShownOnceAStake)
{
    QTemporaryDir dir;
    ProfileDocument d;
    d.settings.sComboBox1 = 3; // layout 4
    ShowTNCC(d, d.TNTCGrid);
    ShowTNCC(d, d.TNPCGrid);
    typeStake(d, 1, "K1", "0", "10");
    // The instrument height 1450 is typed in the first row alone and holds for the whole stake.
    typeRows(d, 1, true, true, {{"2", "1500", "1450", "", ""}, {"3", "1600", "", "", ""}});
    typeRows(d, 1, false, true, {{"2", "1400", "", "", ""}});
    const QString path = dir.filePath("m.dcx4");
    SaveFileDCXX(d, path, 4);
    const QStringList lines = linesOf(path);
    // One POLE line, two left points and one right point.
    ASSERT_EQ(lines.size(), 4);
    // In the file each point has to stand by itself, so 1450 is written with points that had a
    // blank cell, on the right side too. Reading removes the repeats, and only the first row shows
    // it again.
    EXPECT_EQ(lines[2], QStringLiteral("L\t3\t1600\t1450\t0"));
    EXPECT_EQ(lines[3], QStringLiteral("R\t2\t1400\t1450\t0"));
    auto r = read(path, 4);
    EXPECT_EQ(CellOf(r->ListTDTN[1].LITC[1], 3), QStringLiteral("1450"));
    EXPECT_TRUE(CellOf(r->ListTDTN[1].LITC[2], 3).isEmpty());
}

TEST(DcxFile, CompanionCurvesAreReadWhenTheFileHasNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.dcfx");
    writeFile(path, "POLE\tK1\t0\t10\t1800000\t0\t0\tNO\t0\r\n");
    // The companion has the same base name and holds curve lines alone. It is looked at because
    // c.dcfx has no curve line of its own.
    writeFile(dir.filePath("c.AddC"), "T\t900.000\t120\t30\t0.000\t500.000\t0.000\tD5\r\n");
    auto r = read(path);
    ASSERT_TRUE(r->ListAddC);
    ASSERT_EQ(r->ListAddC->size(), 1u);
    EXPECT_DOUBLE_EQ(r->ListAddC->front().lt, 900);
    EXPECT_EQ(r->GridBYTC.cell(8, 1), QStringLiteral("D5"));
}

TEST(DcxFile, BadCurveFieldsAreReportedAndReadAsZero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.dcfx");
    writeFile(path, "POLE\tK1\t0\t10\r\nT\tabc\t12\r\nPOLE\tK2\t10\t10\t1806500\r\n");
    ProfileDocument start;
    // Loaded directly, as read() would fail on the faults this file is meant to give.
    auto d = NewDocumentLike(start);
    ReadFaults f;
    ASSERT_TRUE(LoadFileTDTN(*d, path, &f));
    EXPECT_GE(f.messages.size(), 3); // chainage, minutes, seconds of the curve; the stake's angle
    // The packed angle 1806500 splits into 180°, 65' and 00", and 65 is no valid number of
    // minutes. The bad curve line is still kept as one element instead of being dropped, so the
    // user can correct it.
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("Góc nhập vào phần phút = 65"))) << f.messages.last().toStdString();
    ASSERT_TRUE(d->ListAddC);
    EXPECT_EQ(d->ListAddC->size(), 1u);
}

TEST(DcxFile, CumulativeChainageEntryIsAppliedOnceOnReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.dcx2");
    writeFile(path, "POLE\tK1\t100\t10\r\nPOLE\tK2\t25\t10\r\n");
    ProfileDocument start;
    // With this setting a chainage is typed as the distance from the stake before. K2's 25 becomes
    // 100 + 25 = 125; adding the previous chainage a second time would give 225.
    start.settings.RadioGNLT = 1;
    auto d = NewDocumentLike(start);
    ReadFaults f;
    ASSERT_TRUE(LoadFileDCXX(*d, path, 2, &f));
    EXPECT_DOUBLE_EQ(d->ListTDTN[2].lt, 125);
    EXPECT_EQ(d->GridTracdoc.cell(kColLt, 2), QStringLiteral("125"));
}

TEST(DcfxFile, AFileReadIntoADocumentThatHeldStakesShowsOnlyItsOwnSections)
{
    // The first file's stakes have sections, the second's none: read one
    // after the other into one document, every stake holds the rows a read
    // of the second alone gives it (blank), and the document saved is the
    // second file, in each reader that takes a stake of the document again.
    struct Reader {
        const char* ext;
        bool measured;
        // Plain function pointers: the lambdas below capture nothing, so they convert to these
        // types. They fix the layout and mode arguments and give three different savers and
        // loaders one signature.
        void (*save)(ProfileDocument&, const QString&);
        bool (*load)(ProfileDocument&, const QString&, ReadFaults*);
    };
    const Reader readers[] = {
        {"dcfx", false, [](ProfileDocument& d, const QString& p) { SaveFileTDTN(d, p); },
         [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileTDTN(d, p, f); }},
        {"dcx3", true, [](ProfileDocument& d, const QString& p) { SaveFileDCXX(d, p, 3); },
         [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileDCXX(d, p, 3, f); }},
        {"ntd", false, [](ProfileDocument& d, const QString& p) { SaveToFileNTD(d, p, 2); },
         [](ProfileDocument& d, const QString& p, ReadFaults* f) { return LoadFileNTD(d, p, f); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.ext);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.") + r.ext),
                      second = dir.filePath(QStringLiteral("second.") + r.ext);
        {
            ProfileDocument a;
            a.settings.sComboBox1 = 2; // layout 3
            fillRoute(a, r.measured);
            r.save(a, first);
            ProfileDocument b;
            b.settings.sComboBox1 = 2;
            typeStake(b, 1, "B1", "100", "20");
            typeStake(b, 2, "B2", "120", "21");
            typeStake(b, 3, "B3", "140", "22");
            r.save(b, second);
        }
        ProfileDocument start;
        start.settings.sComboBox1 = 2;
        // d reads both files in turn and alone just the second one. Both start from the same
        // settings, so a difference between them can only be left over from the first file.
        auto d = NewDocumentLike(start), alone = NewDocumentLike(start);
        ReadFaults f;
        ASSERT_TRUE(r.load(*d, first, &f));
        // Two headings would make 2, so more than 2 proves that the first file really put points
        // into stake 1. Without this the comparison below could pass on a reader that loads
        // nothing.
        ASSERT_GT(d->ListTDTN[1].LIT.size() + d->ListTDTN[1].LITC.size(), 2);
        ASSERT_TRUE(r.load(*d, second, &f));
        ASSERT_TRUE(r.load(*alone, second, &f));
        ASSERT_EQ(d->stakeCount(), alone->stakeCount());
        // the rows below the headings (the headings follow the document's
        // distance kind, which a read of this file leaves as it was)
        const auto below = [](const profile::StoredRows& rows) {
            QList<profile::CellRow> out;
            for (qsizetype r = 1; r < rows.size(); ++r)
                out.append(rows[r]);
            return out;
        };
        // Stakes count from 1. All four lists are compared, heights and readings of both sides,
        // since a reader may clear the pair it fills and forget the other.
        for (int k = 1; k < d->stakeCount(); ++k) {
            const TTDTN &s = d->ListTDTN[size_t(k)], &t = alone->ListTDTN[size_t(k)];
            EXPECT_EQ(below(s.LIT), below(t.LIT)) << "stake " << k;
            EXPECT_EQ(below(s.LIP), below(t.LIP)) << "stake " << k;
            EXPECT_EQ(below(s.LITC), below(t.LITC)) << "stake " << k;
            EXPECT_EQ(below(s.LIPC), below(t.LIPC)) << "stake " << k;
        }
        const QString saved = dir.filePath(QStringLiteral("saved.") + r.ext), once = dir.filePath(QStringLiteral("once.") + r.ext);
        r.save(*d, saved);
        r.save(*alone, once);
        // Joined to one text, so that a failure prints both files in full.
        EXPECT_EQ(linesOf(saved).join('\n').toStdString(), linesOf(once).join('\n').toStdString());
    }
}
