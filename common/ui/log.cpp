/*
 * Runs the correction of a faulty input file, from showing it with its bad lines marked to giving
 * the saved file back to its reader. ShowRepair and showFileAtLine load FileName into the editor,
 * add the markers and show the window; SaveAndHandBack writes the file, closes the window and
 * calls the handler registered for IdEr. Steps that would discard edits at the user's wish first
 * go through CheckFileSave, which leaves by an exception on Cancel, so the code after it does not
 * run. Message mode borrows the same editor, and closing the window puts the repair layout back.
 */
#include "log.h"

#include "amemo.h"
#include "code_editor.h"
#include "ui_log.h"

#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <map>

TLog* Log = nullptr;

namespace {

const QString kCaptionPrefix = QStringLiteral("BRELKO VERSION 2019 - ");
const QString kSaveHint = QStringLiteral("Ghi lại sửa chữa");

// A static inside a function exists from its first use, so handlers can be registered before any
// window is created. The table is shared by all windows of the class.
std::map<int, TLog::RereadHandler>& rereadHandlers()
{
    static std::map<int, TLog::RereadHandler> handlers;
    return handlers;
}

} // namespace

// A second handler for the same code replaces the first.
void TLog::setRereadHandler(int code, RereadHandler handler)
{
    if (handler)
        rereadHandlers()[code] = std::move(handler);
    else
        rereadHandlers().erase(code);
}

// The public control pointers are copies of those in ui_, so they are valid only after setupUi and
// as long as the window lives.
TLog::TLog(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::TLog>())
{
    ui_->setupUi(this);
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    sGroupBox1 = ui_->sGroupBox1;
    aMemo1 = ui_->aMemo1;
    sGroupBox2 = ui_->sGroupBox2;
    Editor = ui_->Editor;
    sEdit1 = ui_->sEdit1;
    sBitBtn1 = ui_->sBitBtn1;
    sToolBar1 = ui_->sToolBar1;
    ToolButton5 = ui_->ToolButton5;
    ToolButton7 = ui_->ToolButton7;
    Save = ui_->Save;
    Print = ui_->Print;
    ToolButton4 = ui_->ToolButton4;

    chooseOpenFileName = [this] { return QFileDialog::getOpenFileName(this); };
    chooseSaveFileName = [this] { return QFileDialog::getSaveFileName(this); };

    const QString caption = QStringLiteral("BRELKO");
    // The file actions run inside runGuarded because a failed load or save and a cancelled
    // question end in exceptions, which must not travel through Qt's signal delivery.
    connect(ToolButton5, &QAction::triggered, this, [this, caption] { platform::runGuarded(caption, [this] { NewText(); }); });
    connect(ToolButton7, &QAction::triggered, this, [this, caption] {
        platform::runGuarded(caption, [this] {
            const QString name = chooseOpenFileName ? chooseOpenFileName() : QString();
            if (!name.isEmpty())
                LoadFromFile(name);
        });
    });
    connect(Save, &QAction::triggered, this, [this, caption] { platform::runGuarded(caption, [this] { SaveAndHandBack(); }); });
    connect(Print, &QAction::triggered, this, [this] {
        QPrinter printer;
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            Editor->print(&printer);
    });
    connect(ToolButton4, &QAction::triggered, this, [this, caption] { platform::runGuarded(caption, [this] { ClearAll(); }); });
    connect(ui_->Copy, &QAction::triggered, Editor, &QPlainTextEdit::copy);
    connect(ui_->Paste, &QAction::triggered, Editor, &QPlainTextEdit::paste);
    connect(ui_->Cut, &QAction::triggered, Editor, &QPlainTextEdit::cut);
    connect(ui_->Undo, &QAction::triggered, Editor, &QPlainTextEdit::undo);

    connect(sBitBtn1, &QPushButton::clicked, this, &TLog::GotoTypedLine);
    // Fires on Enter and when the box loses focus, so a click on the button can run the jump
    // twice; the second lands on the same line.
    connect(sEdit1, &QLineEdit::editingFinished, this, &TLog::GotoTypedLine);
    sEdit1->installEventFilter(this);

    // The first window built becomes the global one; later ones leave it alone.
    if (!Log)
        Log = this;
}

// Each global pointer is cleared only if it names this window, so destroying a second window does
// not unhook the first.
TLog::~TLog()
{
    if (Log == this)
        Log = nullptr;
    if (inputErrorWindow() == this)
        installInputErrorWindow(nullptr);
}

bool TLog::eventFilter(QObject* watched, QEvent* event)
{
    // The space bar also jumps, as Enter does.
    if (watched == sEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        GotoTypedLine();
        // Swallows the key, so no blank gets into the number.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TLog::Highlight(int value)
{
    Editor->gotoLine(value);
}

void TLog::setCaptionFor(const QString& name) { setWindowTitle(kCaptionPrefix + name); }

// A file is edited line by line as it stands; messages wrap, so none is cut
// at the window's edge, and they are no document: the window's file (that of
// an earlier reader) is never written with them.
void TLog::showAsFile()
{
    Editor->setReadOnly(false);
    Editor->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TLog::LoadF()
{
    // Needed first, because ShowMessages may have left the editor read-only and wrapped.
    showAsFile();
    Editor->clearAll();
    QString error;
    if (!Editor->loadFile(FileName, &error))
        platform::fail(error);
    setCaptionFor(FileName);
}

void TLog::LoadFromFile(const QString& fN)
{
    if (!QFileInfo(fN).isFile())
        return;
    // Must come before anything is changed: Cancel leaves from here with the old text in place,
    // and Yes still needs the old FileName to save under.
    CheckFileSave();
    QString error;
    showAsFile();
    Editor->clearAll();
    if (!Editor->loadFile(fN, &error))
        platform::fail(error);
    FileName = fN;
    // A file opened here is not the one a reader stopped on.
    IdEr = 0;
    setCaptionFor(FileName);
    sGroupBox1->hide();
    sGroupBox2->setTitle(FileName);
}

void TLog::SaveToFile()
{
    if (FileName.isEmpty()) {
        const QString name = chooseSaveFileName ? chooseSaveFileName() : QString();
        // Without a name nothing is written, and the exception also stops the caller, be it a
        // hand-back, a new text or a close.
        if (name.isEmpty())
            platform::abandon();
        FileName = name;
    }
    QString error;
    if (!Editor->saveFile(FileName, &error))
        platform::fail(error);
    setCaptionFor(FileName);
}

void TLog::CheckFileSave()
{
    if (!Editor->document()->isModified())
        return;
    // The question names the file the answer writes, or says there is none yet.
    const QString text = FileName.isEmpty()
                             ? QStringLiteral("Văn bản chưa có tên tệp tin, lưu thay đổi vào một tệp tin mới?")
                             : QStringLiteral("Lưu thay đổi vào tệp tin %1?").arg(FileName);
    const auto answer = platform::askQuestion(QStringLiteral("Xác nhận"), text, platform::DialogButtons::YesNoCancel);
    if (answer == platform::DialogAnswer::Cancel)
        platform::abandon();
    // If this save fails or is cancelled, its exception passes on to the caller, so the edits are
    // not discarded.
    if (answer == platform::DialogAnswer::Yes)
        SaveToFile();
    else
        // The answer holds until the next edit: closing the program does
        // not ask the same question again.
        Editor->document()->setModified(false);
}

// Saving comes first, so a failed write keeps the window open and calls no handler. The code, the
// file name and the handler are copied before close(), because closing runs other code and IdEr is
// reset. With code 72 the file is saved, IdEr becomes 0, the window closes without a question
// since nothing is modified any more, and then the handler gets the file name.
void TLog::SaveAndHandBack()
{
    SaveToFile();
    const int code = IdEr;
    const QString file = FileName;
    auto handler = [code] {
        // Uses find because operator[] would add an empty entry for an unknown code.
        auto it = rereadHandlers().find(code);
        return it == rereadHandlers().end() ? RereadHandler() : it->second;
    }();
    switch (code) {
    case 71:
    case 72:
        IdEr = 0;
        close();
        break;
    case 73:
        IdEr = 0;
        close();
        hide();
        break;
    case 11:
        // The plane page keeps its code: its re-read may stop on the same file again.
        close();
        break;
    default:
        return; // nothing to hand back; the window stays open
    }
    // Empty when no page has registered the code; the file is then saved and the window closed,
    // with nothing to re-read it. After a modal show, the handler runs before the waiting call
    // returns.
    if (handler)
        handler(file);
}

void TLog::NewText()
{
    CheckFileSave();
    showAsFile();
    Editor->clearAll();
    FileName.clear();
    IdEr = 0;
    setWindowTitle(kCaptionPrefix + QStringLiteral("New"));
}

// Besides emptying both panes, brings back the message pane and the title that LoadFromFile
// replaced.
void TLog::ClearAll()
{
    CheckFileSave();
    showAsFile();
    Editor->clearAll();
    aMemo1->clear();
    aMemo1->document()->setModified(false);
    FileName.clear();
    IdEr = 0;
    sGroupBox1->show();
    sGroupBox2->setTitle(QStringLiteral("Bản sửa chữa lỗi"));
}

// Typing 12 goes to index 11. Empty text, words, 0 and negative numbers are ignored and the focus
// stays where it is.
void TLog::GotoTypedLine()
{
    bool ok = false;
    const int64_t n = platform::parseInt(sEdit1->text().trimmed(), &ok);
    if (!ok || n <= 0)
        return;
    Highlight(int(n - 1));
    Editor->setFocus();
}

// A message ending in "dòng: 15" gives 14. The last "g:" counts, so an earlier one in the same
// message is passed over. The result keeps the order of the messages and any duplicates.
QList<int> TLog::markedLinesFromMessages(const QStringList& messages)
{
    QList<int> lines;
    for (const QString& raw : messages) {
        const QString m = raw.trimmed();
        if (m.isEmpty() || !m.back().isDigit())
            continue;
        const int at = m.lastIndexOf(QLatin1String("g:"));
        if (at < 0)
            continue;
        bool ok = false;
        const int64_t n = platform::parseInt(QStringView(m).mid(at + 2).trimmed(), &ok);
        if (ok && n > 0)
            lines.push_back(int(n - 1));
    }
    return lines;
}

// The mode is not stored but read from the panes. isHidden asks for a pane's own state, so closing
// the window does not alter the answer as it would with isVisible.
bool TLog::isRepairMode() const { return !sGroupBox1->isHidden() && !sToolBar1->isHidden(); }

void TLog::showWindow(bool modal)
{
    // A minimized window still counts as visible, and showNormal brings it back.
    if (isVisible())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (modal) {
        // Waits in a nested event loop until closed() is emitted. A close the user cancels emits
        // nothing, so the wait goes on.
        QEventLoop loop;
        connect(this, &TLog::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void TLog::ShowRepair(bool modal)
{
    Editor->clearMarkers();
    // Replaces the text, so the markers have to be added after it.
    LoadF();
    const QList<int> lines = markedLinesFromMessages(aMemo1->lines());
    for (int line : lines)
        Editor->addMarker(line);
    if (!lines.isEmpty())
        Highlight(lines.first());
    showWindow(modal);
}

void TLog::ShowMessages(const QStringList& messages)
{
    sGroupBox1->hide();
    sEdit1->hide();
    sBitBtn1->hide();
    sToolBar1->hide();
    // showEvent looks for the start of this title to tell that the window must not be moved beside
    // the main one; change both together.
    sGroupBox2->setTitle(QStringLiteral("THÔNG BÁO LỖI"));
    sGroupBox2->setAlignment(Qt::AlignHCenter);
    Editor->clearAll();
    Editor->setPlainText(messages.join(QLatin1Char('\n')));
    Editor->document()->setModified(false);
    Editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Editor->setReadOnly(true);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    showWindow(false);
}

// Here line counts from 1 and the editor from 0, so 12 marks index 11. FileName has to be set
// before LoadF, which reads it.
void TLog::showFileAtLine(const QString& fileName, int line, const QString& marker, bool modal)
{
    FileName = fileName;
    if (!marker.isEmpty())
        aMemo1->appendPlainText(marker);
    Editor->clearMarkers();
    LoadF();
    Editor->addMarker(line - 1);
    Highlight(line - 1);
    showWindow(modal);
}

void TLog::addMessages(const QStringList& messages)
{
    for (const QString& m : messages)
        aMemo1->appendPlainText(m);
}

void TLog::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Placed once, so a position the user chooses later is kept. With the main window at 100, 50
    // and a page control 120 high, it goes to 280, 205.
    if (!placed_ && parentWidget() && !ui_->sGroupBox2->title().contains(QLatin1String("THÔNG BÁO"))) {
        // Below the main window's page control, clear of its page list.
        placed_ = true;
        const QWidget* main = parentWidget()->window();
        const QWidget* pages = main->findChild<QWidget*>(QStringLiteral("sPageControl1"));
        const int pagesHeight = pages ? pages->height() : 0;
        move(main->x() + 180, main->y() + pagesHeight + 35);
    }
    // Size, gutter width and title are set again on each show, since the mode may have changed in
    // between.
    if (isRepairMode()) {
        resize(900, 600);
        Editor->setGutterWidth(80);
        setCaptionFor(FileName);
    } else {
        setWindowTitle(QString());
        resize(700, 500);
        Editor->setGutterWidth(30);
    }
    Editor->setFocus();
}

// Undoes what ShowMessages and LoadFromFile hid or renamed. The editor's read-only state and
// wrapping are left to showAsFile at the next load.
void TLog::restoreRepairLayout()
{
    Save->setToolTip(kSaveHint);
    sGroupBox1->show();
    sBitBtn1->show();
    sEdit1->show();
    sToolBar1->show();
    sGroupBox2->setAlignment(Qt::AlignRight);
    sGroupBox1->setTitle(QStringLiteral("Thông báo lỗi"));
    sGroupBox2->setTitle(QStringLiteral("Bản sửa chữa lỗi"));
}

void TLog::closeEvent(QCloseEvent* event)
{
    const auto result = platform::runGuarded(QStringLiteral("BRELKO"), [this] { CheckFileSave(); });
    // Cancel or a failed save keeps the window open with its text.
    if (result != platform::GuardResult::Completed) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    restoreRepairLayout();
    // Comes last, so whoever waits for it finds the window in its repair layout again.
    Q_EMIT closed();
}
