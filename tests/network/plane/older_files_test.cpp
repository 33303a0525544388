// The older plane files: the "version 3.22" layout read and written, its
// positional settings file, the DPSurvey file it may be, and the older
// compressed documents refused.
#include "network/plane/plane_older.h"

#include "network/plane/plane_file.h"
#include "tests/network/plane/plane_test_support.h"

#include "common/grid_cells.h"
#include "tests/support/counted_heap.h"
#include "platform/core/dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace plane;
using plane_testing::ErrorWindowRecorder;
using plane_testing::readText;
using plane_testing::row;
using plane_testing::writeUtf16;
using platform::GridModel;

namespace {

// Ends the last line too, so a file made with this splits into one more, empty, part.
QString lines(const QStringList& l) { return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST(OlderPlaneFile, ErrorLineReadsAndWritesWithItsUnits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    // The third line holds the a-priori errors without units. The first and last are seconds and
    // stay as they are; the middle two are multiplied by ten to give millimetres, so 0.3 becomes
    // 3mm and 0.2 becomes 2mm.
    writeUtf16(path, lines({QStringLiteral("Lưới cũ"), QStringLiteral("0 0 0 1  6"), QStringLiteral("5 0.3 0.2 1"),
                            QStringLiteral("\tK1\t1000\t2000")}));
    PlaneDocument doc;
    ErrorWindowRecorder errors;
    const OlderReadResult r = LoadFileOld(doc, path);
    ASSERT_TRUE(r.read);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(doc.settings.ComboBox2, QStringLiteral("5\""));
    EXPECT_EQ(doc.settings.ComboBox3, QStringLiteral("3mm"));
    EXPECT_EQ(doc.settings.ComboBox4, QStringLiteral("2mm"));
    EXPECT_EQ(doc.settings.ComboBox5, QStringLiteral("1\""));
    // Cells are addressed by column, then row. The tab that begins the point's line does not push
    // the name into the second column.
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("K1"));
    // OpenIP is 1 after a document was read; the refusal tests below expect it to stay 0.
    EXPECT_EQ(doc.OpenIP, 1);

    // The boxes hold text. Saving takes off the unit mark but keeps the digits as typed, so 5.0 is
    // not shortened to 5, while 3mm goes back to 0.3.
    doc.settings.ComboBox2 = QStringLiteral("5.0\"");
    doc.settings.ComboBox5 = QStringLiteral("1.0\"");
    const QString out = dir.filePath(QStringLiteral("b.mb"));
    QString error;
    ASSERT_TRUE(SaveFile322(doc, out, &error)) << error.toStdString();
    EXPECT_EQ(readText(out).split(QStringLiteral("\r\n")).value(2), QStringLiteral("5.0 0.3 0.2 1.0"));
}

// A file of one long line is a document of a long title; it is written back
// as its own bytes, not through a joined copy of the text and its encoding.
TEST(OlderPlaneFile, ALongTitleIsWrittenBackAtAFewTimesItsSize)
{
    QTemporaryDir dir;
    const QByteArray unit = "1 K1 P1 K2 1800000 2 ";
    QByteArray bytes;
    while (bytes.size() < (2 << 20))
        bytes += unit;
    // The last space is dropped so that the size check below does not depend on how a reader
    // treats blanks at the end of a title.
    bytes.chop(1);
    const QString path = dir.filePath(QStringLiteral("long.mb"));
    {
        // The block closes the file before it is loaded; until then part of the bytes may still
        // sit in QFile's buffer.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // the title, and the header of an empty design
        f.write(bytes + "\n0 0 0 0\n");
    }
    PlaneDocument doc;
    ErrorWindowRecorder errors;
    ASSERT_TRUE(LoadFileOld(doc, path).read);
    // The title is plain ASCII, one character for each byte, so the two sizes can be compared
    // directly.
    ASSERT_EQ(doc.settings.Edit1.size(), bytes.size());
    const QString out = dir.filePath(QStringLiteral("again.mb"));
    QString error;
    // Restarted after the load, so that the peak measures the save alone. What the document
    // already holds is taken off through the value read next.
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ASSERT_TRUE(SaveFile322(doc, out, &error)) << error.toStdString();
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // The file's bytes are twice the title's.
    EXPECT_LT(peak / double(bytes.size()), 3.5) << peak / 1048576 << " MB";
    const QStringList written = readText(out).split(QStringLiteral("\r\n"));
    EXPECT_EQ(written.value(0), QString::fromLatin1(bytes));
    // Title, header and error line, then the empty part after the last line end.
    EXPECT_EQ(written.size(), 4);
    EXPECT_EQ(written.last(), QString());
}

// A DPSurvey file met among older documents is read once more by its own
// reader, without the text of the first read beside it.
TEST(OlderPlaneFile, ADpSurveyFileIsReadWithOneTextAtATime)
{
    QTemporaryDir dir;
    const int angles = 100000;
    // The header announces two known points and 100000 angles. Four counts followed by angle lines
    // of six fields are what mark the file as DPSurvey.
    QByteArray bytes = "Luoi\n2 " + QByteArray::number(angles) + " 0 0\n5 0.3 0.2 1\nK1 1000 2000\nK2 1100 2000\n";
    for (int k = 1; k <= angles; ++k)
        bytes += "K1 P" + QByteArray::number(k) + " K2 90 0 5.5\n";
    // A line of three names after the counted angles is a route and lands in Gridvongkhep.
    bytes += "K1 P1 K2\n";
    const QString path = dir.filePath(QStringLiteral("dps.mb"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PlaneDocument doc;
    ErrorWindowRecorder errors;
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // The test's own bytes are allocated before this point, so they do not count towards the peak.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    const OlderReadResult r = LoadFileOld(doc, path);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    ASSERT_TRUE(r.dpsurvey);
    // The last angle's station, in the last row, shows that the whole list was read.
    EXPECT_EQ(doc.Gridgoc.cell(2, angles), QStringLiteral("P%1").arg(angles));
    EXPECT_EQ(doc.Gridvongkhep.cell(1, 1), QStringLiteral("K1"));
    // The limit covers the filled grids as well as the text: about 9 bytes for each byte of the
    // file. A second text held during the read would come on top of that.
    EXPECT_LT(peak / double(bytes.size()), 9.3) << peak / 1048576 << " MB";
}

TEST(OlderPlaneFile, SubMillimetreErrorsSurviveARoundTrip)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.TaoMoiKieu(0, 0, 0);
    // Because the file stores a tenth of the millimetre value, 0.2mm has to be written as 0.02. A
    // writer or reader that rounds to whole millimetres or to one decimal would lose it.
    doc.settings.ComboBox3 = QStringLiteral("0.2mm");
    doc.settings.ComboBox4 = QStringLiteral("0.5mm");
    row(doc.Gridtoadogoc, 1, {QStringLiteral("K1"), QStringLiteral("1000"), QStringLiteral("2000")});
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    QString error;
    ASSERT_TRUE(SaveFile322(doc, path, &error));
    PlaneDocument back;
    LoadFileOld(back, path);
    EXPECT_EQ(back.settings.ComboBox3, QStringLiteral("0.2mm"));
    EXPECT_EQ(back.settings.ComboBox4, QStringLiteral("0.5mm"));
}

TEST(OlderPlaneFile, HeaderFaultsAreReportedAtTheirLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    // Three counts fit none of the headers read elsewhere in these tests, which have two fields or
    // four and more. The other lines are in order, so there is exactly one message.
    writeUtf16(path, lines({QStringLiteral("T"), QStringLiteral("1 2 3"), QStringLiteral("5 0.3 0.2")}));
    PlaneDocument doc;
    ErrorWindowRecorder errors;
    const OlderReadResult r = LoadFileOld(doc, path);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0], QStringLiteral("Thừa cột: tổng số điểm gốc[kiểu 5] hoặc tổng số điểm [kiểu 1-4], kiểu số "
                                            "liệu[1-5] ; dòng: 2"));
    EXPECT_EQ(errors.line, 2);
    EXPECT_EQ(errors.file, path);
    // Read as an empty design.
    EXPECT_TRUE(doc.settings.design());
    EXPECT_TRUE(doc.Gridtoadogoc.cell(1, 1).isEmpty());
    EXPECT_TRUE(GridIsEmpty(doc.Gridgoc));
}

// A file whose line 2 is no header of a network (a coordinate list, a text)
// is refused before anything is read: the document, its a-priori boxes and
// the settings file beside it stay as they were. The older layouts all start
// with such a header and still read.
TEST(OlderPlaneFile, AFileOfNoNetworkIsRefusedAndChangesNothing)
{
    const struct {
        const char* what;
        QStringList text;
        bool network;
    } cases[] = {
        {"a coordinate list", {"N1   2326300.000  585900.000     0.000", "N2   2326550.000  586150.000     0.000",
                               "N3   2326050.000  586250.000     0.000"}, false},
        {"whole coordinates without names", {"2326300 585900", "2326550 586150", "2326050 586250"}, false},
        {"numbered points", {"1 2326300 585900 0 0", "2 2326550 586150 0 0", "3 2326050 586250 0 0"}, false},
        {"one line", {"Lưới cũ"}, false},
        {"a single traverse", {"T", "4  1", "5 0.3 0.2", "1000 2000", "1300 2000"}, true},
        {"a general layout", {"Luoi", "1 1 0 1  6", "5 0.3 0.2 1", "\tK1\t1000\t2000"}, true},
        {"a design", {"T", "1 1 1 2", "5 0.3 0.2", "\tP1\t1050\t2050"}, true},
        {"a header of too many counts", {"T", "1 2 3", "5 0.3 0.2"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xyh"));
        writeUtf16(path, lines(c.text));
        PlaneDocument doc;
        // Values that none of the files contain, so that any overwriting shows up below.
        doc.settings.Edit1 = QStringLiteral("Công trình");
        doc.settings.ComboBox2 = QStringLiteral("2\"");
        row(doc.Gridtoadogoc, 1, {QStringLiteral("GPS1"), QStringLiteral("1000"), QStringLiteral("2000")});
        ErrorWindowRecorder errors;
        // The check on the path alone and the full read must agree on every case. The check is not
        // given the document and so cannot change it.
        EXPECT_EQ(CheckFileOld(path).notNetwork, !c.network);
        const OlderReadResult r = LoadFileOld(doc, path);
        EXPECT_EQ(r.notNetwork, !c.network);
        // What the accepted layouts read is covered by the other tests; here it is enough that
        // they are not refused.
        if (c.network)
            continue;
        EXPECT_FALSE(r.read);
        // A refusal is told by the flag and leaves the message list empty, unlike a fault found
        // while reading.
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_EQ(doc.settings.Edit1, QStringLiteral("Công trình"));
        EXPECT_EQ(doc.settings.ComboBox2, QStringLiteral("2\""));
        EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("GPS1"));
        EXPECT_EQ(doc.OpenIP, 0);
        // Reading must not leave a settings file beside a file it refused.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a.ini"))));
        EXPECT_TRUE(NotNetworkMessage(path).contains(path));
    }
}

TEST(OlderPlaneFile, FourFieldHeaderWithSixFieldAngleLineIsDpSurvey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two known points, one angle and one side. The angle line has three names, then degrees,
    // minutes and seconds in separate fields; the older layout has them packed into one.
    f.write("Luoi DPS\r\n2 1 1 0\r\n2 2 3 1\r\nK1\t1000\t2000\r\nK2\t1100\t2000\r\nK1\tP1\tK2\t90\t0\t5.5\r\n"
            "K1\tP1\t70.71\r\n");
    // Closed by hand because f lives until the end of the test and the loader opens the same path.
    f.close();
    PlaneDocument doc;
    const OlderReadResult r = LoadFileOld(doc, path);
    EXPECT_TRUE(r.dpsurvey);
    // 90 0 5.5 is packed as degrees, two digits of minutes and two digits before the seconds'
    // point: 90, 00, 05.5. Without the padding the zero minutes would be lost in the number.
    EXPECT_EQ(doc.Gridgoc.cell(4, 1), QStringLiteral("900005.5"));
    EXPECT_EQ(doc.Gridcanh.cell(3, 1), QStringLiteral("70.71"));
    // A DPSurvey error of 2 is already in millimetres. It is not multiplied by ten as in the older
    // layout.
    EXPECT_EQ(doc.settings.ComboBox3, QStringLiteral("2mm"));
    EXPECT_EQ(doc.settings.RadioGroup4, 3);
}

TEST(OlderPlaneFile, CompressedDocumentIsRefusedNotParsed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines after the marker look like a readable document, so only the marker can stop the
    // read. The literal is split before the A because a hex escape takes in every hex digit that
    // follows, and A is one.
    f.write("a\\\x04\x05\x14" "A\r\n2  5\r\n5 0.3 0.2\r\nK1 1 2\r\n");
    f.close();
    PlaneDocument doc;
    // A cell filled beforehand shows whether the refused read touched the grids.
    row(doc.Gridtoadogoc, 1, {QStringLiteral("Giữ")});
    const OlderReadResult r = LoadFileOld(doc, path);
    EXPECT_TRUE(r.compressed);
    EXPECT_FALSE(r.read);
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("Giữ"));
    EXPECT_EQ(doc.OpenIP, 0);
    EXPECT_TRUE(CompressedDocumentMessage(path).contains(QStringLiteral("tệp nén của phiên bản cũ")));
    // The general loader has to recognise the same file and give its own result for it.
    EXPECT_EQ(LoadFile(doc, path), LoadResult::Compressed);
}

TEST(OlderPlaneFile, DesignsReadBackAsDesignsInBothBases)
{
    for (const QString& basis : {kDesignByCoordinates, kDesignByAnglesAndSides}) {
        QTemporaryDir dir;
        PlaneDocument doc;
        doc.TaoMoiKieu(0, 1, 0);
        doc.settings.sButton27 = basis;
        GridModel& t = doc.Gridtoadogoc;
        row(t, 1, {QStringLiteral("P1"), QStringLiteral("1050"), QStringLiteral("2050")});
        row(t, 2, {QStringLiteral("K1"), QStringLiteral("1000"), QStringLiteral("2000")});
        row(t, 3, {QStringLiteral("K2"), QStringLiteral("1100"), QStringLiteral("2000")});
        // The tick in column 4 marks a known point: K1 and K2 have it, P1 does not.
        for (int r : {2, 3})
            t.setCheckBoxState(4, r, true);
        row(doc.Gridgoc, 1, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("K2"), QStringLiteral("900000")});
        row(doc.Gridcanh, 1, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("70.711")});
        const QString path = dir.filePath(QStringLiteral("tk.mb"));
        QString error;
        ASSERT_TRUE(SaveFile322(doc, path, &error));
        PlaneDocument back;
        // Starts from the opposite basis, so the right one at the end can only have come from the
        // file.
        back.settings.sButton27 = basis == kDesignByCoordinates ? kDesignByAnglesAndSides : kDesignByCoordinates;
        ASSERT_TRUE(LoadFileOld(back, path).read);
        back.ShowKieu();
        EXPECT_TRUE(back.settings.design()) << basis.toStdString();
        EXPECT_EQ(back.settings.sButton27, basis);
        EXPECT_EQ(back.Gridgoc.cell(2, 1), QStringLiteral("P1"));
        const bool byAngles = basis == kDesignByAnglesAndSides;
        // Names are kept in both bases, but the angle and side values only in the design by angles
        // and sides. A design by coordinates reads back with those cells empty.
        EXPECT_EQ(back.Gridgoc.cell(4, 1), byAngles ? QStringLiteral("900000") : QString());
        EXPECT_EQ(back.Gridcanh.cell(3, 1), byAngles ? QStringLiteral("70.711") : QString());
        // The new point first, the ticked known points last.
        const int first = byAngles ? 1 : 1;
        EXPECT_EQ(back.Gridtoadogoc.cell(1, first), QStringLiteral("P1"));
        bool ticked = false;
        if (!byAngles) {
            // The call returns whether the cell has a box and gives the tick through the pointer,
            // so both must be looked at. Row 3 is the second known point, row 1 the new one.
            EXPECT_TRUE(back.Gridtoadogoc.getCheckBoxState(4, 3, &ticked) && ticked);
            EXPECT_TRUE(back.Gridtoadogoc.getCheckBoxState(4, 1, &ticked) && !ticked);
        }
    }
}

TEST(OlderPlaneFile, GeneralDocumentWithRoutesAndSingleTraverseNames)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.TaoMoiKieu(0, 0, 0);
    row(doc.Gridtoadogoc, 1, {QStringLiteral("K1"), QStringLiteral("1000"), QStringLiteral("2000")});
    row(doc.Gridgoc, 1, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("K2"), QStringLiteral("1800000"),
                         QStringLiteral("2")});
    row(doc.Gridcanh, 1, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("100.5")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("K2")});
    const QString path = dir.filePath(QStringLiteral("g.mb"));
    QString error;
    ASSERT_TRUE(SaveFile322(doc, path, &error));
    const QStringList written = readText(path).split(QStringLiteral("\r\n"));
    // One angle, one side and one known point. The known points are the fourth count, as in the
    // file with K1 alone, whose header is 0 0 0 1  6; two spaces set off the kind.
    EXPECT_EQ(written.value(1), QStringLiteral("1 1 0 1  6"));
    // Title, header, errors and one line each for the known point, the angle and the side take
    // indexes 0 to 5. The number of routes comes next, ahead of the routes.
    EXPECT_EQ(written.value(6), QStringLiteral("1"));
    PlaneDocument back;
    ASSERT_TRUE(LoadFileOld(back, path).read);
    EXPECT_EQ(back.Gridgoc.cell(5, 1), QStringLiteral("2"));
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("K2"));
    EXPECT_FALSE(back.settings.design());

    // Kind 1: two known points of X and Y alone take the end stations' names.
    const QString single = dir.filePath(QStringLiteral("s.mb"));
    // The known points have no names of their own. The first takes the name of the first station,
    // A, and the second that of the last, C; B in between is not used for either.
    writeUtf16(single, lines({QStringLiteral("T"), QStringLiteral("4  1"), QStringLiteral("5 0.3 0.2"),
                              QStringLiteral("1000 2000"), QStringLiteral("1300 2000"), QStringLiteral("0 100 A"),
                              QStringLiteral("1800000 100 B"), QStringLiteral("0 0 C")}));
    PlaneDocument s;
    ASSERT_TRUE(LoadFileOld(s, single).read);
    EXPECT_TRUE(s.settings.singleTraverse());
    EXPECT_EQ(s.Gridtoadogoc.cell(1, 1), QStringLiteral("A"));
    EXPECT_EQ(s.Gridtoadogoc.cell(1, 2), QStringLiteral("C"));
    // The coordinates move one column to the right to make room for the name, so X is in column 2.
    EXPECT_EQ(s.Gridtoadogoc.cell(2, 2), QStringLiteral("1300"));
}

TEST(OlderPlaneFile, PositionalSettingsFile)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("a.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Values are known only by their place, so one left out would shift all that follow. The
    // second line uses the same units as the document's error line: 0.5 becomes 5mm. In the third
    // line the tenth value, 12.5, goes to Edit26 and the fourteenth, 6.0, to Edit19.
    ini.write("x 6\r\n4 0.5 0.1 2\r\n1 0 1 0 2 0 0 1 1 12.5 7 3 2 6.0 1 1\r\n");
    ini.close();
    PlaneDocument doc;
    // Takes the document's path and reads the .ini of the same name beside it. The document itself
    // need not exist, and here it does not.
    LoadIniFOld(doc, dir.filePath(QStringLiteral("a.mb")));
    const PlaneSettings& s = doc.settings;
    EXPECT_EQ(s.ComboBox1, 0);
    EXPECT_EQ(s.ComboBox2, QStringLiteral("4\""));
    EXPECT_EQ(s.ComboBox3, QStringLiteral("5mm"));
    EXPECT_EQ(s.ComboBox4, QStringLiteral("1mm"));
    EXPECT_EQ(s.RadioGroupBS, 1);
    EXPECT_EQ(s.RadioGroup9, 1);
    EXPECT_EQ(s.RadioGroup4, 2);
    EXPECT_EQ(s.sButton26, kByDirection);
    EXPECT_EQ(s.Edit26, QStringLiteral("12.5"));
    // Kept as text: 6.0 does not become 6.
    EXPECT_EQ(s.Edit19, QStringLiteral("6.0"));
    EXPECT_EQ(s.sButton27, kDesignByAnglesAndSides);
    EXPECT_EQ(s.ComboBox6, 1);
}

} // namespace
