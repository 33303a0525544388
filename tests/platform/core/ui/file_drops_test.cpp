/*
 * Sends hand-made drag and drop events to a window prepared by acceptFileDrops() and collects the
 * path lists its callback receives. A drag is accepted or refused on entering; a drop is accepted
 * at once, but its paths reach the callback later, from the event loop. The tests therefore call
 * processEvents() before they look at the result. The second test sends the events to an editor
 * inside the window instead of to the window itself.
 */
#include "platform/core/ui/file_drops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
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
    // The event keeps a pointer to the mime data and does not own it, so `text` must outlive the
    // event.
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &plain);
    EXPECT_FALSE(plain.isAccepted()) << "a drag without files is refused";

    QMimeData files;
    // A web address between two local files: it must be left out without spoiling the drop, and
    // the other two keep their order.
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
    // One drop makes one call with the whole list, not one call for each file.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (QStringList{QStringLiteral("/số liệu/Lưới A.mb"), QStringLiteral("/d/B.dxf")}));
}

// Files dropped on a part of the window that takes drops of its own (the
// report editor) are the window's: they open, and the editor takes no text.
TEST(FileDrops, FilesDroppedOnAnEditorInsideTheWindowAreTheWindows)
{
    QWidget window;
    auto* editor = new QTextEdit(&window);
    (new QVBoxLayout(&window))->addWidget(editor);
    std::vector<QStringList> drops;
    platform::acceptFileDrops(&window, [&](const QStringList& paths) { drops.push_back(paths); });
    window.show();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/Báo cáo.rtf"))});
    // A QTextEdit receives its drags through the viewport, so events sent to the editor object
    // would not take the path of a real drop.
    QWidget* area = editor->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    QCoreApplication::processEvents();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], QStringList{QStringLiteral("/d/Báo cáo.rtf")});
    // The editor would otherwise insert the file's address as text.
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    // a drag of text inside the window still goes to the editor
    QMimeData text;
    text.setText(QStringLiteral("Lưới A"));
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &plain);
    EXPECT_TRUE(plain.isAccepted());
}
