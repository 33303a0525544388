// The levelling document: the network classes and criteria, the layouts a
// kind forces, the ".dc" file with its side file, and a save that reads
// back as it was.
#include "network/levelling/levelling_file.h"

#include "tests/network/plane/plane_test_support.h"

#include "common/a_string_list.h"
#include "common/grid_cells.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <tuple>

using namespace levelling;
using plane_testing::readText;
using plane_testing::row;
using plane_testing::writeUtf16;

namespace {

// Every line, the last one included, ends in CRLF, the same form the saved files are compared with
// further down.
QString dc(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST(LevellingCriterion, BoxTextsAndClasses)
{
    // Weighting 0 is by set-ups and 1 by length. The class depends on both the value and the
    // weighting. "30", "30m" and "30mm" all become "30mm" with class 8, while "30 mm" with a space
    // is left as typed.
    const struct {
        const char* typed;
        int weighting;
        const char* shown;
        int cls;
    } cases[] = {{"30", 1, "30mm", 8}, {"30m", 1, "30mm", 8}, {"30mm", 1, "30mm", 8}, {"0.5", 0, "0.5mm", 1},
                 {"30 mm", 1, "30 mm", 2}, {"0.7", 1, "0.7mm", 2}, {"20", 0, "20mm", 10}};
    for (const auto& c : cases) {
        LevellingDocument doc;
        // The class starts at 2, so the cases that expect 2 show that the edit leaves it there,
        // and the others that it really moved.
        doc.settings.ComboBoxCapluoi = 2;
        doc.settings.RadioGroup15 = c.weighting;
        doc.settings.EditCT = QString::fromUtf8(c.typed);
        // The edit takes the typed text and the weighting from the settings and writes the text
        // and the class back there, so all three are set before it.
        doc.CriterionEdited();
        EXPECT_EQ(doc.settings.EditCT, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(doc.settings.ComboBoxCapluoi, c.cls) << c.typed;
    }
    EXPECT_EQ(ChitieuTheoCapluoi(0, 0), QStringLiteral("0.5mm"));
    EXPECT_EQ(ChitieuTheoCapluoi(10, 1), QStringLiteral("100mm"));
    // A weighting of -1, with no button chosen, gives an empty text instead of a criterion.
    EXPECT_TRUE(ChitieuTheoCapluoi(3, -1).isEmpty());
    // The criterion accepts a decimal comma, unlike the height cells of the grid, so "2,5mm" is
    // 2.5.
    EXPECT_EQ(CriterionValue(QStringLiteral("2,5mm")), 2.5);
    // Text that is no number falls back to 30 instead of failing.
    EXPECT_EQ(CriterionValue(QStringLiteral("1.2.3")), 30);
}

TEST(LevellingDocumentKinds, SingleLineOnlyForAConstrainedAdjustment)
{
    LevellingDocument doc;
    doc.NewKind(0, 0, 1); // NewBSPTD
    EXPECT_TRUE(doc.settings.singleLine());
    EXPECT_EQ(doc.Gridtridochenhcao.columnCount(), 5);
    // Row 0 holds the captions. In the single-line layout column 1 is already the difference,
    // where the general layout has a point name.
    EXPECT_EQ(doc.Gridtridochenhcao.cell(1, 0), QStringLiteral("Chênh cao (m)"));
    EXPECT_FALSE(doc.viewState().routeTabVisible);
    // The mode is changed while the single line is still set. ModeChosen has to drop that layout,
    // since a design cannot use it, and the view state it returns already describes the design.
    doc.settings.sRadioGroup1 = 1;
    const LevellingViewState v = doc.ModeChosen();
    EXPECT_FALSE(doc.settings.singleLine());
    EXPECT_TRUE(v.baseColumnVisible);
    EXPECT_EQ(v.runCaption, QStringLiteral("Thiết kế"));
    // Design by heights: from, to and the weighting.
    EXPECT_EQ(doc.Gridtridochenhcao.columnCount(), 5);
    // The column count is 5 here as it was for the single line, so the caption of column 3 is what
    // shows that the layout changed.
    EXPECT_EQ(doc.Gridtridochenhcao.cell(3, 0), QStringLiteral("Chiều dài(km)"));
    // A mode change with the free method: differences in mm, five decimals
    // of heights, weighting by set-ups with its criterion.
    doc.settings.RadioGroupTK = 1;
    doc.ModeChosen();
    // The test sets only the method. These values, and the criterion that goes with the weighting,
    // are put in place by ModeChosen.
    EXPECT_EQ(doc.settings.RadioGroup3, 1);
    EXPECT_EQ(doc.settings.ComboBox1, 5);
    EXPECT_EQ(doc.settings.RadioGroup15, 0);
    EXPECT_EQ(doc.settings.EditCT, QStringLiteral("10mm"));
    EXPECT_EQ(doc.viewState().criterionLabel, QStringLiteral("  Chỉ tiêu sai số khép / tr:"));
}

TEST(LevellingFile, FirstDifferenceLineChoosesTheLayout)
{
    QTemporaryDir dir;
    // The first line under "cc" decides for the whole grid: one that starts with a number and has
    // a single name gives the five columns of the single line, one that starts with two names
    // gives the six of the general layout.
    const struct {
        const char* line;
        bool single;
        int columns;
    } cases[] = {{"0.125\t1.2\tP1", true, 5}, {"A\tB\t0.125\t1.2", false, 6}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("a.dc"));
        // "dc" opens the fixed heights, "cc" the differences and "vk" the routes. A route line
        // begins with a tab, so its first field is empty and the points start at column 1: the
        // closing A, field 4, lands in column 4.
        writeUtf16(path, dc({QStringLiteral("dc"), QStringLiteral("A\t10.5\tg"), QStringLiteral("cc"),
                             QString::fromUtf8(c.line), QStringLiteral("vk"), QStringLiteral("\tA\tB\tC\tA")}));
        LevellingDocument doc;
        ASSERT_EQ(LoadFile(doc, path), LevellingLoadResult::Loaded);
        EXPECT_EQ(doc.settings.singleLine(), c.single) << c.line;
        EXPECT_EQ(doc.Gridtridochenhcao.columnCount(), c.columns);
        // Difference lines have no empty first field, so field 2, counted from 0, belongs in
        // column 3: P1 in the first case and 0.125 in the second.
        EXPECT_EQ(doc.Gridtridochenhcao.cell(3, 1), QString::fromUtf8(c.line).split(QLatin1Char('\t'))[2]);
        bool ticked = false;
        // The third field "g" of a fixed height comes back as a ticked box in column 3, not as
        // text.
        EXPECT_TRUE(doc.Gridcaodogoc.getCheckBoxState(3, 1, &ticked) && ticked);
        EXPECT_EQ(doc.Gridvongkhep.cell(4, 1), QStringLiteral("A"));
        // The grid keeps at least 30 rows although the file fills one, so there is room to type
        // on.
        EXPECT_GE(doc.Gridcaodogoc.rowCount(), 30);
    }
}

TEST(LevellingFile, SideFileComesBackFromTheTailAndATailBeforeCcEndsTheReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.dc"));
    // From "[BSDC]" on, the lines are settings and not observations. Loading copies them to a side
    // file next to the document, where b.dc gives b_dc.ini, and the settings come from there.
    writeUtf16(path, dc({QStringLiteral("dc"), QStringLiteral("A\t10"), QStringLiteral("cc"),
                         QStringLiteral("A\tB\t0.1\t1"), QStringLiteral("[BSDC]"),
                         QStringLiteral("Tencongtrinh=Tuyến Đông"), QStringLiteral("Chitieusaisokhep=0.5"),
                         QStringLiteral("Saisotrungphuongtheo=0"), QStringLiteral("Capluoi=1")}));
    LevellingDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LevellingLoadResult::Loaded);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("b_dc.ini"))));
    EXPECT_EQ(doc.settings.Edit34, QStringLiteral("Tuyến Đông"));
    // The tail stores 0.5 without a unit, and the text shown gets the "mm" on loading.
    EXPECT_EQ(doc.settings.EditCT, QStringLiteral("0.5mm"));
    EXPECT_EQ(doc.settings.RadioGroup15, 0);
    EXPECT_EQ(doc.settings.ComboBoxCapluoi, 1);
    QFile side(dir.filePath(QStringLiteral("b_dc.ini")));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    // The side file starts with the bytes FF FE, the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(side.read(2) == QByteArray("\xff\xfe", 2));

    const QString early = dir.filePath(QStringLiteral("c.dc"));
    // Here the tail stands before "cc". Reading stops at the tail, so the observation below is
    // never taken in, yet the load still counts as successful.
    writeUtf16(early, dc({QStringLiteral("dc"), QStringLiteral("A\t10"), QStringLiteral("[BSDC]"), QStringLiteral("cc"),
                          QStringLiteral("A\tB\t0.1\t1")}));
    LevellingDocument other;
    ASSERT_EQ(LoadFile(other, early), LevellingLoadResult::Loaded);
    EXPECT_TRUE(GridIsEmpty(other.Gridtridochenhcao));
}

TEST(LevellingFile, TailSettingsReadInPlaceMatchTheSideFileAndWriteNothing)
{
    QTemporaryDir dir;
    // "Capluoi=x" is there on purpose: a value that is no whole number has to come out as -1 by
    // both ways of reading.
    const QStringList lines{QStringLiteral("dc"), QStringLiteral("A\t10"), QStringLiteral("cc"),
                            QStringLiteral("A\tB\t0.1\t1"), QStringLiteral("[BSDC]"),
                            QStringLiteral("Tencongtrinh=Tuyến Đông"), QStringLiteral("Chitieusaisokhep=0.7"),
                            QStringLiteral("Phuongphaptinh=1"), QStringLiteral("PhuongphapTK=1"),
                            QStringLiteral("Donvikqdocao=1"), QStringLiteral("Kqdocaocx=3"), QStringLiteral("Capluoi=x")};
    // The same lines go under two names because the side file is named after the document. With
    // one name the side file of the first load would be present for the second.
    const QString viaSide = dir.filePath(QStringLiteral("a.dc")), inPlace = dir.filePath(QStringLiteral("b.dc"));
    writeUtf16(viaSide, dc(lines));
    writeUtf16(inPlace, dc(lines));
    LevellingDocument page, read;
    ASSERT_EQ(LoadFile(page, viaSide), LevellingLoadResult::Loaded);
    // ReadOnly takes the settings straight from the tail and leaves the folder as it was, so a
    // caller can look into a file without creating another one beside it.
    ASSERT_EQ(LoadFile(read, inPlace, TailSettings::ReadOnly), LevellingLoadResult::Loaded);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("a_dc.ini"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b_dc.ini"))));
    const LevellingPageSettings& a = page.settings;
    const LevellingPageSettings& b = read.settings;
    EXPECT_EQ(b.Edit34, QStringLiteral("Tuyến Đông"));
    EXPECT_EQ(b.EditCT, QStringLiteral("0.7mm"));
    EXPECT_EQ(b.ComboBox2, 3);
    EXPECT_EQ(b.ComboBoxCapluoi, -1); // no whole number
    // std::tie compares the settings pair by pair in one expression. A setting that is read by
    // only one of the two ways makes it fail.
    EXPECT_EQ(std::tie(a.Edit34, a.EditCT, a.sRadioGroup1, a.RadioGroupTK, a.RadioGroup1, a.ComboBox2, a.ComboBoxCapluoi),
              std::tie(b.Edit34, b.EditCT, b.sRadioGroup1, b.RadioGroupTK, b.RadioGroup1, b.ComboBox2, b.ComboBoxCapluoi));

    // The lines of a save are those LevellingFileLines gives, the side file's last.
    page.ShowKieu();
    // A new name, so no earlier side file can add keys of its own to what is saved.
    const QString saved = dir.filePath(QStringLiteral("c.dc"));
    QString error;
    ASSERT_TRUE(SaveFile(page, saved, &error)) << error.toStdString();
    aStringList side;
    // The path names a file that does not exist, so the expected settings come from the page
    // alone, as they do in the save above.
    side.SetText(SettingsFileOf(page, dir.filePath(QStringLiteral("none_dc.ini"))).text());
    // The document carries its settings at its own end, so the whole text can be compared with one
    // list of lines, joined and closed by CRLF.
    EXPECT_EQ(readText(saved), LevellingFileLines(page, side).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST(LevellingFile, SaveAndReopenKeepEveryCellAndTheCriterion)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    doc.NewKind(1, 0, 0); // a constrained design, by heights
    doc.settings.RadioGroup2 = 1; // by height differences: six columns
    // RadioGroup2 alone does not rearrange the grid. ShowKieu applies the layout, and it has to
    // run before the rows are filled, because a difference needs the fourth data column.
    doc.ShowKieu();
    doc.settings.EditCT = QStringLiteral("0.5mm");
    doc.settings.Edit34 = QStringLiteral("Lưới Đồng Nai");
    row(doc.Gridcaodogoc, 1, {QStringLiteral("Đ1"), QStringLiteral("10.000")});
    row(doc.Gridcaodogoc, 2, {QStringLiteral("M2"), QStringLiteral("12.5")});
    // Only row 2 gets a box and a tick. Row 1 stays without, so the reloaded grid can show that
    // the tick kept its row.
    doc.Gridcaodogoc.addCheckBox(3, 2, true);
    doc.Gridcaodogoc.setCheckBoxState(3, 2, true);
    row(doc.Gridtridochenhcao, 1, {QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("0.512"), QStringLiteral("1.2")});
    row(doc.Gridtridochenhcao, 2, {QStringLiteral("P1"), QStringLiteral("M2"), QStringLiteral("1.988"), QStringLiteral("0.8")});
    // A gap row: the rows below it are not stored.
    row(doc.Gridtridochenhcao, 4, {QStringLiteral("M2"), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("1")});
    row(doc.Gridvongkhep, 1, {QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("M2")});
    const QString path = dir.filePath(QStringLiteral("luoi.dc"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error)) << error.toStdString();
    EXPECT_TRUE(readText(path).contains(QStringLiteral("[BSDC]")));

    // A new document makes sure that each value checked below came from the file and not from the
    // one that was saved.
    LevellingDocument back;
    ASSERT_EQ(LoadFile(back, path), LevellingLoadResult::Loaded);
    back.ShowKieu();
    EXPECT_EQ(back.settings.EditCT, QStringLiteral("0.5mm"));
    EXPECT_EQ(back.settings.Edit34, QStringLiteral("Lưới Đồng Nai"));
    EXPECT_TRUE(back.settings.design());
    EXPECT_EQ(back.settings.RadioGroup2, 1);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(back.Gridtridochenhcao.cell(c, r), doc.Gridtridochenhcao.cell(c, r)) << c << "," << r;
    // Row 3 was left empty, which ends the stored differences, so the filled row 4 is gone after
    // reopening.
    EXPECT_TRUE(back.Gridtridochenhcao.cell(1, 4).isEmpty());
    EXPECT_EQ(back.Gridcaodogoc.cell(1, 1), QStringLiteral("Đ1"));
    bool ticked = false;
    EXPECT_FALSE(back.Gridcaodogoc.getCheckBoxState(3, 1, &ticked) && ticked);
    EXPECT_TRUE(back.Gridcaodogoc.getCheckBoxState(3, 2, &ticked) && ticked);
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("M2"));
    // Loading also records the path as the name of the document.
    EXPECT_EQ(back.FileName, path);
}

TEST(LevellingFile, EarlierDesignKeysSurviveAnAdjustmentSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.dc"));
    LevellingDocument doc;
    // A design with method 1. The first save writes that method to the side file as
    // PhuongphapTK=1.
    doc.NewKind(1, 1, 0);
    row(doc.Gridcaodogoc, 1, {QStringLiteral("A"), QStringLiteral("1")});
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error));
    // The mode changes on the same document and path, so the second save meets the side file of
    // the first. It must add the adjustment's own key and keep the design's.
    doc.settings.sRadioGroup1 = 0;
    doc.ModeChosen();
    ASSERT_TRUE(SaveFile(doc, path, &error));
    const QString ini = readText(LevellingIniFileOf(path));
    EXPECT_TRUE(ini.contains(QStringLiteral("PhuongphapTK=1")));
    EXPECT_TRUE(ini.contains(QStringLiteral("PhuongphapBS=0")));
}

TEST(LevellingFile, EmptyFixedGridStillSavesAndFailuresReachTheCaller)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    // Only the differences are filled. A document without fixed heights must still save, and its
    // differences must be found again on loading.
    row(doc.Gridtridochenhcao, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("0.1"), QStringLiteral("1")});
    const QString path = dir.filePath(QStringLiteral("e.dc"));
    QString error;
    ASSERT_TRUE(SaveFile(doc, path, &error));
    LevellingDocument back;
    ASSERT_EQ(LoadFile(back, path), LevellingLoadResult::Loaded);
    EXPECT_EQ(back.Gridtridochenhcao.cell(2, 1), QStringLiteral("B"));
    // A folder that does not exist: the save says so.
    EXPECT_FALSE(SaveFile(doc, dir.filePath(QStringLiteral("none/x.dc")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LevellingFile, OlderFilesAreReadAndCompressedOnesRecognised)
{
    QTemporaryDir dir;
    // The older form has no "dc" line: it opens with a title and a line of counts. This file ends
    // right after the counts and still loads, and OpenId 1 marks the form.
    const QString older = dir.filePath(QStringLiteral("o.dc"));
    writeUtf16(older, dc({QStringLiteral("Lưới"), QStringLiteral("2 3 1")}));
    const QString packed = dir.filePath(QStringLiteral("p.dc"));
    // The control characters are added as QChar values because they could not be seen inside a
    // literal. They belong to the first line, by which the compressed form is recognised before
    // any grid is read.
    writeUtf16(packed, dc({QStringLiteral("a\\") + QChar(4) + QChar(5) + QChar(0x14) + QStringLiteral("A"), QStringLiteral("x")}));
    LevellingDocument doc;
    EXPECT_EQ(LoadFile(doc, older), LevellingLoadResult::Loaded);
    EXPECT_EQ(doc.OpenId, 1);
    EXPECT_EQ(LoadFile(doc, packed), LevellingLoadResult::Compressed);
    // A missing file has a result of its own, so the caller can tell it from a compressed one.
    EXPECT_EQ(LoadFile(doc, dir.filePath(QStringLiteral("none.dc"))), LevellingLoadResult::Missing);
    EXPECT_TRUE(LevellingNotReadMessage(LevellingLoadResult::Compressed, packed).contains(QStringLiteral("tệp nén")));
}

} // namespace
