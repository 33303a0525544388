// The drawing transformation form in the main window: the ribbon command,
// F9, the new name of the drawing, the stop, and the cursor tip.

#include "drawtools/ui/transform_form.h"
#include "drawtools/ui/transform_tip.h"
#include "ui_form_trans_coordinate.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/dialogs.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "shell/services/run_keys.h"
#include "support/ribbon_press.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A main window on the drawing page, built afresh for each test. dialogs is declared before window
// so that it is destroyed after it.
struct TransformPage : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    QStringList messages;

    void SetUp() override
    {
        TMainFormOptions o;
        // The settings live in the test's own temporary folder, so a test starts from the form's
        // defaults and the user's settings are left alone.
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageDrawing);
        ASSERT_NE(FTransCoordinate, nullptr);
        // Messages are collected instead of shown, so a test can count them and no box waits for a
        // click.
        FTransCoordinate->showMessage = [this](const QString& m) { messages << m; };
    }
    void TearDown() override
    {
        // The handler holds this, so it is dropped before the window goes. The pointer is checked
        // because SetUp may have stopped before the form existed.
        if (FTransCoordinate)
            FTransCoordinate->showMessage = {};
        window.reset();
    }
    // A drawing of `n` lines in VN2000 at 105 degrees, opened in the drawing page.
    QString openPlan(int n)
    {
        platform::cad::CadDocument doc;
        // Each line starts 1 m east of the one before, the first at x 560000.
        for (int i = 0; i < n; ++i)
            doc.AddLine(560000 + i, 2300000, 0, 560010 + i, 2300020, 0);
        const QString path = dir.filePath(QStringLiteral("binhdo.dxf"));
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(platform::cad::writeDxfFile(path, doc));
        EXPECT_TRUE(DrawingFrameMain->OpenFile(path));
        ActiveDrawingFrame = DrawingFrameMain;
        return path;
    }
};


TEST_F(TransformPage, TheRibbonCommandPlacesTheFormAndF9TransformsAndRenamesTheDrawing)
{
    openPlan(30);
    pressRibbon(*window, QStringLiteral("CBV1"));
    Ui::TFTransCoordinate& ui = *FTransCoordinate->ui();
    ASSERT_TRUE(FTransCoordinate->isVisible());
    EXPECT_EQ(FTransCoordinate->parentWidget(), DrawingFrameMain);
    EXPECT_EQ(FTransCoordinate->pos(), QPoint(23, 23));
    EXPECT_TRUE(ui.ButtonStop1->isEnabled());
    EXPECT_TRUE(ui.LBTon->isEnabled());
    // Defaults: VN2000 of "Hà Nội" (105 00) to VN2000 of "Hải Phòng" (105 45).
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10500");
    EXPECT_EQ(ui.EDomoi->text() + ui.EPhutmoi->text(), "10545");
    EXPECT_EQ(ui.ButtonStop1->x(), ui.LBTon->x() + 5);
    const double x0 = DrawingFrameMain->document()->entity(DrawingFrameMain->document()->GetFirstEntity())->v[0].x;

    shell::runToolWindows();  // F9
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    EXPECT_FALSE(FTransCoordinate->isVisible());
    // The suffix is the new group's degrees and minutes joined, 105 and 45.
    EXPECT_TRUE(DrawingFrameMain->FileNameDWG.endsWith(QStringLiteral("binhdo_10545.dxf")));
    EXPECT_TRUE(window->currentFileName().endsWith(QStringLiteral("binhdo_10545.dxf")));
    EXPECT_TRUE(DrawingFrameMain->isModified());
    const double x1 = DrawingFrameMain->document()->entity(DrawingFrameMain->document()->GetFirstEntity())->v[0].x;
    // At about 20.8 degrees north, 45' of longitude is some 78 km, so x falls from 560000 to near
    // 482000. The 1000 m bound only has to tell a change of meridian from a small shift.
    EXPECT_GT(std::fabs(x1 - x0), 1000.0) << "moved to the meridian 45' east";
}

// Two transforms in a row are each named after the drawing's own name; an
// undo takes back the coordinates and the name together, a redo brings both.
TEST_F(TransformPage, UndoOfATransformPutsBackItsNameAndTheNextNamesAfterTheSource)
{
    const QString path = openPlan(3);
    platform::cad::CadDocument& doc = *DrawingFrameMain->document();
    // Looks the entity up at each call, so it gives the coordinate as it stands after the last
    // command.
    auto firstX = [&] { return doc.entity(doc.GetFirstEntity())->v[0].x; };
    const double x0 = firstX();
    pressRibbon(*window, QStringLiteral("CBV1"));
    Ui::TFTransCoordinate& ui = *FTransCoordinate->ui();
    shell::runToolWindows();
    const double x1 = firstX();
    EXPECT_EQ(DrawingFrameMain->FileNameDWG, dir.filePath("binhdo_10545.dxf"));

    pressRibbon(*window, QStringLiteral("CBV1"));
    // After the first run the drawing lies at 105 45, so that is entered as the old meridian
    // before going on to 107 00.
    ui.EDocu->setText("105");
    ui.EPhutcu->setText("45");
    ui.EDomoi->setText("107");
    ui.EPhutmoi->setText("00");
    shell::runToolWindows();
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    // Built from binhdo and not from binhdo_10545, which would have given binhdo_10545_10700.
    EXPECT_EQ(DrawingFrameMain->FileNameDWG, dir.filePath("binhdo_10700.dxf"));
    EXPECT_NE(firstX(), x1);

    struct Step {
        void (TMainForm::*command)();
        double x;
        QString name;
    };
    // Order matters, as each step starts where the last one ended: two undos go back from 107 00
    // through 105 45 to the opened drawing, and the redo brings only the first transform back.
    const Step steps[] = {{&TMainForm::UnDoEExecute, x1, "binhdo_10545.dxf"},
                          {&TMainForm::UnDoEExecute, x0, "binhdo.dxf"},
                          {&TMainForm::RedoEExecute, x1, "binhdo_10545.dxf"}};
    for (const Step& s : steps) {
        (window.get()->*s.command)();
        EXPECT_NEAR(firstX(), s.x, 1e-6) << s.name.toStdString();
        EXPECT_EQ(DrawingFrameMain->FileNameDWG, dir.filePath(s.name));
        EXPECT_TRUE(window->currentFileName().endsWith(s.name)) << window->currentFileName().toStdString();
    }
    EXPECT_EQ(path, dir.filePath("binhdo.dxf"));
}

TEST_F(TransformPage, ConstructionWidensTheFormAndAStopLeavesTheDrawing)
{
    // Enough lines that the walk is still going when the timer below fires.
    const QString path = openPlan(60000);
    pressRibbon(*window, QStringLiteral("CBV1"));
    Ui::TFTransCoordinate& ui = *FTransCoordinate->ui();
    FTransCoordinate->setSystems(0, 4);
    EXPECT_EQ(FTransCoordinate->width(), 552);
    EXPECT_EQ(ui.ButtonStop1->x(), 460);
    EXPECT_FALSE(ui.RGRgioihantc->isVisibleTo(FTransCoordinate));
    EXPECT_TRUE(ui.RGroupTrongtamHct->isVisibleTo(FTransCoordinate));
    EXPECT_TRUE(ui.EHCmoi->isVisibleTo(FTransCoordinate));
    ui.EHCmoi->setText(QStringLiteral("150"));
    // The stop pressed while the walk runs.
    QTimer::singleShot(0, [&] {
        // Runs inside the click below: the timer is queued first and fires when the walk lets
        // events through. While a run is on, the same button stops it, so this second click does
        // not start another.
        EXPECT_TRUE(FTransCoordinate->running());
        EXPECT_EQ(ui.LBTon->text(), "Dừng tính");
        ui.ButtonStop1->click();
    });
    const double x0 = DrawingFrameMain->document()->entity(DrawingFrameMain->document()->GetFirstEntity())->v[0].x;
    ui.ButtonStop1->click();
    // The click returns only after the run has ended, so the message and the state can be checked
    // at once.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Dừng tính chuyển giữa chừng");
    EXPECT_TRUE(FTransCoordinate->isVisible()) << "the form stays";
    EXPECT_FALSE(FTransCoordinate->running());
    EXPECT_EQ(ui.LBTon->text(), "Tính chuyển");
    EXPECT_EQ(DrawingFrameMain->FileNameDWG, path);
    // Exact equality, with no tolerance: a stopped run must not leave even a rounding trace in the
    // coordinates.
    EXPECT_EQ(DrawingFrameMain->document()->entity(DrawingFrameMain->document()->GetFirstEntity())->v[0].x, x0);
    EXPECT_FALSE(DrawingFrameMain->isModified());

    // A height that is no number refuses the run.
    messages.clear();
    ui.EHCmoi->setText(QStringLiteral("abc"));
    ui.ButtonStop1->click();
    ASSERT_EQ(messages.size(), 1);
    // The message has to name the field at fault, and the unchanged file name shows that nothing
    // was transformed.
    EXPECT_TRUE(messages[0].contains("HQC"));
    EXPECT_EQ(DrawingFrameMain->FileNameDWG, path);
}

TEST_F(TransformPage, TypedProvincesAreMendedAndTheMeridiansFollow)
{
    openPlan(1);
    pressRibbon(*window, QStringLiteral("CBV1"));
    Ui::TFTransCoordinate& ui = *FTransCoordinate->ui();
    FTransCoordinate->setProvince(true, QStringLiteral("CAÀ"));
    EXPECT_EQ(ui.CBoxDiaphuongcu->currentText(), "Cà Mau");
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10430");
    FTransCoordinate->setProvince(false, QStringLiteral("caẦ"));
    EXPECT_EQ(ui.CBoxDiaphuongmoi->currentText(), "Cần Thơ");
    EXPECT_EQ(ui.EDomoi->text() + ui.EPhutmoi->text(), "10500");
}

TEST(CursorTip, TextsAndWidths)
{
    // The first argument is the command, the second the number of points already picked: 2109 asks
    // for two corners and 2110 for one centre before the closing right click.
    EXPECT_EQ(cursorTipText(2109, 0, false), "Kích chuột trái, chọn điểm góc khung phía trên bên trái");
    EXPECT_EQ(cursorTipText(2109, 1, false), "Kích chuột trái, chọn điểm góc khung phía dưới bên phải");
    EXPECT_EQ(cursorTipText(2109, 2, false), "Kích chuột phải kết thúc lệnh");
    EXPECT_EQ(cursorTipText(2110, 0, false), "Kích chuột trái, chọn điểm tâm bản vẽ");
    EXPECT_EQ(cursorTipText(2110, 1, false), "Kích chuột phải kết thúc lệnh");
    EXPECT_TRUE(cursorTipText(2110, 0, true).isEmpty());
    EXPECT_TRUE(cursorTipText(0, 0, false).isEmpty());
    TFViewCAD tip;
    tip.FviewerFormView(10, 20, QStringLiteral("   "));
    // The blank text gets a fixed width of 14, while the real tip below is measured in its own
    // font with 3 added.
    EXPECT_EQ(tip.width(), 1 + 10 + 1 + 2);
    tip.FviewerFormView(30, 40, cursorTipText(2109, 0, false));
    EXPECT_EQ(tip.width(), QFontMetrics(tip.font()).horizontalAdvance(cursorTipText(2109, 0, false)) + 1 + 2);
    EXPECT_EQ(tip.pos(), QPoint(30, 40));
    EXPECT_TRUE(tip.isVisible());
}

} // namespace

// A meridian typed into one group stays while the other group's system
// changes and while the form is shown again; a group made VN2000 or HN72
// takes its own province's meridian.
TEST_F(TransformPage, AGroupsMeridianIsWrittenOnlyByItsOwnChanges)
{
    openPlan(3);
    pressRibbon(*window, QStringLiteral("CBV1"));
    Ui::TFTransCoordinate& ui = *FTransCoordinate->ui();
    ui.EDocu->setText(QStringLiteral("106"));
    ui.EPhutcu->setText(QStringLiteral("00"));
    ui.CBoxHetoadomoi->setCurrentIndex(datum::kDrawWGS84);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user, so
    // the signal is raised by hand.
    Q_EMIT ui.CBoxHetoadomoi->activated(datum::kDrawWGS84);
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10600");
    FTransCoordinate->hide();
    pressRibbon(*window, QStringLiteral("CBV1"));
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10600");
    // The new group back on VN2000 ("Hải Phòng"), then the old on HN72 ("Hà Nội").
    ui.EDomoi->setText(QStringLiteral("111"));
    // Only the new group changes system, from WGS-84 to VN2000, so its typed 111 gives way to 105
    // 45, while the old group, VN2000 before and after, keeps 106 00.
    FTransCoordinate->setSystems(datum::kDrawVN2000, datum::kDrawVN2000);
    EXPECT_EQ(ui.EDomoi->text() + ui.EPhutmoi->text(), "10545");
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10600");
    FTransCoordinate->setSystems(datum::kDrawHN72, datum::kDrawVN2000);
    // Both groups now read 105 45 for different reasons: the old one took the HN72 meridian of Hà
    // Nội, the new one still has the VN2000 meridian of Hải Phòng.
    EXPECT_EQ(ui.EDocu->text() + ui.EPhutcu->text(), "10545");
    EXPECT_EQ(ui.EDomoi->text() + ui.EPhutmoi->text(), "10545");
}
