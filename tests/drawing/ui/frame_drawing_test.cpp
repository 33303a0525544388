/*
 * Drives a real TFrameDrawing through opening, saving, undo, typed input, attaching a plan and
 * printing. The tests that need a file get a small DXF from writeDrawing, and what the frame
 * writes is read back from disk to be checked. Message boxes are answered and recorded by
 * ScriptedDialogs, and file choices come from a function put in place of the frame's file dialog.
 * Changes are made either straight on the document or by key and mouse events sent to the command
 * line and the view.
 */
#include "drawing/ui/frame_drawing.h"

#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_command_window.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Returns the path even when the write fails: ASSERT_TRUE needs a void function, so the failure is
// recorded by EXPECT_TRUE and the caller goes on. The two lines written are the 2 that the tests'
// entity counts start from.
QString writeDrawing(const QTemporaryDir& dir, const QString& name)
{
    cad::CadDocument doc;
    // Document coordinates are east first, then north; the second line starts where this one ends.
    doc.AddLine(545000, 2345000, 0, 545100, 2345050, 0);
    doc.AddLine(545100, 2345050, 0, 545200, 2345000, 0);
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(cad::writeDxfFile(path, doc, {}, &error)) << error.toStdString();
    return path;
}

} // namespace

TEST(FrameDrawing, OpensADrawingAndClearsTheRegenText)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("Bình đồ 1.dxf"));
    TFrameDrawing frame;
    QStringList panel1;
    QString shownName;
    QObject::connect(&frame, &TFrameDrawing::statusText, [&](int panel, const QString& text) {
        // Other panels' texts are dropped, so the order checked below is that of panel 1 alone.
        if (panel == 1)
            panel1 << text;
    });
    QObject::connect(&frame, &TFrameDrawing::fileNameChanged, [&](const QString& n) { shownName = n; });
    frame.resize(800, 600);
    frame.show();

    ASSERT_TRUE(frame.OpenFile(path));
    EXPECT_EQ(frame.FileNameDWG, path);
    EXPECT_EQ(shownName, path);
    EXPECT_EQ(frame.document()->CountEntities(), 2);
    EXPECT_FALSE(frame.isModified());
    // repaint() paints at once and processEvents() delivers what is still queued, so the progress
    // texts have arrived before they are checked.
    frame.repaint();
    QApplication::processEvents();
    // Must stop the test here on an empty list, because last() below needs at least one element.
    ASSERT_FALSE(panel1.isEmpty());
    EXPECT_TRUE(panel1.contains(QStringLiteral("Regen: 100%")));
    EXPECT_EQ(panel1.last(), QString()); // the text goes when the regeneration ends
}

TEST(FrameDrawing, AFileThatCannotBeReadKeepsTheDrawingShown)
{
    QTemporaryDir dir;
    const QString good = writeDrawing(dir, QStringLiteral("a.dxf"));
    const QString dwg = dir.filePath(QStringLiteral("b.dwg"));
    QFile f(dwg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is passed because the data holds zero bytes: 6 characters and 4 zeros make 10,
    // while a write without a length would stop at the first zero.
    f.write("AC1032\0\0\0\0", 10);
    f.close();

    // Declared before the frame, so it is destroyed after it and covers the frame's whole life.
    ScriptedDialogs dialogs;
    TFrameDrawing frame;
    ASSERT_TRUE(frame.OpenFile(good));
    EXPECT_FALSE(frame.OpenFile(dwg));
    // Guards the indexing below as well as checking that the failure is reported once.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].icon, DialogIcon::Error);
    EXPECT_FALSE(dialogs.asked()[0].text.isEmpty());
    EXPECT_EQ(frame.FileNameDWG, good);
    EXPECT_EQ(frame.document()->CountEntities(), 2);
}

TEST(FrameDrawing, UnsavedChangesAreAskedAboutAndCancelAborts)
{
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("c.dxf"));
    ScriptedDialogs dialogs;
    TFrameDrawing frame;
    ASSERT_TRUE(frame.OpenFile(path));

    frame.CheckFileDrawing(); // nothing changed: nothing asked
    EXPECT_TRUE(dialogs.asked().empty());

    // A computed figure counts as saved.
    frame.document()->AddLine(0, 0, 0, 1, 1, 0);
    // Without this call the line just added would count as a user's change, and the check below
    // would ask about it.
    frame.VecadUpdate();
    frame.CheckFileDrawing();
    EXPECT_TRUE(dialogs.asked().empty());

    // The user's change is asked about; Cancel ends the caller's command.
    frame.document()->AddLine(1, 1, 0, 2, 2, 0);
    // The answer has to be queued first, because the question is asked inside CheckFileDrawing.
    dialogs.queue(DialogAnswer::Cancel);
    // Cancel leaves the change pending, which is why the later call with Yes asks again without
    // another edit.
    EXPECT_THROW(frame.CheckFileDrawing(), Abort);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].caption, path);
    EXPECT_EQ(dialogs.asked()[0].text,
              QStringLiteral("Bản vẽ có thay đổi, bạn có muốn thay đổi vào tệp \"%1\"?").arg(path));

    // Yes saves to the drawing's own file.
    dialogs.queue(DialogAnswer::Yes);
    frame.CheckFileDrawing();
    EXPECT_FALSE(frame.isModified());
    cad::CadDocument back;
    ASSERT_TRUE(cad::readDxfFile(path, back));
    // 2 lines from writeDrawing, 1 computed and 1 from the user.
    EXPECT_EQ(back.CountEntities(), 4);
}

TEST(FrameDrawing, TheDrawingIsEditedByTheUsualKeysAndTypedCommandNames)
{
    ScriptedDialogs dialogs;
    TFrameDrawing frame;
    frame.resize(900, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QLineEdit* line = frame.findChild<cad::CadCommandWindow*>()->input();
    QWidget* view = frame.view();
    const cad::CadDocument& doc = *frame.document();

    QTest::keyClicks(line, QStringLiteral("LINE"));
    QTest::keyClick(line, Qt::Key_Return);
    // Three clicks give two segments, each starting at the previous click's point.
    for (const QPoint p : {QPoint(100, 100), QPoint(300, 120), QPoint(320, 300)})
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(frame.controller()->currentCommand(), 0);
    EXPECT_EQ(doc.CountEntities(), 2);   // one chain of two segments
    // A single undo takes the count from 2 to 0, so the whole chain is one step, and one redo
    // brings both segments back.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc.CountEntities(), 0);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc.CountEntities(), 2);

    // from the empty command line too: Space runs LINE again, Esc ends it, Ctrl+Z undoes
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Space);
    EXPECT_EQ(frame.controller()->currentCommand(), int(cad::CmdLine));
    // Space was taken as a command key and not typed into the line.
    EXPECT_TRUE(line->text().isEmpty());
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(frame.controller()->currentCommand(), 0);
    // The repeated LINE got no points and left nothing to undo, so this undo reaches the chain
    // drawn earlier.
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc.CountEntities(), 0);

    // Ctrl+S saves an opened drawing to its own file
    QTemporaryDir dir;
    const QString path = writeDrawing(dir, QStringLiteral("k.dxf"));
    ASSERT_TRUE(frame.OpenFile(path));
    frame.document()->AddLine(0, 0, 0, 3, 3, 0);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    cad::CadDocument back;
    ASSERT_TRUE(cad::readDxfFile(path, back));
    EXPECT_EQ(back.CountEntities(), 3);
    // Covers the whole test: neither the editing, the opening nor the save by Ctrl+S may ask
    // anything.
    EXPECT_TRUE(dialogs.asked().empty());
}

TEST(FrameDrawing, TypedPointsReadXNorthYEastAndPolarAnglesAsAzimuths)
{
    ScriptedDialogs dialogs;
    TFrameDrawing frame;
    frame.resize(900, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QLineEdit* line = frame.findChild<cad::CadCommandWindow*>()->input();
    const auto type = [&](const QString& text) {
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    };
    type(QStringLiteral("LINE"));
    type(QStringLiteral("2345000,545000"));   // X (north), Y (east), as the status bar shows them
    type(QStringLiteral("@20,0"));            // 20 m north
    type(QStringLiteral("@10<90"));           // azimuth 90°: 10 m east
    type(QStringLiteral("@10<30.3000"));      // azimuth 30°30′00″
    QTest::keyClick(line, Qt::Key_Escape);
    const cad::CadDocument& doc = *frame.document();
    ASSERT_EQ(doc.CountEntities(), 3);
    std::vector<cad::Vertex> ends;
    // Ids are walked upwards from 1 and those without an entity are skipped, so the end points
    // come in the order the segments were drawn.
    for (cad::EntityId id = 1; id <= doc.lastEntityId(); ++id)
        if (const cad::Entity* e = doc.entity(id))
            ends.push_back(e->v.back());
    ASSERT_EQ(ends.size(), 3u);
    // 30.3000 packs degrees, minutes and seconds: 30 + 30/60 = 30.5 degrees.
    const double a = 30.5 * M_PI / 180;
    // x is east and y is north, the reverse of the typed order. An azimuth runs clockwise from
    // north, so its sine goes to x and its cosine to y: the last point is about 545015.075,
    // 2345028.616.
    const cad::Point3 want[3] = {{545000, 2345020, 0}, {545010, 2345020, 0},
                                 {545010 + 10 * std::sin(a), 2345020 + 10 * std::cos(a), 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ends[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(ends[i].y, want[i].y, 1e-6) << i;
    }
}

TEST(FrameDrawing, InsertXrefAttachesTheChosenPlanAtTheOriginAndPrintsThePageChosen)
{
    QTemporaryDir dir;
    const QString plan = writeDrawing(dir, QStringLiteral("Thửa bên.dxf"));
    TFrameDrawing frame;
    frame.resize(800, 600);
    frame.show();
    QString answer = plan;
    // The hook is static and holds answer by reference, so changing answer later redirects the
    // next file request, first to the plan and then to the PDF.
    TFrameDrawing::fileDialog() = [&](const DrawingFileRequest&, bool) { return DrawingFileChoice{answer, 1}; };
    ASSERT_TRUE(frame.controller()->Execute(254));
    ASSERT_EQ(frame.document()->xrefs().size(), 1u);
    const cad::Block* x = frame.document()->GetBlockByID(frame.document()->xrefs()[0]);
    EXPECT_EQ(x->name, QStringLiteral("Thửa bên"));
    EXPECT_EQ(x->entities.size(), 2u);
    // The plan's two lines live in the block; the drawing itself gains only the one entity that
    // places it.
    EXPECT_EQ(frame.document()->CountEntities(), 1);
    EXPECT_TRUE(frame.isModified());
    // with a page chosen, printing prints the page on its own sheet
    frame.document()->addPage(cad::makePaperLayout(QStringLiteral("A4"), QStringLiteral("A4"), false, 1000, 545100, 2345025));
    frame.document()->setCurrentPage(0);
    answer = dir.filePath(QStringLiteral("trang.pdf"));
    ASSERT_TRUE(frame.controller()->Execute(901));
    // The function refers to this test's locals, so it must not stay installed after they are
    // gone.
    TFrameDrawing::fileDialog() = nullptr;
    QFile pdf(answer);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A4 upright: 595 x 842 points
    const QByteArray bytes = pdf.readAll();
    // A4 is 210 x 297 mm; at 72 points to 25.4 mm that is 595.28 x 841.89, rounded to whole points
    // here. On a mismatch the message shows 40 bytes from the box found.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595.000000 842.000000]")) << bytes.mid(bytes.indexOf("/MediaBox"), 40).toStdString();
}
