/*
 * Holds one rich-text document with its paged view, rulers and thumbnails, and carries out the
 * editing, file, table, find and printing commands on it. The view's text item owns the caret: a
 * command takes a copy through cursor(), edits with it and usually hands it back with setCursor(),
 * which also calls announce() to publish the new state. Edits raise contentsChanged, which
 * restarts the timers for thumbnails and page breaks. Opening and NewFile() finish in afterLoad(),
 * saving finishes in writeFile(). Two lists shared by the frames let editor_reports tell whether a
 * report carries a user's edits.
 */
#include "frame_editors.h"

#include "editor_widgets.h"
#include "page_view.h"
#include "printer_choice.h"
#include "report_edits.h"

#include "platform/core/dialog_start.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/rtf/document_io.h"
#include "platform/rtf/page_setup.h"
#include "platform/rtf/paged_output.h"
#include "platform/rtf/rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace platform::rtf;

// The constructor reads this once for the look bar's width, so it has to be set before a frame is
// created; centrePage() reads it afresh at each call.
double TFrameEditors::screenScale = 1.0;

namespace {

const QString kCaption = QStringLiteral("BRELKO2019");
const QString kFilter = QStringLiteral(
    "Định dạng Microsoft rich text format (*.rtf);;Định dạng Microsoft Document (*.docx);;"
    "Định dạng HTML file (*.html);;Định dạng Text file (*.txt)");
const QString kNewName = QStringLiteral("Document.rtf");
constexpr int kThumbnailPages = 60;
constexpr double kBorderWidth = 10.0 / kTwipsPerUnit;   // 0.5 pt, the report tables' rule

// Sets width, line style and brush of one side together, so that switching a side off leaves
// neither a width nor a style behind. Sides are single bits: 1 left, 2 top, 4 right, 8 bottom. A
// combination such as 3 matches no case and changes nothing, so callers pass one side at a time.
// The format is a copy until the caller puts it back on the cell.
void setCellBorder(QTextTableCellFormat& f, int side, bool on)
{
    const qreal w = on ? kBorderWidth : 0.0;
    const auto style = on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    const QBrush brush(Qt::black);
    switch (side) {
    case 1: f.setLeftBorder(w); f.setLeftBorderStyle(style); f.setLeftBorderBrush(brush); break;
    case 2: f.setTopBorder(w); f.setTopBorderStyle(style); f.setTopBorderBrush(brush); break;
    case 4: f.setRightBorder(w); f.setRightBorderStyle(style); f.setRightBorderBrush(brush); break;
    case 8: f.setBottomBorder(w); f.setBottomBorderStyle(style); f.setBottomBorderBrush(brush); break;
    default: break;
    }
}

} // namespace

namespace {
// The reports saved from an editor (path and the file's time then), and every editor.
QHash<QString, QDateTime>& savedByUser()
{
    // Built on first use, so its place in the start-up order does not matter. Keys are absolute
    // paths, written by writeFile() and looked up the same way in userEdited().
    static QHash<QString, QDateTime> saved;
    return saved;
}
// Frames enter in the constructor and leave in the destructor, so a listed pointer refers to a
// living frame. The list does not own them.
QList<TFrameEditors*>& liveEditors()
{
    static QList<TFrameEditors*> editors;
    return editors;
}
} // namespace

// The order of construction matters: the view needs the document, the rulers need the view's
// scroll bars, and the spacers take their colour from the view's scene through deskColor(). The
// signals are connected after the widgets their handlers touch have been made.
TFrameEditors::TFrameEditors(QWidget* parent) : QFrame(parent), document_(new QTextDocument(this))
{
    setObjectName(QStringLiteral("FrameEditors"));
    liveEditors().append(this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    document_->setDefaultFont(font);
    applyPageSetup(document_, PageSetup{});
    // Font and page set-up are part of the starting state, not a user's edit, so a new frame must
    // not ask to be saved.
    document_->setModified(false);

    view_ = new TPageView(document_, this);
    ruler_ = new TRuler(Qt::Horizontal, this, view_, this);

    lookBar_ = new QWidget(this);
    lookBar_->setObjectName(QStringLiteral("sFrameLookBar1"));
    lookBar_->setFixedWidth(int(std::lround(161 * screenScale)));
    thumbnails_ = new QListWidget(lookBar_);
    thumbnails_->setObjectName(QStringLiteral("WPPreview1"));
    thumbnails_->setToolTip(QStringLiteral("Xem thu nhỏ"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(QSize(100, 141));
    thumbnails_->setSpacing(4);
    verticalRuler_ = new TRuler(Qt::Vertical, this, view_, lookBar_);
    auto* look = new QHBoxLayout(lookBar_);
    look->setContentsMargins(0, 0, 0, 0);
    look->setSpacing(0);
    look->addWidget(thumbnails_, 1);
    look->addWidget(verticalRuler_);

    leftSpacer_ = new QWidget(this);
    leftSpacer_->setObjectName(QStringLiteral("sFrameBar2"));
    rightSpacer_ = new QWidget(this);
    rightSpacer_->setObjectName(QStringLiteral("sFrameBar3"));
    for (QWidget* spacer : {leftSpacer_, rightSpacer_}) {
        // the spacers are desk round the page, not window background
        spacer->setAutoFillBackground(true);
        QPalette pal = spacer->palette();
        pal.setColor(QPalette::Window, deskColor());
        spacer->setPalette(pal);
    }
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("sFrameBar1"));
    auto* column = new QVBoxLayout(middle);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ruler_);
    column->addWidget(view_, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(lookBar_);
    row->addWidget(leftSpacer_);
    row->addWidget(middle, 1);
    row->addWidget(rightSpacer_);
    // The spacers are sized from the frame's width, so they must not hold the
    // frame wider than its window: the frame can always shrink, and its
    // resize sizes them again.
    setMinimumWidth(1);

    TPageTextItem* item = view_->textItem();
    // Caret moves made inside the text item come through this signal; commands reach announce()
    // through setCursor() or call it directly.
    connect(item, &TPageTextItem::caretMoved, this, &TFrameEditors::announce);
    connect(item, &TPageTextItem::styleKey, this, &TFrameEditors::toggleStyle);
    connect(item, &TPageTextItem::redoKey, this, &TFrameEditors::Redo);
    connect(item, &TPageTextItem::clicked, this, &TFrameEditors::editorClicked);
    connect(item, &TPageTextItem::entered, this, [this] {
        Q_EMIT statusText(1, QString());
        Q_EMIT statusText(2, QString());
        Q_EMIT statusText(3, QString());
        Q_EMIT editorEntered();
    });
    connect(item, &TPageTextItem::left, this, &TFrameEditors::editorLeft);
    connect(view_, &TPageView::zoomChanged, this, [this](int z) {
        // Zoom changes the page's width on screen, so the spacers are worked out again before the
        // rulers are repainted and listeners are told.
        centrePage();
        ruler_->update();
        verticalRuler_->update();
        Q_EMIT zoomChanged(z);
        announce();
    });
    connect(view_, &TPageView::fontSet, this, [this](const QFont& f) {
        // The default font covers text without a font of its own. The merge below gives the same
        // family and size to the selection, or to what is typed next when nothing is selected.
        document_->setDefaultFont(f);
        QTextCharFormat cf;
        cf.setFontFamilies({f.family()});
        // A font sized in pixels reports a point size of -1, which must not be written into the
        // text.
        if (f.pointSizeF() > 0)
            cf.setFontPointSize(f.pointSizeF());
        QTextCursor c = cursor();
        c.mergeCharFormat(cf);
        setCursor(c);
    });
    // Thumbnails follow edits once typing pauses.
    thumbnailTimer_ = new QTimer(this);
    thumbnailTimer_->setSingleShot(true);
    thumbnailTimer_->setInterval(1500);
    connect(thumbnailTimer_, &QTimer::timeout, this, &TFrameEditors::refreshThumbnails);
    thumbnailPainter_ = new QTimer(this);
    // A zero interval fires whenever the event loop has nothing else waiting, which is what lets
    // the pictures appear without holding up input.
    thumbnailPainter_->setInterval(0);
    connect(thumbnailPainter_, &QTimer::timeout, this, &TFrameEditors::drawNextThumbnail);
    // Headings go with what follows again once typing pauses. Not while a redo
    // is waiting: the page breaks are folded into the last undo step, and a new
    // step would throw the redo away.
    auto* keepTimer = new QTimer(this);
    keepTimer->setSingleShot(true);
    keepTimer->setInterval(400);
    connect(keepTimer, &QTimer::timeout, this, [this] {
        // The undo history decides here: with a redo available the pass is skipped for now, and
        // the next change to the text starts the timer again.
        if (!document_->isRedoAvailable())
            keepBlocksOnPages(document_, true);
    });
    // Both timers are single-shot and start() begins their wait anew, so a run of keystrokes leads
    // to one pass 400 ms and one thumbnail refresh 1500 ms after the last of them. The view is
    // told at once, since its layout cannot wait. The dirty flag also stops a thumbnail run
    // already under way.
    connect(document_, &QTextDocument::contentsChanged, this, [this, keepTimer] {
        keepTimer->start();
        thumbnailsDirty_ = true;
        view_->documentLayoutChanged();
        thumbnailTimer_->start();
    });
    connect(document_, &QTextDocument::modificationChanged, this, [this] { announce(); });
    // Listens to clicks rather than to changes of the current row, because announce() sets the
    // current row itself and would otherwise cause a jump to the page's start. Rows count from 0,
    // pages from 1.
    connect(thumbnails_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        showPage(thumbnails_->row(it) + 1);
    });
    centrePage();
}

TFrameEditors::~TFrameEditors() { liveEditors().removeAll(this); }

QWidget* TFrameEditors::editor() const { return view_; }

QTextCursor TFrameEditors::cursor() const { return view_->textItem()->textCursor(); }

// cursor() returns a copy, so an edit or move made with it does not reach the caret until it is
// given back here. The announcement keeps toolbar, status line and rulers in step.
void TFrameEditors::setCursor(const QTextCursor& c)
{
    view_->textItem()->setTextCursor(c);
    announce();
}

int TFrameEditors::caretPosition() const { return cursor().position(); }

// A negative anchor means a plain caret; otherwise the selection runs from anchor to position, and
// position may be the smaller one. Both are clamped: a document holding "abc" has a
// characterCount() of 4, so 3 is the last place allowed, and an empty document allows just 0.
void TFrameEditors::setCaretPosition(int position, int anchor)
{
    QTextCursor c(document_);
    const int last = document_->characterCount() - 1;
    // The first setPosition() moves anchor and caret together; only the second one, with
    // KeepAnchor, opens a selection.
    c.setPosition(std::clamp(anchor >= 0 ? anchor : position, 0, last));
    if (anchor >= 0)
        c.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    setCursor(c);
}

void TFrameEditors::selectAll()
{
    QTextCursor c(document_);
    c.select(QTextCursor::Document);
    setCursor(c);
}

QString TFrameEditors::selectedText() const { return cursor().selectedText(); }

bool TFrameEditors::isModified() const { return document_->isModified(); }

void TFrameEditors::setModified(bool modified)
{
    document_->setModified(modified);
    announce();
}

void TFrameEditors::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // The flags stop typing in the text item but still let the user select. They do not hold back
    // edits made through a QTextCursor, which is why the commands test for read-only themselves.
    view_->textItem()->setTextInteractionFlags(readOnly ? Qt::TextBrowserInteraction : Qt::TextEditorInteraction);
}

// ---- documents ----------------------------------------------------------------

void TFrameEditors::saveQuestion(const QString& text)
{
    // Callers throw the text away as soon as this returns. Returning therefore means there was
    // nothing to save, the user said no, or the save went through; Cancel and a failed save leave
    // through platform::abandon() instead.
    if (!document_->isModified())
        return;
    // The question names the report it is about: several pages each keep one.
    const QString name = QFileInfo(FileName.isEmpty() ? FileNameDoc : FileName).fileName();
    // The question texts carry a %1 for the name. Without a name it is filled with an empty
    // string, so the marker does not show.
    const QString named = name.isEmpty() ? QString() : QLatin1Char('"') + name + QLatin1Char('"');
    const platform::DialogAnswer answer =
        platform::askQuestion(kCaption, QString(text).arg(named), platform::DialogButtons::YesNoCancel);
    if (answer == platform::DialogAnswer::Cancel)
        platform::abandon();
    if (answer == platform::DialogAnswer::Yes && !SaveFile())
        platform::abandon();   // not saved: the caller must not throw the text away
}

void TFrameEditors::CheckFileSave()
{
    saveQuestion(QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi thoát %1?"));
}

void TFrameEditors::CheckFileSaveOpen()
{
    saveQuestion(QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi mở tệp tin khác %1?"));
}

void TFrameEditors::CheckFileSaveNew()
{
    saveQuestion(QStringLiteral("Tệp tin soạn thảo có thay đổi, lưu thay đổi trước khi tạo mới %1?"));
}

// Returns true once the file is in the document. The file's existence is tested before the save
// question, so a wrong path does not trouble the user with it, and the question comes before
// loading, which replaces the text. A false result leaves the current name and saving rules as
// they were.
bool TFrameEditors::OPenFileName(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    CheckFileSaveOpen();
    if (formatForPath(fileName) == DocumentFormat::Docx) {
        platform::showError(kCaption, docxCannotOpenMessage(fileName));
        return false;
    }
    // The loader leaves the document as it was when the file cannot be read.
    const LoadResult loaded = loadDocument(fileName, document_);
    if (!loaded.ok) {
        platform::showError(kCaption, loaded.error);
        return false;
    }
    // Kept as an absolute path, because userEdited() compares paths in that form and a change of
    // the working folder must not alter what is meant.
    FileName = QFileInfo(fileName).absoluteFilePath();
    FileNameDoc = FileName;
    // Deep tables shown as their paragraphs: a save would write the file
    // without them, so "Ghi tệp" asks for a new name.
    saveUnderNewName_ = loaded.tablesFlattened > 0;
    // Runs before the message about flattened tables, so the user sees the loaded report behind
    // it.
    afterLoad();
    if (loaded.tablesFlattened > 0)
        platform::showMessage(kCaption,
                              QStringLiteral("Tệp tin \"%1\" có bảng lồng trong bảng quá nhiều lớp: %2 bảng lớp trong cùng được "
                                             "hiện thành các dòng chữ. Khi ghi, chương trình hỏi tên tệp mới để tệp gốc giữ nguyên.")
                                  .arg(QFileInfo(fileName).fileName())
                                  .arg(loaded.tablesFlattened));
    return true;
}

// Shared last step of opening a file and starting a new one. FileName and FileNameDoc should be
// set before it, since the closing announce() makes listeners read the state.
void TFrameEditors::afterLoad()
{
    // Without this, Undo could step back into the document that was open before.
    document_->clearUndoRedoStacks();
    document_->setModified(false);
    QTextCursor c(document_);
    // Sets the cursor on the item directly rather than through setCursor(), so that the
    // announcement waits until zoom, page and thumbnails are settled.
    view_->textItem()->setTextCursor(c);
    view_->documentLayoutChanged();
    view_->setZoom(100);
    view_->scrollToPage(1);
    centrePage();
    // refreshThumbnails() returns at once while the flag is clear, so it is raised first to force
    // a rebuild instead of waiting for the timer.
    thumbnailsDirty_ = true;
    refreshThumbnails();
    view_->setFocus();
    announce();
}

bool TFrameEditors::OPenFile()
{
    // a new report's "Document.rtf" has no folder: the last one chosen, not the program's
    const QString path = QFileDialog::getOpenFileName(this, QString(), platform::dialogStartPath(QString(), FileName),
                                                      kFilter);
    if (path.isEmpty())
        return false;
    // The folder is remembered as soon as a file is chosen, even when opening it fails afterwards.
    platform::rememberDialogChoice(path);
    // A route set from outside gets the first chance at the path. If it returns true the file
    // counts as opened and this frame keeps its own document; otherwise the file is loaded here.
    if (openRoute && openRoute(path))
        return true;
    return OPenFileName(path);
}

void TFrameEditors::NewFile()
{
    // Comes before anything is cleared, since a Cancel must leave the text and its name untouched.
    CheckFileSaveNew();
    document_->clear();
    // A new document starts from the default page set-up, not from that of the report just closed.
    applyPageSetup(document_, PageSetup{});
    QTextCursor c(document_);
    QTextCharFormat plain;
    plain.setFontFamilies({document_->defaultFont().family()});
    plain.setFontPointSize(document_->defaultFont().pointSizeF());
    c.setCharFormat(plain);
    // A cursor's format set without a selection lives in that cursor alone, and afterLoad() puts
    // another cursor in its place. The format of the empty first block stays in the document, so
    // typing starts in the default font.
    c.setBlockCharFormat(plain);
    view_->textItem()->setTextCursor(c);
    // An empty FileName sends the first SaveFile() to the save-as window, while FileNameDoc
    // supplies the name suggested there.
    FileName.clear();
    FileNameDoc = kNewName;
    saveUnderNewName_ = false;
    afterLoad();
}

// The common end of the save commands. Name, flags and the saved-by-user record change only after
// saveDocument() succeeds, so after a failure the document still counts as modified and keeps its
// old name. A save under a new name makes that file the current one.
bool TFrameEditors::writeFile(const QString& path)
{
    QString error;
    if (!saveDocument(path, *document_, &error)) {
        platform::showError(kCaption, error);
        return false;
    }
    FileName = QFileInfo(path).absoluteFilePath();
    FileNameDoc = FileName;
    saveUnderNewName_ = false;
    document_->setModified(false);
    // The time is read back from the file after writing, because userEdited() looks for exactly
    // this value to see whether another program has written the file since.
    savedByUser()[FileName] = QFileInfo(FileName).lastModified();
    announce();
    return true;
}

// ---- reports the user edited ---------------------------------------------------------------


bool editor_reports::userEdited(const QString& path)
{
    // Two cases count as edited: an open frame with unsaved changes to this path, or a file last
    // written by writeFile(). In the second case the file's time must still equal the recorded
    // one; a newer report written over it has another time, and a deleted file has none, so
    // neither matches.
    const QString p = QFileInfo(path).absoluteFilePath();
    for (const TFrameEditors* e : liveEditors())
        if (e->isModified() && QFileInfo(e->FileName).absoluteFilePath() == p)
            return true;
    // saved from the editor, and not replaced since
    const auto it = savedByUser().constFind(p);
    return it != savedByUser().constEnd() && QFileInfo(p).lastModified() == it.value();
}

// True means the caller may write the report: it was not edited, or the user agreed to lose the
// edits. Any answer but Yes keeps the edits and returns false.
bool editor_reports::askToReplaceReport(const QString& path)
{
    if (!userEdited(path))
        return true;
    const QString p = QFileInfo(path).absoluteFilePath();
    const platform::DialogAnswer a = platform::Dialogs::current().ask(
        QStringLiteral("BRELKO"),
        QStringLiteral("Báo cáo \"%1\" đã được sửa. Ghi đè bằng kết quả tính mới?").arg(QDir::toNativeSeparators(p)),
        platform::DialogButtons::YesNo, platform::DialogIcon::Question);
    if (a != platform::DialogAnswer::Yes)
        return false;
    // the user gave the edits up: the new report loads without a save question
    savedByUser().remove(p);
    for (TFrameEditors* e : liveEditors())
        if (QFileInfo(e->FileName).absoluteFilePath() == p)
            e->setModified(false);
    return true;
}

bool TFrameEditors::saveTo(const QString& path) { return writeFile(path); }

bool TFrameEditors::SaveFile()
{
    // Save-as is used in two cases: the document has no file yet, or it was loaded with flattened
    // tables and must not overwrite its source. writeFile() clears the second condition once a
    // name has been accepted.
    if (FileName.isEmpty() || saveUnderNewName_)
        return SaveFileAS();
    return writeFile(FileName);
}

bool TFrameEditors::SaveFileAS()
{
    const QString start = platform::dialogStartPath(FileNameDoc);
    // The window's own overwrite question is turned off because the final name is not known yet:
    // "report" typed here becomes "report.rtf" below, and it is that file whose existence has to
    // be tested.
    QString path = QFileDialog::getSaveFileName(this, QString(), start, kFilter, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return false;
    platform::rememberDialogChoice(path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    if (QFileInfo::exists(path)) {
        const auto answer = platform::askQuestion(
            kCaption, QStringLiteral("Tệp tin đã tồn tại, bạn muốn ghi đè vào tệp tin %1").arg(path),
            platform::DialogButtons::YesNoCancel);
        // No and Cancel both end the save without writing, and the false result reaches
        // saveQuestion(), which then stops the caller from discarding the text.
        if (answer != platform::DialogAnswer::Yes)
            return false;
    }
    return writeFile(path);
}

// ---- pages and zoom -------------------------------------------------------------

int TFrameEditors::pageCount() const { return platform::rtf::pageCount(*document_); }

int TFrameEditors::currentPage() const { return pageOfPosition(*document_, caretPosition()); }

void TFrameEditors::showPage(int page)
{
    // A negative position means there is no such page; caret and scroll position then stay as they
    // are.
    const int pos = firstPositionOfPage(*document_, page);
    if (pos < 0)
        return;
    QTextCursor c(document_);
    c.setPosition(pos);
    // The caret moves along with the page because currentPage() is worked out from the caret.
    // Scrolling alone would leave Nextpage() counting from the old page.
    view_->textItem()->setTextCursor(c);
    view_->scrollToPage(page);
    announce();
}

void TFrameEditors::Nextpage()
{
    if (currentPage() < pageCount())
        showPage(currentPage() + 1);
}

void TFrameEditors::Priorpage()
{
    if (currentPage() > 1)
        showPage(currentPage() - 1);
}

void TFrameEditors::setZoom(int percent) { view_->setZoom(percent); }

int TFrameEditors::zoom() const { return view_->zoom(); }

// Gives the width of one spacer, half of what the frame has left beside the page and the look bar.
// For a frame of 1400, scale 1, portrait, zoom 100 and a bar of 161 it is (1400 - 860 - 161) / 2 =
// 189.5, cut to 189. Below 30% zoom the page counts as if at 30%, which stops the spacers growing
// further. When the page is wider than the room left, the result is 0.
int TFrameEditors::centredSpacerWidth(int clientWidth, double screenScale, bool landscape, int zoom,
                                      int lookBarWidth)
{
    const int w = landscape ? 1200 : 860;
    const int z = std::max(zoom, 30);
    const double page = double(std::lround(screenScale * w)) * z / 100.0;
    const int width = int(std::trunc((clientWidth - page - lookBarWidth) / 2.0));
    return std::max(0, width);
}

void TFrameEditors::centrePage()
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the frame is not on screen yet, as in the constructor, and the bar's width would be left
    // out.
    const int w = centredSpacerWidth(width(), screenScale, pageSetupOf(document_).landscape(), zoom(),
                                     lookBar_->isHidden() ? 0 : lookBar_->width());
    leftSpacer_->setFixedWidth(w);
    rightSpacer_->setFixedWidth(w);
}

// setFixedWidth() sets the minimum at once, while width() would lag until the layout has run.
int TFrameEditors::spacerWidth() const { return leftSpacer_->minimumWidth(); }

void TFrameEditors::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    centrePage();
}

// Rebuilds the list with blank pictures and leaves the drawing to drawNextThumbnail(). The dirty
// flag is cleared at the start, so an edit during the drawing can raise it again.
void TFrameEditors::refreshThumbnails()
{
    if (!thumbnailsDirty_)
        return;
    thumbnailsDirty_ = false;
    thumbnails_->clear();
    const int pages = std::min(pageCount(), kThumbnailPages);   // a long report shows its first pages
    const QSizeF paper = paperSizeUnits(pageSetupOf(document_));
    const int iw = 100;
    // The picture is 100 wide and as high as the paper's shape asks: A4 at 210 by 297 gives 141.
    // It is worked out on each refresh because another document may have another page size.
    const int ih = int(std::lround(iw * paper.height() / paper.width()));
    thumbnails_->setIconSize(QSize(iw, ih));
    QPixmap blank(iw, ih);
    blank.fill(Qt::white);
    for (int p = 1; p <= pages; ++p) {
        auto* it = new QListWidgetItem(QIcon(blank), QString::number(p), thumbnails_);
        it->setTextAlignment(Qt::AlignHCenter);
    }
    // The pictures are drawn a page at a time between events, so a long
    // report opens at once.
    nextThumbnail_ = 0;
    thumbnailPainter_->start();
}

void TFrameEditors::drawNextThumbnail()
{
    // Stops at the end of the list, or as soon as an edit has made the remaining pictures out of
    // date. In the latter case the refresh timer, restarted by the same edit, begins a new run.
    if (thumbnailsDirty_ || nextThumbnail_ >= thumbnails_->count()) {
        thumbnailPainter_->stop();
        return;
    }
    const QSize size = thumbnails_->iconSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing counts pages from 1 while nextThumbnail_ counts list rows from 0.
    drawPage(*document_, &painter, nextThumbnail_ + 1, QRectF(0, 0, size.width(), size.height()));
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    // The painter must let go of the image before it is turned into a pixmap.
    painter.end();
    thumbnails_->item(nextThumbnail_)->setIcon(QIcon(QPixmap::fromImage(image)));
    ++nextThumbnail_;
}

// ---- state ------------------------------------------------------------------------

TEditorState TFrameEditors::state() const
{
    TEditorState s;
    const QTextCursor c = cursor();
    s.pageCount = pageCount();
    s.page = currentPage();
    s.zoom = zoom();
    s.modified = document_->isModified();
    s.canUndo = document_->isUndoAvailable();
    s.canRedo = document_->isRedoAvailable();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    s.canPaste = !readOnly_ && mime && (mime->hasText() || mime->hasHtml() || mime->hasImage());
    s.hasSelection = c.hasSelection();
    s.format = c.charFormat();
    s.alignment = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (QTextList* list = c.currentList()) {
        const auto style = list->format().style();
        s.bullets = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
                    || style == QTextListFormat::ListSquare;
        // A list style other than disc, circle or square counts as numbering, so letters and Roman
        // numerals do too. Outside a list both flags keep the defaults of TEditorState.
        s.numbering = !s.bullets;
    }
    if (QTextTable* t = c.currentTable()) {
        s.inTable = true;
        int fr = 0, nr = 0, fc = 0, nc = 0;
        c.selectedTableCells(&fr, &nr, &fc, &nc);
        // selectedTableCells() reports -1 for the first row when the selection does not cover
        // whole cells, as with a bare caret. Merging also needs at least two rows or two columns.
        s.canMerge = fr >= 0 && (nr > 1 || nc > 1);
        const QTextTableCell cell = t->cellAt(c);
        // Only a cell made by merging can be split, and a span above 1 is its sign.
        s.canSplit = cell.isValid() && (cell.rowSpan() > 1 || cell.columnSpan() > 1);
    }
    return s;
}

// Sends one snapshot both as a whole and as status texts, so the two agree. The rulers are
// repainted here because they draw the caret paragraph's indents and the caret's page, which
// change without any scrolling.
void TFrameEditors::announce()
{
    const TEditorState s = state();
    Q_EMIT stateChanged(s);
    Q_EMIT statusText(0, QStringLiteral("Trang: %1/%2").arg(s.page).arg(s.pageCount));
    Q_EMIT statusText(1, s.modified ? QStringLiteral("Soạn thảo thay đổi") : QString());
    Q_EMIT statusText(5, QStringLiteral("%1%").arg(s.zoom));
    ruler_->update();
    verticalRuler_->update();
    // The list stops at kThumbnailPages and may lag behind the document, so the caret's page can
    // lie beyond it; the marked row then stays where it was.
    if (thumbnails_->count() >= s.page)
        thumbnails_->setCurrentRow(s.page - 1);
}

// ---- clipboard, undo, find ---------------------------------------------------------

void TFrameEditors::CopyE()
{
    const QTextCursor c = cursor();
    if (!c.hasSelection())
        return;
    // Carries plain text and HTML side by side, so that another program can take whichever it
    // understands. The clipboard takes ownership of the object, so it must not be deleted here.
    // Without a selection the clipboard's contents are left alone.
    auto* mime = new QMimeData;
    const QTextDocumentFragment fragment = c.selection();
    mime->setText(fragment.toPlainText());
    mime->setHtml(fragment.toHtml());
    QApplication::clipboard()->setMimeData(mime);
    // Copying changes no text, but canPaste in the state may have become true.
    announce();
}

void TFrameEditors::CutE()
{
    if (!changeAllowed() || !cursor().hasSelection())
        return;
    // The copy is made while the selection still exists; removing the text first would leave
    // nothing to copy.
    CopyE();
    QTextCursor c = cursor();
    c.removeSelectedText();
    setCursor(c);
}

// Takes the richest form offered: HTML first, then plain text, and a picture only when there is
// neither. Inserting with a cursor that has a selection replaces the selection.
void TFrameEditors::PasteE()
{
    if (!changeAllowed())
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QTextCursor c = cursor();
    if (mime->hasHtml())
        c.insertFragment(QTextDocumentFragment::fromHtml(mime->html(), document_));
    else if (mime->hasText())
        c.insertText(mime->text());
    else if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        const QString name = QStringLiteral("pasted://%1").arg(qintptr(image.cacheKey()));
        // The text holds only the picture's name. The pixels go into the document as a resource
        // under that name, so both must be built from the same string.
        document_->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(image.width());
        f.setHeight(image.height());
        c.insertImage(f);
    }
    setCursor(c);
}

bool TFrameEditors::canUndo() const { return document_->isUndoAvailable(); }
bool TFrameEditors::canRedo() const { return document_->isRedoAvailable(); }

void TFrameEditors::Undo()
{
    if (!canUndo() || readOnly_)
        return;
    QTextCursor c = cursor();
    // The cursor passed in is moved to where the change was taken back, so the caret follows the
    // undone text.
    document_->undo(&c);
    setCursor(c);
}

void TFrameEditors::Redo()
{
    if (!canRedo() || readOnly_)
        return;
    QTextCursor c = cursor();
    document_->redo(&c);
    setCursor(c);
}

void TFrameEditors::FindE()
{
    if (!findDialog_)
        findDialog_ = new TFindReplaceDialog(this, this);
    findDialog_->showFor(false);
}

void TFrameEditors::ReplaceE()
{
    if (readOnly_)
        return;
    if (!findDialog_)
        findDialog_ = new TFindReplaceDialog(this, this);
    findDialog_->showFor(true);
}

// Searches on from the end of the current selection, so that repeated calls move from match to
// match. If nothing follows, one more search starts at position 0. A lone match is therefore found
// again and again, and false means the text does not occur at all with these options.
bool TFrameEditors::findNext(const QString& text, bool caseSensitive, bool wholeWords)
{
    QTextDocument::FindFlags flags;
    if (caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor found = document_->find(text, cursor(), flags);
    if (found.isNull())
        found = document_->find(text, 0, flags);   // once round from the top
    if (found.isNull())
        return false;
    setCursor(found);
    view_->scrollToPage(pageOfPosition(*document_, found.selectionStart()));
    view_->textItem()->update();
    return true;
}

// Replaces only when the whole selection equals the search text, so a selection the user made by
// hand is not overwritten. Both the comparison and the insert use the selection as it stands now,
// which is why replaceOne() can call it without searching first.
bool TFrameEditors::replaceSelection(const QString& text, const QString& with, bool caseSensitive)
{
    if (readOnly_)
        return false;
    QTextCursor c = cursor();
    if (!c.hasSelection()
        || QString::compare(c.selectedText(), text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
        return false;
    c.insertText(with);
    setCursor(c);
    return true;
}

int TFrameEditors::replaceAll(const QString& text, const QString& with, bool caseSensitive, bool wholeWords)
{
    // An empty search text is refused here as well, because other callers than the dialog can
    // reach this method.
    if (readOnly_ || text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    int n = 0;
    QTextCursor edit(document_);
    // One edit block round the loop makes the whole replacement a single undo step.
    edit.beginEditBlock();
    QTextCursor found = document_->find(text, 0, flags);
    while (!found.isNull()) {
        found.insertText(with);   // keeps the format of the replaced text
        ++n;
        // Goes on after the inserted text, so a replacement that contains the search text is not
        // matched again: turning "a" into "aa" ends after one pass. The search does not wrap.
        found = document_->find(text, found, flags);
    }
    edit.endEditBlock();
    announce();
    return n;
}

// ---- character styles -----------------------------------------------------------

QTextCharFormat TFrameEditors::currentCharFormat() const { return cursor().charFormat(); }

// The character commands below go through here, each with a format that holds just the properties
// it sets; merging leaves the others alone. With a selection the text itself changes. With a bare
// caret only the cursor's own format changes, and setCursor() carries it back so that the next
// typed text uses it.
void TFrameEditors::mergeFormat(const QTextCharFormat& format)
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    c.mergeCharFormat(format);
    setCursor(c);
}

// In this group a name ending in 1 turns off what its partner turns on. Off is written as an
// explicit value, such as a normal weight, because an unset property would leave the text as it
// was in a merge.
void TFrameEditors::FontBOLD() { QTextCharFormat f; f.setFontWeight(QFont::Bold); mergeFormat(f); }
void TFrameEditors::FontBOLD1() { QTextCharFormat f; f.setFontWeight(QFont::Normal); mergeFormat(f); }
void TFrameEditors::FontITALIC() { QTextCharFormat f; f.setFontItalic(true); mergeFormat(f); }
void TFrameEditors::FontITALIC1() { QTextCharFormat f; f.setFontItalic(false); mergeFormat(f); }
void TFrameEditors::FontUNDER() { QTextCharFormat f; f.setUnderlineStyle(QTextCharFormat::SingleUnderline); mergeFormat(f); }
void TFrameEditors::FontUNDER1() { QTextCharFormat f; f.setUnderlineStyle(QTextCharFormat::NoUnderline); mergeFormat(f); }
void TFrameEditors::FontSTRIKEOUT() { QTextCharFormat f; f.setFontStrikeOut(true); mergeFormat(f); }
void TFrameEditors::FontSTRIKEOUT1() { QTextCharFormat f; f.setFontStrikeOut(false); mergeFormat(f); }
void TFrameEditors::FontHIDDEN() { QTextCharFormat f; f.setProperty(kHiddenTextProperty, true); mergeFormat(f); }
void TFrameEditors::FontHIDDEN1() { QTextCharFormat f; f.setProperty(kHiddenTextProperty, false); mergeFormat(f); }
void TFrameEditors::FontUPPERCASE() { QTextCharFormat f; f.setFontCapitalization(QFont::AllUppercase); mergeFormat(f); }
void TFrameEditors::FontUPPERCASE1() { QTextCharFormat f; f.setFontCapitalization(QFont::MixedCase); mergeFormat(f); }
void TFrameEditors::FontSUB() { QTextCharFormat f; f.setVerticalAlignment(QTextCharFormat::AlignSubScript); mergeFormat(f); }
void TFrameEditors::FontSUPER() { QTextCharFormat f; f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); mergeFormat(f); }

void TFrameEditors::FontSUB1()
{
    // Subscript and superscript share one property. Switching subscript off must therefore check
    // that it is really on, or it would also clear a superscript. FontSUPER1() does the same the
    // other way round.
    if (currentCharFormat().verticalAlignment() != QTextCharFormat::AlignSubScript)
        return;
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    mergeFormat(f);
}

void TFrameEditors::FontSUPER1()
{
    if (currentCharFormat().verticalAlignment() != QTextCharFormat::AlignSuperScript)
        return;
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    mergeFormat(f);
}

void TFrameEditors::FontNORMAL()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setUnderlineStyle(QTextCharFormat::NoUnderline);
    f.setFontStrikeOut(false);
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    f.setFontCapitalization(QFont::MixedCase);
    mergeFormat(f);   // the hidden property is left as it is
}

// Decides from the format at the caret, even when the selection is mixed, and then applies one
// result to the whole selection. Bold counts from DemiBold upwards, so semi-bold text is turned to
// normal. Other keys do nothing.
void TFrameEditors::toggleStyle(int key)
{
    const QTextCharFormat now = currentCharFormat();
    if (key == Qt::Key_B)
        now.fontWeight() >= QFont::DemiBold ? FontBOLD1() : FontBOLD();
    else if (key == Qt::Key_I)
        now.fontItalic() ? FontITALIC1() : FontITALIC();
    else if (key == Qt::Key_U)
        now.underlineStyle() != QTextCharFormat::NoUnderline ? FontUNDER1() : FontUNDER();
}

void TFrameEditors::setFontName(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeFormat(f);
}

void TFrameEditors::setFontSize(double points)
{
    // Qt point sizes must be above zero; an empty or unreadable entry arriving as 0 leaves the
    // text unchanged.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeFormat(f);
}

void TFrameEditors::setTextColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

void TFrameEditors::setTextBackground(const QColor& color)
{
    // Needs a selection, unlike the text colour, so a background is not carried into what is typed
    // next.
    if (!cursor().hasSelection())
        return;
    QTextCharFormat f;
    f.setBackground(color);
    mergeFormat(f);
}

// ---- paragraphs ------------------------------------------------------------------------

void TFrameEditors::setAlignment(Qt::Alignment alignment)
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    QTextBlockFormat f;
    f.setAlignment(alignment);
    // The merge reaches each paragraph the selection touches, or the caret's own, and changes
    // nothing but the alignment.
    c.mergeBlockFormat(f);
    setCursor(c);
}

// Adds steps to the indent of each paragraph in the selection; a negative number moves them back,
// and 0 is the lowest level. A second cursor walks the paragraphs, so the user's selection in c
// can be handed back afterwards.
void TFrameEditors::IndentParagraphs(int steps)
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    const int end = c.selectionEnd();
    QTextCursor b(document_);
    b.setPosition(c.selectionStart());
    b.beginEditBlock();
    for (;;) {
        QTextBlockFormat f = b.blockFormat();
        f.setIndent(std::max(0, f.indent() + steps));
        b.setBlockFormat(f);
        // Position plus length is where the next paragraph starts. With paragraphs at 0 (length
        // 10) and 10 (length 6) and a selection ending at 15, the first test is 10 > 15 and goes
        // on, the second 16 > 15 and stops. A selection ending exactly at 10 takes in the second
        // paragraph too. A failed move means the document has ended.
        if (b.block().position() + b.block().length() > end || !b.movePosition(QTextCursor::NextBlock))
            break;
    }
    b.endEditBlock();
    setCursor(c);
}

void TFrameEditors::WPI_CO_LEFT() { setAlignment(Qt::AlignLeft); }
void TFrameEditors::WPI_CO_CENTER() { setAlignment(Qt::AlignHCenter); }
void TFrameEditors::WPI_CO_RIGHT() { setAlignment(Qt::AlignRight); }
void TFrameEditors::WPI_CO_JUSTIFIED() { setAlignment(Qt::AlignJustify); }

void TFrameEditors::WPI_CO_BULLETS()
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    c.beginEditBlock();
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    // Puts the paragraphs of the selection into one new list.
    c.createList(lf);
    c.endEditBlock();
    setCursor(c);
}

// Takes the paragraphs of the selection out of their lists, numbered ones included, which is why
// WPI_CO_NUMBERS() uses it to switch numbering off as well.
void TFrameEditors::WPI_CO_BULLETS1()
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    c.beginEditBlock();
    QTextBlock block = document_->findBlock(c.selectionStart());
    const QTextBlock end = document_->findBlock(c.selectionEnd());
    while (block.isValid()) {
        if (QTextList* list = block.textList())
            list->remove(block);
        QTextCursor bc(block);
        // Read after the list has let go of the paragraph. A block format also records which list
        // the block belongs to, so one fetched earlier would put the paragraph back when it is set
        // below.
        QTextBlockFormat bf = block.blockFormat();
        if (bf.textIndent() < 0) {
            // A negative first-line indent made room for the list mark. Folding it into the margin
            // keeps the first line in place and brings the others level: margin 48 and indent -24
            // become margin 24 and indent 0.
            bf.setLeftMargin(std::max(0.0, bf.leftMargin() + bf.textIndent()));
            bf.setTextIndent(0);
        }
        bf.setIndent(0);
        bc.setBlockFormat(bf);
        if (block == end)
            break;
        block = block.next();
    }
    c.endEditBlock();
    setCursor(c);
}

// Works as a switch: numbering at the caret is removed. Otherwise the paragraphs join a numbered
// list that ends right above them, so that the count runs on, or they start a new decimal list at
// 1.
void TFrameEditors::WPI_CO_NUMBERS()
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    QTextList* current = c.currentList();
    // Numbered means a list with none of the three bullet styles, the same test that state() uses,
    // so the button's look and its action agree.
    const bool numbered = current && current->format().style() != QTextListFormat::ListDisc
                          && current->format().style() != QTextListFormat::ListCircle
                          && current->format().style() != QTextListFormat::ListSquare;
    if (numbered) {
        WPI_CO_BULLETS1();
        return;
    }
    c.beginEditBlock();
    const QTextBlock first = document_->findBlock(c.selectionStart());
    const QTextBlock previous = first.previous();
    // Looks only at the paragraph directly above; plain text in between means that a new list is
    // started.
    QTextList* before = previous.isValid() ? previous.textList() : nullptr;
    const bool continueBefore = before && before->format().style() != QTextListFormat::ListDisc
                                && before->format().style() != QTextListFormat::ListCircle
                                && before->format().style() != QTextListFormat::ListSquare;
    if (continueBefore) {
        QTextBlock b = first;
        const QTextBlock end = document_->findBlock(c.selectionEnd());
        while (b.isValid()) {
            if (QTextList* l = b.textList())
                l->remove(b);
            before->add(b);
            if (b == end)
                break;
            b = b.next();
        }
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDecimal);
        lf.setIndent(1);
        // A list at the caret is a bullet list at this point, since a numbered one has returned
        // above. The paragraphs are taken out of it before createList() puts them into the new
        // one.
        if (current) {
            QTextBlock b = first;
            const QTextBlock end = document_->findBlock(c.selectionEnd());
            while (b.isValid()) {
                if (QTextList* l = b.textList())
                    l->remove(b);
                if (b == end)
                    break;
                b = b.next();
            }
        }
        c.createList(lf);
    }
    c.endEditBlock();
    setCursor(c);
}

void TFrameEditors::SetParColor(const QColor& color)
{
    if (!changeAllowed())
        return;
    QTextCursor c = cursor();
    QTextBlockFormat f = c.blockFormat();
    if (color.isValid())
        f.setBackground(color);
    else
        f.clearBackground();
    c.setBlockFormat(f);
    setCursor(c);
}

// ---- tables -----------------------------------------------------------------------------

QTextTable* TFrameEditors::currentTable() const { return cursor().currentTable(); }

bool TFrameEditors::caretInTable() const { return currentTable() != nullptr; }

void TFrameEditors::TableCreat(QWidget* anchor)
{
    if (!changeAllowed())
        return;
    // The picker is local and exec() waits for it, so its counts can still be read after it
    // closes. It opens right below the anchor, or at the mouse when there is none.
    TTableSizePicker picker(this);
    picker.move(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
    if (picker.exec() == QDialog::Accepted && picker.rows() > 0 && picker.columns() > 0)
        TableCreate(picker.rows(), picker.columns());
}

// Also refuses counts below 1, as it can be called without the picker. The table, its widths and
// its borders form one undo step.
void TFrameEditors::TableCreate(int rows, int columns)
{
    if (!changeAllowed() || rows < 1 || columns < 1)
        return;
    QTextCursor c = cursor();
    c.beginEditBlock();
    QTextTableFormat tf = platform::rtf::plainTableFormat();
    const double width = twipsToUnits(pageSetupOf(document_).textWidth());
    QList<QTextLength> widths;
    // Shares the width between the margins equally: three columns in a text width of 600 units get
    // 200 each. Fixed lengths keep the columns from following their contents.
    for (int k = 0; k < columns; ++k)
        widths << QTextLength(QTextLength::FixedLength, width / columns);
    tf.setColumnWidthConstraints(widths);
    QTextTable* t = c.insertTable(rows, columns, tf);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            QTextTableCell cell = t->cellAt(r, k);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            // The bits that setCellBorder() understands, one call for each side.
            for (int side : {1, 2, 4, 8})
                setCellBorder(cf, side, true);
            cf.setLeftPadding(twipsToUnits(108));
            cf.setRightPadding(twipsToUnits(108));
            // format() returned a copy, so nothing changes in the table until it is set back.
            cell.setFormat(cf);
        }
    }
    c.endEditBlock();
    setCursor(t->cellAt(0, 0).firstCursorPosition());
}

void TFrameEditors::TableInsRow(bool above)
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    const QTextTableCell cell = t->cellAt(cursor());
    // Below means after the last row the caret's cell covers: a cell in row 1 that spans 2 rows
    // puts the new row at 3, not in the middle of the cell.
    const int row = above ? cell.row() : cell.row() + cell.rowSpan();
    // The new row takes the borders of the caret's row.
    std::vector<QTextTableCellFormat> formats;
    // Collected before the insert, because a row put above pushes the caret's row down and its old
    // number would then name the new, empty row.
    for (int k = 0; k < t->columns(); ++k)
        formats.push_back(t->cellAt(cell.row(), k).format().toTableCellFormat());
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    t->insertRows(row, 1);
    for (int k = 0; k < t->columns(); ++k) {
        QTextTableCell nc = t->cellAt(row, k);
        // Where a merged cell reaches across the new row, cellAt() returns that cell with its own,
        // earlier row number. It must keep its format, so it is skipped.
        if (nc.row() != row)
            continue;
        QTextTableCellFormat f = formats[size_t(k)];
        // The format copied from a merged cell carries its spans, while the new cells are single
        // ones.
        f.setTableCellRowSpan(1);
        f.setTableCellColumnSpan(1);
        nc.setFormat(f);
    }
    edit.endEditBlock();
    setCursor(t->cellAt(row, cell.column()).firstCursorPosition());
}

void TFrameEditors::TableInsCol()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    const QTextTableCell cell = t->cellAt(cursor());
    // Goes to the right of the caret's cell, past the last column that cell covers.
    const int col = cell.column() + cell.columnSpan();
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    QTextTableFormat tf = t->format();
    // Taken before the insert, so that the list still matches the old columns.
    QList<QTextLength> widths = tf.columnWidthConstraints();
    t->insertColumns(col, 1);
    if (!widths.isEmpty()) {
        // split the caret's column in two rather than widen the table past the page
        const int source = std::min(int(widths.size()) - 1, cell.column());
        const QTextLength w = widths[source];
        const QTextLength half(w.type(), w.rawValue() / 2);
        widths[source] = half;
        // The two halves add up to the old width, so the table stays as wide as it was: widths of
        // 200 and 100 with the caret in the first column become 100, 100 and 100.
        widths.insert(std::min(int(widths.size()), col), half);
        // The format is read again after the insert, because it also holds the column count and
        // the earlier copy has the old one.
        tf = t->format();
        tf.setColumnWidthConstraints(widths);
        t->setFormat(tf);
    }
    for (int r = 0; r < t->rows(); ++r) {
        QTextTableCell nc = t->cellAt(r, col);
        // As in TableInsRow(), a cell stretching across the new column is reported with its own
        // column number and is left alone.
        if (nc.column() != col)
            continue;
        QTextTableCellFormat f = t->cellAt(r, cell.column()).format().toTableCellFormat();
        f.setTableCellRowSpan(1);
        f.setTableCellColumnSpan(1);
        nc.setFormat(f);
    }
    edit.endEditBlock();
    setCursor(t->cellAt(cell.row(), col).firstCursorPosition());
}

void TFrameEditors::TableDelRow()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    const QTextTableCell cell = t->cellAt(cursor());
    // The last remaining row is removed by deleting the table, so no table without rows is left
    // behind.
    if (t->rows() <= 1) {
        TableDelete();
        return;
    }
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    t->removeRows(cell.row(), 1);
    edit.endEditBlock();
    const int row = std::min(cell.row(), t->rows() - 1);
    setCursor(t->cellAt(row, 0).firstCursorPosition());
}

void TFrameEditors::TableDelCol()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    const QTextTableCell cell = t->cellAt(cursor());
    // The last column is handled in the same way as the last row: the whole table goes.
    if (t->columns() <= 1) {
        TableDelete();
        return;
    }
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    QTextTableFormat tf = t->format();
    QList<QTextLength> widths = tf.columnWidthConstraints();
    t->removeColumns(cell.column(), 1);
    if (cell.column() < widths.size()) {
        widths.removeAt(cell.column());
        tf = t->format();
        tf.setColumnWidthConstraints(widths);
        t->setFormat(tf);
    }
    edit.endEditBlock();
    const int col = std::min(cell.column(), t->columns() - 1);
    setCursor(t->cellAt(cell.row(), col).firstCursorPosition());
}

void TFrameEditors::TableDelete()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    QTextCursor c(document_);
    // The table's frame has a marker character just before its first position and another at its
    // last. The selection has to take in both; without them only the cells' contents would be
    // emptied and the grid would remain.
    c.setPosition(t->firstPosition() - 1);
    c.setPosition(t->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setCursor(c);
}

// Selecting changes no text, so this command and TableSelCol() do not ask changeAllowed(). A
// selection reaching from one cell to another is treated by Qt as a block of cells, so the ends of
// the row are enough.
void TFrameEditors::TableSelRow()
{
    QTextTable* t = currentTable();
    if (!t)
        return;
    const int row = t->cellAt(cursor()).row();
    QTextCursor c(document_);
    c.setPosition(t->cellAt(row, 0).firstCursorPosition().position());
    c.setPosition(t->cellAt(row, t->columns() - 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    setCursor(c);
}

void TFrameEditors::TableSelCol()
{
    QTextTable* t = currentTable();
    if (!t)
        return;
    const int col = t->cellAt(cursor()).column();
    QTextCursor c(document_);
    // From the top cell to the bottom cell of one column: Qt takes the rectangle between the two
    // corners, so cells in other columns stay out of it.
    c.setPosition(t->cellAt(0, col).firstCursorPosition().position());
    c.setPosition(t->cellAt(t->rows() - 1, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    setCursor(c);
}

void TFrameEditors::TableCombineCell()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    QTextCursor c = cursor();
    int fr = 0, nr = 0, fc = 0, nc = 0;
    // The four numbers describe the selected rectangle. They are kept for after the merge, when
    // the caret goes to its top left cell, which is where the merged cell starts.
    c.selectedTableCells(&fr, &nr, &fc, &nc);
    if (fr < 0 || (nr < 2 && nc < 2))
        return;
    c.beginEditBlock();
    t->mergeCells(c);
    c.endEditBlock();
    setCursor(t->cellAt(fr, fc).firstCursorPosition());
}

void TFrameEditors::TableSplitCell()
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    const QTextTableCell cell = t->cellAt(cursor());
    // An unmerged cell has nothing to split.
    if (cell.rowSpan() < 2 && cell.columnSpan() < 2)
        return;
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    // The 1, 1 is the size left to the caret's cell; the other places it covered become cells of
    // their own again.
    t->splitCell(cell.row(), cell.column(), 1, 1);
    edit.endEditBlock();
    announce();
}

// Switches borders on the selected block of cells, or on the caret's cell when no cells are
// selected. The outer sides mean the edge of the block and not of each cell, while Inner means the
// lines between cells inside it. A side that was not asked for keeps its border, unless othersOff
// clears it; the TableB commands below pass false.
void TFrameEditors::setBorders(int sides, bool on, bool othersOff)
{
    QTextTable* t = currentTable();
    if (!t || !changeAllowed())
        return;
    QTextCursor c = cursor();
    int fr = 0, nr = 0, fc = 0, nc = 0;
    c.selectedTableCells(&fr, &nr, &fc, &nc);
    // No block of cells is selected, so the caret's cell with its spans stands for the block, and
    // all four of its sides are outer ones. Inner then has no effect.
    if (fr < 0) {
        const QTextTableCell cell = t->cellAt(c);
        fr = cell.row();
        fc = cell.column();
        nr = cell.rowSpan();
        nc = cell.columnSpan();
    }
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    for (int r = fr; r < fr + nr; ++r) {
        for (int k = fc; k < fc + nc; ++k) {
            QTextTableCell cell = t->cellAt(r, k);
            if (cell.row() != r || cell.column() != k)
                continue;   // covered by a merged cell
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            // A merged cell counts as last when its far edge reaches the edge of the block:
            // starting in row 1 with a span of 2, in a block of rows 0 to 2, it gives 3 >= 3.
            const bool firstRow = r == fr, lastRow = r + cell.rowSpan() >= fr + nr;
            const bool firstCol = k == fc, lastCol = k + cell.columnSpan() >= fc + nc;
            // For a block of 2 by 2 and Inner, the top left cell gets its right and bottom sides,
            // and the cell beside it gets its left and bottom. A shared line is thus set from both
            // cells, so neither is left drawing it differently.
            auto apply = [&](int side, bool outer) {
                const bool wanted = (sides & side) && outer;
                const bool inner = (sides & Inner) && !outer;
                if (wanted || inner)
                    setCellBorder(f, side, on);
                else if (othersOff)
                    setCellBorder(f, side, false);
            };
            apply(Left, firstCol);
            apply(Top, firstRow);
            apply(Right, lastCol);
            apply(Bottom, lastRow);
            cell.setFormat(f);
        }
    }
    edit.endEditBlock();
    announce();
}

void TFrameEditors::TableBAllOn() { setBorders(Left | Top | Right | Bottom | Inner, true, false); }
void TFrameEditors::TableBAllOff() { setBorders(Left | Top | Right | Bottom | Inner, false, false); }
void TFrameEditors::TableBLeft() { setBorders(Left, true, false); }
void TFrameEditors::TableBtop() { setBorders(Top, true, false); }
void TFrameEditors::TableBInner() { setBorders(Inner, true, false); }
void TFrameEditors::TableBBottom() { setBorders(Bottom, true, false); }
void TFrameEditors::TableBRight() { setBorders(Right, true, false); }
void TFrameEditors::TableBOuter() { setBorders(Left | Top | Right | Bottom, true, false); }

bool TFrameEditors::insertPicture(const QString& path)
{
    if (!changeAllowed())
        return false;
    QImage image(path);
    // A file that cannot be read or decoded gives a null image, and the document is left
    // untouched.
    if (image.isNull()) {
        platform::showError(kCaption, QStringLiteral("Không đọc được ảnh: %1").arg(path));
        return false;
    }
    const QString name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    // The picture is stored under the same name the text refers to, so it is drawn from the
    // document's resources without being read from disk again.
    document_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // Wider than the text: scaled down to fit the margins.
    const double maxWidth = twipsToUnits(pageSetupOf(document_).textWidth());
    double w = image.width(), h = image.height();
    if (w > maxWidth) {
        // Height goes first, because it needs the old width: 1200 by 800 in a text width of 600
        // becomes 600 by 400. Smaller pictures keep their pixel size in units.
        h *= maxWidth / w;
        w = maxWidth;
    }
    f.setWidth(w);
    f.setHeight(h);
    QTextCursor c = cursor();
    c.insertImage(f);
    setCursor(c);
    return true;
}

// ---- printing ------------------------------------------------------------------------------

int TFrameEditors::printSequence(QPagedPaintDevice* device, const QList<int>& sequence)
{
    return printPages(*document_, device, sequence);
}

bool TFrameEditors::printToPdf(const QString& path, const QList<int>& sequence)
{
    QString error;
    if (!writePdf(*document_, path, sequence, &error)) {
        platform::showError(kCaption, error);
        return false;
    }
    return true;
}

namespace {
// The PDF printer writes a file: the user is told which one, so that a print
// never lands somewhere unseen.
void toldPdfWritten(TFrameEditors* editor, const QString& path)
{
    const QString text = QStringLiteral("Đã in ra tệp: ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    Q_EMIT editor->statusText(2, text);
    platform::showMessage(kCaption, text, platform::DialogIcon::Information);
}
} // namespace

bool TFrameEditors::printOnProgramPrinter(const QList<int>& sequence, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    // A true result selects the PDF path: the file is written by printToPdf() and the QPrinter
    // goes unused. Otherwise the pages are sent to the printer it was set up for.
    if (editor_printing::configurePrinter(&printer)) {
        QString path = pdfPath;
        if (path.isEmpty()) {
            const QFileInfo doc(FileName.isEmpty() ? FileNameDoc : FileName);
            // With no path given, the PDF lies beside the report under the same name: a.b.rtf
            // becomes a.b.pdf, since only the last suffix is dropped. A report not saved yet has a
            // bare file name, so its PDF goes to the current folder.
            path = doc.absolutePath() + QLatin1Char('/') + doc.completeBaseName() + QStringLiteral(".pdf");
        }
        const bool ok = printToPdf(path, sequence);
        if (ok)
            toldPdfWritten(this, path);
        return ok;
    }
    // The sequence already says how often a page comes, so the printer must not multiply it.
    printer.setCopyCount(1);
    if (printSequence(&printer, sequence) == 0) {
        platform::showError(kCaption, QStringLiteral("Không in được trên máy in: ") + printer.printerName());
        return false;
    }
    return true;
}

void TFrameEditors::PrintF() { printOnProgramPrinter(allPages(*document_)); }

void TFrameEditors::PrintS()
{
    QPrinter printer(QPrinter::HighResolution);
    // Proposes the program's printer, but the dialog may change it. The choice between PDF and
    // paper is therefore read again from the printer after the dialog has been accepted.
    const bool pdf = editor_printing::configurePrinter(&printer);
    if (pdf) {
        const QFileInfo doc(FileName.isEmpty() ? FileNameDoc : FileName);
        printer.setOutputFileName(doc.absolutePath() + QLatin1Char('/') + doc.completeBaseName()
                                  + QStringLiteral(".pdf"));
    }
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<int> pages;
    if (printer.printRange() == QPrinter::PageRange) {
        // Cut to pages that exist: 3 to 99 in a report of 5 pages gives 3, 4, 5, and a start of 0
        // counts as 1.
        for (int p = std::max(1, printer.fromPage()); p <= std::min(pageCount(), printer.toPage()); ++p)
            pages << p;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        pages << currentPage();
    } else {
        pages = allPages(*document_);
    }
    // Copies and collating have to be read before the copy count is set to 1 below.
    const QList<int> sequence = pageSequence(pages, std::max(1, printer.copyCount()), printer.collateCopies());
    // Copies are laid out here, so the printer makes one of each page.
    printer.setCopyCount(1);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        if (printToPdf(printer.outputFileName(), sequence))
            toldPdfWritten(this, printer.outputFileName());
    }
    else if (printSequence(&printer, sequence) == 0)
        platform::showError(kCaption, QStringLiteral("Không in được trên máy in: ") + printer.printerName());
}

void TFrameEditors::PrintSetup()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Chọn máy in"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->addItems(editor_printing::printerNames());
    const auto current = list->findItems(editor_printing::programPrinterName(), Qt::MatchExactly);
    if (!current.isEmpty())
        list->setCurrentItem(current.front());
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The choice is stored only after OK and with a printer marked; Cancel keeps the one in use.
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        editor_printing::setProgramPrinterName(list->currentItem()->text());
}

void TFrameEditors::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    editor_printing::configurePrinter(&printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for its pages through this signal, possibly more than once, for example
    // after a change of paper. The pages are laid out from the document each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { printSequence(p, allPages(*document_)); });
    preview.exec();
}

// ---- look -----------------------------------------------------------------------------------

namespace {
struct SkinColours {
    const char* name;
    unsigned desk;     // Windows colour values 0x00BBGGRR
    unsigned margin;
};
const SkinColours kSkins[] = {
    {"STEEL", 14737632, 15132390},          {"ACAD", 5456955, 15132390},
    {"BLUE", 14737632, 13487565},           {"BLACK", 2500134, 12632256},
    {"Dark Gray", 6710886, 12632256},       {"BRELKO2019", 13810343, 15132390},
    {"BRELKO2019Black", 5127219, 12632256}, {"BRELKO2019C", 6968908, 12632256},
    {"BRELKO2019Black1", 8221291, 12632256}, {"BRELKO2019Black2", 8022868, 12632256},
    {"BRELKO2019Black3", 3026478, 12632256}, {"BRELKO2019Black4", 3487288, 12632256},
};
// The lowest byte is red and the third is blue, the reverse of the usual RGB order: 0x00FF8000
// gives red 0, green 128, blue 255.
QColor fromWindows(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }
} // namespace

void TFrameEditors::SkinChange(const QString& skinName)
{
    QString name = skinName;
    // The ending has 11 characters with its leading space; without it the name can match the
    // table.
    if (name.endsWith(QLatin1String(" (internal)")))
        name.chop(11);
    // The comparison is exact, including case. A name missing from the table leaves the present
    // colours in place.
    for (const SkinColours& s : kSkins) {
        if (name != QLatin1String(s.name))
            continue;
        const QColor desk = fromWindows(s.desk);
        const QColor margin = fromWindows(s.margin);
        view_->setDeskColor(desk);
        for (QWidget* spacer : {leftSpacer_, rightSpacer_}) {
            QPalette pal = spacer->palette();
            pal.setColor(QPalette::Window, desk);
            spacer->setPalette(pal);
        }
        // The rulers' colours are plain fields, so setting them repaints nothing; the update()
        // calls below do that.
        ruler_->back = desk;
        ruler_->margin = margin;
        verticalRuler_->back = desk;
        verticalRuler_->margin = margin;
        QPalette pal = thumbnails_->palette();
        pal.setColor(QPalette::Base, desk);
        thumbnails_->setPalette(pal);
        ruler_->update();
        verticalRuler_->update();
        return;
    }
}

// Read from the view's scene, which the view must already have when the constructor colours the
// spacers.
QColor TFrameEditors::deskColor() const { return view_->scene()->backgroundBrush().color(); }
