// The window of the report from coordinates driven as a user would: the
// meridian reminder, marked baselines, a whole run to the seven tables (read
// back by LibreOffice), the province meridians, the Enter walk, and the
// network taken from a drawing made by ezdxf and drawn back as blocks.
#include "gnss/page/form_xyh_to_gps.h"
#include "support/oracles.h"
#include "gnss/page/frame_gps.h"
#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "shell/services/result_tabs.h"

#include "ui_form_xyh_to_gps.h"

#include "gnss/report/xyh_drawing.h"
#include "gnss/report/xyh_table.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/file_io.h"
#include "platform/core/shell_ops.h"
#include "platform/grid/ui/grid_view.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace gnss_report;
using namespace std::chrono_literals;

namespace {

// Keeps the paths in the order they arrive instead of opening them, so a test can tell both which
// report was handed over and that none was.
struct FakeReportTab : platform::ReportTab {
    QStringList shown;
    void showReport(const QString& path) override { shown << path; }
};

// Drives one form instance that is shared between tests, while the dialogs, the report tab and the
// folder are new for each test. The form reaches them through hooks that hold pointers into this
// fixture, so SetUp must install the hooks and TearDown must take them out again.
struct XyhForm : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    FakeReportTab report;
    TFormXYHtoGPS* form = nullptr;
    QStringList files; // answers of the file dialogs

    void SetUp() override
    {
        form = &EnsureFormXYHtoGPS(nullptr);
        // The host is built anew on each call but points at the fixture's own members, so
        // questions and report paths from every run of a test collect in one place.
        form->runHost = [this] {
            platform::RunHost h;
            h.questions = &dialogs;
            h.report = &report;
            return h;
        };
        // Each file dialog takes the next path from the front of the list, so paths must be queued
        // in the order the dialogs open. An empty list answers with an empty path.
        form->chooseFile = [this](const QString&, const QString&, bool) { return files.isEmpty() ? QString() : files.takeFirst(); };
        // The seed is fixed so that the draws repeat from run to run.
        form->draw = SeededXyhDraw(11);
        // The changed marks are cleared before New, because New asks about a changed grid and no
        // answer is queued at this point.
        form->Gridtoado.setModified(false);
        form->Gridtencanh.setModified(false);
        form->New();
        form->Filename.clear();
        form->RadioGroup1.SetItemIndex(0);
        form->form().ComboBox12->setCurrentIndex(19);
        // Called directly because a combo box does not signal a change when the index is already
        // the one being set, as it may be after an earlier test. Entry 19 leads to the default
        // meridian of 105 degrees 00 minutes, which the first test relies on.
        form->ComboBox12Change();
    }

    // The form outlives the test: it forgets the test's steps and changes.
    void TearDown() override
    {
        // The hooks from SetUp capture this fixture, which is destroyed after the test. Left in
        // place, they would give the surviving form dangling pointers.
        form->runHost = [] { return platform::RunHost(); };
        form->chooseFile = [](const QString&, const QString&, bool) { return QString(); };
        form->Gridtoado.setModified(false);
        form->Gridtencanh.setModified(false);
    }

    // Writes one point into columns 1 to 4 (name, x, y, height) and sets both check boxes, columns
    // 5 and 6, to the same fixed state. Data rows count from 1. Coordinates are stored as text
    // with three decimals, so 2300000 becomes "2300000.000".
    void point(int row, const QString& name, double x, double y, double h, bool fixed = false)
    {
        // Rows are added until the index exists: writing row 3 needs a row count of at least 4, as
        // row 0 is counted too.
        while (form->Gridtoado.rowCount() <= row)
            AppendXyhPointRow(form->Gridtoado);
        form->Gridtoado.setCell(1, row, name);
        form->Gridtoado.setCell(2, row, QString::number(x, 'f', 3));
        form->Gridtoado.setCell(3, row, QString::number(y, 'f', 3));
        form->Gridtoado.setCell(4, row, QString::number(h, 'f', 3));
        form->Gridtoado.setCheckBoxState(5, row, fixed);
        form->Gridtoado.setCheckBoxState(6, row, fixed);
    }
    // Start name in column 1, end name in column 2. Unlike the point helper, it adds no rows
    // itself.
    void baseline(int row, const QString& a, const QString& b)
    {
        form->Gridtencanh.setCell(1, row, a);
        form->Gridtencanh.setCell(2, row, b);
    }
    // The name must match an entry exactly, accents and case included. An unknown name gives index
    // -1, which clears the choice instead of stopping the test.
    void province(const QString& name)
    {
        form->form().ComboBox12->setCurrentIndex(form->form().ComboBox12->findText(name));
        form->ComboBox12Change();
    }
    // Counts the questions containing the text since the test began, not since the last step, so
    // an expected count must include earlier occurrences.
    int asked(const QString& text) const
    {
        int n = 0;
        for (const auto& a : dialogs.asked())
            n += a.text.contains(text) ? 1 : 0;
        return n;
    }
};

// Returns what the helper script prints about a drawing, parsed as JSON. Output that cannot be
// parsed gives an empty object, in which a list of errors also looks empty, so callers should
// check for some expected content as well.
QJsonObject ezdxf(const QString& path)
{
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"),
                                        {QString(BRELKO_FIXTURES_DIR) + "/platform/cad/ezdxf_dump.py", path}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

// Failures are recorded with the script's error output, and the result is returned too, so that a
// caller can stop with ASSERT_TRUE when its input was not made.
bool python(const QString& script)
{
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, {}, 60s);
    EXPECT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    return r.finished && r.exitCode == 0;
}

} // namespace

TEST_F(XyhForm, TheDefaultMeridianAsksFirst)
{
    point(1, "A", 2300000, 550000, 10);
    point(2, "B", 2301000, 550500, 11);
    point(3, "C", 2300500, 551000, 12);
    // The answer is queued before the click because the question is put and answered while the
    // click handler is still running.
    dialogs.queue(platform::DialogAnswer::Yes);
    form->sSpeedButton4Click();
    // The size is asserted, not just expected, since the next lines index the first question.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, QStringLiteral("THÔNG BÁO"));
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(QStringLiteral("Đang biên tập 7 bảng theo kinh tuyến trục mặc định : 105 độ 00 phút : ")));
    EXPECT_TRUE(form->lastRun.tableError);
    EXPECT_TRUE(report.shown.isEmpty());
    // Another meridian, or the 6 degree zone, skips the reminder.
    province(QStringLiteral("Hồ Chí Minh"));
    // ComboBox4 holds the degrees and ComboBox5 the minutes, so this province means 105°45'. The
    // next one keeps the 45 and changes the degrees to 107, so there the degrees are what prove
    // the switch.
    EXPECT_EQ(form->form().ComboBox4->currentText(), "105");
    EXPECT_EQ(form->form().ComboBox5->currentText(), "45");
    province(QStringLiteral("Đà Nẵng"));
    EXPECT_EQ(form->form().ComboBox4->currentText(), "107");
    EXPECT_EQ(form->form().ComboBox5->currentText(), "45");
}

TEST_F(XyhForm, SamePointBaselinesAreMarkedAndNothingIsWritten)
{
    // A province away from the default meridian keeps the reminder out of this run, so no answer
    // has to be queued.
    province(QStringLiteral("Hồ Chí Minh"));
    point(1, "A1", 2300000, 550000, 10);
    point(2, "B", 2301000, 550500, 11);
    point(3, "C", 2300500, 551000, 12);
    baseline(1, "A1", "B");
    baseline(2, "A1", "A1");
    baseline(3, "B", "C");
    // Names are compared without regard to case, so A1 to a1 is also a side from a point to
    // itself. Rows 1 and 3 are proper sides.
    baseline(4, "A1", "a1");
    const QString table = dir.filePath("loi.slxyh");
    files << table;
    form->sSpeedButton4Click();
    EXPECT_TRUE(form->lastRun.tableError);
    for (int row : {2, 4})
        for (int col : {1, 2})
            EXPECT_EQ(form->Gridtencanh.cellColor(col, row), platform::kGridRed) << row << col;
    EXPECT_EQ(asked(QStringLiteral("Bảng tên cạnh, đồ hình có lỗi, xem các ô màu đỏ")), 1);
    // The cursor is left on the first bad row, 2, although row 4 is bad as well.
    EXPECT_EQ(form->Gridtencanh.row(), 2);
    EXPECT_EQ(form->Gridtencanh.col(), 1);
    EXPECT_TRUE(report.shown.isEmpty());
    // Output files take the base name of the table, so loi.slxyh would lead to loi.vel and
    // loi.rtf. Their absence shows that the run stopped before the output steps.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("loi.vel")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("loi.rtf")));
    EXPECT_TRUE(QFileInfo::exists(table)); // the table itself is kept
}

TEST_F(XyhForm, AWholeRunToTheSevenTables)
{
    province(QStringLiteral("Hồ Chí Minh"));
    const char* names[] = {"GPS01", "GPS02", "M1", "M2", "M3", "M4", "M5"};
    const double xy[][2] = {{1200000, 600000}, {1203000, 603500}, {1201000, 601000}, {1202000, 600500},
                            {1201500, 602500}, {1200500, 603000}, {1202500, 602000}};
    // Rows 1 to 7 get heights 2 to 8, and the first two points are fixed. No baseline is entered,
    // so the run has to make them itself.
    for (int i = 0; i < 7; ++i)
        point(i + 1, names[i], xy[i][0], xy[i][1], 2 + i, i < 2);
    const QString table = dir.filePath("luoi.slxyh");
    files << table;
    form->sSpeedButton4Click();
    // On failure the message shows the last question asked, which is usually the quickest hint at
    // why the run stopped.
    ASSERT_TRUE(form->lastRun.written) << (dialogs.asked().empty() ? std::string() : dialogs.asked().back().text.toStdString());
    // The baselines came from the triangulation of the table.
    EXPECT_FALSE(form->Gridtencanh.cell(1, 1).isEmpty());
    ASSERT_EQ(report.shown, QStringList{dir.filePath("luoi.rtf")});
    QByteArray vel;
    ASSERT_TRUE(platform::readFile(dir.filePath("luoi.vel"), &vel));
    // Empty parts are skipped so that the line break ending the file does not count as a last
    // line, which matters for the check on the closing 0.
    const QStringList lines = QString::fromLatin1(vel).split("\r\n", Qt::SkipEmptyParts);
    // Five new points and two fixed ones. Five lines stand between this count and GPS01, which
    // puts the fixed points at indices 6 and 7.
    EXPECT_EQ(lines[0], "5 2");
    EXPECT_TRUE(lines[6].startsWith("GPS01 "));
    EXPECT_TRUE(lines[7].startsWith("GPS02 "));
    EXPECT_EQ(lines.last(), "0");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("luoi.xyh")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("luoi.ini")));

    // LibreOffice opens the report and finds its tables.
    const auto r = testing_support::convertWithOffice({dir.filePath("luoi.rtf")}, QStringLiteral("txt:Text (encoded):UTF8"),
                                                      dir.path(), {}, 180s);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << r.standardError.constData();
    QByteArray text;
    // The converter keeps the base name and changes the extension, so luoi.rtf becomes luoi.txt in
    // the same folder.
    ASSERT_TRUE(platform::readFile(dir.filePath("luoi.txt"), &text));
    const QString t = QString::fromUtf8(text);
    EXPECT_TRUE(t.contains(QStringLiteral("Bảng 1"))) << t.left(400).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Bảng 7")));
    // Expected with a real degree sign, so this also checks that the character comes through the
    // conversion to UTF-8.
    EXPECT_TRUE(t.contains(QStringLiteral("105°45'")));
    EXPECT_TRUE(t.contains(QStringLiteral("M5")));
}

TEST_F(XyhForm, EnterWalksAndProposesNames)
{
    // Places the cursor and sends the Return key straight to the view of that grid. Delivery is
    // synchronous, so the grid can be checked right after the call. The arguments are column then
    // row, as in setCell.
    auto enter = [this](platform::GridModel& g, int col, int row) {
        g.setCurrentCell(col, row);
        platform::GridView* v = form->view(g);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    };
    platform::GridModel& g = form->Gridtoado;
    enter(g, 1, 1);
    EXPECT_EQ(asked(QStringLiteral("Tên điểm không nhập trống")), 1);
    EXPECT_EQ(g.col(), 1);
    g.setCell(1, 1, "GPS01");
    g.setCell(2, 1, "2300000");
    g.setCell(3, 1, "500000");
    g.setCell(4, 1, "1");
    // Enter in the last value column finishes the row: the cursor goes to column 1 of the next
    // one, and a name is proposed there by counting on from GPS01 with the leading zero kept.
    enter(g, 4, 1);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.cell(1, 2), "GPS02");
    // The same position as row 1 on purpose. Enter must then report the clash, and moving y by 100
    // lets the walk go on to GPS03.
    g.setCell(2, 2, "2300000");
    g.setCell(3, 2, "500000");
    g.setCell(4, 2, "1");
    enter(g, 4, 2);
    EXPECT_EQ(asked(QStringLiteral("Tọa độ điểm GPS02 và GPS01 trùng nhau")), 1);
    g.setCell(3, 2, "500100");
    enter(g, 4, 2);
    EXPECT_EQ(g.cell(1, 3), "GPS03");
    // Falling names continue falling.
    g.setCell(1, 5, "P10");
    g.setCell(1, 6, "P09");
    for (int c = 2; c <= 4; ++c)
        g.setCell(c, 6, "7");
    // The direction comes from the two names above: P10 then P09 is a step of -1, so row 7 gets
    // P08 and not P10.
    enter(g, 4, 6);
    EXPECT_EQ(g.cell(1, 7), "P08");
    // The baseline grid: the end proposed from the start, the next start from the end.
    platform::GridModel& b = form->Gridtencanh;
    b.setCell(1, 3, "GPS06");
    enter(b, 1, 3);
    EXPECT_EQ(b.cell(2, 3), "GPS07");
    enter(b, 2, 3);
    EXPECT_EQ(b.cell(1, 4), "GPS07");
    EXPECT_EQ(b.col(), 1);
}

TEST_F(XyhForm, NetworkFromAnEzdxfDrawingAndBlocksDrawnBack)
{
    const QString dxf = dir.filePath("luoi.dxf");
    // Each block carries its point name in an attribute tagged like the block itself, and its
    // height in ELEV. T9 is a plain text one unit from a line end, which has to serve as that
    // end's name. The line drawn back differs by at most 0.0002, so matching ends needs a
    // tolerance. The khung line has no names near it and must add no side.
    ASSERT_TRUE(python(QStringLiteral(
        "import ezdxf\n"
        "d=ezdxf.new('R2010');m=d.modelspace()\n"
        "for name in ('DCC2','GPS'):\n"
        " b=d.blocks.new(name);b.add_circle((0,0),1)\n"
        " b.add_attdef(name,(1,1));b.add_attdef('ELEV',(1,-1))\n"
        "d.layers.add('LUOI');d.layers.add('khung')\n"
        "pts=[('GPS','G1',(600000,1200000,0)),('DCC2','N1',(601000,1200500,0)),('DCC2','N2',(600400,1201000,0))]\n"
        "for blk,name,p in pts:\n"
        " i=m.add_blockref(blk,p,dxfattribs={'layer':'LUOI'});i.add_attrib(blk,name,(p[0]+1,p[1]+1));i.add_attrib('ELEV','0',(p[0]+1,p[1]-1))\n"
        "m.add_lwpolyline([p[2][:2] for p in pts],close=True,dxfattribs={'layer':'LUOI'})\n"
        "m.add_line((601000,1200500),(602000,1200000),dxfattribs={'layer':'LUOI'})\n"
        "m.add_line((602000,1200000),(601000.0001,1200500.0002),dxfattribs={'layer':'LUOI'})\n"
        "m.add_text('T9',dxfattribs={'layer':'LUOI','height':2,'insert':(602001,1200001)})\n"
        "m.add_line((0,0),(100,100),dxfattribs={'layer':'khung'})\n"
        "d.saveas(r'%1')\n").arg(dxf)));
    platform::cad::CadDocument doc;
    QString error;
    ASSERT_TRUE(platform::cad::readDxfFile(dxf, doc, &error)) << error.toStdString();
    doc.forEachEntity([&](const platform::cad::Entity& e) { doc.SelectEntity(e.id); });
    // Heights all 0: the height files beside the drawing give them, the later file winning.
    for (const auto& [name, text] : {std::pair{"a.h", "G1 5.5\nN1 6.5\nN1 9\n"}, std::pair{"b.h", "n1 7.25\n"}}) {
        // The file object ends with each pass of the loop, which closes the file and puts its text
        // on disk before the folder is read.
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // Expected sides are G1-N1 and N1-N2 from the polyline, then N1-T9 from the line. The closing
    // side N2-G1 must not appear.
    const TDrawingNetwork net = EntityBySelect(doc, doc.selection());
    // The polyline gives two sides (no closing side), the line drawn twice one.
    ASSERT_EQ(net.segments.size(), 3u);
    EXPECT_EQ(net.segments[0].T1, "G1");
    EXPECT_EQ(net.segments[0].T2, "N1");
    EXPECT_EQ(net.segments[2].T2, "T9");
    ASSERT_EQ(net.points.size(), 4u);
    // The block decides the flag: G1 was inserted as GPS and counts as fixed, N1 as DCC2 and does
    // not.
    EXPECT_TRUE(net.points[0].g);
    EXPECT_FALSE(net.points[1].g);
    EXPECT_TRUE(AllHeightsZero(net));
    FillGridsFromNetwork(net, form->Gridtoado, form->Gridtencanh);
    EXPECT_EQ(HeightsFromFolder(form->Gridtoado, dir.path()), 2);
    EXPECT_EQ(form->Gridtoado.cell(4, 1), "5.5");
    // N1 is given 6.5 and 9 in a.h, then 7.25 in b.h under the name n1. The result 7.25 shows that
    // case is ignored and the later file wins. The text is taken as written, without padding to
    // three decimals.
    EXPECT_EQ(form->Gridtoado.cell(4, 2), "7.25");
    // The axes change places on import: the drawing's y, 1200000, goes to column 2 and its x to
    // column 3.
    EXPECT_EQ(form->Gridtoado.cell(2, 1), "1200000.000");
    EXPECT_TRUE(XyhChecked(form->Gridtoado, 5, 1));

    // "Rải điểm": a fixed row inserts "gps", which the import reads back as fixed.
    platform::cad::CadDocument out;
    const int n = InsertPointBM(out, form->Gridtoado, QString(BRELKO_SOURCE_DIR) + "/resources/Support", false, &error);
    EXPECT_EQ(n, 4) << error.toStdString();
    std::vector<platform::cad::EntityId> all;
    out.forEachEntity([&](const platform::cad::Entity& e) { all.push_back(e.id); });
    // A second document is read back from all its entities, so this checks that what the insertion
    // draws is understood by the import, fixed flag included.
    const TDrawingNetwork back = EntityBySelect(out, all);
    ASSERT_EQ(back.points.size(), 4u);
    EXPECT_EQ(back.points[0].T, "G1");
    EXPECT_TRUE(back.points[0].g);
    EXPECT_FALSE(back.points[1].g);
    const QString written = dir.filePath("raidiem.dxf");
    ASSERT_TRUE(platform::cad::writeDxfFile(written, out));
    const QJsonObject audit = ezdxf(written);
    // An outside reader must find no errors in the written file. The layer check below also proves
    // that the audit returned real content.
    EXPECT_TRUE(audit["errors"].toArray().isEmpty());
    EXPECT_TRUE(audit["layers"].toObject().contains("DIEMKC"));

    // Fewer than two named rows: nothing is scattered.
    platform::GridModel one;
    SetupXyhPointGrid(one);
    one.setCell(1, 1, "A"), one.setCell(2, 1, "1200000"), one.setCell(3, 1, "600000");
    platform::cad::CadDocument none;
    EXPECT_EQ(InsertPointBM(none, one, QString(BRELKO_SOURCE_DIR) + "/resources/Support", false), 0);
    EXPECT_EQ(none.CountEntities(), 0);
}

TEST_F(XyhForm, DocumentSaveQuestionsAndTheSettingsFile)
{
    point(1, "A", 2300000, 550000, 10, true);
    point(2, "B", 2301000, 550500, 11);
    form->form().SSMH->setValue(20);
    const QString table = dir.filePath("moi.slxyh");
    files << table;
    // There is no file name yet, so Save takes one from the file dialog. The settings go to an
    // .ini with the same base name.
    form->Save();
    EXPECT_EQ(form->Filename, table);
    TXyhSettings s;
    ASSERT_TRUE(LoadXyhSettingsFile(dir.filePath("moi.ini"), s));
    EXPECT_EQ(s.SSMH, "20");
    // A changed grid asks before a new document; Cancel keeps everything.
    form->Gridtoado.editCell(1, 2, "B2");
    dialogs.queue(platform::DialogAnswer::Cancel);
    // Cancel leaves New by way of an exception, before the grid is touched. Code that calls New
    // must let it pass or catch it.
    EXPECT_THROW(form->New(), platform::Abort);
    EXPECT_EQ(form->Gridtoado.cell(1, 2), "B2");
    dialogs.queue(platform::DialogAnswer::No);
    form->New();
    EXPECT_TRUE(form->Filename.isEmpty());
    // Set to another value so that the 20 found after loading can only come from the settings
    // file.
    form->form().SSMH->setValue(15);
    form->LoadFile(table);
    // Still B and not B2: answering No threw the edit away without saving it.
    EXPECT_EQ(form->Gridtoado.cell(1, 2), "B");
    EXPECT_TRUE(XyhChecked(form->Gridtoado, 5, 1));
    EXPECT_EQ(form->form().SSMH->value(), 20);
    // Saving under a name that exists asks; No writes nothing.
    files << table;
    dialogs.queue(platform::DialogAnswer::No);
    form->SaveAS();
    EXPECT_EQ(asked(QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin")), 1);
}

TEST_F(XyhForm, ADrawingWithoutHeightsAsksForAHeightFile)
{
    platform::cad::CadDocument doc;
    doc.AddLayer("LUOI");
    doc.SetCurLayerByName("LUOI");
    doc.SelectEntity(doc.AddLine(600000, 1200000, 0, 600500, 1200400, 0));
    // Each text stands one unit from an end of the line in both directions, close enough to name
    // that end.
    doc.SelectEntity(doc.AddText("K1", 600001, 1200001, 0, 2));
    doc.SelectEntity(doc.AddText("K2", 600501, 1200401, 0, 2));
    // No: the heights stay as imported.
    dialogs.queue(platform::DialogAnswer::No);
    form->EntityBySelect(doc);
    EXPECT_EQ(asked(QStringLiteral("Chưa nhận được số liệu về độ cao")), 1);
    EXPECT_EQ(form->Gridtoado.cell(1, 1), "K1");
    EXPECT_EQ(form->Gridtoado.cell(4, 2), "0.000");
    // Column 2 of the first baseline is its far end, so the side runs from K1 to K2 as the line
    // was drawn.
    EXPECT_EQ(form->Gridtencanh.cell(2, 1), "K2");
    // Yes: the chosen file gives them.
    const QString file = dir.filePath("docao.h");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("K2 12.345\n");
    // Closed by hand, since the object lives until the end of the test and the import needs the
    // text on disk.
    f.close();
    files << file;
    dialogs.queue(platform::DialogAnswer::Yes);
    form->EntityBySelect(doc);
    EXPECT_EQ(form->Gridtoado.cell(4, 2), "12.345");
    // The file names K2 alone, so K1 keeps its imported height of zero.
    EXPECT_EQ(form->Gridtoado.cell(4, 1), "0.000");
}

TEST(FrameGPS, TabsWithoutADrawingAndAQuietClose)
{
    TFrameGPS frame;
    int groups = 0;
    frame.groupShow = [&] { ++groups; };
    // This pointer is global, so it is reset to keep earlier tests from affecting the check below.
    ActiveDrawingFrame = nullptr;
    frame.tabs()->setCurrentIndex(1);
    EXPECT_EQ(frame.activeTabCaption(), QStringLiteral("Bản vẽ lưới"));
    EXPECT_EQ(ActiveDrawingFrame, nullptr);
    // The hook fires once for each change of tab, which makes two after switching back.
    EXPECT_EQ(groups, 1);
    frame.tabs()->setCurrentIndex(0);
    EXPECT_EQ(groups, 2);
    // Nothing changed: closing asks nothing.
    platform::ScriptedDialogs dialogs;
    frame.CheckFileSaveClose();
    EXPECT_TRUE(dialogs.asked().empty());
}

// Runs the tool in the order the drawing window does: start, select, finish. No form is passed to
// the tool, yet the results must land in the grids of the shared form.
TEST_F(XyhForm, TheSelectionToolOfTheDrawingFillsTheGrids)
{
    TFrameDrawing frame;
    platform::cad::CadDocument& doc = *frame.document();
    doc.AddLayer("LUOI");
    doc.SetCurLayerByName("LUOI");
    doc.AddLine(600000, 1200000, 0, 600500, 1200400, 0);
    doc.AddText("P1", 600001, 1200001, 0, 2);
    doc.AddText("P2", 600501, 1200401, 0, 2);
    ASSERT_TRUE(drawing::toolProtocol().startTool(frame, 1054));
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 1054);
    doc.forEachEntity([&](const platform::cad::Entity& e) { doc.SelectEntity(e.id); });
    dialogs.queue(platform::DialogAnswer::No); // no height file
    // Finishing does the import while the selection still exists, then clears the selection and
    // sets the tool mode back to 0. The answer about heights must be queued before this call.
    drawing::toolProtocol().onCmdFinish(frame, 502);
    EXPECT_EQ(form->Gridtencanh.cell(1, 1), "P1");
    EXPECT_EQ(form->Gridtencanh.cell(2, 1), "P2");
    EXPECT_EQ(form->Gridtoado.cell(3, 2), "600500.000");
    EXPECT_EQ(drawing::toolState().DrawingToolMode, 0);
    EXPECT_EQ(doc.SelCount(), 0);
}

// At scale 1.5 on a 1366-pixel screen the form has 910 pixels: its tools and
// settings take two rows each so every control is within its width.
TEST(XyhFormLayout, ANarrowScreenTakesTheToolsAndSettingsInTwoRows)
{
    TFormXYHtoGPS wide(nullptr, 1.0);
    // False means nothing was rearranged, as the width was already enough.
    EXPECT_FALSE(wide.fitWidth(4000));
    TFormXYHtoGPS form(nullptr, 1.5);
    const int before = form.minimumSizeHint().width();
    // Guards the test itself: if the form already fitted into 890 pixels, the checks after it
    // would prove nothing.
    ASSERT_GT(before, 910 - 20);
    ASSERT_TRUE(form.fitWidth(910));
    EXPECT_FALSE(form.fitWidth(910)); // once
    const QSize min = form.minimumSizeHint();
    EXPECT_LE(min.width(), 910 - 20);
    form.resize(min.width(), std::max(min.height(), 600));
    // The window is not shown, so the layout is applied by hand; otherwise the positions read
    // below would be out of date.
    form.layout()->activate();
    for (const char* name : {"BtNew", "BtNhapluoi", "BtTamgiac", "BtVeluoi", "BtTieuchuan", "GroupReport", "GroupMeridian", "GroupTencanh"}) {
        auto* w = form.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        // The controls sit in nested containers, so their corners are mapped to the form before
        // being compared with its width.
        const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), form.width()) << name;
        EXPECT_GE(r.left(), 0) << name;
    }
}
