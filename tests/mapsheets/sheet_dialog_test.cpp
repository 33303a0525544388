// The map sheet dialog in the main window: the ribbon command, the settings
// handlers, a run that draws and cuts sheets into the drawing, the side file
// and the sheet list.
#include "mapsheets/ui/taokhung_form.h"
#include "print_qstring.h"

#include "drawing/ui/frame_drawing.h"
#include "mapsheets/sheet_frame.h"
#include "platform/cad/document.h"
#include "platform/cad/dxf.h"
#include "platform/core/dialogs.h"
#include "shell/core/ribbon_rules.h"
#include "shell/form_view_khung.h"
#include "shell/main_form.h"
#include "shell/services/page_frames.h"
#include "shell/services/result_tabs.h"
#include "support/ribbon_press.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

struct SheetDialog : ::testing::Test {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> window;

    void SetUp() override
    {
        TMainFormOptions o;
        o.settingsFile = dir.filePath(QStringLiteral("brelko.ini"));
        o.updateCheck = false;
        window = std::make_unique<TMainForm>(o);
        window->show();
        window->selectPage(shell::PageDrawing);
    }
    void TearDown() override { window.reset(); }
    // A plan of short lines over X 2,344,000-2,346,000, Y 567,000-569,000, and one long line across.
    QString openPlan()
    {
        platform::cad::CadDocument doc;
        for (int i = 0; i < 20; ++i)
            doc.AddLine(567050 + 100 * i, 2344050 + 100 * i, 5, 567060 + 100 * i, 2344070 + 100 * i, 5);
        doc.AddLine(566900, 2345500, 0, 569100, 2345400, 10);
        const QString path = dir.filePath(QStringLiteral("plan.dxf"));
        EXPECT_TRUE(platform::cad::writeDxfFile(path, doc));
        EXPECT_TRUE(DrawingFrameMain->OpenFile(path));
        ActiveDrawingFrame = DrawingFrameMain;
        return path;
    }
};


TEST_F(SheetDialog, HandlersKeepTheControlsInStep)
{
    ASSERT_NE(FTaokhungBando, nullptr);
    TFTaokhungBando& f = *FTaokhungBando;
    f.RGroupKieuKhung1->setChecked(true);
    f.CboBoxTyLe->setCurrentIndex(11);   // 1:1,000,000
    f.CboBoxTyLeChange();
    EXPECT_EQ(f.EditKCLuoi->text(), "30'");
    EXPECT_TRUE(f.RadioGroup1_6->isChecked());
    EXPECT_TRUE(f.RadioButton2->isChecked());
    f.CboBoxTyLe->setCurrentIndex(0);
    f.CboBoxTyLeChange();
    EXPECT_EQ(f.CboBoxTyLe->currentText(), "500");
    EXPECT_EQ(f.EditKCLuoi->text(), "100mm");
    f.EditKCLuoi->setText("15'");
    Q_EMIT f.EditKCLuoi->editingFinished();
    EXPECT_EQ(f.EditKCLuoi->text(), "15'mm");
    EXPECT_EQ(mapsheets::ReadSettings(f.texts()).KCLuoi, 15);
    EXPECT_TRUE(mapsheets::ReadSettings(f.texts()).kcp);
    f.ComboBox12->setEditText(QString::fromUtf8("Caâ"));
    f.ComboBox12Change();
    EXPECT_EQ(f.ComboBox12->currentText(), QString::fromUtf8("Cần Thơ"));
    EXPECT_EQ(f.EKTdo->text(), "105");
    EXPECT_EQ(f.EKTPhut->text(), "00");
    f.CBoBoxKieuBD->setCurrentIndex(1);
    f.CBoBoxKieuBDChange();
    EXPECT_FALSE(f.ComboBox1->isEnabled());
    EXPECT_TRUE(f.CboBoxTyleDC->isVisibleTo(&f));
    EXPECT_FALSE(f.CboBoxTyLe->isVisibleTo(&f));
    // Ticked (the default) the dialog says where the sheets drawn apart go.
    EXPECT_TRUE(f.LTachkhung->isVisibleTo(&f));
    EXPECT_TRUE(f.LTachkhung->text().contains(QString::fromUtf8("phía đông vùng vẽ")));
    EXPECT_TRUE(f.LTachkhung->text().contains("500 m"));
    f.CheckTachkhung->setChecked(false);
    f.CheckTachkhungClick();
    EXPECT_EQ(f.CheckTachkhung->text(), QString::fromUtf8("Tách khung tên riêng"));
    EXPECT_FALSE(f.EKCtachKhung->isVisibleTo(&f));
    EXPECT_FALSE(f.LTachkhung->isVisibleTo(&f));
}

TEST_F(SheetDialog, ARunDrawsFourCadastralSheetsCutsThePlanAndTheListSwitchesThem)
{
    const QString path = openPlan();
    pressRibbon(*window, QStringLiteral("T8"));
    ASSERT_TRUE(FTaokhungBando->isVisible());
    TFTaokhungBando& f = *FTaokhungBando;
    // the corners come from the drawing's extent
    EXPECT_EQ(f.EditYTL->text(), "566900");
    f.CBoBoxKieuBD->setCurrentIndex(1);
    f.CBoBoxKieuBDChange();
    f.RGroupKieuKhung1->setChecked(true);
    f.CboBoxTyleDC->setCurrentIndex(3);   // 1:2,000
    f.EditXTL1->setText("2346000");
    f.EditYTL1->setText("567000");
    f.EditXBR1->setText("2344000.5");
    f.EditYBR1->setText("568999.5");
    f.CheckTachkhung->setChecked(true);
    const int before = DrawingFrameMain->document()->CountEntities();
    f.OK->click();
    EXPECT_FALSE(f.isVisible());   // closes after the run
    EXPECT_TRUE(f.OK->isEnabled());
    // the 1:5,000 grid starts at the area's corner: four 1:2,000 sheets meet the
    // area, and "2346 567-5" holds nothing of the plan, so it is not drawn
    EXPECT_EQ(f.lastSheets(), (QStringList{"2346 567-1", "2346 567-2", "2346 567-4"}));
    platform::cad::CadDocument& doc = *DrawingFrameMain->document();
    EXPECT_GT(doc.CountEntities(), before + 4 * 20);
    // the long line crosses the two northern sheets with both ends outside: cut into both
    int longPieces = 0;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.id > platform::cad::EntityId(before) && e.type == platform::cad::EntityType::Line && (e.v[0].z != 5 || e.v[1].z != 5)
            && !doc.LayerGetName(e.layer).startsWith("Manh_"))
            ++longPieces;
    });
    EXPECT_EQ(longPieces, 2);
    // the side file keeps the selections
    QFile ini(dir.filePath("plan.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("Kieukhung=1"));
    EXPECT_TRUE(text.contains("Loaibd=1"));

    // every layer of a sheet carries the sheet's name; the list switches all seven together
    EXPECT_EQ(shell::sheetOfLayer("Manh_2346 567-1_KhungN"), QString("2346 567-1"));
    EXPECT_EQ(shell::sheetOfLayer("Manh: F-48-68_KhungN"), QString("F-48-68"));
    pressRibbon(*window, QStringLiteral("MenuItem63"));
    ASSERT_NE(FormViewKhung, nullptr);
    FormViewKhung->Getlayers(doc);
    FormViewKhung->checkClicked(1, false);
    int off = 0;
    for (int i = 0; i < int(doc.layers().size()); ++i)
        if (doc.LayerGetName(i).startsWith("Manh_2346 567-1_"))
            off += doc.LayerGetVisible(i) ? 0 : 1;
    EXPECT_EQ(off, 7);

    // a second showing restores the standard mode from the side file
    f.RGroupKieuKhung0->setChecked(true);
    f.LoadIniF(dir.filePath("plan.ini"));
    EXPECT_TRUE(f.RGroupKieuKhung1->isChecked());
    EXPECT_TRUE(f.GroupBoxTDBV->isVisibleTo(&f));
}

// A run over an area of more than a million sheets says so and draws nothing.
TEST_F(SheetDialog, ARunOverAnAreaOfMillionsOfSheetsSaysSoAndDrawsNothing)
{
    openPlan();
    pressRibbon(*window, QStringLiteral("T8"));
    TFTaokhungBando& f = *FTaokhungBando;
    f.sCheckBox1->setChecked(false);
    f.CBoBoxKieuBD->setCurrentIndex(1);
    f.CBoBoxKieuBDChange();
    f.RGroupKieuKhung1->setChecked(true);
    f.CboBoxTyleDC->setCurrentIndex(1);   // 1:500
    f.EditXTL1->setText("126000000");
    f.EditYTL1->setText("0");
    f.EditXBR1->setText("1199000");
    f.EditYBR1->setText("60100");
    const int before = DrawingFrameMain->document()->CountEntities();
    dialogs.clear();
    f.OK->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].icon, platform::DialogIcon::Warning);
    EXPECT_TRUE(dialogs.asked()[0].text.contains(QStringLiteral("1000000 mảnh"))) << dialogs.asked()[0].text.toStdString();
    EXPECT_EQ(DrawingFrameMain->document()->CountEntities(), before);
    EXPECT_TRUE(f.lastSheets().isEmpty());
    EXPECT_TRUE(f.OK->isEnabled());
}

} // namespace
