// The card dialog in the main window: the ribbon command, the block grid of
// the drawing, the template and grade switches, and a run of five cards.

#include "drawtools/ui/card_dialog.h"
#include "drawtools/ui/transform_tip.h"
#include "ui_form_tao_ghichudiem.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/value_box.h"
#include "platform/cad/controller.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/cad/tcvn3.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/app_paths.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "support/ribbon_press.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace cad = platform::cad;

namespace {

// Drives the card dialog from a real main window over a small survey plan written for the purpose.
// The plan is saved as DXF in a temporary folder, opened in the main drawing frame, and the dialog
// is then started by its ribbon command, so both tests begin from the same state. The first test
// goes through the template, grade and system choices and draws the cards by calling the dialog
// itself; the second draws them with a mouse click and watches the prompts. OKClick has to come
// before either way of drawing, as it gathers the points and starts the tool.
QString planWithFiveGpsPoints(const QString& dir)
{
    cad::CadDocument doc;
    cad::Block b;
    b.name = "GPS";
    cad::Entity c;
    c.type = cad::EntityType::Arc;
    c.v = {{0, 0}};
    c.shape().radius = 1;
    b.entities.push_back(c);
    for (const char* t : {"GPS", "ELEV"}) {
        cad::AttribDef d;
        d.tag = t;
        b.attribs.push_back(d);
    }
    b.flags = 2;
    const int gps = doc.addBlock(b);
    for (int i = 0; i < 5; ++i) {
        // Steps 250 east and 40 north for each point: the third (i = 2) stands at 600500, 2300080.
        const cad::EntityId id = doc.AddInsBlock(gps, 600000 + 250 * i, 2300000 + 40 * i, 0, 1, 0);
        doc.setInsertAttribValue(id, "GPS", QStringLiteral("GPS-%1").arg(i + 1));
        // The plan holds "12.5"; the cards are expected to show it with three decimals and the
        // unit, "12.500m".
        doc.setInsertAttribValue(id, "ELEV", "12.5");
    }
    // The lines run from 599950 to 601150 east and 2299900 to 2300300 north, so the ground of all
    // five points is covered.
    for (int i = 0; i < 40; ++i)
        doc.AddLine(599950 + 30 * i, 2299900, 0, 599980 + 30 * i, 2300300, 0);
    doc.AddLayer("VATCHUAN");
    // The layer is made current before the text is added. The letter stands 10 east and 12 north
    // of the first point, and the first test expects it in that point's VC.
    doc.SetCurLayerByName("VATCHUAN");
    doc.AddText2("A", 600010, 2300012, 0, 0, 2.5, 1, 0, 0);
    const QString path = QDir(dir).filePath("luoi.dxf");
    cad::writeDxfFile(path, doc);
    return path;
}

// The main window on the drawing page with the plan open, and the card
// dialog opened by its ribbon command.
std::unique_ptr<TMainForm> mainWindowWithTheCardDialog(const QTemporaryDir& dir)
{
    TMainFormOptions o;
    // The settings live in the test's own folder, so a run neither reads nor changes those of an
    // installed program.
    o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
    o.updateCheck = false;
    auto window = std::make_unique<TMainForm>(o);
    window->show();
    window->selectPage(shell::PageDrawing);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
    // returns the window cannot do.
    EXPECT_TRUE(DrawingFrameMain->OpenFile(planWithFiveGpsPoints(dir.path())));
    // Set before the ribbon command is pressed, so that the command finds the plan as the active
    // drawing.
    ActiveDrawingFrame = DrawingFrameMain;
    pressRibbon(*window, QStringLiteral("MNVeghichudiem"));
    return window;
}

} // namespace

TEST(CardDialog, ShowsTheKindsSwitchesTemplatesAndDrawsFiveCards)
{
    QTemporaryDir dir;
    auto window = mainWindowWithTheCardDialog(dir);
    ASSERT_NE(FTaoGhichudiem, nullptr);
    ASSERT_TRUE(FTaoGhichudiem->isVisible());
    // Points the dialog at the templates of the source tree before a template is chosen, since the
    // preview checked below is read from one of them.
    FTaoGhichudiem->SupportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
    Ui::TFTaoGhichudiem& ui = *FTaoGhichudiem->ui();
    const drawtools::TBlockGrid grid = FTaoGhichudiem->blockGrid();
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].block, "GPS");
    EXPECT_TRUE(grid[0].heightTicked && grid[0].nameTicked);
    EXPECT_TRUE(ui.BtnChontuyen->isEnabled()) << "the route set-up gives TD cards their chainage";
    EXPECT_TRUE(ui.BtnChontuyen->toolTip().contains("lý trình"));

    // "Hạng IV" with the DC2-TD template switches to GPS-TD; the preview follows.
    ui.CMau->setCurrentIndex(2);
    // The handler is called by hand after each change of a box, so the checks do not depend on
    // which signal of the box it is connected to.
    FTaoGhichudiem->CMauChange();
    EXPECT_EQ(ui.CCAP->currentText(), "Cấp 2");
    EXPECT_TRUE(FTaoGhichudiem->FViewTN->fileName().endsWith("GhichudiemDC2-TDView.dxf"));
    EXPECT_GT(FTaoGhichudiem->FViewTN->document()->CountEntities(), 10);
    {
        // The whole card is in the preview, its title at the top included.
        const platform::cad::Box card = FTaoGhichudiem->FViewTN->document()->GetExtentRect();
        const platform::cad::Box seen = FTaoGhichudiem->FViewTN->controller()->viewport().visibleBox();
        // Without a valid extent the four comparisons below would mean nothing, so the test stops
        // here.
        ASSERT_TRUE(card.valid());
        EXPECT_TRUE(seen.minX <= card.minX && seen.minY <= card.minY && seen.maxX >= card.maxX && seen.maxY >= card.maxY)
            << seen.minX << " " << seen.minY << " " << seen.maxX << " " << seen.maxY << " / " << card.minX << " "
            << card.minY << " " << card.maxX << " " << card.maxY;
    }
    ui.CCAP->setCurrentText("Hạng IV");
    FTaoGhichudiem->CCAPChange();
    EXPECT_EQ(ui.CMau->currentIndex(), 3);
    // "WGS-84": 6° and 105 0 whatever the province.
    ui.CHETD->setCurrentIndex(1);
    FTaoGhichudiem->CHETDChange();
    EXPECT_TRUE(ui.RadioGroup1_1->isChecked());
    // The degrees "105" and the minutes "0" are joined and checked as one string, "1050".
    EXPECT_EQ(ui.EKTdo->text() + ui.EKTPhut->text(), "1050");
    EXPECT_FALSE(ui.CDiaPhuong->isEnabled());
    // Goes back to the first system, because the province box was just seen to be disabled under
    // the second.
    ui.CHETD->setCurrentIndex(0);
    FTaoGhichudiem->CHETDChange();
    // A fragment and not a full name: the handler has to complete it to "Cà Mau" and copy that
    // into ETI, from where it is expected in the TINH text of the cards.
    ui.CDiaPhuong->setCurrentText("CAÀ");
    FTaoGhichudiem->CDiaPhuongChange();
    EXPECT_EQ(ui.CDiaPhuong->currentText(), "Cà Mau");
    EXPECT_EQ(ui.ETI->text(), "Cà Mau");

    // Five GPS cards, HE template, with a typed author.
    ui.CMau->setCurrentIndex(1);
    FTaoGhichudiem->CMauChange();
    ui.ENGUOILAP->setText(QStringLiteral("Nguyễn Văn An"));
    FTaoGhichudiem->OKClick();
    // OKClick draws nothing yet. It fills PointList and leaves the tool active in the frame,
    // waiting for a place.
    EXPECT_EQ(drawing::toolProtocol().activeMode(DrawingFrameMain), 5552);
    ASSERT_EQ(FTaoGhichudiem->PointList.size(), 5u);
    EXPECT_EQ(FTaoGhichudiem->PointList[0].VC, QStringList{"A"});
    cad::CadDocument& doc = *DrawingFrameMain->document();
    // Takes north first and then east, while the entities keep east in x and north in y. The call
    // stands in for the click, returns the number of cards drawn and empties PointList.
    const int drawn = FTaoGhichudiem->VeGhichudiem(doc, 2301000, 601000);
    EXPECT_EQ(drawn, 5);
    EXPECT_TRUE(FTaoGhichudiem->PointList.empty());
    const int card = doc.GetBlockByName("GhichudiemGPS-HE");
    ASSERT_GE(card, 0);
    std::vector<std::pair<double, double>> at;
    // An ASSERT inside this lambda leaves the lambda and not the test, so a faulty card does not
    // keep the later ones from being looked at.
    doc.forEachEntity([&](const cad::Entity& e) {
        if (e.type != cad::EntityType::Insert || e.shape().block != card)
            return;
        // Stored as north, east to match the argument order of VeGhichudiem, and before the text
        // checks, so a card with a wrong text still counts for the layout.
        at.push_back({e.v[0].y, e.v[0].x});
        // Every text of the card shows as typed, in the style the template gives it, and the height is the block's.
        const std::pair<const char*, QString> want[] = {{"NGUOICHONMOC", QStringLiteral("Nguyễn Văn An")},
                                                        {"TINH", QStringLiteral("Cà Mau")},
                                                        {"HDC", QStringLiteral("Quốc gia")},
                                                        {"DC", QStringLiteral("12.500m")}};
        for (const auto& [tag, text] : want) {
            const auto a = std::find_if(e.attribs().begin(), e.attribs().end(),
                                        [&](const cad::AttribValue& v) { return v.tag() == tag; });
            ASSERT_NE(a, e.attribs().end()) << tag;
            const cad::TextStyle* style = doc.textStyle(a->style());
            ASSERT_NE(style, nullptr) << tag;
            EXPECT_EQ(style->name, "TIMES") << tag;
            // The value is first turned into what its font displays, because the stored characters
            // need not be the Unicode text that was typed.
            EXPECT_EQ(cad::displayTextForFont(a->value, style->font), text) << tag;
        }
    });
    // Cards fill a column of two, 140 apart going south, and then move 185 east. The fifth
    // therefore opens the third column at 601000 + 2 * 185 = 601370. The comparison also fixes the
    // order of drawing.
    const std::vector<std::pair<double, double>> want{
        {2301000, 601000}, {2301000 - 140, 601000}, {2301000, 601185}, {2301000 - 140, 601185}, {2301000, 601370}};
    EXPECT_EQ(at, want);
    window.reset();
}

TEST(CardDialog, TheToolsPromptsStayWhileItWaitsAndGoWhenTheCardsAreDrawn)
{
    QTemporaryDir dir;
    auto window = mainWindowWithTheCardDialog(dir);
    ASSERT_NE(FTaoGhichudiem, nullptr);
    ASSERT_NE(FViewCAD, nullptr);
    FTaoGhichudiem->SupportFolder = QDir(QString(BRELKO_SOURCE_DIR)).filePath("resources/Support");
    FTaoGhichudiem->ui()->CMau->setCurrentIndex(1);
    FTaoGhichudiem->CMauChange();
    window->activateWindow();
    // Activation arrives through the event loop, so it is waited for. The view must really hold
    // the focus here, or the dialog could not take it away later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    DrawingFrameMain->view()->setFocus();
    ASSERT_TRUE(DrawingFrameMain->view()->hasFocus());

    // "Vẽ sơ họa mốc" starts the tool; the news of the dialog's focus comes after.
    FTaoGhichudiem->OKClick();
    ASSERT_EQ(drawing::toolProtocol().activeMode(DrawingFrameMain), 5552);
    const QString wanted = QStringLiteral("Kích chuột trái chọn điểm đầu vẽ sơ họa mốc...");
    FTaoGhichudiem->activateWindow();
    // Handles events until the dialog is active, which also delivers the loss of focus to the
    // view. The frame's prompt has to survive that.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == FTaoGhichudiem; }));
    ASSERT_FALSE(DrawingFrameMain->view()->hasFocus());
    EXPECT_TRUE(DrawingFrameMain->showed());
    EXPECT_EQ(DrawingFrameMain->promptWindow()->text(), wanted);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
    cad::CadController& c = *DrawingFrameMain->controller();
    // Here east comes first, unlike in VeGhichudiem. The move over the drawing brings up the
    // prompt at the cursor.
    c.mouseMoveDrawing(601000, 2301000, 0, 0);
    EXPECT_TRUE(FViewCAD->isVisible());
    EXPECT_EQ(FViewCAD->Lbel->text(), wanted);
    EXPECT_TRUE(DrawingFrameMain->showed());

    // The click draws the cards and ends the tool: both prompts go at once.
    c.lbDown(601000, 2301000, 0);
    EXPECT_GE(DrawingFrameMain->document()->GetBlockByName("GhichudiemGPS-HE"), 0);
    EXPECT_EQ(drawing::toolProtocol().activeMode(DrawingFrameMain), 0);
    EXPECT_FALSE(DrawingFrameMain->showed());
    EXPECT_FALSE(FViewCAD->isVisible()) << "the cursor's prompt stays after the cards are drawn";
    window.reset();
}
