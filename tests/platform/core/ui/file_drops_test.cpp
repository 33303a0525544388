#include "platform/core/ui/file_drops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

TEST(FileDrops, LocalFilesArriveAfterTheDropHasEnded)
{
    QWidget window;
    std::vector<QStringList> drops;
    platform::acceptFileDrops(&window, [&](const QStringList& paths) { drops.push_back(paths); });
    EXPECT_TRUE(window.acceptDrops());

    QMimeData text;
    text.setText(QStringLiteral("Lưới A"));
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &plain);
    EXPECT_FALSE(plain.isAccepted()) << "a drag without files is refused";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/số liệu/Lưới A.mb")), QUrl(QStringLiteral("https://example.org/b.mb")),
                   QUrl::fromLocalFile(QStringLiteral("/d/B.dxf"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(drops.empty()) << "nothing is read while the drop is still going on";
    QCoreApplication::processEvents();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (QStringList{QStringLiteral("/số liệu/Lưới A.mb"), QStringLiteral("/d/B.dxf")}));
}
