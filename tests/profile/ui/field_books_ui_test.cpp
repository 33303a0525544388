// The field-book exports of the profile page from the main window's export
// menu: the check sheets and the TN sheet handed to the spreadsheet program
// (a script standing in for it records its arguments), the questions and
// their answers, and what an unnamed document does.
#include "profile/editor/ui/frame_profile_section.h"
#include "profile_page_fixture.h"

#include "ui_frame_profile_section.h"

#include "profile/editor/profile_document.h"

#include "shell/main_form.h"

#include "platform/core/dialogs.h"
#include "platform/core/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::DialogAnswer;
using namespace profile;
using profile_ui_test::ProfilePage;

namespace {

const QString kOpenQuestion = QStringLiteral("Quá trình ghi đã kết thúc, mở Excel để xem tệp tin ");

struct FieldBooks : ProfilePage {
    void trigger(const char* action)
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    // A stand-in spreadsheet program that writes its arguments beside itself.
    QString fakeSpreadsheet()
    {
        const QString script = dir.filePath(QStringLiteral("fake calc"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        useSpreadsheet(script);
        return script + QStringLiteral(".args");
    }
    void useSpreadsheet(const QString& program)
    {
        platform::Settings s;
        s.setText(platform::settings::SpreadsheetProgram, program);
        ASSERT_TRUE(s.save());
    }
    static QStringList linesOf(const QString& path, bool utf16 = false)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        QString t = utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2)
                          : QString::fromUtf8(b);
        return t.split(QRegularExpression(QStringLiteral("\r?\n")));
    }
    int asked() const { return int(dialogs.asked().size()); }
};

} // namespace

TEST_F(FieldBooks, CheckSheetOpensTheTNSheetInTheSpreadsheetProgram)
{
    window->DropFiles({copy("route.dcfx")});
    const QString args = fakeSpreadsheet();
    dialogs.queue(DialogAnswer::Yes);
    trigger("Xuat8");
    const QString T = dir.filePath(QStringLiteral("routeTN.xle"));
    EXPECT_EQ(lastText(), kOpenQuestion + T);
    EXPECT_EQ(dialogs.asked().back().buttons, platform::DialogButtons::YesNoCancel);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("routeTD.xle"))));
    // The program runs on its own; its arguments come when it has written them.
    const QStringList want{QFileInfo(T).absoluteFilePath(), QString()};
    EXPECT_TRUE(QTest::qWaitFor([&] { return linesOf(args) == want; }, 10000)) << linesOf(args).join('|').toStdString();
    // The page shows the booked data in layout 1.
    EXPECT_TRUE(page->form().RadioGSLTNItem1->isChecked());
    EXPECT_EQ(page->form().sComboBox1->currentIndex(), 0);
    EXPECT_EQ(page->document().TNTCGrid.cell(1, 1), QStringLiteral("2.00"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(FieldBooks, InspectionSheetOrFieldBookByTheNewFormatBox)
{
    window->DropFiles({copy("route.dcfx")});
    const QString args = fakeSpreadsheet();
    const QString T = dir.filePath(QStringLiteral("routeTN.xle"));
    for (bool fieldBook : {true, false}) {
        page->form().sCheckBox4->setChecked(fieldBook);
        dialogs.queue(DialogAnswer::No);
        trigger("Xuat9");
        EXPECT_EQ(lastText(), kOpenQuestion + T);
        const QStringList tn = linesOf(T, true);
        ASSERT_FALSE(tn.isEmpty());
        EXPECT_EQ(tn[0], fieldBook ? QStringLiteral("\t\t\t\t\tSỔ ĐO TRẮC NGANG") : QStringLiteral("\t\tINSPECTION SHEET FOR CROSS-SECTION SURVEY"));
        EXPECT_EQ(page->form().sComboBox1->currentIndex(), 1);
    }
    // Answered No: nothing was started.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(args));
    // A spreadsheet program that is not there: nothing opened, nothing said.
    useSpreadsheet(dir.filePath(QStringLiteral("no such program")));
    dialogs.queue(DialogAnswer::Yes);
    const int before = asked();
    trigger("Xuat9");
    EXPECT_EQ(asked(), before + 1);
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(FieldBooks, UnnamedDocumentLeavesTheCheckSheetsAndTheDc1Alone)
{
    ProfileDocument& d = page->document();
    d.GridTracdoc.setCell(kColTen, 1, QStringLiteral("K1"));
    d.GridTracdoc.setCell(kColLt, 1, QStringLiteral("0"));
    d.GridTracdoc.setCell(kColH, 1, QStringLiteral("10"));
    GetRowValues(d, 1);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    fakeSpreadsheet();
    for (const char* a : {"Xuat8", "Xuat9", "Xuat6"})
        trigger(a);
    EXPECT_EQ(asked(), 0);
    // ".dc2" asks where to write it; cancelled, nothing is written.
    FileRequest request;
    page->fileDialog = [&](const FileRequest& r, bool save) {
        EXPECT_TRUE(save);
        request = r;
        return FileChoice{};
    };
    trigger("Xuat7");
    EXPECT_EQ(request.title, QStringLiteral("Xuất sang định dạng số liệu trắc ngang đo (*.DC2)"));
    QDir::setCurrent(cwd);
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{QStringLiteral("*.xle"), QStringLiteral("*.dc?"), QStringLiteral("*.dpf")},
                                         QDir::Files),
              QStringList{});
    EXPECT_EQ(asked(), 0);
}

TEST_F(FieldBooks, MeasuredExportNamesTheDocumentAndAsksBeforeOverwriting)
{
    window->DropFiles({copy("route.dcfx")});
    trigger("Xuat6");
    const QString dc1 = dir.filePath(QStringLiteral("route.dc1"));
    ASSERT_TRUE(QFileInfo::exists(dc1));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("route.dpf"))));
    EXPECT_EQ(page->document().FileName, dc1);
    EXPECT_EQ(asked(), 0);
    // A second export of layout 1 over it: asked, and No keeps the file.
    QFile::resize(dc1, 3);
    dialogs.queue(DialogAnswer::No);
    trigger("Xuat6");
    EXPECT_EQ(lastText(), OverwriteQuestionText(dc1));
    EXPECT_EQ(QFileInfo(dc1).size(), 3);
}

TEST_F(FieldBooks, OwnMeasuredRowsAreKeptUnlessTheUserReplacesThem)
{
    window->DropFiles({copy("route.dcx3")});
    ProfileDocument& d = page->document();
    ASSERT_FALSE(d.unnamedHeights());
    const StoredRows own = d.ListTDTN[2].LITC;
    ASSERT_EQ(CellOf(own[1], 2), QStringLiteral("1500"));
    // Cancel: nothing written, nothing changed.
    dialogs.queue(DialogAnswer::Cancel);
    trigger("Xuat8");
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("routeTN.xle"))));
    // No: the sheets are written, the document keeps its staff readings.
    dialogs.queue(DialogAnswer::No);
    dialogs.queue(DialogAnswer::No);
    trigger("Xuat8");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("routeTN.xle"))));
    EXPECT_EQ(d.ListTDTN[2].LITC, own);
    EXPECT_EQ(page->form().sComboBox1->currentIndex(), 2);
    EXPECT_EQ(d.TNTCGrid.cell(2, 0), QStringLiteral("Số đọc mia"));
    // Yes: replaced, as asked.
    dialogs.queue(DialogAnswer::Yes);
    dialogs.queue(DialogAnswer::No);
    trigger("Xuat8");
    EXPECT_NE(d.ListTDTN[2].LITC, own);
    EXPECT_EQ(page->form().sComboBox1->currentIndex(), 0);
    EXPECT_EQ(dialogs.unexpected(), 0);
}
