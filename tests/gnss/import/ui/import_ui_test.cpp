/*
 * Drives the import dialogs by clicking and typing, then checks what they show, return, write or
 * send. Folders are temporary copies of fixtures, a lambda replaces the folder picker, and a fake
 * port collects the bytes sent. The coordinate dialog blocks its caller, so its clicks are queued
 * on a zero timer beforehand. The last test runs a whole report instead and watches it change a
 * check box in another window.
 */
#include "gnss/import/coord_system.h"
#include "gnss/import/ui/form_change_time_rinex.h"
#include "gnss/import/ui/form_nhap_kt_truc.h"
#include "gnss/import/ui/import_windows.h"
#include "gnss/report/runs.h"
#include "gnss/import/ui/port_drv_form.h"
#include "../import_fixture.h"
#include "fake_port.h"

#include "ui_form_change_time_rinex.h"
#include "ui_form_nhap_kt_truc.h"
#include "ui_port_drv_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QScreen>
#include <gtest/gtest.h>

TEST(CoordSystemDialog, ShowsTheQuestionAndGivesTheChoiceOnlyOnYes)
{
    TFormNhapKTtruc dialog;
    gnss_import::TCoordSystemChoice c;
    c.label = gnss_import::kCoordSystemQuestion;
    c.degrees = "106";
    c.minutes = "30";
    // Queued before Ask because the lambda runs only once Ask spins its event loop; queued after,
    // nobody would answer the dialog.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.form().sLabel1->text(), gnss_import::kCoordSystemQuestion);
        EXPECT_EQ(dialog.form().CBdo->currentText(), "106");
        dialog.form().RadioHN72->click();
        EXPECT_FALSE(dialog.form().sRadioGroup2->isEnabled());
        dialog.form().sButton2->click();
    });
    EXPECT_FALSE(dialog.Ask(c));
    // HN72 was clicked before the refusal, yet datum is still 0: a refused dialog must leave the
    // caller's choice alone.
    EXPECT_EQ(c.datum, 0);
    QTimer::singleShot(0, [&] {
        // VN2000 comes first because it enables the zone group, and click() does nothing on a
        // disabled radio button.
        dialog.form().RadioVN2000->click();
        EXPECT_TRUE(dialog.form().sRadioGroup2->isEnabled());
        dialog.form().RadioZone6->click();
        dialog.form().CBPh->setCurrentText("15");
        dialog.form().sButton1->click();
    });
    EXPECT_TRUE(dialog.Ask(c));
    EXPECT_EQ(c.datum, 0);
    EXPECT_EQ(c.zone, 1);
    // Degrees were not touched in the dialog, so the 106 passed in must come back, beside the
    // edited minutes.
    EXPECT_EQ(c.degrees, "106");
    EXPECT_EQ(c.minutes, "15");
}

TEST(RinexDialog, ListsReadsProposesAndRewritesTheEditedHeader)
{
    QTemporaryDir dir;
    // The dialog writes its CHTIME folder inside the chosen one, so it works on a copy and the
    // fixture stays unchanged.
    import_test::copyTree(import_test::fixture("rinex"), dir.path());
    TFormChangeTimeRinex form;
    form.PickFolder = [&] { return dir.path(); };
    form.form().sSpeedButton1->click();
    EXPECT_EQ(form.form().sListBox1->count(), 2);
    EXPECT_TRUE(form.form().sSpeedButton2->isEnabled());
    EXPECT_EQ(form.form().sComboBox1->currentText(), "2010");
    EXPECT_EQ(form.statusText(0, 0), "Tổng số file: 2");
    EXPECT_EQ(form.AdvStringGrid1.rowCells(1),
              (QStringList{"1", "ABCD", "abcd0020.16o", "TRIMBLE R8", "12345", "TRM41249.00     NONE", "1.5000"}));
    EXPECT_TRUE(form.AdvStringGrid1.isReadOnly(2, 1));
    EXPECT_FALSE(form.AdvStringGrid1.isReadOnly(1, 1));
    // Shown, the grid has room for every column, the antenna height's last one.
    form.show();
    // Lets the pending show and layout events run; before them the column positions and viewport
    // width are not final.
    QApplication::processEvents();
    auto* grid = form.findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const int last = grid->model()->columnCount() - 1;
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
    form.hide();
    form.AdvStringGrid1.editCell(1, 1, "XY");
    form.form().sSpeedButton2->click();
    EXPECT_EQ(form.statusText(1, 1), "Thư mục chứa các file dịch thời gian: " + dir.filePath("CHTIME"));
    // The proposed year 2010 also renames the output: abcd0020.16o becomes abcd0020.10o.
    const QString obs = QString::fromLatin1(import_test::bytesOf(dir.filePath("CHTIME/abcd0020.10o")));
    // The header value fills 60 characters, here 2 letters and 58 blanks, so the label keeps its
    // column after the edit.
    EXPECT_TRUE(obs.contains("XY" + QString(58, ' ') + "MARKER NAME"));
    // Three fields of 14 characters each, 8 blanks and 6 digits and point; the antenna height
    // comes first.
    EXPECT_TRUE(obs.contains("        1.5000        0.0000        0.0000"));
    EXPECT_EQ(form.form().sMemo1->toPlainText().count('\n'), 1);
}

TEST(PortDialog, SendsTheLastLineOnEnterAndShowsRefusals)
{
    auto fake = std::make_unique<FakePort>();
    // The form takes ownership in the next line, so this pointer is taken before the move and is
    // good only while the form lives.
    FakePort* port = fake.get();
    TPortDrvForm form(nullptr, std::move(fake));
    EXPECT_EQ(form.status(), "Đã ngắt kết nối");
    QTest::keyClicks(form.form().TxMemo, "GET");
    QTest::keyClick(form.form().TxMemo, Qt::Key_Return); // disconnected: nothing goes out
    EXPECT_TRUE(port->sent.isEmpty());
    // Removes the text typed while disconnected, so that the next Enter has just one GET to send.
    form.form().TxMemo->clear();
    form.form().ConnectBtn->click();
    EXPECT_EQ(form.form().ConnectBtn->text(), "Ngắt kết nối");
    EXPECT_EQ(form.status(), "Đã kết nối");
    QTest::keyClicks(form.form().TxMemo, "GET");
    QTest::keyClick(form.form().TxMemo, Qt::Key_Return);
    EXPECT_EQ(port->sent, QByteArray("GET\r"));
    form.form().SetDTRBtn->click();
    EXPECT_EQ(form.status(), "Cổng không nhận SET DTR: Inappropriate ioctl for device");
    form.form().ParityBox->setCurrentIndex(2);
    form.ParityRGChange();
    EXPECT_EQ(form.status(), "Cổng không nhận kiểm tra chẵn lẻ \"even\": Unsupported parity");
    // The literal is split because \x08C would read as one hex escape. Of the 7 bytes, the
    // backspace removes B, and CR with LF gives a single line break: "AC", then "D".
    form.CommPortDriver1ReceiveData(QByteArray("AB\x08" "C\r\nD", 7));
    EXPECT_EQ(form.form().RxMemo->toPlainText(), "AC\nD");
    // Continues the unfinished line "D" from the previous block, and a CR alone ends it.
    form.CommPortDriver1ReceiveData("E\r");
    EXPECT_EQ(form.form().RxMemo->toPlainText(), "AC\nDE\n");
    form.form().ConnectBtn->click();
    EXPECT_EQ(form.form().ConnectBtn->text(), "Kết nối");
    // a port that does not open is said in Vietnamese
    port->refuse = true;
    form.form().ConnectBtn->click();
    EXPECT_EQ(form.form().ConnectBtn->text(), "Kết nối");
    EXPECT_EQ(form.status(), "Lỗi: không kết nối được. Hãy kiểm tra thiết lập cổng COM rồi thử lại. (không có cổng \"COM9\" trên máy)");
}

TEST(ImportWindows, FixedHeightsUntickTheConversionBox)
{
    QWidget form;
    QCheckBox box(&form);
    // The run is never handed this box; its object name is what identifies it. It starts ticked so
    // that the last check can fail.
    box.setObjectName("CBTinhchuyenDT");
    box.setChecked(true);
    QTemporaryDir dir;
    import_test::copyTree(import_test::fixture("tgo"), dir.path());
    QString text = QString::fromUtf8(import_test::bytesOf(dir.filePath("network.htm")));
    // Puts "he" in the cell after a "?" cell. replace() changes nothing when the text does not
    // match, so the pattern must follow the fixture's markup and CRLF line ends exactly.
    text.replace("<TD ALIGN=RIGHT>?</TD>\r\n<TD ALIGN=RIGHT>\r\n", "<TD ALIGN=RIGHT>?</TD>\r\n<TD ALIGN=RIGHT>he\r\n");
    {
        // The inner scope closes the file, which flushes it before the report reads it.
        QFile f(dir.filePath("network.htm"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    gnss_import_ui::RegisterGnssImportWindows();
    import_test::Host h;
    // windowHost() is shared by the whole process and h is local, so the old host is put back
    // before the test ends.
    const platform::RunHost saved = platform::windowHost();
    platform::windowHost() = h.host;
    gnss_report::TGnssRunHost host;
    host.host = h.host;
    gnss_report::TGnssOptions o;
    o.Efolder = dir.path();
    o.EFileKQ = dir.filePath("KQBS_TGO.rtf");
    gnss_report::RunBT(o, host);
    platform::windowHost() = saved;
    EXPECT_FALSE(box.isChecked());
}
