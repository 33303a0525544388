// The "version 3.22" levelling layout: each kind of document written and
// read back as the same kind, the forms of older files, the old settings
// line, and a DPSurvey file under a ".dc" name.
#include "network/levelling/levelling_older.h"

#include "network/levelling/levelling_file.h"

#include "tests/network/plane/plane_test_support.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace levelling;
using plane_testing::row;
using plane_testing::writeUtf16;

namespace {

// The closing CRLF matters for line counts: the last line is ended like the others and adds no
// text of its own.
QString lines(const QStringList& l) { return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

TEST(LevellingOlder, EachKindReadsBackAsItself)
{
    // Mode 1 is a design, layout 1 the single line, and basis 1 a design by height differences. A
    // single line appears only with mode 0, as the other layouts force it off.
    const struct {
        int mode, method, layout, basis;
    } kinds[] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}};
    for (const auto& k : kinds) {
        // A failure prints the four digits of its kind, such as 1101 for the last one, since all
        // kinds share the checks below.
        SCOPED_TRACE(testing::Message() << k.mode << k.method << k.layout << k.basis);
        QTemporaryDir dir;
        LevellingDocument doc;
        doc.NewKind(k.mode, k.method, k.layout);
        // NewKind takes no basis, so it is set afterwards, and ShowKieu then fits the columns
        // before any row is filled.
        doc.settings.RadioGroup2 = k.basis;
        doc.settings.EditCT = QStringLiteral("0.5mm");
        doc.ShowKieu();
        row(doc.Gridcaodogoc, 1, {QStringLiteral("A"), QStringLiteral("10")});
        row(doc.Gridcaodogoc, 2, {QStringLiteral("B"), QStringLiteral("12")});
        if (k.mode == 1) {
            // In a design the base point is A, in row 1. Its tick must survive although the row
            // does not.
            doc.Gridcaodogoc.addCheckBox(3, 1, true);
            doc.Gridcaodogoc.setCheckBoxState(3, 1, true);
        }
        const bool single = k.layout == 1;
        const bool byHeights = k.mode == 1 && k.basis == 0;
        if (single) {
            row(doc.Gridtridochenhcao, 1, {QStringLiteral("1.0"), QStringLiteral("1"), QStringLiteral("A")});
            row(doc.Gridtridochenhcao, 2, {QStringLiteral("1.0"), QStringLiteral("1"), QStringLiteral("B")});
        } else if (byHeights) {
            // A design by heights has no column for the difference, so the weighting 1.5 stands in
            // column 3 and not in column 4.
            row(doc.Gridtridochenhcao, 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1.5")});
        } else {
            row(doc.Gridtridochenhcao, 1, {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("1.0"), QStringLiteral("1.5")});
            row(doc.Gridtridochenhcao, 2, {QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("1.0"), QStringLiteral("1.5")});
        }
        // Routes are filled only for the general adjustment, and they are checked under the same
        // condition after loading.
        if (k.mode == 0 && !single)
            row(doc.Gridvongkhep, 1, {QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("B")});
        const QString path = dir.filePath(QStringLiteral("cu.dc"));
        QString error;
        ASSERT_TRUE(SaveFile322(doc, path, &error)) << error.toStdString();
        // Without the side file the loader has only the document itself, so the mode, layout and
        // criterion checked below must all be recovered from its lines.
        QFile::remove(LevellingIniFileOf(path));
        LevellingDocument back;
        // The general loader is used on purpose: it has to recognise the older layout by itself
        // and report it through OpenId.
        ASSERT_EQ(LoadFile(back, path), LevellingLoadResult::Loaded);
        back.ShowKieu();
        EXPECT_EQ(back.OpenId, 1);
        EXPECT_EQ(back.settings.design(), k.mode == 1);
        EXPECT_EQ(back.settings.singleLine(), single);
        EXPECT_EQ(back.settings.EditCT, QStringLiteral("0.5mm"));
        // Only the setting that matters in the mode is compared: the method for an adjustment, the
        // basis for a design.
        if (k.mode == 0) {
            EXPECT_EQ(back.settings.RadioGroupBS, k.method);
        } else {
            EXPECT_EQ(back.settings.RadioGroup2, k.basis);
        }
        // Both rows and all four columns are compared for each kind, so cells left empty before
        // the save must come back empty too.
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c)
                EXPECT_EQ(back.Gridtridochenhcao.cell(c, r), doc.Gridtridochenhcao.cell(c, r)) << c << "," << r;
        if (k.mode == 1) {
            // The base point comes back ticked (written last).
            bool ticked = false;
            // A was in row 1 when saved. As the base point is written after the others, B takes
            // the first row and A comes back in the second, with its tick.
            EXPECT_EQ(back.Gridcaodogoc.cell(1, 2), QStringLiteral("A"));
            EXPECT_TRUE(back.Gridcaodogoc.getCheckBoxState(3, 2, &ticked) && ticked);
        }
        if (k.mode == 0 && !single) {
            EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("B"));
        }
    }
}

TEST(LevellingOlder, OldSettingsLineAndDpsurveyAndUnreadHeaders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dc"));
    // The header "2 1" announces two known points and one difference. "B 12 3" has one field too
    // many for a known point.
    writeUtf16(path, lines({QStringLiteral("Lưới cũ"), QStringLiteral("2 1"), QStringLiteral("A 10"),
                            QStringLiteral("B 12 3"), QStringLiteral("A B 2.0 1.5")}));
    QFile ini(LevellingIniFileOf(path));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("0 0 25 2\r\n");
    // Closing writes the text out to disk. Without it the load below could find the side file
    // still empty.
    ini.close();
    LevellingDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LevellingLoadResult::Loaded);
    EXPECT_TRUE(doc.settings.design());
    EXPECT_EQ(doc.settings.RadioGroupTK, 0);
    // The old settings are one line of numbers without names. Its 25 becomes the criterion and
    // gets the unit that the line does not have.
    EXPECT_EQ(doc.settings.EditCT, QStringLiteral("25mm"));
    EXPECT_EQ(doc.settings.Edit34, QStringLiteral("Lưới cũ"));
    // DPSurvey: the three-field known line is skipped but takes its place.
    EXPECT_EQ(doc.Gridcaodogoc.cell(1, 1), QStringLiteral("A"));
    EXPECT_TRUE(doc.Gridcaodogoc.cell(1, 2).isEmpty());
    // The difference is found in its place, which shows that the skipped line was still counted as
    // one of the two known points. Otherwise the observation would be read as a known point.
    EXPECT_EQ(doc.Gridtridochenhcao.cell(3, 1), QStringLiteral("2.0"));

    // A header of five numbers fits none of the forms. The load still succeeds and leaves an empty
    // grid of 30 rows, not the point that follows the header.
    writeUtf16(path, lines({QStringLiteral("Lưới"), QStringLiteral("1 2 3 4 5"), QStringLiteral("A 10")}));
    LevellingDocument none;
    ASSERT_EQ(LoadFile(none, path), LevellingLoadResult::Loaded);
    EXPECT_TRUE(GridIsEmpty(none.Gridcaodogoc));
    EXPECT_EQ(none.Gridcaodogoc.rowCount(), 30);
}

// The file is read once and its lines parsed after the side file's: a
// question about a line names the file the line is in, not the side file.
TEST(LevellingOlder, AQuestionAboutALineNamesTheFileNotItsSideFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cu.dc"));
    writeUtf16(path, lines({QStringLiteral("Lưới cũ"), QStringLiteral("1 1 25 2"), QStringLiteral("A 10"),
                            QStringLiteral("A B 1.5 2"), QStringLiteral("x")}));
    QFile ini(LevellingIniFileOf(path));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("0 0 25 1\r\n");
    ini.close();
    // The scripted answers must be in place before the load, which asks while it reads. One answer
    // is queued because one question is expected.
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::No);
    LevellingDocument doc;
    ASSERT_EQ(LoadFile(doc, path), LevellingLoadResult::Loaded);
    // This has to stop the test on failure, because the next check takes the first question by its
    // index.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("tệp: ") + path + QStringLiteral(", dòng 5")))
        << dialogs.asked()[0].text.toStdString();
    EXPECT_EQ(doc.Gridtridochenhcao.cell(4, 1), QStringLiteral("2"));
    EXPECT_EQ(doc.settings.EditCT, QStringLiteral("25mm"));
}

TEST(LevellingOlder, DpsurveyRoundTrip)
{
    QTemporaryDir dir;
    LevellingDocument doc;
    row(doc.Gridcaodogoc, 1, {QStringLiteral("Đ1"), QStringLiteral("10.5")});
    row(doc.Gridtridochenhcao, 1, {QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("0.7"), QStringLiteral("1.2")});
    // The way back has a negative difference, so the sign has to survive the file along with the
    // reversed names.
    row(doc.Gridtridochenhcao, 2, {QStringLiteral("P1"), QStringLiteral("Đ1"), QStringLiteral("-0.7"), QStringLiteral("1.2")});
    // The route ends at the point it starts from, so the same name must come back in both its
    // first and its last place.
    row(doc.Gridvongkhep, 1, {QStringLiteral("Đ1"), QStringLiteral("P1"), QStringLiteral("Đ1")});
    const QString path = dir.filePath(QStringLiteral("d.sl"));
    QString error;
    ASSERT_TRUE(SaveDPSurvey(doc, path, &error)) << error.toStdString();
    LevellingDocument back;
    // The DPSurvey loader is called directly, so the form is given here and does not have to be
    // recognised from the header.
    LoadFileDPSurvey(back, path);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(back.Gridtridochenhcao.cell(c, r), doc.Gridtridochenhcao.cell(c, r));
    EXPECT_EQ(back.Gridcaodogoc.cell(1, 1), QStringLiteral("Đ1"));
    EXPECT_EQ(back.Gridvongkhep.cell(3, 1), QStringLiteral("Đ1"));
}

} // namespace
