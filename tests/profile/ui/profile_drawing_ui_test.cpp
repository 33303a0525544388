// The drawing settings form and "Vẽ TDTN" from the profile page: presets and
// the form's rules, then a whole-route profile drawn into the page's drawing
// tab and saved as a DXF that ezdxf reads and audits.
#include "profile_page_fixture.h"

#include "ui_tstdtn.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/drawing/profile_sheet.h"
#include "profile/drawing/ui/form_tstdtn.h"
#include "platform/core/file_io.h"
#include "tests/route/ezdxf_script.h"
#include "tests/support/ribbon_press.h"

#include "drawing/ui/frame_drawing.h"
#include "platform/cad/document.h"
#include "shell/services/result_tabs.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace profile_drawing;
using profile_drawing_ui::TTSTDTN;
using namespace profile;
using profile_ui_test::ProfilePage;

namespace {

// Keeps the two global sets of drawing settings over one test, since OKClick changes them and
// later tests would otherwise start from other values. It copies both when made and writes them
// back in the destructor, which also runs when an ASSERT leaves the test early. Declared before
// the form, it is destroyed after it.
struct SettingsKept {
    DrawingValues values = drawingValues();
    DrawingSettings controls = TSTDTN();
    ~SettingsKept()
    {
        drawingValues() = values;
        TSTDTN() = controls;
    }
};

// Types with key events, because setText does not send the textEdited signal of QLineEdit. The
// form sees each step, so 15 passes through 1 first.
void typeText(QLineEdit* e, const QString& text)
{
    e->clear();
    QTest::keyClicks(e, text);
}

} // namespace

// Shows that a single number typed into Edit1 sets a whole group of other controls. The global
// settings are read after OKClick, the step that puts them in force.
TEST(DrawingSettingsForm, DefaultsAndTheA1Preset)
{
    SettingsKept kept;
    TTSTDTN f;
    Ui::TTSTDTN& u = f.ui();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Đặt thông số trắc dọc trắc ngang"));
    EXPECT_TRUE(u.RadioGroup1Item2->isChecked());
    EXPECT_TRUE(u.CheckBox2->isChecked());
    EXPECT_FALSE(u.CBoxMssCD->isChecked());
    EXPECT_FALSE(u.EMssCD->isEnabled());
    EXPECT_EQ(u.ComboBox1->currentText(), QStringLiteral("DauV.dwg"));
    typeText(u.Edit1, QStringLiteral("15"));
    EXPECT_EQ(u.Edit2->text(), "15");
    EXPECT_EQ(u.Edit14->text(), "75");
    EXPECT_EQ(u.Edit12->text(), "3.5");
    EXPECT_TRUE(u.CheckBox13->isChecked());
    EXPECT_TRUE(u.CheckBox12->isChecked());
    EXPECT_FALSE(u.CheckBox15->isChecked());
    EXPECT_TRUE(u.RadioGroup1Item1->isChecked());
    // The .dwg name follows both the number in Edit1 and the language: DauEA1.dwg here, DauVA1.dwg
    // in the next test once RadioGroup1Item2 is clicked.
    EXPECT_EQ(u.ComboBox1->currentText(), QStringLiteral("DauEA1.dwg"));
    EXPECT_TRUE(u.ComboBox2->currentText().contains(QStringLiteral("A1")));
    // OK puts the numbers in force.
    ASSERT_TRUE(f.OKClick());
    EXPECT_EQ(drawingValues().ProfileGroundBandWidth, 15);
    EXPECT_EQ(drawingValues().ProfileHeaderLength, 75);
    EXPECT_EQ(drawingValues().DrawingLanguage, 1);
    EXPECT_TRUE(TSTDTN().CheckBox12);
    EXPECT_EQ(TSTDTN().RadioGroup1, 1);
}

// One form is taken through its rules in order, so each block starts from what the one before it
// left. The 0 in Edit7, for example, has to become 10 before the second OKClick can pass.
TEST(DrawingSettingsForm, OtherTextsWaitForTheLanguageAndTheBoxesExcludeEachOther)
{
    SettingsKept kept;
    platform::ScriptedDialogs dialogs;
    TTSTDTN f;
    Ui::TTSTDTN& u = f.ui();
    // 13 gives 7 in Edit2, where 15 gave 15, and it leaves the .dwg name alone until a language is
    // clicked.
    typeText(u.Edit1, QStringLiteral("13"));
    EXPECT_EQ(u.Edit2->text(), "7");
    EXPECT_EQ(u.ComboBox1->currentText(), QStringLiteral("DauV.dwg"));
    u.RadioGroup1Item2->click();
    EXPECT_EQ(u.ComboBox1->currentText(), QStringLiteral("DauVA1.dwg"));
    u.CheckBox12->click();
    EXPECT_TRUE(u.CheckBox12->isChecked());
    // click() toggles the box and runs its handlers as a user's click does, so the exclusion is
    // tested in both directions.
    u.CheckBox15->click();
    EXPECT_TRUE(u.CheckBox15->isChecked());
    EXPECT_FALSE(u.CheckBox12->isChecked());
    u.CheckBox12->click();
    EXPECT_FALSE(u.CheckBox15->isChecked());
    // A grid spacing that is no positive number is refused at OK.
    u.Edit7->setText("0");
    EXPECT_FALSE(f.OKClick());
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().back().text.contains(QStringLiteral("Khoảng cách lưới")));
    // The metre unit follows a length left.
    u.sEdit3->setText("0.25");
    // Called by hand, because setText moves no focus and the unit is added when the field is left.
    f.sEdit3Exit();
    EXPECT_EQ(u.sEdit3->text(), "0.25m");
    // Later parts' controls wait, and say why.
    EXPECT_FALSE(u.CheckBox2->isEnabled());
    EXPECT_FALSE(u.CheckBox2->toolTip().isEmpty());
    // What the sections and culverts draw is offered.
    for (QWidget* w : std::initializer_list<QWidget*>{u.Edit15, u.Edit16, u.Edit18, u.Edit20, u.CheckBox17, u.CheckBox13,
                                                      u.CheckBox14, u.CheckBox3, u.CheckBoxCLCD, u.CheckBoxTDCTN,
                                                      u.CBoxChenTimPC, u.CheckBox4, u.CheckBox20, u.CheckBox5,
                                                      u.CheckBox16, u.KCGN, u.ComboBox2, u.tln, u.tld, u.Edit19,
                                                      u.CBoxMssCDTN, u.CheckBox1, u.sCheckBox1})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The fixed section datum is typed exactly while its box is ticked, and
    // OK puts it in force.
    EXPECT_FALSE(u.EMssCDTN->isEnabled());
    u.CBoxMssCDTN->click();
    EXPECT_TRUE(u.EMssCDTN->isEnabled());
    u.EMssCDTN->setText("-4.5");
    u.Edit7->setText("10");
    ASSERT_TRUE(f.OKClick());
    EXPECT_TRUE(TSTDTN().CBoxMssCDTN);
    EXPECT_EQ(drawingValues().FixedSectionDatum, -4.5);
    u.CBoxMssCDTN->click();
    EXPECT_FALSE(u.EMssCDTN->isEnabled());
    // Ticking the lengths summary makes "chieudai" with its header line.
    QTemporaryDir dir;
    // runHost() is shared beyond this test. Its folder is pointed at a temporary one before the
    // tick below, which writes the file at once, and is cleared at the end because the temporary
    // folder is deleted with the test.
    profile_drawing::runHost().summaryFolder = dir.path();
    EXPECT_FALSE(u.sCheckBox2->isEnabled());
    u.CheckBox5->click();
    EXPECT_TRUE(u.sCheckBox2->isEnabled());
    QByteArray bytes;
    ASSERT_TRUE(platform::readFile(dir.filePath("chieudai"), &bytes));
    EXPECT_EQ(profile_drawing::readLengthSummaryLines(bytes), QStringList{profile_drawing::lengthSummaryHeader()});
    profile_drawing::runHost().summaryFolder.clear();
}

// Follows the path of a user: open a route, set the options, draw and save. The heights are then
// counted twice, in the program's own document and by ezdxf in the written DXF, and the two counts
// have to agree.
TEST_F(ProfilePage, SettingsThenDrawTheWholeRouteIntoTheDrawingTab)
{
    SettingsKept kept;
    const QString path = copy("route.dcfx");
    page->fileDialog = [&](const FileRequest&, bool) { return FileChoice{path, 1}; };
    // The shortcut Ctrl+O works in the active window, so the window is made active first.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(page->document().FileNameDCF, path);
    // "Đặt thông số TDTN": the NOVA table asked for, then "Chấp thuận".
    QTimer::singleShot(0, [] {
        TTSTDTN* f = profile_drawing_ui::TSTDTNForm();
        f->ui().CheckBox6->setChecked(true);
        f->ui().OK->click();
    });
    pressRibbon(*window, QStringLiteral("sBitBtn3"));
    EXPECT_TRUE(TSTDTN().CheckBox6);
    // Drops the messages so far, so that the last check of the test sees those of the drawing.
    dialogs.clear();
    pressRibbon(*window, QStringLiteral("sBitBtn1"));
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
    ASSERT_NE(DrawingFrameProfile, nullptr);
    platform::cad::CadDocument* doc = DrawingFrameProfile->document();
    const int elev = doc->layerIndex(QStringLiteral("Elevd"));
    ASSERT_GE(elev, 0);
    int heights = 0;
    doc->forEachEntity([&](const platform::cad::Entity& e) { heights += e.layer == elev; });
    EXPECT_GT(heights, 3);
    const QString out = dir.filePath(QStringLiteral("route_profile.dxf"));
    ASSERT_TRUE(DrawingFrameProfile->SaveTo(out));
    // The script prints the number of audit errors and the number of TEXT entities on Elevd.
    // heights counts entities of any kind on that layer, so the two agree only if they are all
    // texts in model space.
    const QStringList r = RunEzdxf(out, R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print('errors', len(a.errors))
msp = doc.modelspace()
print('texts', len(msp.query('TEXT[layer=="Elevd"]')))
)");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], "errors 0");
    EXPECT_EQ(r[1], QStringLiteral("texts %1").arg(heights));
    // Every stake with a ticked section got its ground line, no message said
    // the sections were missing.
    int ticked = 0;
    // Entry 0 is passed over, as the stakes are counted from 1.
    for (size_t i = 1; i < page->document().ListTDTN.size(); ++i)
        ticked += page->document().ListTDTN[i].CheckTN;
    EXPECT_GT(ticked, 0);
    const int ground = doc->layerIndex(QStringLiteral("TN_Th_Nhien"));
    ASSERT_GE(ground, 0);
    int lines = 0;
    doc->forEachEntity([&](const platform::cad::Entity& e) { lines += e.layer == ground; });
    EXPECT_EQ(lines, ticked);
    for (const auto& a : dialogs.asked())
        EXPECT_FALSE(a.text.contains(QStringLiteral("trắc ngang chưa vẽ"))) << a.text.toStdString();
}

// ---- the hydrology form and the conversion values dialog

#include "profile/drawing/hydrology.h"
#include "profile/drawing/ui/form_thuyvan.h"
#include "profile/editor/foreign_files.h"
#include "profile/editor/ui/value_dialogs.h"
#include "platform/grid/ui/grid_view.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

// The table's own cursor leads the typing: each value is set at g.col(), g.row(), and Enter moves
// the cursor on. The six values fill columns 1 to 6 of row 1. The Enter after the last adds row 2
// and goes back to column 1, so rowCount is 3 with the heading row.
TEST_F(ProfilePage, HydrologyFormShownBesideThePage)
{
    pressRibbon(*window, QStringLiteral("N26"));
    profile_drawing_ui::TThuyvan* f = profile_drawing_ui::ShowThuyvan(window.get());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Nhập số liệu thủy văn"));
    f->TaoMoiTV();
    platform::GridModel& g = profile_drawing::Thuyvan().GridTV;
    EXPECT_EQ(g.cell(1, 0), QStringLiteral("Lý trình"));
    // Typed through the row with Enter: the last "Htx" adds row 2.
    for (const char* t : {"150", "2020", "8.5", "", "", "7"}) {
        g.setCell(g.col(), g.row(), QString::fromLatin1(t));
        QTest::keyClick(f->GridTV, Qt::Key_Return);
    }
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(g.col(), 1);
    EXPECT_EQ(g.row(), 2);
    // Row 2's year comes down from row 1; a bad level is told and kept.
    QTest::keyClick(f->GridTV, Qt::Key_Return);
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("2020"));
    QTest::keyClick(f->GridTV, Qt::Key_Return);
    g.setCell(3, 2, QStringLiteral("cao"));
    dialogs.clear();
    QTest::keyClick(f->GridTV, Qt::Key_Return);
    EXPECT_EQ(g.col(), 3);
    EXPECT_EQ(lastText(), QStringLiteral("H lớn nhất, nhập không đúng số thực"));
    f->close();
}

// Presses OK twice in one modal dialog. The first time Edit2 holds 1.5, which is refused, so the
// dialog must still be visible when click() returns; the second time it holds 5 and the dialog
// closes. The 5 is then held as 4 in DemDinhSD, and with 0 in Edit1 CcTiaSD reads 0.3.
TEST_F(ProfilePage, ConversionValuesStayOpenOnABadVertexNumber)
{
    const profile::TDTSSDKValues before = profile::DTSSDKValues();
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("0"));
        d->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("1.5"));
        auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        box->button(QDialogButtonBox::Ok)->click();
        stillOpen = d->isVisible();
        d->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("5"));
        box->button(QDialogButtonBox::Ok)->click();
    });
    dialogs.clear();
    EXPECT_TRUE(profile::ShowDTSSDK(window.get()));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(lastText(), QStringLiteral("\"1.5\" không phải là số nguyên"));
    EXPECT_DOUBLE_EQ(profile::DTSSDKValues().CcTiaSD, 0.3);
    EXPECT_EQ(profile::DemDinhSD(), 4);
    profile::DTSSDKValues() = before;
}

#include "profile/editor/chainage_exports.h"

TEST_F(ProfilePage, ExportValuesAndTheStakeNameChoice)
{
    // Letters in the stake-name offset give 50, in the thinning distance 5.
    const profile::TSDPCValues before = profile::TSDPC();
    // Set before the call that blocks; it fires in the dialog's event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("abc"));
        d->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("x"));
        d->accept();
    });
    // These run before the timer fires, though they stand after it. 20 and 2 differ from the
    // expected 50 and 5, so the results must come from the dialog and not from values left in
    // place.
    profile::TSDPC().KcTenCoc = 20;
    profile::TSDPC().KcTiaTN = 2;
    EXPECT_TRUE(profile::ShowTSDPC(window.get()));
    EXPECT_DOUBLE_EQ(profile::TSDPC().KcTenCoc, 50);
    EXPECT_DOUBLE_EQ(profile::TSDPC().KcTiaTN, 5);
    profile::TSDPC() = before;
    // The stake-name choice opens at the main window's top right, 5 pixels in.
    window->setGeometry(100, 80, 1200, 800);
    QRect at;
    int rightGap = 0;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Measured while the dialog is still up, and with the window frames on both sides so that
        // title bars and borders count.
        at = d->frameGeometry();
        rightGap = window->frameGeometry().right() - at.right();
        d->reject();
    });
    profile::ShowLuachonTD(window.get());
    EXPECT_EQ(at.top(), window->frameGeometry().top() + 5);
    EXPECT_EQ(rightGap, 5);
}
