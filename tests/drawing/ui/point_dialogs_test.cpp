/*
 * Exercises the point dialogs and the commands behind them: plotting a point file, asking for a
 * range, inserting at clicks, converting entities and exporting a selection. Several dialogs are
 * single objects shared by the program, so their settings outlast a test unless it deletes or
 * resets them. A modal dialog blocks its caller, so the keystrokes for it are queued with a zero
 * timer first and run once the dialog's event loop starts. Text files and grid rows give north
 * before east, while the drawing keeps east in X and north in Y.
 */
#include "drawing/add_point.h"
#include "drawing/point_blocks.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/form_add.h"
#include "drawing/ui/form_drawing.h"
#include "drawing/ui/form_raidiem.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/point_forms.h"
#include "platform/cad/commands.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::cad;

namespace {

const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// A failed `ASSERT` leaves only this helper, and the calling test carries on; the macro also
// requires the function to return void.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The open dialog answers with `path`.
struct OpenAnswer {
    // Read when the dialog hook is called, so a test can change the answer between commands; an
    // empty path stands for a cancelled dialog.
    QString path;
    OpenAnswer()
    {
        TFrameDrawing::fileDialog() = [this](const DrawingFileRequest&, bool) { return DrawingFileChoice{path, 1}; };
    }
    ~OpenAnswer() { TFrameDrawing::fileDialog() = nullptr; }
};

// Collects the entities that can be read as points, in the document's order. Lines and other
// entities are passed over, so the size is the number of plotted points.
std::vector<drawing::PointReading> points(const CadDocument& doc)
{
    std::vector<drawing::PointReading> out;
    doc.forEachEntity([&](const Entity& e) {
        drawing::PointReading r;
        if (drawing::ReadPointReading(doc, e.id, &r))
            out.push_back(r);
    });
    return out;
}

} // namespace

TEST(PointPlottingDialog, PlotsTheFileWithTheKindsPresets)
{
    QTemporaryDir dir;
    TFrameDrawing frame;
    frame.show();
    platform::ScriptedDialogs dialogs;
    OpenAnswer open;
    open.path = dir.filePath(QStringLiteral("pts.xyz"));
    writeFile(open.path, "12 1000.5 2000.25 15.3 two words\r\n");
    ASSERT_TRUE(RunPointFileCommand(QStringLiteral("NhapDiemSD")));
    // The command has created the shared dialog by now. This reference stays valid through the
    // later commands, which load into the same dialog, until the `delete` at the end.
    TFRaidiem& d = *FRaidiem;
    d.target = [&frame] { return &frame; };
    d.plotter.supportFolder = kSupport;
    EXPECT_EQ(d.Edit8->text(), "DiemBD");
    // The description contains a space and must still arrive in one cell: whatever follows the
    // fourth field belongs together.
    EXPECT_EQ(d.grid().cell(5, 1), "two words");
    // Keeps the dialog open after plotting, since the test goes on to use it for a second attempt.
    d.CBClose->setChecked(false);
    d.BtRaidiemClick();
    const auto p = points(*frame.document());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].Name, "12");
    // The file says 15.3; the plotted text is filled up to three decimals.
    EXPECT_EQ(p[0].ElevationText, "15.300");
    EXPECT_EQ(p[0].Description, "two words");
    // The file's second field, 1000.5, is north and goes to Y, and the third, 2000.25, is east and
    // goes to X.
    EXPECT_DOUBLE_EQ(p[0].X, 2000.25);
    EXPECT_DOUBLE_EQ(p[0].Y, 1000.5);

    // two boxes of one role: the message, nothing plotted
    d.setRole(2, 0);
    d.BtRaidiemClick();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_EQ(dialogs.asked().back().text, QString::fromUtf8("Định dạng số liệu cột 1 và cột 2 giống nhau"));
    // Still one point, the one from the first run: the check of the roles comes before anything is
    // plotted.
    EXPECT_EQ(points(*frame.document()).size(), 1u);

    // a "*" fourth field: column 4 empty, the captions of boxes 4 and 5 blanked
    writeFile(open.path, "1 10 20 *\r\n2 11 21 *\r\n");
    ASSERT_TRUE(RunPointFileCommand(QStringLiteral("NhapDiemSD")));
    EXPECT_EQ(d.grid().cell(4, 1), "");
    EXPECT_EQ(d.caption(4), "");
    EXPECT_EQ(d.caption(5), "");
    EXPECT_EQ(d.caption(2), "X (North)");
    EXPECT_EQ(d.role(4), 4); // the roles stay distinct
    // The dialog's `target` refers to this test's frame and its boxes keep their roles, so it must
    // not live on into the next test.
    delete FRaidiem;
}

TEST(PointPlottingDialog, StakeNamesRelabelTheRotationUntilTheNextKind)
{
    QTemporaryDir dir;
    OpenAnswer open;
    open.path = dir.filePath(QStringLiteral("tim.tdt"));
    writeFile(open.path, "K0 0 1000 2000\r\nK1 20 1000 2020\r\n");
    ASSERT_TRUE(RunPointFileCommand(QStringLiteral("ChenTenCoc")));
    TFRaidiem& d = *FRaidiem;
    EXPECT_EQ(d.sLabel12->text(), QString::fromUtf8("Cách tim:"));
    EXPECT_EQ(d.Edit2->text(), "50");
    EXPECT_EQ(d.CBB[0]->itemText(0), QString::fromUtf8("Lý trình"));
    // In a stake file the name comes first and the chainage second, so the first two boxes have
    // their roles swapped: box 1 holds role 1 and box 2 role 0.
    EXPECT_EQ(d.role(1), 1);
    EXPECT_EQ(d.role(2), 0);
    open.path.clear(); // cancelled: nothing changes
    // The command still returns true when the file dialog is cancelled, so only the unchanged
    // label shows that the dialog kept its earlier kind.
    ASSERT_TRUE(RunPointFileCommand(QStringLiteral("NhapDiemSD")));
    EXPECT_EQ(d.sLabel12->text(), QString::fromUtf8("Cách tim:"));
    open.path = dir.filePath(QStringLiteral("tim.tdt"));
    // The same file as before, so the labels can only have changed because of the command's kind,
    // not because of the content.
    ASSERT_TRUE(RunPointFileCommand(QStringLiteral("NhapDiemSD")));
    EXPECT_EQ(d.sLabel12->text(), QString::fromUtf8("Góc xoay:"));
    EXPECT_EQ(d.CBB[0]->itemText(0), QString::fromUtf8("Thứ tự"));
    delete FRaidiem;
}

TEST(PointPlottingDialog, SavingAsksFirstAndKeepsTheLinesNotShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pts.xyz"));
    const QByteArray original = "# tuyến A\r\n1 100 200 5.5 mốc\r\n";
    writeFile(path, original);
    TFRaidiem d;
    ASSERT_TRUE(d.LoadFile(path));
    // Column 4 of row 1 is the elevation 5.5. The comment line of the file has no row of its own
    // in the grid, which is why the first point is in row 1.
    d.grid().setCell(4, 1, QStringLiteral("6.5"));
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::No);
    // Answering No returns false and must leave the file the same byte for byte.
    EXPECT_FALSE(d.SaveFile());
    EXPECT_EQ(readAll(path), original);
    dialogs.queue(platform::DialogAnswer::Yes);
    EXPECT_TRUE(d.SaveFile());
    const QString written = QString::fromUtf8(readAll(path));
    // The line that the grid does not show has to survive the save, in its place before the
    // points.
    EXPECT_TRUE(written.startsWith(QStringLiteral("# tuyến A"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("6.5"))) << written.toStdString();
    EXPECT_EQ(dialogs.asked().size(), 2u);
}

TEST(PointPlottingDialog, TextLayoutFollowsTheBoxes)
{
    const std::array<int, 5> roles = {1, 3, 2, 4, 5};
    // Differs from the next call only in the last caption. An empty caption means that the box
    // takes no part: without a description the layout is 5, with "Mô tả" it is 7.
    EXPECT_EQ(TextLayoutFor({"Tên điểm", "Y (East)", "X (North)", "H (Elev)", ""}, roles, 0), 5);
    EXPECT_EQ(TextLayoutFor({"Tên điểm", "Y (East)", "X (North)", "H (Elev)", "Mô tả"}, roles, 0), 7);
    // The roles are matched to the captions box by box, so the order of the boxes does not matter;
    // a layout without a name and one with a name but no east value are also told apart.
    EXPECT_EQ(TextLayoutFor({"X (North)", "Y (East)", "H (Elev)", "", ""}, {2, 3, 4, 0, 1}, 6), 2);
    EXPECT_EQ(TextLayoutFor({"Tên điểm", "Mô tả", "X (North)", "H (Elev)", ""}, {1, 5, 2, 4, 0}, 6), 6);
}

TEST(PointRangeForm, WholeNumbersOnlyAndEscKeepsTheRange)
{
    platform::ScriptedDialogs dialogs;
    TForm3 form;
    // Queued before `Ask`, which does not return until the form is closed; these steps run inside
    // its event loop.
    QTimer::singleShot(0, [&] {
        form.Edit1->setText(QStringLiteral("2.5"));
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        // "2.5" is not a whole number: the box is emptied, one message is shown and the form stays
        // open for another try.
        EXPECT_EQ(form.Edit1->text(), "");
        EXPECT_TRUE(form.isVisible());
        form.Edit1->setText(QStringLiteral("3"));
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        form.Edit2->setText(QStringLiteral("7"));
        // Space finishes the entry here just as Return does in the first box, and as no
        // description is asked for, it closes the form.
        QTest::keyClick(form.Edit2, Qt::Key_Space);
    });
    auto r = form.Ask(false);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QString::fromUtf8("Nhập không đúng số nguyên"));
    EXPECT_EQ(dialogs.asked()[0].caption, QString::fromUtf8("Nối điểm"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, 3);
    EXPECT_EQ(r->last, 7);

    QTimer::singleShot(0, [&] {
        form.Edit1->setText(QStringLiteral("9"));
        QTest::keyClick(form.Edit1, Qt::Key_Escape);
    });
    r = form.Ask(false);
    ASSERT_TRUE(r);
    // The 9 was typed but never confirmed, so Escape gives back the range accepted before, 3 to 7,
    // and not an empty result.
    EXPECT_EQ(r->first, 3);

    // with descriptions the last box is asked, and asked from then on
    QTimer::singleShot(0, [&] {
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        QTest::keyClick(form.Edit2, Qt::Key_Return);
        // When descriptions are asked for, Return in the second box moves to the third instead of
        // closing the form.
        EXPECT_TRUE(form.Edit3->hasFocus());
        form.Edit3->setText(QStringLiteral(" nhà "));
        QTest::keyClick(form.Edit3, Qt::Key_Return);
    });
    r = form.Ask(true);
    ASSERT_TRUE(r);
    // The description comes back trimmed and in capitals: " nhà " becomes "NHÀ".
    EXPECT_EQ(r->description, QString::fromUtf8("NHÀ"));
    EXPECT_TRUE(r->byDescription);
    // The choice is kept in the form's own range, so it also holds for the calls that follow.
    EXPECT_TRUE(form.range.JoinByDescription);
}

TEST(PointInsertion, ClickToolsNumberFromOneAndTheDialogInserts)
{
    TFrameDrawing frame;
    TFormDrawing module;
    TFormAdd& form = formAdd();
    form.supportFolder = kSupport;
    int shown = 0;
    const auto saved = pointInsertDialog();
    // Stands in for the dialog: counts the call and answers true, as if the point had been
    // inserted.
    pointInsertDialog() = [&](int, CadDocument&) { return ++shown, true; };
    // The second pass shows that starting the tool again sets the count back to 0; otherwise it
    // would go on from 2.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(module.run(QStringLiteral("ChenDTim"), &frame));
        EXPECT_EQ(drawing::toolState().DrawingToolMode, 3);
        EXPECT_EQ(drawing::addPointState().ChenD, 0);
        EXPECT_EQ(form.Edit4->text(), "pointx1.dwg");
        double x = 5, y = 6, z = 0;
        // The clicks are handed straight to the tool protocol, with their number in the command
        // and the position by pointer, so no view or snap is involved.
        drawing::toolProtocol().onCmdLBDown(frame, CmdPointInput, 1, &x, &y, &z);
        drawing::toolProtocol().onCmdLBDown(frame, CmdPointInput, 2, &x, &y, &z);
        EXPECT_EQ(drawing::addPointState().ChenD, 2);
        EXPECT_EQ(drawing::toolState().LastPickX, 5);
    }
    // Two runs with two clicks each open the dialog four times, once per click.
    EXPECT_EQ(shown, 4);
    pointInsertDialog() = saved;

    // the real dialog: a route vertex is named by its number, one Enter inserts it
    ASSERT_TRUE(module.run(QStringLiteral("ChenDT"), &frame));
    // Set after the command has started, since starting the tool resets the count. The 7 becomes
    // the proposed name "D7", and the insertion moves it on to 8.
    drawing::addPointState().AddPointNumber = 7;
    drawing::toolState().LastPickX = 2000;
    drawing::toolState().LastPickY = 1000;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(form.grid().cell(4, 1), "D7");
        // The cursor already stands on the name, so a single Return accepts the proposal and
        // inserts the point.
        EXPECT_EQ(form.grid().col(), 4);
        QTest::keyClick(form.Grid1, Qt::Key_Return);
    });
    EXPECT_TRUE(form.ShowFor(6, frame.document()));
    int inserts = 0;
    frame.document()->forEachEntity([&](const Entity& e) {
        if (e.type == EntityType::Insert) {
            ++inserts;
            EXPECT_EQ(e.v.front().x, 2000);
            EXPECT_EQ(e.v.front().y, 1000);
        }
    });
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(drawing::addPointState().AddPointNumber, 8);
    // The point counters are shared by the program, so they are cleared for the tests that follow.
    drawing::ResetAddPointState();
}

TEST(PointConversions, CancelInTheSettingsLeavesTheDrawingAlone)
{
    TFrameDrawing frame;
    TFormDrawing module;
    CadDocument& doc = *frame.document();
    doc.AddLine(1, 2, 3, 4, 5, 6);
    TForm1& form = form1();
    QTimer::singleShot(0, [&] { form.sButton2->click(); });
    // The queued click presses the cancel button while the settings are open. As with other
    // cancelled commands `run` returns true, so the entity count is what shows that nothing
    // happened.
    ASSERT_TRUE(module.run(QStringLiteral("EntityAllToPoint"), &frame));
    EXPECT_EQ(doc.CountEntities(), 1);
    TForm2& texts = form2();
    QTimer::singleShot(0, [&] {
        // The check box gets another caption while this command has the shared form open, and the
        // check after the run shows that the usual caption is back even after a cancel.
        EXPECT_EQ(texts.sCheckBox1->text(), QString::fromUtf8("Giữ nguyên các đối tượng"));
        texts.reject();
    });
    ASSERT_TRUE(module.run(QStringLiteral("EntityToText"), &frame));
    EXPECT_EQ(doc.CountEntities(), 1);
    EXPECT_EQ(texts.sCheckBox1->text(), QString::fromUtf8("Xóa điểm sau khi đổi"));
    QTimer::singleShot(0, [&] { texts.sButton1->click(); });
    ASSERT_TRUE(module.run(QStringLiteral("EntityToText"), &frame));
    EXPECT_EQ(doc.CountEntities(), 1 + 2); // two elevation texts, the line kept (no marker block here)
}

TEST(PointInsertion, TheRowShowsItsFiveColumns)
{
    TFormAdd form;
    form.Propose(1);
    form.show();
    // Gives the form time to be shown and laid out, since the column widths are read from the
    // visible grid.
    QTest::qWait(50);
    const int widths[] = {50, 118, 118, 100, 137};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(form.Grid1->columnWidth(c), widths[c]) << c;
    // A scroll bar at 0 shows that the row starts with its first column in view.
    EXPECT_EQ(form.Grid1->horizontalScrollBar()->value(), 0);
}

TEST(PointScopeExports, SelectionAndBlockPicksWriteTheirOwnFiles)
{
    QTemporaryDir dir;
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    frame.FileNameDWG = dir.filePath(QStringLiteral("plan.dxf"));
    CadDocument& doc = *frame.document();
    Block b;
    // The slashes and dots would lead to another folder if the name were used in a path as it
    // stands, which the last export checks.
    b.name = QStringLiteral("a/../MOC");
    const int mark = doc.addBlock(b);
    const EntityId first = doc.AddInsBlock(mark, 10, 20, 3, 1, 0);
    doc.AddInsBlock(mark, -5, 20, 3, 1, 0); // x <= 0: left out
    const EntityId line = doc.AddLine(1, 2, 3, 4, 5, 6);
    doc.AddLine(7, 8, 9, 10, 11, 12);

    // "Đối tượng được chọn -> tệp xyz": the selection's vertices beside the drawing
    ASSERT_TRUE(module.run(QStringLiteral("EntityToFileSe"), &frame));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 1057);
    // Both a line and an insert are selected, but this export writes only the line's vertices. The
    // second line is not selected and must not appear either.
    doc.SelectEntity(line);
    doc.SelectEntity(first);
    // Ends the selection directly through the protocol, in place of the right click a user would
    // make.
    drawing::toolProtocol().onCmdFinish(frame, CmdWindowSelect);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plan.xyz"))), QByteArray("1\t2.000\t1.000\t3.000\r\n2\t5.000\t4.000\t6.000\r\n"));

    // a picked block's inserts go to "<drawing>_<block>.xyz", the name kept inside the folder
    ASSERT_TRUE(module.run(QStringLiteral("BlockToXyzse"), &frame));
    doc.SelectEntity(first);
    drawing::toolProtocol().onCmdFinish(frame, CmdWindowSelect);
    // The same file is written again from the start, so nothing of the earlier export remains.
    // Inside the file the block keeps its real name, slashes included.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plan.xyz"))), QByteArray("1\t20.000\t10.000\t3.000\ta/../MOC\r\n"));
    ASSERT_TRUE(module.run(QStringLiteral("BlockSelecktoXYZ"), &frame));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 91);
    // The cursor is moved onto the insert first, so that the click picks the block under it.
    frame.controller()->mouseMoveDrawing(10, 20);
    frame.controller()->lbDown(10, 20);
    EXPECT_EQ(drawing::toolState().PickedBlockName, "a/../MOC");
    // Each slash in the block's name becomes an underscore, which keeps the file beside the
    // drawing. The block's name is in the file name, so the rows leave it out.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plan_a_.._MOC.xyz"))), QByteArray("1\t20.000\t10.000\t3.000\r\n"));
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(PointConversions, TheLayerListGrowsWithoutRepeats)
{
    TForm1 form;
    // The same two layers are offered three times, as happens when the form is opened repeatedly,
    // and each may be listed only once.
    for (int i = 0; i < 3; ++i)
        form.AddTextLayers({QStringLiteral("Docao"), QStringLiteral("Text")});
    form.AddTextLayers({QStringLiteral("Ghichu"), QStringLiteral("Docao")});
    QStringList items;
    for (int i = 0; i < form.ComboBox2->count(); ++i)
        items << form.ComboBox2->itemText(i);
    // New names go to the end and "All Layer" stays first, so the selected index 0 keeps its
    // meaning as the list grows.
    EXPECT_EQ(items, QStringList({"All Layer", "Docao", "Text", "Ghichu"}));
    EXPECT_EQ(form.ComboBox2->currentIndex(), 0);
    // a size that does not read keeps the one held and says so
    platform::ScriptedDialogs dialogs;
    // The comma is not accepted as a decimal sign, so the text does not read as a number and the
    // size in use remains 2.
    form.Edit1->setText(QStringLiteral("2,5"));
    EXPECT_FALSE(form.ReadValues());
    EXPECT_EQ(form.ConvTextSize, 2);
    EXPECT_EQ(dialogs.asked().size(), 1u);
}
