/*
 * Drives the drawing's widgets, renderer, printing and property boxes much as a user would, and
 * checks the document, the controller's signals and the painted pixels that result. A typical case
 * fills a CadDocument, puts a CadController over it and lets widgets or the renderer work through
 * that controller, which holds the viewport and the current command they share. The viewport needs
 * its size before a zoom to extents, because the fit follows from that size. Locals are declared
 * document first, then controller, then widgets, so the widgets are destroyed before what they
 * point to.
 */
#include "platform/cad/ui/cad_command_window.h"
#include "platform/cad/ui/cad_layer_dialog.h"
#include "platform/cad/ui/cad_print.h"
#include "platform/cad/ui/cad_view.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

using namespace platform::cad;

namespace {

// Sends the press and the release straight to the widget, so both handlers have run when this
// returns and no event loop is needed. The release names its button but reports none still held,
// as Qt does when the last button goes up.
void click(QWidget* w, QPointF at, Qt::MouseButton b = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Counts the pixels whose red, green or blue differ from the background. The mask drops the alpha
// byte, so a differing alpha alone is not counted as ink.
int inkPixels(const QImage& img, QRgb background)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++n;
    return n;
}

} // namespace

TEST(CadView, ClicksReachTheCommandInDrawingCoordinates)
{
    CadDocument d;
    d.AddLine(0, 0, 0, 100, 100, 0);
    CadController c(&d);
    CadView view(&c);
    view.resize(400, 300);
    view.show();
    c.Execute(102);
    std::vector<std::pair<double, double>> got;
    // The coordinates arrive as pointers, so the values are copied out at once and the pointers
    // are not kept.
    QObject::connect(&c, &CadController::OnCmdLBDown, [&](int, int, double* x, double* y, double*) { got.push_back({*x, *y}); });
    int finished = 0;
    QObject::connect(&c, &CadController::OnCmdFinish, [&](int) { ++finished; });
    c.Execute(201);
    click(&view, QPointF(200, 150));
    click(&view, QPointF(10, 20));
    // The right button ends the command instead of giving a point: three clicks make two points
    // and one finish.
    click(&view, QPointF(10, 20), Qt::RightButton);
    ASSERT_EQ(got.size(), 2u);
    double x, y;
    c.viewport().toDrawing(10, 20, &x, &y);
    EXPECT_DOUBLE_EQ(got[1].first, x);
    EXPECT_DOUBLE_EQ(got[1].second, y);
    EXPECT_NEAR(got[0].first, 50, 1e-9);  // the middle of the view after zoom extents
    EXPECT_EQ(finished, 1);
    // wheel zoom keeps the point under the cursor
    double bx, by, ax, ay;
    // The cursor stands 100 pixels right of the middle and 50 above it, so a zoom about the view's
    // centre would shift the point under it and fail below.
    c.viewport().toDrawing(300, 100, &bx, &by);
    QWheelEvent wheel(QPointF(300, 100), view.mapToGlobal(QPointF(300, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    c.viewport().toDrawing(300, 100, &ax, &ay);
    EXPECT_NEAR(ax, bx, 1e-9);
    EXPECT_NEAR(ay, by, 1e-9);
}

TEST(CadView, DrawsTheDrawingAndTurnsTinyEntitiesIntoDots)
{
    CadDocument d;
    d.AddLayer(QStringLiteral("DUONG"), 1);
    d.SetCurLayerByName(QStringLiteral("DUONG"));
    for (int i = 0; i < 2000; ++i)
        d.AddLine(i, 0, 0, i + 0.01, 0.01, 0);
    d.AddText(QStringLiteral("Mốc"), 10, 50, 0, 5);
    CadController c(&d);
    c.viewport().width = 300;
    c.viewport().height = 200;
    c.zoomExtents();
    QImage img;
    const RenderStats st = CadRenderer::render(img, d, c.viewport());
    EXPECT_GE(st.dots, 1900);
    // The dots share about 300 pixel columns, so the ink is far less than one pixel an entity and
    // the limit is much lower than the count of dots.
    EXPECT_GT(inkPixels(img, qRgb(0, 0, 0)), 100);
    // a layer turned off is not drawn
    d.LayerPutVisible(d.layerIndex(QStringLiteral("DUONG")), false);
    const RenderStats off = CadRenderer::render(img, d, c.viewport());
    EXPECT_EQ(off.dots, 0);
}

TEST(CadView, CommandWindowRunsTypedCommandsAndShowsTheirWords)
{
    CadDocument d;
    CadController c(&d);
    CadCommandWindow w(&c);
    w.input()->setText(QStringLiteral("205"));
    // Emitting returnPressed runs the window's handler on the text as it stands, without a key
    // event or the keyboard focus.
    Q_EMIT w.input()->returnPressed();
    EXPECT_EQ(c.currentCommand(), 205);
    EXPECT_EQ(w.promptText(), QStringLiteral("Điểm đầu:"));
    w.input()->setText(QStringLiteral("0,0"));
    Q_EMIT w.input()->returnPressed();
    w.input()->setText(QStringLiteral("3,4"));
    Q_EMIT w.input()->returnPressed();
    w.input()->setText(QString());
    Q_EMIT w.input()->returnPressed();  // Enter alone ends the command
    EXPECT_EQ(c.currentCommand(), 0);
    EXPECT_EQ(d.CountEntities(), 1);
    w.input()->setText(QStringLiteral("947"));
    Q_EMIT w.input()->returnPressed();
    EXPECT_TRUE(w.historyText().contains(QStringLiteral("Lệnh 947 chưa có trong chương trình này.")));
    // texts from the drawing are shown as they are, never as markup
    w.input()->setText(QStringLiteral("<b>x</b>"));
    Q_EMIT w.input()->returnPressed();
    // Read as rich text, the line would leave only x in the plain history and the tags would be
    // gone.
    EXPECT_TRUE(w.historyText().contains(QStringLiteral("<b>x</b>")));
}

// A point prompt takes typing wherever the keyboard is in the window: typed
// over the drawing it goes on in the command line, and a command that starts
// while another part of the window has the keyboard brings it there.
TEST(CadView, TypingForAPromptReachesTheCommandLine)
{
    CadDocument d;
    CadController c(&d);
    QWidget window;
    auto* elsewhere = new QLineEdit(&window);   // a grid or a box of the page around the drawing
    auto* frame = new QWidget(&window);
    auto* view = new CadView(&c, frame);
    auto* line = new CadCommandWindow(&c, frame);
    // Both layouts live on the stack and are declared after the window, so they go first and leave
    // their parents; the other widgets are heap children that the window deletes.
    QVBoxLayout layout(&window);
    layout.addWidget(elsewhere);
    layout.addWidget(frame);
    QVBoxLayout inner(frame);
    inner.addWidget(view);
    inner.addWidget(line);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    std::vector<std::pair<double, double>> points;
    QObject::connect(&c, &CadController::OnCmdLBDown, [&](int, int, double* x, double* y, double*) {
        points.emplace_back(*x, *y);
    });

    elsewhere->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(c.Execute(CmdPointInput));
    // Focus is checked after the pending events have run, so a change that is posted rather than
    // made at once counts too.
    QApplication::processEvents();
    EXPECT_TRUE(line->input()->hasFocus());
    QTest::keyClicks(line->input(), QStringLiteral("3,4"));
    QTest::keyClick(line->input(), Qt::Key_Return);
    // typed over the drawing: the first character takes the typing to the line
    view->setFocus();
    QApplication::processEvents();
    // keyClicks addresses the view for all three characters, even once the focus has moved, so
    // none of them may get lost on the way to the line. Return then goes to whatever has the
    // focus, and the second point arrives only if that is the line.
    QTest::keyClicks(view, QStringLiteral("5,6"));
    EXPECT_EQ(line->input()->text(), QStringLiteral("5,6"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], std::make_pair(3.0, 4.0));
    EXPECT_EQ(points[1], std::make_pair(5.0, 6.0));
    EXPECT_TRUE(elsewhere->text().isEmpty());
    // the drawing's own keys stay its own: Esc ends the command
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(c.currentCommand(), 0);
    // the drawing's frame itself keeping the keyboard (as a menu of the
    // window leaves it) gives it to the line too
    frame->setFocusPolicy(Qt::StrongFocus);
    frame->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(c.Execute(CmdPointInput));
    QApplication::processEvents();
    EXPECT_TRUE(line->input()->hasFocus());
    c.escape();
}

TEST(CadView, LayerDialogChangesLayersInPlace)
{
    CadDocument d;
    d.AddLayer(QStringLiteral("A"), 3);
    d.AddLayer(QStringLiteral("B"), 4);
    CadLayerDialog dlg(&d);
    // A new document already has one layer, so A and B are rows 1 and 2 and the row equals the
    // layer's index.
    ASSERT_EQ(dlg.table()->rowCount(), 3);
    dlg.table()->item(1, 1)->setCheckState(Qt::Unchecked);
    dlg.table()->item(2, 0)->setText(QStringLiteral("A"));  // a name already taken stays as it was
    // Cleared after the table was edited and before apply, so the last check shows that apply
    // itself marks the drawing as changed. The refused name in row 2 does not hold back the
    // visibility set in row 1.
    d.setModified(false);
    dlg.apply();
    EXPECT_FALSE(d.LayerGetVisible(1));
    EXPECT_EQ(d.LayerGetName(2), QStringLiteral("B"));
    EXPECT_TRUE(d.modified());
}

TEST(CadView, PrintsToPdf)
{
    CadDocument d;
    d.AddLine(0, 0, 0, 100, 50, 0);
    d.AddText(QStringLiteral("Bình đồ"), 10, 10, 0, 5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ban ve.pdf"));
    QString error;
    // A default Box names no area to print. With it a drawing that has entities is printed, while
    // the empty one further down gives false and an error text.
    ASSERT_TRUE(printDrawingToPdf(d, Box(), path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    CadDocument empty;
    EXPECT_FALSE(printDrawingToPdf(empty, Box(), dir.filePath(QStringLiteral("e.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

#include "platform/cad/dxf.h"
#include "platform/cad/ui/cad_property_boxes.h"

#include <QComboBox>

TEST(CadView, PropertyBoxesSetTheCurrentStateAndChangeTheSelection)
{
    CadDocument d;
    d.AddLayer(QStringLiteral("A"), 3);
    const EntityId l = d.AddLine(0, 0, 0, 1, 1, 0);
    CadController c(&d);
    CadPropertyBoxes boxes(&c);
    ASSERT_EQ(boxes.layerBox()->count(), 2);
    EXPECT_TRUE(boxes.lineweightBox()->toolTip().startsWith(QStringLiteral("Độ dày nét")));
    d.SelectEntity(l);
    // A user's choice emits activated and setCurrentIndex does not, so the signal is emitted by
    // hand. With a line selected, the choice moves that line and also sets the current layer for
    // new entities.
    Q_EMIT boxes.layerBox()->activated(1);
    EXPECT_EQ(d.curLayer(), 1);
    EXPECT_EQ(d.entity(l)->layer, 1);
    // The row is found by its data, colour index 1, so the check does not depend on the order of
    // the rows.
    const int red = boxes.colorBox()->findData(1);
    Q_EMIT boxes.colorBox()->activated(red);
    EXPECT_EQ(d.entity(l)->color, 1);
    EXPECT_EQ(d.curColor(), 1);
    d.AddLayer(QStringLiteral("B"));
    EXPECT_EQ(boxes.layerBox()->count(), 3);  // follows the drawing
    // A layer named after the box was shown asks for room to be shown whole.
    boxes.show();
    QApplication::processEvents();
    (void)boxes.layerBox()->sizeHint();
    // A combo box can keep the width it had when first shown, so it is shown and measured before
    // the long name comes; a width left as it was would fail the check below.
    d.AddLayer(QStringLiteral("DiemBD_KhongChe"));
    QApplication::processEvents();
    EXPECT_GE(boxes.layerBox()->sizeHint().width(),
              boxes.layerBox()->fontMetrics().horizontalAdvance(QStringLiteral("DiemBD_KhongChe")));
    ASSERT_TRUE(d.Undo());                      // the colour change, as one step
    // 256 is DXF's colour by layer. Two layers were added after the colour change, yet a single
    // undo reaches the colour, so adding a layer puts no step in front of it.
    EXPECT_EQ(d.entity(l)->color, 256);
}

TEST(CadView, OpeningReportsProgressAndFitsTheDrawing)
{
    QTemporaryDir dir;
    CadDocument src;
    for (int i = 0; i < 500; ++i) src.AddPoint(i, i * 2, 0);
    const QString path = dir.filePath(QStringLiteral("p.dxf"));
    ASSERT_TRUE(writeDxfFile(path, src));
    CadDocument d;
    CadController c(&d);
    std::vector<std::pair<int, int>> steps;
    QObject::connect(&c, &CadController::OnLoadSave, [&](int mode, int step, int) { steps.push_back({mode, step}); });
    QString error;
    ASSERT_TRUE(c.FileOpen(path, &error)) << error.toStdString();
    ASSERT_GE(steps.size(), 3u);
    // Opening reports as mode 0, from step 0 at the start to step 2 at the end.
    EXPECT_EQ(steps.front(), std::make_pair(0, 0));
    EXPECT_EQ(steps.back(), std::make_pair(0, 2));
    EXPECT_TRUE(c.viewport().visibleBox().contains(d.GetExtentRect()));
    // No such file exists, and the failed open must leave the 500 points already loaded.
    EXPECT_FALSE(c.FileOpen(dir.filePath(QStringLiteral("x.dwg")), &error));
    EXPECT_EQ(d.CountEntities(), 500);
    QString written, note;
    // A name ending in .dwg is saved as DXF under a changed extension: `written` gives the real
    // path, and the note about it also ends the command history.
    ASSERT_TRUE(c.FileSaveAs(dir.filePath(QStringLiteral("y.dwg")), &error, &written, &note));
    EXPECT_TRUE(written.endsWith(QStringLiteral("y.dxf")));
    EXPECT_EQ(c.commandHistory().last(), note);
}

#include "platform/cad/geometry.h"
#include "platform/cad/ui/cad_renderer.h"

#include <QFontMetricsF>

TEST(CadRenderer, ATextsBoxHoldsTheGlyphsAsDrawn)
{
    CadRenderer::useDrawnTextMetrics();
    const QString texts[] = {QStringLiteral("Trường Ưu Ổn Định"), QStringLiteral("Mốc GPS-01 gỳ"), QStringLiteral("WWW 888")};
    const int aligns[] = {0, 1, 2, 4, 6, 10, 14};
    for (const QString& text : texts)
        for (int align : aligns) {
            SCOPED_TRACE(text.toStdString() + " align " + std::to_string(align));
            CadDocument d;
            const EntityId id = d.AddText2(text, 10, 20, 0, align, 2.5, 1, 0, 0);
            CadViewport view;
            view.width = 1400;
            view.height = 500;
            view.centerX = 10;
            view.centerY = 20;
            // At 20 pixels a unit a text 2.5 high stands 50 pixels, and the image reaches 35 units
            // to either side of the insertion point, so pixel (0, 0) stays background.
            view.scale = 20;
            QImage img(view.width, view.height, QImage::Format_RGB32);
            CadRenderer::render(img, d, view);
            const QRgb bg = img.pixel(0, 0);
            QRect ink;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty());
            const Box b = entityBox(d, *d.entity(id));
            double left, top, right, bottom;
            // Drawing y grows upwards, so maxY gives the top on the screen. QRect's right and
            // bottom are the last pixel itself, hence the + 1 for its far edge below.
            view.toScreen(b.minX, b.maxY, &left, &top);
            view.toScreen(b.maxX, b.minY, &right, &bottom);
            const double tol = 1.5;   // antialiased edges
            EXPECT_LE(left, ink.left() + tol);
            EXPECT_GE(right, ink.right() + 1 - tol);
            EXPECT_LE(top, ink.top() + tol);
            EXPECT_GE(bottom, ink.bottom() + 1 - tol);
            // and no looser than the font's own measure calls for
            const QFontMetricsF fm(CadRenderer::textFont(2.5 * view.scale));
            EXPECT_LE(right - left, std::max(fm.horizontalAdvance(text), fm.boundingRect(text).right()) - std::min(0.0, fm.boundingRect(text).left()) + 1);
            // The slack in height is a tenth of the text height and one pixel: 2.5 * 20 * 0.1 + 1
            // = 6 pixels.
            EXPECT_LE(bottom - top, fm.boundingRect(text).height() + 2.5 * view.scale * 0.1 + 1);
        }
}

TEST(CadRenderer, AnInsertedImageIsDrawnAsItsPictureTheRightWayUp)
{
    // a scan of four coloured quarters: red top left, green top right, blue bottom left, yellow bottom right
    QTemporaryDir dir;
    QImage scan(400, 200, QImage::Format_RGB32);
    const QRgb quarter[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 0)}};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) scan.setPixel(x, y, quarter[y / 100][x / 200]);
    ASSERT_TRUE(scan.save(dir.filePath(QStringLiteral("to_ban_do.png"))));
    struct Case {
        const char* what;
        const char* file;
        double ux, uy, vx, vy;   // one pixel across and up, drawing units
        int viewWidth;
        bool drawn;
    };
    const Case cases[] = {
        {"as scanned", "to_ban_do.png", 0.05, 0, 0, 0.05, 800, true},
        {"turned a quarter left", "to_ban_do.png", 0, 0.05, -0.05, 0, 800, true},
        {"seen small (halved copies)", "to_ban_do.png", 0.05, 0, 0, 0.05, 90, true},
        {"path of another computer", "D:\\Scan\\to_ban_do.png", 0.05, 0, 0, 0.05, 800, true},
        {"file missing", "khong_co.png", 0.05, 0, 0, 0.05, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CadDocument d;
        // Saving first gives the drawing a folder, where the picture is found by its bare name and
        // also by the last part of a path from another computer.
        ASSERT_TRUE(d.FileSaveAs(dir.filePath(QStringLiteral("ban_ve.dxf"))));
        Entity e;
        e.type = EntityType::Image;
        e.v = {PolyVertex{1000, 2000, 0}};
        EntityExtra& x = e.ext();
        x.name = QString::fromLatin1(c.file);
        x.ux = c.ux; x.uy = c.uy; x.vx = c.vx; x.vy = c.vy;
        x.param0 = 400;
        x.param1 = 200;
        d.addEntity(e);
        CadController ctl(&d);
        ctl.viewport().width = c.viewWidth;
        ctl.viewport().height = c.viewWidth * 3 / 4;
        ctl.zoomExtents();
        QImage img;
        CadRenderer::render(img, d, ctl.viewport());
        // the middle of each quarter, by its pixel of the scan (column, row from the top)
        const struct { double col, row; QRgb want; } at[] = {
            {100, 50, quarter[0][0]}, {300, 50, quarter[0][1]}, {100, 150, quarter[1][0]}, {300, 150, quarter[1][1]}};
        for (const auto& a : at) {
            // Rows count down from the top while v points up from the lower left corner, hence 200
            // - row. Column 300, row 50 as scanned lies at 1000 + 0.05 * 300 = 1015 and 2000 +
            // 0.05 * 150 = 2007.5; turned left, the same pixel lies at (992.5, 2015).
            const double wx = 1000 + c.ux * a.col + c.vx * (200 - a.row), wy = 2000 + c.uy * a.col + c.vy * (200 - a.row);
            double px, py;
            ctl.viewport().toScreen(wx, wy, &px, &py);
            const QRgb got = img.pixel(int(px), int(py));
            // A missing file leaves the black background at these points. A tolerance of 40 allows
            // for blending when the picture is scaled and still tells 0 from 255.
            const QRgb want = c.drawn ? a.want : qRgb(0, 0, 0);
            EXPECT_NEAR(qRed(got), qRed(want), 40) << a.col << "," << a.row;
            EXPECT_NEAR(qGreen(got), qGreen(want), 40) << a.col << "," << a.row;
            EXPECT_NEAR(qBlue(got), qBlue(want), 40) << a.col << "," << a.row;
        }
    }
}

TEST(CadRenderer, TrueColoursAreDrawnAsTheyAreAndAnIndexChosenReplacesThem)
{
    CadDocument d;
    const int layer = d.AddLayer(QStringLiteral("TC"), 5);
    Layer l = d.layers()[size_t(layer)];
    l.trueColor = 0x20C040;
    d.setLayer(layer, l);
    Entity own;
    own.type = EntityType::Line;
    own.v = {{0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0}};
    own.setTrueColor(0xD04080);
    const EntityId ownId = d.addEntity(own);
    Entity byLayer = own;
    // The copy brings the true colour of `own` along, so it is cleared; the layer's 0x20C040 must
    // then win over the layer's index 5.
    byLayer.setTrueColor(kNoTrueColor);
    byLayer.layer = layer;
    byLayer.v = {{0, 30, 0, 0, 0, 0}, {100, 30, 0, 0, 0, 0}};
    d.addEntity(byLayer);
    Block b;
    b.name = QStringLiteral("B");
    Entity inBlock = own;
    inBlock.setTrueColor(kNoTrueColor);
    inBlock.color = 0;   // by block
    b.entities.push_back(inBlock);
    Entity ins;
    ins.type = EntityType::Insert;
    ins.shape().block = d.addBlock(b);
    ins.v = {{0, 60, 0, 0, 0, 0}};
    // The line in the block is coloured by block, so it has to appear in this colour of the
    // insert.
    ins.setTrueColor(0x3070E0);
    d.addEntity(ins);
    CadController c(&d);
    c.viewport().width = 200;
    c.viewport().height = 200;
    c.zoomExtents();
    // Renders afresh at each call, so the second use sees the state after the colour box changed
    // it. The three lines lie 30 units apart and do not cover each other.
    auto colours = [&] {
        QImage img;
        CadRenderer::render(img, d, c.viewport());
        std::set<QRgb> seen;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                seen.insert(img.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    const std::set<QRgb> seen = colours();
    for (QRgb want : {0xD04080u, 0x20C040u, 0x3070E0u})
        EXPECT_TRUE(seen.count(want)) << std::hex << want;
    // an index chosen for the selection is what it is drawn in then
    CadPropertyBoxes boxes(&c);
    d.SelectEntity(ownId);
    Q_EMIT boxes.colorBox()->activated(boxes.colorBox()->findData(1));
    EXPECT_FALSE(hasTrueColor(d.entity(ownId)->trueColor()));
    EXPECT_FALSE(colours().count(0xD04080u));
}
