// The page's dialogs: drawing options, reduction options and the accuracy
// criteria, as clicks and typing change them.
#include "network/plane/ui/form_caichinh.h"
#include "network/plane/ui/form_dat_chitieu_luoi_mb.h"
#include "network/plane/ui/form_tylebs.h"
#include "network/plane/ui/frame_apnet.h"
#include "ui_form_dat_chitieu_luoi_mb.h"
#include "ui_tylebs.h"

#include "shell/services/page_frames.h"

#include "platform/core/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The form is never shown: the test clicks its groups, types into its fields and calls its methods
// directly, then reads back what each of them left in the widgets and public fields.
TEST(PlaneDialogs, DrawingOptionsProposeScales)
{
    TTylebs t;
    t.SuggestedDrawingScale = 10000;
    Ui::TTylebs& f = t.form();
    t.RadioGroup6.click(0);
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("1/5000"));
    EXPECT_FALSE(f.Edit52->isEnabled());
    t.RadioGroup6.click(5);
    EXPECT_TRUE(f.Edit52->isEnabled());
    // Typing replaces the old text only because all of it is selected first; otherwise the digits
    // would be inserted into what Edit52 already holds.
    f.Edit52->setFocus();
    f.Edit52->selectAll();
    QTest::keyClicks(f.Edit52, QStringLiteral("1000"));
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("1/4200"));
    f.Edit1->setText(QStringLiteral("0"));
    // The scale is written in as free text, not picked from the list, so takeChoices has to read
    // the 2500 out of "1/2500".
    f.ComboBox1->setEditText(QStringLiteral("1/2500"));
    t.takeChoices();
    EXPECT_EQ(t.NetworkDrawingScale, 2500);
    EXPECT_EQ(t.DrawingGridSpacing, 5);
    t.SuggestedDrawingScale = 50000;
    // Called by hand so that the new suggested scale reaches the fields. The leading blank in the
    // expected text counts.
    t.FormShow();
    EXPECT_EQ(f.Edit18->text(), QStringLiteral(" 0.75"));
    // A 24-hour clock; times not known are blank, not midnight.
    t.ShowTime(QTime(14, 5, 9), QTime(14, 7, 10));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Thời gian bắt đầu :14:05:09"));
    EXPECT_EQ(f.Label5->text(), QStringLiteral("Thời gian kết thúc: 14:07:10"));
    // From 14:05:09 to 14:07:10 is two minutes and one second.
    EXPECT_EQ(f.Label6->text(), QStringLiteral("Tổng thời gian tính: 00:02:01"));
    t.ShowTime(QTime(), QTime());
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Thời gian bắt đầu :"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("Tổng thời gian tính: "));
}

TEST(PlaneDialogs, ReductionOptionsGoStraightIntoThePage)
{
    platform::ScriptedDialogs dialogs;
    TFrameAPNET frame;
    // The global points at this local frame while the dialog is clicked; the checks then read the
    // page's own controls.
    FrameAPNET = &frame;
    ASSERT_NE(FCaichinh, nullptr);
    FCaichinh->showPage(frame.document());
    FCaichinh->RadioGroup3.click(1);
    EXPECT_EQ(frame.RadioGroup3.ItemIndex(), 1);
    EXPECT_TRUE(frame.Edit26->isEnabled());
    FCaichinh->RadioGroup3.click(2);
    EXPECT_EQ(frame.document().settings.RadioGroup3, 2);
    EXPECT_FALSE(frame.RadioGroup9.isEnabled());
    EXPECT_FALSE(FCaichinh->RadioGroup9.isEnabled());
    // Cleared while the frame still exists, since the global would otherwise keep the address of a
    // destroyed local.
    FrameAPNET = nullptr;
}

TEST(PlaneDialogs, CriteriaOfTheCadastralClass)
{
    TFormDatChitieuLuoiMB d;
    d.RadioGroupLuoi.click(4);
    d.form().BtExit->click();
    // A reference into the shared data, so the checks after later clicks see the new values
    // without fetching them again.
    const plane_engine::Thongso1& t = plane_engine::sharedAdjustmentData().Thongso1Current;
    EXPECT_DOUBLE_EQ(t.MsM, 0.012);
    EXPECT_DOUBLE_EQ(t.Mpv, 5);
    EXPECT_DOUBLE_EQ(t.Mpv1, 10);
    d.RadioGroupLuoi.click(5);
    EXPECT_FALSE(d.form().SSTPGOC->isEnabled());
    // Read before BtExit is pressed again.
    EXPECT_FALSE(t.Check);
    d.RadioGroupLuoi.click(1);
    d.form().BtExit->click();
    EXPECT_TRUE(t.Check);
    EXPECT_DOUBLE_EQ(t.Mb, 10);
}

} // namespace
