#include "platform/core/ui/qt_dialogs.h"
#include "platform/core/ui/vietnamese_texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

// A question raised while a window kept on top is open (the input-error
// window) belongs to it, so it is never shown beneath it.
TEST(QuestionOwner, AWindowKeptOnTopOwnsTheQuestion)
{
    QMainWindow main;
    main.show();
    EXPECT_EQ(platform::questionOwner(&main), &main);
    QMainWindow onTop;
    onTop.setWindowFlag(Qt::WindowStaysOnTopHint);
    onTop.show();
    EXPECT_EQ(platform::questionOwner(&main), &onTop);
    onTop.hide();
    EXPECT_EQ(platform::questionOwner(&main), &main);
}

TEST(VietnameseQtTexts, StandardButtonsAndEditMenus)
{
    platform::installVietnameseQtTexts();
    platform::installVietnameseQtTexts(); // once only
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Có"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Không"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Hủy"));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("Đồng ý"));

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().section(u'\t', 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Hoàn tác"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Dán"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Chọn tất cả"))) << texts.join(u'|').toStdString();
    // A text Qt has that we do not translate stays as it is.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "no such text"), QStringLiteral("no such text"));
}
