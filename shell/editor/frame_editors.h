#pragma once
// The report editor frame shown in the report tabs: an RTF document shown on
// its pages, edited, saved and printed.
//
// Layout, left to right: the look bar (page thumbnails and the vertical
// ruler), the left spacer, the horizontal ruler above the page view
// (`Editor`), the right spacer. The spacers centre the page.
//
// Save prompts: Yes saves, No goes on, Cancel throws platform::Abort (the
// silent end of the command that asked). Commands that can fail show their
// message through platform::Dialogs and return false.

#include "shell/editor/editor_widgets.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QTextCharFormat>

#include <functional>

class QLabel;
class QListWidget;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class QTextTable;
class QTimer;
class TPageView;

// What the toolbars and the status bar show for the editor, sent after every
// caret move and attribute change.
struct TEditorState {
    int page = 1;             // current page, from 1
    int pageCount = 1;
    int zoom = 100;           // percent
    bool modified = false;
    bool canUndo = false;
    bool canRedo = false;
    bool canPaste = false;
    bool hasSelection = false;
    bool inTable = false;     // caret in a table: the table commands are enabled
    bool canMerge = false;    // several cells selected
    bool canSplit = false;    // the caret's cell is merged
    QTextCharFormat format;   // at the caret (or of the selection)
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bullets = false;
    bool numbering = false;
};

class TFrameEditors : public QFrame, public TRulerSource, public TSearchTarget {
    Q_OBJECT
public:
    explicit TFrameEditors(QWidget* parent = nullptr);
    ~TFrameEditors() override;

    // ---- documents -------------------------------------------------------
    // Loads the report `fileName` (RTF, HTML or plain text) after the save
    // prompt for opening. A missing file does nothing and gives false; a file
    // that cannot be read gives false after a message; Cancel in the prompt
    // throws platform::Abort. On success: not modified, zoom 100 %, page
    // centred, FileName and FileNameDoc are the path.
    bool OPenFileName(const QString& fileName);
    // The file last loaded or saved; empty for a new document.
    QString FileName;
    // The document's name as the shell shows it: the path, "Document.rtf" for a new one.
    QString FileNameDoc = QStringLiteral("Document.rtf");

    // The open dialog (RTF, DOCX, HTML, text), then OPenFileName unless
    // openRoute takes the file.
    bool OPenFile();
    // A page's own use of a file chosen in this tab's open dialog: true when
    // the page took it, and the file is then not loaded here.
    std::function<bool(const QString& path)> openRoute;
    // The save prompt for a new document, then an empty document.
    void NewFile();
    // Saves to FileName; a new document asks for a name first. False when
    // nothing was written (cancelled, or the write failed, with a message).
    bool SaveFile();
    // The save dialog, the overwrite question, then the write by extension.
    bool SaveFileAS();
    // Writes to `path` by its extension; no questions. False with a message.
    bool saveTo(const QString& path);

    // The save prompts; Cancel throws platform::Abort.
    void CheckFileSave();
    void CheckFileSaveOpen();
    void CheckFileSaveNew();

    QTextDocument* document() const override { return document_; }
    TPageView* pageView() const { return view_; }
    // The page view, for the shell's focus and font calls (setFont on it sets
    // the writing font of the document).
    QWidget* editor() const;
    bool isModified() const;
    void setModified(bool modified);
    bool isReadOnly() const override { return readOnly_; }
    void setReadOnly(bool readOnly);
    // The caret's position in the document.
    int caretPosition() const override;
    void setCaretPosition(int position, int anchor = -1);
    void selectAll();
    QString selectedText() const override;

    // ---- pages and zoom --------------------------------------------------
    int pageCount() const;
    int currentPage() const override; // from 1
    void showPage(int page);    // moves the caret to the page's start
    void Nextpage();
    void Priorpage();
    void setZoom(int percent);
    int zoom() const;
    // Width of each spacer that centres the page in `clientWidth` (pixels):
    // (clientWidth − round(S × W) × Z / 100 − lookBarWidth) / 2, truncated,
    // W = 1200 for a landscape page, else 860, Z at least 30; never negative.
    static int centredSpacerWidth(int clientWidth, double screenScale, bool landscape, int zoom,
                                  int lookBarWidth);
    // Recomputes the spacers (after a load, a zoom change and a resize).
    void centrePage();
    int spacerWidth() const;
    // Design values scaled by this factor (the shell's ScreenScaleFactor).
    static double screenScale;

    // ---- clipboard, undo, find ------------------------------------------
    void CopyE();
    void CutE();
    void PasteE();
    bool canUndo() const;
    bool canRedo() const;
    void Undo();
    void Redo();
    void FindE();
    // The find-and-replace window; nothing on a read-only document.
    void ReplaceE();
    // Finds `text` from the caret (wrapping once); false when absent.
    bool findNext(const QString& text, bool caseSensitive = false, bool wholeWords = false) override;
    // Replaces every `text` by `with`; the number replaced (0 when read-only).
    int replaceAll(const QString& text, const QString& with, bool caseSensitive = false,
                   bool wholeWords = false) override;
    // Replaces the selection by `with` when it is `text`; false otherwise.
    bool replaceSelection(const QString& text, const QString& with, bool caseSensitive = false) override;
    TFindReplaceDialog* findDialog() const { return findDialog_; }

    // ---- character styles (selection, else the writing attributes) -------
    void FontBOLD();
    void FontBOLD1();
    void FontITALIC();
    void FontITALIC1();
    void FontUNDER();
    void FontUNDER1();
    void FontSTRIKEOUT();
    void FontSTRIKEOUT1();
    void FontHIDDEN();
    void FontHIDDEN1();
    void FontUPPERCASE();
    void FontUPPERCASE1();
    void FontSUB();
    void FontSUB1();
    void FontSUPER();
    void FontSUPER1();
    // Every style off except hidden.
    void FontNORMAL();
    // Ctrl+B, Ctrl+I, Ctrl+U: the style off when present at the caret, else on.
    void toggleStyle(int key);
    void setFontName(const QString& family);
    void setFontSize(double points);
    void setTextColor(const QColor& color);
    // The background of the selected text; nothing without a selection.
    void setTextBackground(const QColor& color);
    // The writing attributes at the caret.
    QTextCharFormat currentCharFormat() const;

    // ---- paragraphs --------------------------------------------------------
    void WPI_CO_LEFT();
    void WPI_CO_CENTER();
    void WPI_CO_RIGHT();
    void WPI_CO_JUSTIFIED();
    void WPI_CO_BULLETS();
    void WPI_CO_BULLETS1();
    void WPI_CO_NUMBERS();
    // The paragraphs of the selection (or the caret's) move `steps` indent
    // steps right (left when negative), never past the margin.
    void IndentParagraphs(int steps);
    // Paragraph shading; an invalid colour (automatic) removes it.
    void SetParColor(const QColor& color);

    // ---- tables ----------------------------------------------------------------
    // The size picker below `anchor` (at the mouse when null), then TableCreate.
    void TableCreat(QWidget* anchor = nullptr);
    // A ruled table of `rows` × `columns` across the text width at the caret.
    void TableCreate(int rows, int columns);
    bool caretInTable() const;
    // Below the caret's row; above it with `above` (Ctrl held).
    void TableInsRow(bool above = false);
    void TableInsCol();
    void TableDelRow();
    void TableDelCol();
    void TableDelete();
    void TableSelRow();
    void TableSelCol();
    void TableCombineCell();
    void TableSplitCell();
    void TableBAllOn();
    void TableBAllOff();
    void TableBLeft();
    void TableBtop();
    void TableBInner();
    void TableBBottom();
    void TableBRight();
    void TableBOuter();
    bool insertPicture(const QString& path);

    // ---- printing ----------------------------------------------------------
    // The whole document on the program's printer, at once.
    void PrintF();
    // The print dialog: printer, pages, copies, collation.
    void PrintS();
    // The choice of the program's printer.
    void PrintSetup();
    // The print preview.
    void PrintPreview();
    // `sequence` of pages (from 1) on `device`; the number of pages drawn.
    int printSequence(QPagedPaintDevice* device, const QList<int>& sequence);
    // The pages of `sequence` on the program's printer (a PDF file when the
    // program's printer is the PDF printer: `pdfPath`, or the document's
    // name with ".pdf").
    bool printOnProgramPrinter(const QList<int>& sequence, const QString& pdfPath = {});
    bool printToPdf(const QString& path, const QList<int>& sequence);

    // ---- look --------------------------------------------------------------
    void SkinChange(const QString& skinName);
    QColor deskColor() const;
    QListWidget* thumbnails() const { return thumbnails_; }
    void refreshThumbnails();

    TEditorState state() const;

Q_SIGNALS:
    // After every caret move, edit and attribute change.
    void stateChanged(const TEditorState& state);
    void zoomChanged(int percent);
    // The page view got or lost the focus, or was clicked.
    void editorEntered();
    void editorLeft();
    void editorClicked();
    // A text for the status bar (panel, text), as the shell's status sink wants it.
    void statusText(int panel, const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextCursor cursor() const;
    void setCursor(const QTextCursor& cursor);
    void mergeFormat(const QTextCharFormat& format);
    bool changeAllowed() const { return !readOnly_; }
    void afterLoad();
    void announce();
    void setAlignment(Qt::Alignment alignment);
    QTextTable* currentTable() const;
    enum BorderSide { Left = 1, Top = 2, Right = 4, Bottom = 8, Inner = 16 };
    void setBorders(int sides, bool on, bool othersOff);
    void saveQuestion(const QString& text);
    bool writeFile(const QString& path);
    void drawNextThumbnail();

    QTextDocument* document_;
    TPageView* view_;
    QWidget* lookBar_;
    QListWidget* thumbnails_;
    TRuler* verticalRuler_;
    QWidget* leftSpacer_;
    QWidget* rightSpacer_;
    TRuler* ruler_;
    TFindReplaceDialog* findDialog_ = nullptr;
    bool readOnly_ = false;
    bool saveUnderNewName_ = false; // the document is not the file's whole layout
    bool thumbnailsDirty_ = true;
    QTimer* thumbnailTimer_ = nullptr;
    QTimer* thumbnailPainter_ = nullptr;
    int nextThumbnail_ = 0;
};
