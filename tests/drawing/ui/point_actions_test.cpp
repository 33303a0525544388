/*
 * Runs the commands that write a drawing's points to text files, flatten it, or turn its vertices
 * into point blocks, and compares the files and entities with exact expectations. Files go into a
 * temporary folder, and the save dialog is replaced by a hook that returns a path chosen by the
 * test. An export writes north before east, so a point at x = 10, y = 20 appears as 20 and then
 * 10. The last test stops a long conversion from inside, through the status sink that the running
 * command pumps.
 */
#include "drawing/ui/point_actions.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_dialogs.h"
#include "drawing/vertex_conversions.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "platform/core/progress.h"
#include "platform/grid/grid_model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace platform::cad;

namespace {

// A file that cannot be opened reads as empty, so a missing export fails the comparison with its
// expected content instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog hook reads `path` when it is called, so a test can change the answer between
// commands. The hook captures `this` and is cleared in the destructor.
struct SaveAnswer {
    QString path;
    QStringList titles;
    SaveAnswer()
    {
        TFrameDrawing::fileDialog() = [this](const DrawingFileRequest& r, bool) {
            titles << r.title;
            return DrawingFileChoice{path, 1};
        };
    }
    ~SaveAnswer() { TFrameDrawing::fileDialog() = nullptr; }
};

} // namespace

TEST(PointActions, ExportsGoBesideTheDrawingAndNeverOverIt)
{
    QTemporaryDir dir;
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    SaveAnswer save;
    CadDocument& doc = *frame.document();
    Block b;
    b.name = QStringLiteral("MARK");
    const int mark = doc.addBlock(b);
    doc.AddInsBlock(mark, 10, 20, 3, 1, 0);
    doc.AddLine(1, 2, 3, 4, 5, 6);

    // An unsaved drawing asks where the points go.
    save.path = dir.filePath(QStringLiteral("plan.DWG"));
    // The chosen name ends in ".DWG" but the points go to "plan.xyz": the extension is replaced.
    // The insert at (10, 20, 3) gives number, north 20, east 10, elevation 3 and block name.
    ASSERT_TRUE(module.run(QStringLiteral("BlockToXYZ"), &frame));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plan.xyz"))), QByteArray("1\t20.000\t10.000\t3.000\tMARK\r\n"));

    frame.FileNameDWG = dir.filePath(QStringLiteral("survey.cad"));
    // The drawing has a file name now, so the export takes its folder and base name from there.
    // Only the line's two ends are written here; the insert from above does not appear.
    ASSERT_TRUE(module.run(QStringLiteral("EntityToFile"), &frame));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("survey.xyz"))),
              QByteArray("1\t2.000\t1.000\t3.000\r\n2\t5.000\t4.000\t6.000\r\n"));

    save.path = frame.FileNameDWG;   // the open drawing, whatever its extension
    ASSERT_TRUE(module.run(QStringLiteral("XuatBM"), &frame));
    // The answer is the drawing's own path, so the command must show a message and write nothing.
    // The drawing was never saved to disk, which is why the file must still not exist.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_FALSE(QFile::exists(frame.FileNameDWG));
    EXPECT_EQ(save.titles.back(), QStringLiteral("Ghi tệp số liệu tọa độ X Y H"));

    ASSERT_TRUE(module.run(QStringLiteral("Doibanve3Dthanh2D"), &frame));
    // Covers both the insert at height 3 and the line from 3 to 6: after flattening, no vertex may
    // keep a height.
    doc.forEachEntity([](const Entity& e) {
        for (const auto& v : e.v)
            EXPECT_EQ(v.z, 0);
    });
}

TEST(PointActions, TheBlockListHoldsTheDrawingsBlocksOnly)
{
    QTemporaryDir dir;
    TFrameDrawing frame;
    frame.FileNameDWG = dir.filePath(QStringLiteral("plan.dxf"));
    CadDocument& doc = *frame.document();
    Block gps, dcc;
    gps.name = QStringLiteral("GPS");
    dcc.name = QStringLiteral("DCC2");
    const int g = doc.addBlock(gps), d = doc.addBlock(dcc);
    for (int i = 1; i <= 3; ++i)
        doc.AddInsBlock(g, i, i, 0, 1, 0);
    doc.AddInsBlock(d, 9, 9, 0, 1, 0);
    TFViewBlock window;
    window.list(frame, true);
    // Two blocks and a heading row. "GPS" is in row 2 although it was added first, so do not take
    // the row for the order of adding.
    ASSERT_EQ(window.grid().rowCount(), 3);
    window.grid().setCheckBoxState(2, 2, true);   // GPS
    window.ExportTicked();
    // Only the three inserts of the ticked block are written, numbered from 1; the "DCC2" insert
    // at (9, 9) must not appear.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plan.xyz"))),
              QByteArray("1\t1.000\t1.000\t0.000\r\n2\t2.000\t2.000\t0.000\r\n3\t3.000\t3.000\t0.000\r\n"));
}

namespace {

// The window's event pump, where a click on "Dừng" arrives during a run.
struct StopOnPump : platform::StatusSink {
    QToolButton* stop = nullptr;
    int pumps = 0;
    // Installing returns the sink that was active before, and the destructor puts that one back,
    // so the sink must not outlive the test's scope.
    StatusSink* previous = platform::StatusSink::install(this);
    ~StopOnPump() override { platform::StatusSink::install(previous); }
    void setPanelText(int, const QString&) override {}
    void setProgress(int, int) override {}
    void processEvents() override
    {
        // Clicks on the first pump only; later pumps are just counted. A null `stop` turns this
        // into a plain counter.
        if (++pumps == 1 && stop)
            stop->click();
    }
};

} // namespace

TEST(PointActions, VerticesToPointsStopAtDung)
{
    TFrameDrawing frame;
    TFormDrawing module;
    platform::ScriptedDialogs dialogs;
    CadDocument& doc = *frame.document();
    // 50 lines with two ends each give the 100 vertices that a full run would turn into blocks.
    for (int i = 0; i < 50; ++i)
        doc.AddLine(i, 0, 0, i, 1, 0);
    // A copy of the hook, put back after the run, so that other tests do not get the fixed options
    // below.
    const auto kept = planForms().vertexBlocks;
    planForms().vertexBlocks = [](drawing::PointKind) {
        drawing::VertexBlockOptions o;
        o.supportFolder = QString(BRELKO_BIN_DIR) + "/Support";
        return std::optional<drawing::VertexBlockOptions>(o);
    };
    StopOnPump sink;
    for (QToolButton* b : frame.findChildren<QToolButton*>())
        if (b->objectName() == QLatin1String("sSpeedButton1"))
            sink.stop = b;
    ASSERT_NE(sink.stop, nullptr);
    frame.showStopButton(true);
    QThread::msleep(50);   // past the pump's interval, so the first point pumps
    ASSERT_TRUE(module.run(QStringLiteral("EntityAllToPoint"), &frame));
    planForms().vertexBlocks = kept;

    EXPECT_GE(sink.pumps, 1);
    int blocks = 0;
    doc.forEachEntity([&](const Entity& e) { blocks += e.type == EntityType::Insert ? 1 : 0; });
    // At least one block shows that stopping keeps the points already made; fewer than 100 shows
    // that the click took effect.
    EXPECT_GE(blocks, 1);
    EXPECT_LT(blocks, 100);   // stopped long before the 100 vertices
}
