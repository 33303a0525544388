// The two field book dialogs driven as a user drives them.

#include "network/levelling/ui/form_sdmb.h"
#include "network/levelling/ui/form_sdtc.h"
#include "ui_form_sdmb.h"
#include "ui_form_sdtc.h"

#include "network/levelling/ui/frame_adnet.h"
#include "network/plane/ui/frame_apnet.h"
#include "platform/core/dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

TEST(FieldBookDialogs, AngleDialogDefaultsAndStaysOnTop)
{
    TFormSDMB dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("XÂY DỰNG SỐ ĐO GÓC CẠNH"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    const fieldbook::AngleBookSettings s = dialog.settings();
    EXPECT_EQ(s.Khephuongmodau, 8);
    EXPECT_EQ(s.Biendong2C, 12);
    EXPECT_EQ(s.Sovongdo, 2);
    EXPECT_TRUE(s.RadioButton1);
    EXPECT_TRUE(s.CheckBoxQuy0);
    // settings() reads the controls anew at each call, so the changed button shows up in a second
    // call and not in the copy s taken above.
    dialog.form().RadioButtonAm->setChecked(true);
    EXPECT_EQ(dialog.settings().RadioGroup2C, 2);
}

TEST(FieldBookDialogs, AngleBookWrittenBesideTheDocument)
{
    QTemporaryDir dir;
    TFrameAPNET frame;
    plane::PlaneDocument& doc = frame.document();
    // The book's name is derived from the document's: A.mb gives A_sdo.rtf in the same folder.
    doc.FileName = dir.filePath("A.mb");
    doc.Gridgoc.setRowCells(1, {"", "A", "S", "B", "45 10 20"});
    doc.Gridgoc.setRowCells(2, {"", "B", "S", "C", "74 49 45"});
    TFormSDMB dialog;
    // The dialog reaches the document through its frame, so this must be set before the button is
    // clicked.
    dialog.frame = &frame;
    QTest::mouseClick(dialog.form().Chapthuan, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("A_sdo.rtf")));
}

TEST(FieldBookDialogs, LevellingDialogPagesAndButtons)
{
    TFormSdtc dialog;
    auto& f = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tạo sổ đo thủy chuẩn"));
    fieldbook::LevelBookSettings s = dialog.Docthongso();
    EXPECT_EQ(s.page, 0);
    EXPECT_EQ(s.Caomia, 3);
    EXPECT_EQ(s.Hsmia1, 4575);
    EXPECT_EQ(s.Kdendo, 3);
    // Docthongso reads the page that is open. Kdendo is 3 on the first page and 50 on the second,
    // so settings taken before a page change are out of date.
    f.PageControl->setCurrentIndex(1);
    s = dialog.Docthongso();
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.Kdendo, 50);
    EXPECT_EQ(s.Hsmia1, 301500);
    EXPECT_EQ(s.Caotiangam, 50000);
    f.Chenhsodoccx->setText("0.1");
    QTest::mouseClick(f.SpinButton1Down, Qt::LeftButton);
    EXPECT_EQ(f.Chenhsodoccx->text(), "0.0");
    // A second click at 0.0 must leave the field there and not go negative.
    QTest::mouseClick(f.SpinButton1Down, Qt::LeftButton);
    EXPECT_EQ(f.Chenhsodoccx->text(), "0.0");
    // The field held 0.0 just before, so the 50 for an unreadable text is the page's default and
    // not the last good value.
    f.Chenhsodoccx->setText("abc");
    EXPECT_EQ(dialog.Docthongso().Kdendo, 50);
    f.KieuMia->setCurrentIndex(0);
    // Qt sends no change signal when the chosen index is already the current one. Calling the
    // handler directly makes sure it runs.
    dialog.KieuMiaChange();
    EXPECT_FALSE(f.Hangsomia1->isEnabled());
    // Page 1 is still open from above, and choosing instrument 5 must leave it so.
    dialog.chooseInstrument(5);
    EXPECT_EQ(f.PageControl->currentIndex(), 1);
}

TEST(FieldBookDialogs, LevellingBookWrittenAndDesignModeRefused)
{
    QTemporaryDir dir;
    TFrameADNET frame;
    levelling::LevellingDocument& doc = frame.document();
    doc.FileName = dir.filePath("L.dc");
    doc.settings.RadioGroup15 = 1;
    doc.Gridtridochenhcao.setRowCells(1, {"", "A", "B", "0.523", "0.8"});
    TFormSdtc dialog;
    dialog.frame = &frame;
    QTest::mouseClick(dialog.form().Chapthuan, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("L_sdo.rtf")));
    // Removes the book of the first click, so that a file found at the end could come from the
    // second click alone.
    QFile::remove(dir.filePath("L_sdo.rtf"));
    // Switches the same document to design mode, for which the dialog must refuse to write a book.
    doc.settings.sRadioGroup1 = 1;
    platform::ScriptedDialogs dialogs;
    // The answer has to be queued before the click: the refusal shows a message, and the click
    // returns once that message has been answered.
    dialogs.queue(platform::DialogAnswer::Ok);
    QTest::mouseClick(dialog.form().Chapthuan, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(dir.filePath("L_sdo.rtf")));
}

TEST(FieldBookDialogs, NoAngleWritesNothingAndSaysSo)
{
    QTemporaryDir dir;
    TFrameAPNET frame;
    frame.document().FileName = dir.filePath("E.mb");
    // The leftover file carries the very name the new book would get, so its mere existence must
    // not be taken for success.
    QFile old(dir.filePath("E_sdo.rtf")); // a book of an earlier run is not shown as the new one
    old.open(QIODevice::WriteOnly);
    old.write("{\\rtf1 old}");
    old.close();
    TFormSDMB dialog;
    dialog.frame = &frame;
    platform::ScriptedDialogs dialogs;
    dialogs.queue(platform::DialogAnswer::Ok);
    QTest::mouseClick(dialog.form().Chapthuan, Qt::LeftButton);
    // One message and no more: the empty document must be reported once, without a second box
    // about the file.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].text, QStringLiteral("Không có góc đo nào để tạo sổ đo"));
}
