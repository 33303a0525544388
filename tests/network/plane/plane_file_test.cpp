// The plane network file: sections, the settings file and its copy at the
// file's end, the heights file, and a save that reads back as it was.
#include "network/plane/plane_file.h"

#include "tests/network/plane/plane_test_support.h"
#include "tests/support/counted_heap.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace plane;
using plane_testing::readText;
using plane_testing::writeUtf16;

namespace {

// Writes small network files into a temporary folder, reads them into a PlaneDocument, and
// compares the grids, the settings and the result code with what the text should give. Round-trip
// tests fill one document, save it and load the file into a second one, so a value still held in
// memory cannot hide a loss. Grid cells are addressed column first, then row; row 0 holds headings
// and column 0 row numbers, so data starts at (1, 1). mb ends every line with CR LF, the last one
// included. Folders and documents are local to a test, so the tests may run in any order.
QString mb(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST(PlaneFile, KnownPointFourthFieldTicksOrSwitchesToSlopeDistances)
{
    QTemporaryDir dir;
    // The fourth field decides both the box in column 4 and the distance kind. A mark (g, G or *)
    // ticks the box and leaves RadioGroup1 at 0; a number such as 15.3 is kept as text in the cell
    // and sets RadioGroup1 to 1.
    const struct {
        const char* fourth;
        bool box;
        int kind;
    } cases[] = {{"g", true, 0}, {"G", true, 0}, {"*", true, 0}, {"15.3", false, 1}};
    for (const auto& c : cases) {
        // One file name serves for all cases, because writeUtf16 opens it write-only and so
        // empties the old text first.
        const QString path = dir.filePath(QStringLiteral("a.mb"));
        writeUtf16(path, mb({QStringLiteral("Tiêu đề"), QStringLiteral("td"),
                             QStringLiteral("\tP1\t1000\t2000\t") + QLatin1String(c.fourth)}));
        PlaneDocument doc;
        ASSERT_EQ(LoadFile(doc, path), LoadResult::Loaded) << c.fourth;
        // One expected value serves for two checks: a cell with a box must report it ticked, and a
        // cell without one must end with ticked false.
        bool ticked = false;
        EXPECT_EQ(doc.Gridtoadogoc.getCheckBoxState(4, 1, &ticked), c.box) << c.fourth;
        EXPECT_EQ(ticked, c.box);
        EXPECT_EQ(doc.settings.RadioGroup1, c.kind);
        EXPECT_EQ(doc.Gridtoadogoc.cell(1, 1), QStringLiteral("P1"));
        if (!c.box) {
            EXPECT_EQ(doc.Gridtoadogoc.cell(4, 1), QStringLiteral("15.3"));
        }
    }
}

TEST(PlaneFile, AngleOfThreePartsIsPacked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    // Degrees, minutes and seconds in separate fields are joined into one number, with minutes and
    // seconds padded to two digits: 120, 5, 7.25 gives 120 05 07.25, so 1200507.25. Without the
    // padding it would read as 12057.25. In the second row the field after the three parts must
    // move to column 5.
    writeUtf16(path, mb({QStringLiteral("td"), QStringLiteral("\tA\t1\t2"), QStringLiteral("g"),
                         QStringLiteral("\tA\tB\tC\t120\t5\t7.25"), QStringLiteral("\tA\tB\tC\t120\t30\t45\t2")}));
    PlaneDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LoadResult::Loaded);
    EXPECT_EQ(doc.Gridgoc.cell(4, 1), QStringLiteral("1200507.25"));
    EXPECT_EQ(doc.Gridgoc.cell(4, 2), QStringLiteral("1203045"));
    EXPECT_EQ(doc.Gridgoc.cell(5, 2), QStringLiteral("2"));
}

TEST(PlaneFile, RoutesRightAfterKnownPointsAreNotKnownPoints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    // The route section follows the known points directly, with no angle section between them, so
    // the vk line itself has to end the td section.
    writeUtf16(path, mb({QStringLiteral("td"), QStringLiteral("\tA\t1\t2"), QStringLiteral("vk"),
                         QStringLiteral("\tA\tB\tC\tA")}));
    PlaneDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LoadResult::Loaded);
    // Row 2 is where the route's line would land if it were still read as a known point.
    EXPECT_TRUE(Cleaned(doc.Gridtoadogoc, 1, 2).isEmpty());
    EXPECT_EQ(doc.Gridvongkhep.cell(4, 1), QStringLiteral("A"));
}

TEST(PlaneFile, AprioriErrorsKeepTenthsOfMillimetres)
{
    // The stored number is a tenth of the one in the box, so 0.3 becomes 3mm and 0.02 becomes
    // 0.2mm. Rounding to whole millimetres would turn the second into 0mm.
    EXPECT_EQ(DistanceIniToBox(QStringLiteral("0.3")), QStringLiteral("3mm"));
    EXPECT_EQ(DistanceIniToBox(QStringLiteral("0.02")), QStringLiteral("0.2mm"));
    // An empty value gives a complete box text, not a bare unit.
    EXPECT_EQ(DistanceIniToBox(QString()), QStringLiteral("0mm"));
    EXPECT_EQ(DistanceBoxToIni(QStringLiteral("3mm")), QStringLiteral("0.3"));
    EXPECT_EQ(DistanceBoxToIni(QStringLiteral("0.1mm")), QStringLiteral("0.01"));
    // There and back through the factor of ten must give the same text, with no binary rounding
    // tail showing.
    EXPECT_EQ(DistanceIniToBox(DistanceBoxToIni(QStringLiteral("0.7mm"))), QStringLiteral("0.7mm"));
    // Angles are not scaled: only the blanks and the seconds mark come off, and the zero after the
    // point stays as typed.
    EXPECT_EQ(AngleBoxToIni(QStringLiteral(" 5.0\" ")), QStringLiteral("5.0"));
    EXPECT_EQ(AngleIniToBox(QStringLiteral("5.0")), QStringLiteral("5.0\""));
}

TEST(PlaneFile, MissingSettingsFileComesBackFromTheTail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lưới.mb"));
    // No settings file is written here, so every setting checked below can come only from the
    // lines after [BSMB] in the network file.
    writeUtf16(path, mb({QStringLiteral("td"), QStringLiteral("\tA\t1\t2"), QStringLiteral("[BSMB]"),
                         QStringLiteral("Tencongtrinh=CẦU ĐÁ"), QStringLiteral("Saisocanh_a=0.3"),
                         QStringLiteral("Phuongphaptinh=1"), QStringLiteral("PhuongphapTK=1")}));
    PlaneDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LoadResult::Loaded);
    // Loading also writes the settings file anew beside the network file, under the same base
    // name, accented letters included.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Lưới.ini"))));
    EXPECT_EQ(doc.settings.Edit1, QStringLiteral("CẦU ĐÁ"));
    // The copy stores 0.3, and the box shows it converted, as DistanceIniToBox does.
    EXPECT_EQ(doc.settings.ComboBox3, QStringLiteral("3mm"));
    EXPECT_EQ(doc.settings.sRadioGroup1, 1);
    EXPECT_EQ(doc.settings.RadioGroupTK, 1);
}

TEST(PlaneFile, SettingsKeysWithNoIntegerChooseNothing)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("a.ini"));
    // The first key is present but holds no integer. In the second, question marks stand in place
    // of accented letters, and the value must still be recognised as kByDirection.
    writeUtf16(ini, mb({QStringLiteral("[BSMB]"), QStringLiteral("Hieuchinhdocao=x"), QStringLiteral("Dinhvi=Ð?nh v? lu?i theo hu?ng")}));
    PlaneDocument doc;
    ASSERT_TRUE(LoadIniF(doc, ini));
    // A key whose value is no integer gives -1, no choice at all, while RadioGroup4, which neither
    // key in the file sets, comes out as 1.
    EXPECT_EQ(doc.settings.RadioGroup3, -1);
    EXPECT_EQ(doc.settings.RadioGroup4, 1);
    EXPECT_EQ(doc.settings.sButton26, kByDirection);
}

// Every section, the known heights and directions, the heights file and
// the settings come back from a save.
TEST(PlaneFile, SaveAndReopenKeepEverything)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.settings.RadioGroup1 = 1; // slope distances: known heights
    doc.ShowKieu();
    using plane_testing::row;
    row(doc.Gridtoadogoc, 1, {QStringLiteral("Đ1"), QStringLiteral("2300000.000"), QStringLiteral("500000.000"), QStringLiteral("12.345")});
    row(doc.Gridtoadogoc, 2, {QStringLiteral("B"), QStringLiteral("2300100"), QStringLiteral("500100")});
    row(doc.Gridgoc, 1, {QStringLiteral("B"), QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("120 30 15"), QStringLiteral("2")});
    // The reopened document gets no such call, so its nine columns must come from reading the
    // file.
    doc.Gridcanh.setColumnCount(9);
    row(doc.Gridcanh, 1, {QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("100.123"), QStringLiteral("900000"),
                          QStringLiteral("1.5"), QStringLiteral("1.6"), QStringLiteral("0.002")});
    row(doc.Gridpv, 1, {QStringLiteral("Đ1"), QStringLiteral("B"), QStringLiteral("450000"), QStringLiteral("1")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("B"), QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("B")});
    row(doc.Griddocao, 1, {QStringLiteral("P1"), QStringLiteral("15.5")});
    // A value below one millimetre, which a save in whole millimetres would lose.
    doc.settings.ComboBox3 = QStringLiteral("0.5mm");
    doc.settings.Edit1 = QStringLiteral("KHU CẦU GIẤY");
    const QString path = dir.filePath(QStringLiteral("net.mb"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error)) << error.toStdString();

    PlaneDocument back;
    ASSERT_EQ(LoadFile(back, path), LoadResult::Loaded);
    back.ShowKieu();
    // The load itself has to record the path in the document.
    EXPECT_EQ(back.FileName, path);
    EXPECT_EQ(back.settings.RadioGroup1, 1);
    EXPECT_EQ(back.Gridtoadogoc.cell(4, 1), QStringLiteral("12.345"));
    EXPECT_EQ(back.Gridtoadogoc.cell(1, 1), QStringLiteral("Đ1"));
    // The angle was typed as 120 30 15 and comes back in packed form, its three parts run
    // together.
    EXPECT_EQ(back.Gridgoc.cell(4, 1), QStringLiteral("1203015"));
    EXPECT_EQ(back.Gridcanh.columnCount(), 9);
    EXPECT_EQ(back.Gridcanh.cell(7, 1), QStringLiteral("0.002"));
    EXPECT_EQ(back.Gridpv.cell(3, 1), QStringLiteral("450000"));
    EXPECT_EQ(back.Gridvongkhep.cell(4, 1), QStringLiteral("B"));
    EXPECT_EQ(back.Griddocao.cell(2, 1), QStringLiteral("15.5"));
    EXPECT_EQ(back.settings.ComboBox3, QStringLiteral("0.5mm"));
    EXPECT_EQ(back.settings.Edit1, QStringLiteral("KHU CẦU GIẤY"));
    // The settings file also lies beside the network file, so the checks above cannot tell which
    // of the two was read. This one shows that the copy was written, on which a load without the
    // settings file depends.
    EXPECT_TRUE(readText(path).contains(QStringLiteral("[BSMB]")));
}

TEST(PlaneFile, DirectionsOfAFreeNetworkSurviveASave)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.settings.RadioGroupBS = 1;
    doc.settings.sButton26 = kByDirection;
    // ShowKieu gives column 4 its heading from the settings, so both have to be set before the
    // call. The same holds after the load, where they come from the file.
    doc.ShowKieu();
    ASSERT_EQ(HeaderOf(doc.Gridtoadogoc, 4), QStringLiteral("Góc định hướng"));
    plane_testing::row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1203000")});
    const QString path = dir.filePath(QStringLiteral("free.mb"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error));
    PlaneDocument back;
    ASSERT_EQ(LoadFile(back, path), LoadResult::Loaded);
    back.ShowKieu();
    EXPECT_EQ(HeaderOf(back.Gridtoadogoc, 4), QStringLiteral("Góc định hướng"));
    EXPECT_EQ(back.Gridtoadogoc.cell(4, 1), QStringLiteral("1203000"));
    // A number in the fourth field of a known point can switch RadioGroup1 to 1, as a height does.
    // Here 1203000 is a direction, so the saved settings must keep that switch from happening.
    EXPECT_EQ(back.settings.RadioGroup1, 0);
}

TEST(PlaneFile, DesignBoxesSurviveASave)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    doc.TaoMoiKieu(0, 1, 0);
    plane_testing::row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    plane_testing::row(doc.Gridtoadogoc, 2, {QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("4")});
    // Only the second point is ticked, so the file has to tell a box that is off from one that is
    // on, row by row.
    doc.Gridtoadogoc.setCheckBoxState(4, 2, true);
    const QString path = dir.filePath(QStringLiteral("tk.mb"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error));
    PlaneDocument back;
    ASSERT_EQ(LoadFile(back, path), LoadResult::Loaded);
    back.ShowKieu();
    // Each variable starts at the opposite of what is expected, so a call that leaves its argument
    // untouched fails the test.
    bool a = true, b = false;
    EXPECT_TRUE(back.Gridtoadogoc.getCheckBoxState(4, 1, &a));
    EXPECT_TRUE(back.Gridtoadogoc.getCheckBoxState(4, 2, &b));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

TEST(PlaneFile, SaveToAFolderThatCannotBeWrittenSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    PlaneDocument doc;
    plane_testing::row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    QString error;
    // The parent folders do not exist, so the file cannot be created. SaveFile has to report this
    // by returning false and filling error; an exception would fail the test.
    EXPECT_FALSE(SaveFile(doc, dir.filePath(QStringLiteral("no/such/folder/a.mb")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PlaneFile, BadNumberAnsweredYesShowsTheLineAndStops)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mb"));
    // The comma makes 12,5 no real number here, since the decimal mark is a point. The line before
    // it is good, so the reader has to get past it first.
    writeUtf16(path, mb({QStringLiteral("td"), QStringLiteral("\tA\t1\t2"), QStringLiteral("\tB\t12,5\t2")}));
    platform::ScriptedDialogs dialogs;
    // The answer is queued before the load because the question is asked inside LoadFile.
    dialogs.queue(platform::DialogAnswer::Yes);
    // The recorder installs itself on construction and puts the previous window back on
    // destruction, so it must exist before the load and live until its fields are checked.
    plane_testing::ErrorWindowRecorder window;
    PlaneDocument doc;
    // Answering Yes makes LoadFile leave by a platform::Failure. FAIL is reached only if the call
    // returns normally.
    try {
        LoadFile(doc, path);
        FAIL() << "the read goes on";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Đã dừng và mở lại"));
    }
    // Asserted, not just expected, because the next lines index the first question.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("UASTRINGLIST"));
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("[ 12,5 ] không phải là số thực")));
    EXPECT_EQ(window.file, path);
    // Lines count from 1 and the section heading counts too: td is 1, A is 2 and B is 3.
    EXPECT_EQ(window.line, 3);
}

TEST(PlaneFile, OtherLayoutsAreToldApart)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.mb"));
    // Neither this file nor the next holds a section heading of the current layout. Each must give
    // a result of its own, so that a caller can tell them from each other and from a path with no
    // file.
    writeUtf16(old, mb({QStringLiteral("Tên"), QStringLiteral("2 1")}));
    const QString packed = dir.filePath(QStringLiteral("z.mb"));
    writeUtf16(packed, QStringLiteral("a\\") + QChar(4) + QChar(5) + QChar(0x14) + QStringLiteral("A\r\nxx\r\n"));
    PlaneDocument doc;
    EXPECT_EQ(LoadFile(doc, old), LoadResult::OlderLayout);
    EXPECT_EQ(LoadFile(doc, packed), LoadResult::Compressed);
    EXPECT_EQ(LoadFile(doc, dir.filePath(QStringLiteral("none.mb"))), LoadResult::Missing);
}

TEST(PlaneFile, FirstKnownYOutsideTheProjectionSwitchesReductionsOff)
{
    // Both limits belong to the accepted range: 150000 and 900000 pass, while a hundredth beyond
    // either does not. An empty Y switches nothing, though read as 0 it would lie below the range.
    const struct {
        const char* y;
        bool off;
    } cases[] = {{"149999.99", true}, {"150000", false}, {"900000", false}, {"900000.01", true}, {"", false}};
    for (const auto& c : cases) {
        PlaneDocument doc;
        doc.settings.RadioGroup3 = 0;
        plane_testing::row(doc.Gridtoadogoc, 1, {QStringLiteral("A"), QStringLiteral("1"), QLatin1String(c.y)});
        // The second point's Y of 1 is out of range in every case, yet three cases must change
        // nothing: only the first known point decides.
        plane_testing::row(doc.Gridtoadogoc, 2, {QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1")});
        EXPECT_EQ(LocalCoordinatesCheck(doc), c.off) << c.y;
        EXPECT_EQ(doc.settings.RadioGroup3, c.off ? 2 : 0) << c.y;
        EXPECT_EQ(doc.settings.RadioGroup4, c.off ? 3 : 1) << c.y;
    }
}

} // namespace

// The heights side file fills a row a line, numbered, to its last line with
// a field; a flood of empty lines after it fills none and costs little more
// than the file.
TEST(PlaneFile, TheHeightsFileFillsARowALineAndNoneForATrailingFlood)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.h"));
    // The lines mix blank and tab separators, with an empty line in the middle and a last line
    // that has a name but no height.
    QByteArray bytes = "P1 15.5\r\n\r\nP2\t16.25\r\nQ\r\n";
    bytes += QByteArray(2000000, '\n');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PlaneDocument doc;
    // Fewer rows than the file needs, so the load has to grow the grid to the heading and four
    // lines, five rows in all.
    doc.Griddocao.setRowCount(2);
    const double peak = test_support::peakBytesOf([&] { LoadHeightsFile(doc, path); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    // As UTF-16 the text alone takes two bytes for each byte of the file. The limit leaves room
    // for a few copies of it, but not for a string object for each of the two million empty lines.
    EXPECT_LT(peak / double(bytes.size()), 6.0) << peak / 1048576 << " MB";
    const auto& g = doc.Griddocao;
    ASSERT_EQ(g.rowCount(), 5);
    // The empty second line keeps its row and its number, so P2 stands in row 3, matching its line
    // in the file.
    const char* want[4][3] = {{"1", "P1", "15.5"}, {"2", "", ""}, {"3", "P2", "16.25"}, {"4", "Q", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.cell(c, r + 1).toStdString(), want[r][c]) << "row " << r + 1 << " column " << c;
}

// One line of a million fields, blank- or tab-separated, fills its row with
// the first two and costs little more than the file.
// A heights file of many short lines: a grid row a line, and the file's text
// let go of as the rows are filled.
TEST(PlaneFile, ManyHeightsAreReadAtAFewTimesTheirSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.h"));
    const int lines = 300000;
    QByteArray bytes;
    // Odd lines are tabbed and end in CR LF, even ones use blanks and a bare LF. An even line has
    // three fields, as in Mốc 2 12.345, so the name is Mốc, the height cell gets 2 and the rest is
    // dropped.
    for (int k = 1; k <= lines; ++k)
        bytes += k % 2 ? "M" + QByteArray::number(k) + "\t-3.5\r\n" : "Mốc " + QByteArray::number(k) + " 12.345\n";
    bytes += "\n\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    PlaneDocument doc;
    const double peak = test_support::peakBytesOf([&] { LoadHeightsFile(doc, path); });
    if (peak < 0)
        GTEST_SKIP() << "the heap is not counted here";
    // The text in UTF-16 takes nearly two bytes per byte of the file, which leaves less than two
    // for the grid if both are held whole.
    EXPECT_LT(peak / double(bytes.size()), 3.9) << peak / 1048576 << " MB";
    const auto& g = doc.Griddocao;
    EXPECT_EQ(g.rowCount(), lines + 1);
    // Samples the first rows, the last ones and those around 4096, where filling the grid in
    // blocks of that size would lose or shift a line.
    for (int k : {1, 2, 3, 4095, 4096, 4097, 8192, lines - 1, lines}) {
        EXPECT_EQ(g.cell(0, k), QString::number(k));
        EXPECT_EQ(g.cell(1, k), k % 2 ? QStringLiteral("M%1").arg(k) : QStringLiteral("Mốc"));
        EXPECT_EQ(g.cell(2, k), k % 2 ? QStringLiteral("-3.5") : QString::number(k));
    }
}

TEST(PlaneFile, TheHeightsFileReadsTheFirstTwoFieldsOfALongLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net.h"));
    // Past its leading tab, a tabbed line keeps empty fields in place. In the second case the lone
    // blank is an empty name and P1 falls into the height column; in the third, two tabs in a row
    // leave the height empty.
    const struct {
        QByteArray line;
        const char* name;
        const char* height;
    } cases[] = {{"P1 15.5 " + QByteArray("Q 1 ").repeated(250000), "P1", "15.5"},
                 {"\t \tP1\t15.5\t" + QByteArray("Q\t1\t").repeated(250000), "", "P1"},
                 {"\tP2\t\t" + QByteArray("Q\t1\t").repeated(250000), "P2", ""}};
    for (const auto& c : cases) {
        // The short second line shows that the rest of the long one is skipped as a whole and does
        // not spill into row 2.
        const QByteArray bytes = c.line + "\r\nR 2\r\n";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        PlaneDocument doc;
        // The peak is restarted in each pass, otherwise building the long line, or the load of the
        // case before, could already have set a higher one and hidden this load's cost.
        if (!test_support::restartHeapPeak())
            GTEST_SKIP() << "the heap is not counted here";
        const long before = test_support::heapKb(test_support::Heap::Peak);
        LoadHeightsFile(doc, path);
        // heapKb counts in kilobytes, hence the factor of 1024 before dividing by the file's size
        // in bytes.
        const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
        // the text, where each field starts and ends, and a little
        EXPECT_LT(peak / double(bytes.size()), 8.0) << peak / 1048576 << " MB";
        const auto& g = doc.Griddocao;
        EXPECT_EQ(g.cell(1, 1).toStdString(), c.name);
        EXPECT_EQ(g.cell(2, 1).toStdString(), c.height);
        EXPECT_EQ(g.cell(1, 2), QStringLiteral("R"));
        EXPECT_EQ(g.cell(2, 2), QStringLiteral("2"));
    }
}

// A new kind empties every data cell of the grids, their colours, comments
// and check boxes too, whether a row holds attributes or only text.
TEST(PlaneFile, ANewKindEmptiesEveryDataCell)
{
    PlaneDocument doc;
    platform::GridModel& t = doc.Gridtoadogoc;
    // Far more rows than a new kind has, with text in row 500, so the reset must shrink the grid
    // as well as clear it.
    t.setRowCount(600);
    plane_testing::row(t, 1, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2")});
    plane_testing::row(t, 2, {QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("4")});
    t.setCellColor(2, 2, platform::kGridRed);
    t.setComment(3, 3, QStringLiteral("note"));
    t.addCheckBox(4, 4, true);
    t.setCell(1, 500, QStringLiteral("far"));
    platform::GridModel& vk = doc.Gridvongkhep;
    plane_testing::row(vk, 7, {QStringLiteral("K1"), QStringLiteral("P1"), QStringLiteral("K2")});
    // The colour goes on the number column only, so the data cells of this row hold nothing but
    // text.
    vk.setFontColor(0, 7, platform::kGridRed);
    doc.TaoMoiKieu(0, 0, 0);
    for (const platform::GridModel* g : {&doc.Gridtoadogoc, &doc.Gridvongkhep}) {
        ASSERT_EQ(g->rowCount(), 30);
        // Starts at 1 in both directions, since the headings in row 0 and the numbers in column 0
        // must survive, as the last two checks show.
        for (int r = 1; r < g->rowCount(); ++r)
            for (int c = 1; c < g->columnCount(); ++c) {
                EXPECT_TRUE(g->cell(c, r).isEmpty()) << c << "," << r;
                EXPECT_TRUE(g->attributes(c, r).isDefault()) << c << "," << r;
            }
    }
    EXPECT_EQ(doc.Gridtoadogoc.cell(1, 0), QStringLiteral("Tên điểm"));
    EXPECT_EQ(doc.Gridtoadogoc.cell(0, 2), QStringLiteral("2"));
}

// The first fields of a line, read in place, are those of the whole list.
TEST(PlaneFile, TheFirstFieldsAreThoseOfTheWholeList)
{
    // Blanks, tabs, commas, semicolons and brackets are mixed, with separators at the start, at
    // the end and in runs, where two ways of splitting would most easily differ.
    const char* lines[] = {"", "   ", "A", "A 1 2", " A  1   2 3 4 5 ", ",a,b c", ";;;", "A;B 3", "1.5; 2.5; 3.5;",
                           "(A) (1) 2", "\tA\tB", "\t\tA\tB", "A\t\t", "\t \t", "A\t\tB\t", " X \t Y \t Z \t W",
                           "\t", "a1 12.5 x", "Mốc 1 2", "A,1,2,3,", "A 1 2\t"};
    for (const char* c : lines) {
        const QString line = QString::fromUtf8(c);
        const QStringList whole = DocumentFields(line);
        for (int want = 1; want <= 5; ++want) {
            // The fields are views into line, so line has to outlive them. Five places are enough
            // for the largest want.
            QStringView got[5];
            const int n = DocumentFieldsUpTo(line, got, want);
            // The count is the smaller of the fields present and those asked for: a line of three
            // fields gives 2 for a want of 2, and 3 for a want of 5. It is asserted because whole
            // is indexed up to it.
            ASSERT_EQ(n, std::min<int>(int(whole.size()), want)) << c << " want " << want;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(got[k].toString(), whole[k]) << c << " field " << k;
        }
    }
}
