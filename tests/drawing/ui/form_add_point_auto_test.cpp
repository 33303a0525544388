/*
 * Exercises the settings dialog for automatically added points through its own widgets, with real
 * clicks and key presses. Entries stay in the boxes until the form closes; then they are read
 * together into the shared autoPointSettings(), which the tests compare with what was typed. The
 * tests also cover the three layouts of the form, the entries that appear and vanish with a
 * choice, and the plain function by which another module shows the form modally.
 */
#include "drawing/ui/form_add_point_auto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using drawing::AutoPointLayout;
using drawing::autoPointSettings;

namespace {

// Resets the shared settings on entry and again on exit, even when an assertion leaves the test
// early, so values typed here don't reach the next test.
struct FreshSettings {
    FreshSettings() { autoPointSettings() = drawing::AutoPointSettings{}; }
    ~FreshSettings() { autoPointSettings() = drawing::AutoPointSettings{}; }
};

} // namespace

TEST(FormAddPointAuto, BoxesReachTheSettingsOnlyWhenClosedEvenByTheCloseBox)
{
    FreshSettings fresh;
    TFormAddPointAuto form;
    EXPECT_FALSE(drawing::AutoPointSettingsConfirmed());
    EXPECT_EQ(form.Edit4->text(), "20");
    EXPECT_EQ(form.Edit8->text(), "1");
    // The angle is read as degrees, then two digits of minutes and two of seconds: 1.3000 is
    // 1°30'00", or 1.5°, stored in radians. The blanks around it are ignored.
    form.Edit2->setText(" 1.3000 ");
    form.sComboBox1->setCurrentIndex(2);
    EXPECT_EQ(form.LabelBlock->text(), QString::fromUtf8("Chèn khối điểm tim tuyến"));
    form.show();
    form.close(); // the window's close box
    // A reference to the shared object, so the checks after the second close see the new values
    // without fetching it again.
    const drawing::AutoPointSettings& s = autoPointSettings();
    EXPECT_TRUE(drawing::AutoPointSettingsConfirmed());
    EXPECT_EQ(s.AutoPointSpacing, 20);
    EXPECT_EQ(s.AutoPointSpacingJitter, 5);
    EXPECT_DOUBLE_EQ(s.AutoPointHeightJitter, 0.20);
    EXPECT_EQ(s.AutoPointSurfaceLimit, 3);
    EXPECT_EQ(s.AutoPointDecimals, 2);
    EXPECT_EQ(s.AutoPointFirstNumber, 0); // the first region point is number 1
    EXPECT_EQ(s.BlockKind, 2);
    EXPECT_EQ(drawing::AutoPointBlockFile(s.BlockKind), "pointx1.dwg");
    EXPECT_NEAR(s.AutoPointRotation, 1.5 * M_PI / 180, 1e-12);

    // Entries that do not read give 0 without a message.
    form.Edit4->setText("abc");
    // A whole number is expected here, so 2.5 is not cut to 2 but counts as unreadable and gives
    // 0.
    form.Edit3->setText("2.5");
    form.Edit2->setText("x");
    form.show();
    QTest::mouseClick(form.OK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(s.AutoPointSpacing, 0);
    EXPECT_EQ(s.AutoPointDecimals, 0);
    EXPECT_EQ(s.AutoPointRotation, 0);
}

TEST(FormAddPointAuto, TypedHeightConfirmsOnlyWhenItReads)
{
    FreshSettings fresh;
    TFormAddPointAuto form;
    form.FormNotDefault();
    form.show();
    form.Edit9->setText("abc");
    // Return on an unreadable height keeps the form open and stores nothing.
    QTest::keyClick(form.Edit9, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(autoPointSettings().AutoPointControlHeight, 0);
    form.Edit9->setText(" 12.5");
    // Space confirms like Return, and the leading blank in the entry does no harm.
    QTest::keyClick(form.Edit9, Qt::Key_Space);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(autoPointSettings().AutoPointControlHeight, 12.5);
    // Edit4 is hidden in this layout, yet its default of 20 is stored with the rest.
    EXPECT_EQ(autoPointSettings().AutoPointSpacing, 20); // the close stored every box
    // Closing puts the form back to its full layout for the next caller.
    EXPECT_EQ(form.layout(), AutoPointLayout::FormDefault);
}

TEST(FormAddPointAuto, TheThreeLayouts)
{
    TFormAddPointAuto form;
    // The form itself is not shown in this test, so isVisible() would be false for each child;
    // isHidden() reports the widget's own state whatever its parent does.
    auto shown = [&](QWidget* w) { return !w->isHidden(); };

    form.FormNotDefault();
    EXPECT_EQ(form.height(), 180);
    EXPECT_TRUE(shown(form.sGroupBox1) && shown(form.OK) && shown(form.Edit9));
    EXPECT_EQ(form.sGroupBox1->y(), 15);
    EXPECT_EQ(form.OK->y(), 35);
    for (QWidget* w : {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Edit4),
                       static_cast<QWidget*>(form.sComboBox1), static_cast<QWidget*>(form.sCheckBox1),
                       static_cast<QWidget*>(form.sCheckBox2), static_cast<QWidget*>(form.Edit7)})
        EXPECT_FALSE(shown(w)) << w->objectName().toStdString();

    form.FormNotDefault1();
    EXPECT_EQ(form.height(), 260);
    EXPECT_FALSE(shown(form.sGroupBox1));
    EXPECT_EQ(form.OK->y(), 150);
    EXPECT_TRUE(shown(form.Edit1) && shown(form.Edit8) && shown(form.sCheckBox2));
    // The lowest check box must end within the form's height, or the shorter layout would cut it
    // off.
    EXPECT_LE(form.sCheckBox2->geometry().bottom(), 260);

    form.FormDefault();
    EXPECT_EQ(form.height(), 350);
    EXPECT_TRUE(shown(form.sGroupBox1) && shown(form.Edit1));
    EXPECT_EQ(form.sGroupBox1->y(), 190);
    EXPECT_EQ(form.OK->y(), 210);
    EXPECT_LE(form.sCheckBox2->geometry().bottom(), 350);

    // Scaling multiplies the design sizes of the current layout: 350 × 1.5 = 525 and 210 × 1.5 =
    // 315.
    form.setScale(1.5);
    EXPECT_EQ(form.height(), 525);
    EXPECT_EQ(form.OK->y(), 315);
}

TEST(FormAddPointAuto, SurfaceBoxAndHeightChoiceShowTheirEntries)
{
    TFormAddPointAuto form;
    form.show();
    EXPECT_TRUE(form.Edit7->isHidden());
    QTest::mouseClick(form.sCheckBox1, Qt::LeftButton);
    EXPECT_FALSE(form.Edit7->isHidden());
    EXPECT_EQ(form.sCheckBox1->text(), QString::fromUtf8("Hiệu chỉnh độ cao điểm thêm theo bề mặt không quá ±"));
    // The second choice takes the height from elsewhere than the box, so Edit9 disappears until
    // the first choice is picked again.
    QTest::mouseClick(form.sRadioGroup1_[1], Qt::LeftButton);
    EXPECT_EQ(form.heightSource(), 1);
    EXPECT_TRUE(form.Edit9->isHidden());
    QTest::mouseClick(form.sRadioGroup1_[0], Qt::LeftButton);
    EXPECT_FALSE(form.Edit9->isHidden());
    form.close();
    EXPECT_TRUE(autoPointSettings().SurfaceCorrection);
    EXPECT_EQ(autoPointSettings().HeightSource, 0);
}

TEST(FormAddPointAuto, AnotherModuleShowsItThroughThePlainHeader)
{
    FreshSettings fresh;
    EXPECT_FALSE(drawing::ShowAutoPointSettings(AutoPointLayout::FormDefault)); // none installed
    // The first call creates the shared form and installs it behind ShowAutoPointSettings, which
    // returned false just before.
    TFormAddPointAuto& form = formAddPointAuto();
    // ShowAutoPointSettings blocks in a modal loop, so the user's part is queued beforehand and
    // runs inside that loop.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(form.layout(), AutoPointLayout::FormNotDefault1);
        form.Edit4->setText("12");
        form.OK->click();
    });
    EXPECT_TRUE(drawing::ShowAutoPointSettings(AutoPointLayout::FormNotDefault1));
    EXPECT_EQ(autoPointSettings().AutoPointSpacing, 12);
    QTimer::singleShot(0, [&] { form.reject(); });
    EXPECT_FALSE(drawing::ShowAutoPointSettings(AutoPointLayout::FormDefault));
    // Deleting the form also clears the global pointer and uninstalls it, so a later call returns
    // false instead of reaching a dead object. The reference form must not be used after this.
    delete &form;
    EXPECT_EQ(FormAddPointAuto, nullptr);
    EXPECT_FALSE(drawing::ShowAutoPointSettings(AutoPointLayout::FormDefault));
}
