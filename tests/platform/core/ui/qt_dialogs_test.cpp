/*
 * Checks the widgets side of the dialogs: who owns a question, which button Enter presses, how
 * windows are fitted to a screen area, and whether Qt's own dialogs read in Vietnamese. Questions
 * block while they are open, so the tests queue a timer first and inspect or answer the box from
 * inside its own event loop. The fitting tests pass in a fixed area, which makes them independent
 * of the real screen. The translation tests install the texts before building a dialog, then
 * collect what it shows and look for leftover English words.
 */
#include "platform/core/ui/qt_dialogs.h"
#include "platform/core/ui/vietnamese_texts.h"
#include "platform/core/ui/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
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
    // The flag is set before show(), because changing window flags on a visible widget hides it.
    onTop.setWindowFlag(Qt::WindowStaysOnTopHint);
    onTop.show();
    EXPECT_EQ(platform::questionOwner(&main), &onTop);
    // Once the window is hidden the answer goes back to the main window, so the owner has to be
    // worked out at each call and not remembered.
    onTop.hide();
    EXPECT_EQ(platform::questionOwner(&main), &main);
    // a tool window kept on top over the main window (the common-point table) too
    QWidget tool(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    // Unlike the window above, this one has the main window as its parent, so the owner may be a
    // child of the window that was asked about.
    tool.show();
    EXPECT_EQ(platform::questionOwner(&main), &tool);
    tool.hide();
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
    // createStandardContextMenu() hands the menu over to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // Edit menus put the shortcut after a tab in the action's text. Keeping the part before the
    // tab leaves the translated words, with their & mark, to compare.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().section(u'\t', 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("&Hoàn tác"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Dán"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Chọn tất cả"))) << texts.join(u'|').toStdString();
    // A text Qt has that we do not translate stays as it is.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "no such text"), QStringLiteral("no such text"));
}

// A dialog taller or wider than the screen's free area, or placed beyond it,
// comes back inside it, title bar included; one that fits keeps its place.
TEST(WindowFit, ADialogComesInsideTheScreensFreeArea)
{
    const QRect area(0, 0, 910, 512);
    struct Case {
        const char* what;
        QRect placed;      // the client area as the dialog put itself
        QSize least;       // its contents' minimum
    };
    // The first row is a 560x640 dialog centred on a 910x512 area: (910 - 560) / 2 = 175 and (512
    // - 640) / 2 = -64, which puts its title bar above the screen. Its minimum height of 200 lets
    // it shrink. The last row cannot shrink far enough, since its minimum of 600 exceeds 512.
    const Case cases[] = {
        {"taller than the screen, centred", QRect(175, -64, 560, 640), QSize(300, 200)},
        {"beyond the right and bottom edges", QRect(700, 400, 400, 300), QSize(100, 100)},
        {"above and left of the screen", QRect(-50, -20, 300, 200), QSize(100, 100)},
        {"fits where it is", QRect(100, 100, 300, 200), QSize(100, 100)},
        {"its minimum is taller than the screen", QRect(100, 0, 400, 700), QSize(300, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        dialog.setMinimumSize(c.least);
        // setGeometry() places the client area without title bar or borders, so the frame margins
        // are added before comparing with the screen area.
        dialog.setGeometry(c.placed);
        platform::fitWindowInto(&dialog, area);
        const QMargins frame = platform::windowFrameMargins(&dialog);
        const QRect client = dialog.geometry();
        const QRect framed = client.marginsAdded(frame);
        EXPECT_GE(framed.top(), area.top());
        EXPECT_GE(framed.left(), area.left());
        // A full fit can be demanded only when the minimum height and the frame together fit the
        // area. Otherwise the dialog shrinks to its minimum, from 700 to 600 in the last row, and
        // what is left over hangs out at the bottom.
        if (c.least.height() + frame.top() + frame.bottom() <= area.height()) {
            EXPECT_TRUE(area.contains(framed)) << framed.x() << "," << framed.y() << " " << framed.width() << "x"
                                               << framed.height();
        } else {
            EXPECT_EQ(framed.top(), area.top());   // the title bar stays reachable
            EXPECT_EQ(client.height(), c.least.height());
        }
        // The frame counts here too: a client area that fits while its title bar does not is
        // allowed to move.
        if (area.contains(c.placed.marginsAdded(frame))) {
            EXPECT_EQ(client, c.placed);
        }
    }
}

// A form whose contents cannot fit the screen shows them in a scroll area,
// its row of buttons below it and in sight, however the form is laid out;
// one that fits keeps its contents as they are.
TEST(WindowFit, AFormTooTallForTheScreenScrollsWithItsButtonsInSight)
{
    const QRect area(0, 0, 910, 512);
    enum Kind { BoxWithButtonBox, GridWithButtonRow, BodyWidget, ButtonsBeside, PlacedControls, Fits };
    struct Case {
        const char* what;
        Kind kind;
        bool scrolled;
        bool buttonsOutside;   // the buttons stand below the scroll area
    };
    // `buttonsOutside` is false for two different reasons: controls placed by hand scroll along
    // with their buttons, and a form that fits has no scroll area at all.
    const Case cases[] = {
        {"a column ending in a button box", BoxWithButtonBox, true, true},
        {"a grid whose last row is the buttons", GridWithButtonRow, true, true},
        {"the controls on a body widget", BodyWidget, true, true},
        {"a wide row ending in a column of buttons", ButtonsBeside, true, true},
        {"controls placed without a layout", PlacedControls, true, false},
        {"a form that fits", Fits, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        // Sixty choices overflow the 512 pixels of height, or the width when they stand side by
        // side; three fit easily.
        const int choices = c.kind == Fits ? 3 : 60;
        QList<QPushButton*> buttons;
        // Records the buttons as it builds them, so the checks below can follow them wherever
        // fitting moves them. The layout it returns has no parent until the caller adds it to
        // another one.
        const auto row = [&](QWidget* parent) {
            auto* l = new QHBoxLayout;
            l->addStretch();
            for (const char* t : {"Đồng ý", "Hủy"}) {
                buttons << new QPushButton(QString::fromUtf8(t), parent);
                l->addWidget(buttons.back());
            }
            return l;
        };
        if (c.kind == BoxWithButtonBox || c.kind == Fits) {
            auto* v = new QVBoxLayout(&dialog);
            for (int i = 0; i < choices; ++i)
                v->addWidget(new QCheckBox(QStringLiteral("Lựa chọn %1").arg(i)));
            auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            v->addWidget(box);
            // The button box creates its own buttons, so they are fetched from it instead of being
            // recorded during building.
            buttons = box->findChildren<QPushButton*>();
        } else if (c.kind == GridWithButtonRow || c.kind == BodyWidget) {
            QWidget* host = &dialog;
            if (c.kind == BodyWidget) {
                auto* v = new QVBoxLayout(&dialog);
                // The host starts without a parent and gets one when the layout takes it in. The
                // dialog's own layout then holds a single widget, and the row of buttons lies one
                // level deeper.
                host = new QWidget;
                v->addWidget(host);
            }
            auto* g = new QGridLayout(host);
            for (int i = 0; i < choices; ++i)
                g->addWidget(new QCheckBox(QStringLiteral("Lựa chọn %1").arg(i)), i / 2, i % 2);
            // With 60 choices in two columns, rows 0 to 29 are taken, so the buttons go in row 30
            // and span both columns.
            g->addLayout(row(host), choices / 2, 0, 1, 2);
        } else if (c.kind == ButtonsBeside) {
            auto* h = new QHBoxLayout(&dialog);
            // 60 / 4 = 15 check boxes in one row make this form too wide rather than too tall.
            for (int i = 0; i < choices / 4; ++i)
                h->addWidget(new QCheckBox(QStringLiteral("Lựa chọn số %1").arg(i)));
            auto* column = new QVBoxLayout;
            buttons << new QPushButton(QStringLiteral("Chạy"));
            column->addWidget(buttons.back());
            // The label makes the last column more than a plain list of buttons, and its button
            // must still be kept in sight.
            column->addWidget(new QLabel(QStringLiteral("Sẵn sàng")));
            h->addLayout(column);
        } else {
            // Each control is 24 pixels below the one before. The last check box starts at 8 + 24
            // * 59 = 1424, the buttons at 1448, and the dialog is given a height of 24 * 60 + 40 =
            // 1480.
            for (int i = 0; i < choices; ++i)
                (new QCheckBox(QStringLiteral("Lựa chọn %1").arg(i), &dialog))->setGeometry(8, 8 + 24 * i, 200, 22);
            for (int i = 0; i < 2; ++i) {
                buttons << new QPushButton(QStringLiteral("Nút"), &dialog);
                buttons.back()->setGeometry(8 + 90 * i, 8 + 24 * choices, 80, 24);
            }
            dialog.resize(300, 24 * choices + 40);
        }
        // adjustSize() takes the size from the layout. A form without a layout gets its intended
        // size set again afterwards.
        dialog.adjustSize();
        if (c.kind == PlacedControls)
            dialog.resize(300, 24 * choices + 40);
        dialog.move(100, 0);
        // The result tells whether the contents were moved into a scroll area.
        EXPECT_EQ(platform::fitWindowContentsInto(&dialog, area), c.scrolled);
        dialog.show();
        // Layouts settle while events are handled, so positions are read after this call.
        QApplication::processEvents();
        const QRect framed = dialog.geometry().marginsAdded(platform::windowFrameMargins(&dialog));
        EXPECT_TRUE(area.contains(framed)) << framed.width() << "x" << framed.height();
        auto* scroll = dialog.findChild<QScrollArea*>();
        EXPECT_EQ(scroll != nullptr, c.scrolled);
        ASSERT_FALSE(buttons.isEmpty());
        for (QPushButton* b : buttons) {
            // Fitting may give a button a new parent, but it must stay in this dialog and not be
            // lost or left in a window of its own.
            EXPECT_EQ(b->window(), &dialog);
            EXPECT_TRUE(b->isVisible());
            // A button on the scrolled page may lie out of sight until the user scrolls, so just
            // the buttons outside the page have to be within the dialog's rectangle.
            const bool onPage = scroll && scroll->widget()->isAncestorOf(b);
            EXPECT_EQ(!onPage && c.scrolled, c.buttonsOutside);
            if (!onPage) {
                EXPECT_TRUE(dialog.rect().contains(QRect(b->mapTo(&dialog, QPoint()), b->size())));
            }
        }
        // Once is enough: the next showing only fits the window.
        EXPECT_FALSE(platform::fitWindowContentsInto(&dialog, area));
    }
}

// A question's box is wide enough for its title to stand whole in the
// title bar.
TEST(QtDialogs, AQuestionsBoxIsWideEnoughForItsTitle)
{
    QMainWindow main;
    main.resize(900, 500);
    main.show();
    platform::QtDialogs dialogs(&main);
    const QString title = QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG - Số liệu khảo sát");
    int width = 0, needed = 0;
    // ask() does not return until the box closes, so this is queued beforehand and runs inside the
    // box's event loop, when the box is the active modal widget. done() then closes it and lets
    // ask() return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = platform::titleBarWidth(box, title);
        box->done(QMessageBox::Ok);
    });
    dialogs.ask(title, QStringLiteral("Có."), platform::DialogButtons::Ok, platform::DialogIcon::Information);
    // The width needed must exceed that of the bare title text, because the title bar needs room
    // for more than the words. Without this check the next one could pass on too small a measure.
    EXPECT_GT(needed, QFontMetrics(main.font()).horizontalAdvance(title));
    EXPECT_GE(width, needed);
}

// A text that tells which button to press names the buttons the box shows
// (Có, Không, Đồng ý, Hủy), however it names them; the rest of it, point and
// file names included, stays as it is.
TEST(QtDialogs, ATextNamesTheButtonsTheBoxShows)
{
    // In these rows a button's name is replaced after a word for pressing or choosing, inside
    // brackets or quotes, or before a colon at the start of a line, and YES counts like Yes. The
    // last two rows show the limits: "NO1", the path with OK and No in it, and the bare "No" after
    // the word for point stay. Double blanks and line ends are kept too.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Xóa toàn bộ các đối tượng đã tạo  \"thực hiện ấn Yes, không ấn No\"?",
         "Xóa toàn bộ các đối tượng đã tạo  \"thực hiện ấn Có, không ấn Không\"?"},
        {"Bảng tên góc hoặc Bảng tên cạnh không trống rỗng  \"Xóa dữ liệu và tiếp tục tạo đồ hình ấn [OK] hoặc thoát ấn "
         "[Cancel]\"?",
         "Bảng tên góc hoặc Bảng tên cạnh không trống rỗng  \"Xóa dữ liệu và tiếp tục tạo đồ hình ấn [Đồng ý] hoặc thoát "
         "ấn [Hủy]\"?"},
        {"Đặt mặc định = 5\": Ấn Yes; hay đặt lại: Ấn No", "Đặt mặc định = 5\": Ấn Có; hay đặt lại: Ấn Không"},
        {" Ấn YES: tiếp tục và mặc định mH = 0; hoặc ấn No: dừng để xem và sửa",
         " Ấn Có: tiếp tục và mặc định mH = 0; hoặc ấn Không: dừng để xem và sửa"},
        {"Có đổi định dạng[Yes]; hoặc tiếp tục [No]", "Có đổi định dạng[Có]; hoặc tiếp tục [Không]"},
        {"1. Đặt lại kinh tuyến trục chọn <Yes>\n2. Nếu kinh tuyến trục đúng tiếp tục chọn <No>",
         "1. Đặt lại kinh tuyến trục chọn <Có>\n2. Nếu kinh tuyến trục đúng tiếp tục chọn <Không>"},
        {"Sắp xếp lại các cọc theo lý trình tăng dần ấn \"Yes\", hoặc ấn \"No\" mở trình",
         "Sắp xếp lại các cọc theo lý trình tăng dần ấn \"Có\", hoặc ấn \"Không\" mở trình"},
        {"A -> B -> N ?\n\nYes:       Cùng chiều kim đồng hồ.\nNo:       Ngược chiều kim đồng hồ.\nCancel: Dừng tính.",
         "A -> B -> N ?\n\nCó:       Cùng chiều kim đồng hồ.\nKhông:       Ngược chiều kim đồng hồ.\nHủy: Dừng tính."},
        {"Tuyến đơn không cần tạo tuyến khép \"OK thoát\"?", "Tuyến đơn không cần tạo tuyến khép \"Đồng ý thoát\"?"},
        // names of points and files, and words that only look like a button's, stay
        {"Điểm: NO1 , chưa tính được; tệp [D:/OK/No.mb]", "Điểm: NO1 , chưa tính được; tệp [D:/OK/No.mb]"},
        {"Tính tọa độ điểm No và Yes2", "Tính tọa độ điểm No và Yes2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::nameShownButtons(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;

    // the box itself shows it so
    QMainWindow main;
    main.show();
    platform::QtDialogs dialogs(&main);
    QString shown;
    // The text is read while the box is open, since the box is out of reach once ask() has
    // returned.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->done(QMessageBox::Yes);
    });
    dialogs.ask(QStringLiteral("BRELKO"), QStringLiteral("Tiếp tục ấn Yes, dừng ấn No"), platform::DialogButtons::YesNo,
                platform::DialogIcon::Question);
    EXPECT_EQ(shown, QStringLiteral("Tiếp tục ấn Có, dừng ấn Không"));
}

// Enter answers a question with its preselected button: "Không" where Yes
// deletes or overwrites; a question that names none keeps Qt's own choice.
TEST(QtDialogs, EnterPressesThePreselectedButton)
{
    QMainWindow main;
    main.show();
    platform::QtDialogs dialogs(&main);
    // Has to be called before each question, because the question blocks: the queued key press
    // arrives once the box is up. The key goes to the box and not to one of its buttons, so the
    // box's default button decides the answer.
    const auto enter = [] {
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
    };
    enter();
    EXPECT_EQ(dialogs.askPreselected(QStringLiteral("X"), QStringLiteral("Xóa các tệp?"), platform::DialogButtons::YesNo,
                                     platform::DialogIcon::Question, platform::DialogAnswer::No),
              platform::DialogAnswer::No);
    enter();
    // The preselected button can be the third one, not just Yes or No.
    EXPECT_EQ(dialogs.askPreselected(QStringLiteral("X"), QStringLiteral("Ghi?"), platform::DialogButtons::YesNoCancel,
                                     platform::DialogIcon::Question, platform::DialogAnswer::Cancel),
              platform::DialogAnswer::Cancel);
    enter();
    EXPECT_EQ(dialogs.ask(QStringLiteral("X"), QStringLiteral("Tiếp tục?"), platform::DialogButtons::YesNo, platform::DialogIcon::Question),
              platform::DialogAnswer::Yes);
}

// The file dialog's kind and date columns read in Vietnamese, its sizes keep
// the "." decimals, and the folder it opened in stays.
TEST(VietnameseQtTexts, TheFileDialogsKindAndDateColumns)
{
    struct Case {
        const char* file;
        const char* kind;
    };
    // The extension is matched whatever its case, as "RTF" shows. One without a name of its own is
    // shown in capitals, so tram.dat gives "Tệp DAT", and a file without an extension is just
    // "Tệp".
    const Case kinds[] = {{"so_lieu.txt", "Tệp văn bản"}, {"Bao cao.RTF", "Tài liệu RTF"}, {"ban_ve.dxf", "Bản vẽ DXF"},
                          {"tram.dat", "Tệp DAT"},        {"README", "Tệp"}};
    QTemporaryDir dir;
    for (const Case& c : kinds) {
        QFile f(dir.filePath(QString::fromUtf8(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1500 bytes are 1500 / 1024 = 1.46 KB, which the size column below must show as "1.5 KB".
        f.write(QByteArray(1500, 'x'));
        f.close();
        EXPECT_EQ(platform::fileKindName(QFileInfo(f.fileName())), QString::fromUtf8(c.kind)) << c.file;
    }
    EXPECT_EQ(platform::fileKindName(QFileInfo(dir.path())), QStringLiteral("Thư mục"));
    // The day comes first and the 25 seconds are dropped, not rounded.
    EXPECT_EQ(platform::fileDateText(QDateTime(QDate(2026, 12, 8), QTime(6, 1, 25))), QStringLiteral("08/12/2026 06:01"));

    platform::installVietnameseQtTexts();
    QFileDialog dialog(nullptr, QStringLiteral("Mở tệp"), dir.path());
    // The checks below look inside the dialog's widgets, which a native dialog would not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    QModelIndex row;
    // Qt's file model reads the folder in the background, so the row appears some time after
    // show(). The loop waits up to 200 times 5 ms, handles events so that the results can arrive,
    // and asks for the root index afresh each time because it can change during loading.
    for (int wait = 0; wait < 200 && !row.isValid(); ++wait) {
        QThread::msleep(5);
        QApplication::processEvents();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < model->rowCount(root); ++r)
            if (model->index(r, 0, root).data().toString() == QStringLiteral("so_lieu.txt"))
                row = model->index(r, 0, root);
    }
    ASSERT_TRUE(row.isValid());
    // The columns are name 0, size 1, kind 2 and date 3.
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("Tệp văn bản"));
    const QString date = row.siblingAtColumn(3).data().toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(date).hasMatch())
        << date.toStdString();
    EXPECT_EQ(row.siblingAtColumn(1).data().toString(), QStringLiteral("1.5 KB"));
    // The unit changes at 1024: 1023 is still plain bytes and 1024 is "1.0 KB". The last value,
    // one byte over 15 MB, is shown without a decimal.
    for (const auto& [bytes, text] : {std::pair<qint64, const char*>{0, "0 byte"}, {1023, "1023 byte"}, {1024, "1.0 KB"},
                                      {15 * 1024 * 1024 + 1, "15 MB"}})
        EXPECT_EQ(platform::fileSizeText(bytes), QString::fromLatin1(text));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Ngày sửa"));
}

namespace {

// Every text a user reads in `root` and its children: titles, labels,
// buttons, group boxes, tabs, the items of lists, actions and their tips.
QStringList shownTexts(QWidget* root)
{
    QStringList out;
    // The & marks are removed so that a mnemonic inside a word cannot hide that word from a
    // search, and blank texts are dropped.
    const auto add = [&](const QString& t) {
        QString plain = t;
        plain.remove(QLatin1Char('&'));
        if (!plain.trimmed().isEmpty())
            out << plain;
    };
    // findChildren() does not include the widget it is called on, so the root is put in front.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // Window titles are taken before the visibility test, so the title of a hidden child
        // window is checked as well.
        if (w->isWindow())
            add(w->windowTitle());
        // Asks whether the widget would show if `root` did. Parts that are folded away are
        // skipped, so a test must open them before it collects texts.
        if (!w->isVisibleTo(root) && w != root)
            continue;
        add(w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g->title());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i));
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        // Actions are read apart from the widget's own text, since menus and toolbars may show
        // them where no label or button carries the words.
        for (QAction* a : w->actions()) {
            add(a->text());
            add(a->toolTip());
        }
    }
    return out;
}

// The English words of Qt's own dialogs; a text holding one is untranslated.
QStringList englishIn(const QStringList& texts)
{
    // Whole words are matched, with capitals as written. The Unicode option makes accented letters
    // count as part of a word; without it an English word could seem to end in the middle of a
    // Vietnamese one.
    static const QRegularExpression word(QStringLiteral(
        "\\b(Print|Printer|Properties|Preview|Page|Pages|Copies|Collate|Reverse|Options?|Output|Settings|Color|"
        "Grayscale|Duplex|Selection|Current|Paper|Margins?|Orientation|Portrait|Landscape|Width|Height|Layout|"
        "Location|Name|Type|File|Files|Folder|Directory|Look|Open|Save|Cancel|Close|Back|Forward|Parent|Detail|"
        "List|View|New|Zoom|First|Last|Next|Previous|Fit|Export|Setup|Show|Even|Odd|All|Local|Write|Automatic|"
        "Advanced|Job)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList english;
    for (const QString& t : texts)
        if (word.match(t).hasMatch())
            english << t;
    english.removeDuplicates();
    return english;
}

} // namespace

// Qt ships no Vietnamese of its own (Debian's Qt translations have none for
// Vietnamese): every text of its print dialog, its page set-up, the print
// preview and the file dialog reads in Vietnamese.
TEST(VietnameseQtTexts, ThePrintAndFileDialogsReadInVietnamese)
{
    platform::installVietnameseQtTexts();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file in the temporary folder gives the dialogs a printer to work on even
    // where none is set up.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("a.pdf")));
    QPrintDialog print(&printer);
    print.show();
    QApplication::processEvents();
    // the options half of the dialog, shown
    for (QPushButton* b : print.findChildren<QPushButton*>())
        if (b->text().contains(QStringLiteral("Tùy chọn")))
            b->click();
    // The click above unfolds the options, and their widgets must be visible before shownTexts()
    // will count them.
    QApplication::processEvents();
    QStringList texts = shownTexts(&print);
    // Proves that texts were really collected: an empty list would also hold no English words.
    EXPECT_TRUE(texts.contains(QStringLiteral("In"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(englishIn(texts).isEmpty()) << englishIn(texts).join(u'|').toStdString();
    print.hide();

    QPageSetupDialog setup(&printer);
    setup.show();
    QApplication::processEvents();
    texts = shownTexts(&setup);
    EXPECT_TRUE(texts.contains(QStringLiteral("Khổ giấy:"))) << texts.join(u'|').toStdString();
    // paper sizes: the series by their names, envelopes and one's own size in words
    EXPECT_TRUE(texts.contains(QStringLiteral("A4")));
    // This is an entry of the paper size list. shownTexts() reads every entry of a combo box, so
    // the list need not be opened.
    EXPECT_TRUE(texts.contains(QStringLiteral("Phong bì C5"))) << texts.join(u'|').toStdString();
    // "Envelope" is not among the words englishIn() looks for, so it gets a check of its own.
    EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("Envelope")));
    EXPECT_TRUE(englishIn(texts).isEmpty()) << englishIn(texts).join(u'|').toStdString();
    setup.hide();

    QPrintPreviewDialog preview(&printer);
    preview.show();
    QApplication::processEvents();
    texts = shownTexts(&preview);
    EXPECT_TRUE(englishIn(texts).isEmpty()) << englishIn(texts).join(u'|').toStdString();
    preview.hide();

    QFileDialog files(nullptr, QStringLiteral("Mở tệp"), dir.path());
    // Qt's own dialog is asked for because shownTexts() can read just the texts of Qt widgets.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    QApplication::processEvents();
    texts = shownTexts(&files);
    EXPECT_TRUE(englishIn(texts).isEmpty()) << englishIn(texts).join(u'|').toStdString();
}
