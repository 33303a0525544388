// The table form of control points and curve elements, driven as a user
// would: modes, saves with their questions, workbooks read by xlrd, the
// insertion step and the ribbon's two commands.
#include "route/alignment/ui/form_dcc2ytc.h"
#include "route/alignment/ui/route_commands.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/shell_ops.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Cells go in from column 1 on, so column 0 is left alone, and empty strings are written too. The
// row for Đ1 thus puts its name in column 1, the coordinates in columns 3 and 4, "300" in column 7
// and "60" in column 8.
void fill(platform::GridModel& g, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g.setCell(c + 1, row, cells[c]);
}

} // namespace

// One form runs through all the steps, and later steps lean on earlier ones: the road.tdd written
// by the first save is what the last step opens.
TEST(TableFormWindow, ModesSavesAndWorkbooks)
{
    // Declared before the form so that it outlives it.
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TDCC2YTC f;
    f.ShowID = 2;
    f.GridShow(2);
    EXPECT_EQ(f.Grid1.cell(6, 0), QStringLiteral("Góc A"));
    // The form is never shown here, so isVisible would be false whatever the mode; isVisibleTo
    // asks only whether the control itself is hidden within the form.
    EXPECT_TRUE(f.Tinhytc->isVisibleTo(&f));
    fill(f.Grid1, 1, {"A", "0", "2100000", "500000"});
    // Column 5 stays empty, which is why the first save offers the apex format. The legs run (500,
    // 0) and then (100, 300), a bend of about 71.6 degrees at Đ1, from which TinhYTDC fills in
    // "P".
    fill(f.Grid1, 2, {"Đ1", "", "2100500", "500000", "", "", "300", "60"});
    fill(f.Grid1, 3, {"B", "", "2100600", "500300"});
    QString offered;
    // The name comes back without an extension and the filter index counts from 1, so the form
    // itself has to turn "road" into "road.tdd".
    f.chooseSaveFile = [&](const QString&, const QString& filter, int* index) {
        offered = filter;
        *index = 1;
        return dir.filePath(QStringLiteral("road"));
    };
    f.SaveAS1();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Định dạng Text (*.tdd)"))); // no direction yet: an apex file
    EXPECT_EQ(f.FileName, dir.filePath(QStringLiteral("road.tdd")));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Bảng tọa độ đỉnh và các yếu tố đường cong - ") + f.FileName);
    f.CheckBox1->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    f.CheckBox1Click();
    f.TinhYTDC();
    EXPECT_EQ(f.Grid1.cell(5, 2), QStringLiteral("P"));
    f.SaveAS1();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Định dạng Text (*.bdc)")));

    // An existing file is asked about; No keeps it.
    dialogs.queue(platform::DialogAnswer::No);
    // The answer is still "road" with filter 1, so this save meets the file the previous one has
    // just written.
    f.SaveAS1();
    ASSERT_FALSE(dialogs.asked().empty());
    EXPECT_TRUE(dialogs.asked().back().text.startsWith(QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin ")));

    // The workbook, read back by xlrd with its sheet name.
    f.chooseSaveFile = [&](const QString&, const QString&, int* index) {
        *index = 2;
        return dir.filePath(QStringLiteral("road.xls"));
    };
    f.SaveAS1();
    EXPECT_EQ(f.SaveIP, 2);
    // xlrd takes the row first and counts from 0, while the grid takes the column first:
    // cell_value(2, 1) is grid cell (1, 2), the name Đ1.
    const char* script = "import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\ns = b.sheet_by_index(0)\nprint(s.name)\nprint(s.cell_value(2, 1))\n";
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), dir.filePath(QStringLiteral("road.xls"))}, {}, 60s);
    ASSERT_EQ(r.exitCode, 0) << r.standardError.toStdString();
    const QStringList out = QString::fromUtf8(r.standardOutput).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], QStringLiteral("Bảng tọa độ đỉnh và YTC"));
    EXPECT_EQ(out[1], QStringLiteral("Đ1"));

    // The save question: Cancel stops a new table, the rows stay.
    f.Grid1.setModified(true);
    dialogs.queue(platform::DialogAnswer::Cancel);
    EXPECT_THROW(f.TaomoiClick(), platform::Abort);
    EXPECT_EQ(f.Grid1.cell(1, 2), QStringLiteral("Đ1"));

    // Opening the apex file computes its elements.
    f.chooseOpenFile = [&](const QString&, const QString&, int* index) {
        *index = 1;
        return dir.filePath(QStringLiteral("road.tdd"));
    };
    // Clears the flag set for the Cancel case, so opening a file starts from a table with nothing
    // to save.
    f.Grid1.setModified(false);
    f.MotepClick();
    EXPECT_EQ(f.Idon, 3);
    EXPECT_EQ(f.Edit3->text(), QStringLiteral("3"));
    // The test never fills column 11, so text there has to come from the computation.
    EXPECT_FALSE(f.Grid1.cell(11, 2).isEmpty());
}

TEST(TableFormWindow, InsertionAtPickedPoints)
{
    platform::ScriptedDialogs dialogs;
    TDCC2YTC f;
    f.ShowID = 1;
    f.GridShow(1);
    fill(f.Grid1, 1, {"ĐC1", "2100000.000", "500000.000", "12.5"});
    fill(f.Grid1, 2, {"ĐC2", "2100100.000", "500100.000", "0"});
    f.Edit1->setText(QStringLiteral("x"));
    // A first row of 0 is expected to be raised to 1: the entries 0 and 2 give Be 1 and En 2.
    f.Edit2->setText(QStringLiteral("0"));
    f.Edit3->setText(QStringLiteral("2"));
    bool started = false;
    // Stands in for the interactive tool: it records the call and reports success, and the test
    // then calls ChenVebang itself with the point a user would pick.
    f.startInsertTool = [&] { return started = true; };
    f.ChenClick();
    EXPECT_TRUE(started);
    EXPECT_EQ(f.Scale, 1); // an insertion scale that is no number inserts at 1
    platform::cad::CadDocument doc;
    doc.FileNew();
    f.ChenVebang(doc, 1000, 2000);
    EXPECT_EQ(f.Be, 1);
    EXPECT_EQ(f.En, 2);
    QStringList texts;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Text)
            texts << e.shape().text;
    });
    EXPECT_TRUE(texts.contains(QStringLiteral("ĐC2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12.5")));
    // contains compares whole strings, so the zeros inside "500100.000" do not count.
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))); // a height of 0 is left empty

    std::map<QString, std::function<void()>> commands;
    route_alignment_ui::AddRouteCommands(commands);
    // A map holds a key at most once, so a count of 1 shows that the command is registered; the
    // command is not run.
    EXPECT_EQ(commands.count(QStringLiteral("Chnbnglikhngchmtbngvcao1")), 1u);
    EXPECT_EQ(commands.count(QStringLiteral("Chnbngtanhvyutngcong1")), 1u);
}
