/*
 * Works on Qt's paginated layout, where pages lie one under another in a single tall strip: page p
 * spans (p - 1) to p times the page height. One half places page breaks that keep headings with
 * their text: wantedBreaks decides, and keepBlocksOnPages brings the result into the document
 * while looking after undo history. Its breaks carry kLayoutBreakProperty, so a later pass can
 * remove them and leave the author's alone. The other half maps positions to pages, numbered from
 * 1, and paints pages by shifting the strip under a clip.
 */
#include "paged_output.h"

#include "page_setup.h"
#include "rtf_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>
#include <memory>

namespace platform::rtf {

namespace {

double pageHeight(const QTextDocument& document)
{
    // A document without a page size is measured by its stored paper, or by the default one.
    const double h = document.pageSize().height();
    return h > 0 ? h : paperSizeUnits(pageSetupOf(&document)).height();
}

bool keepNext(const QTextBlock& b) { return b.blockFormat().boolProperty(kKeepNextProperty); }
bool keepTogether(const QTextBlock& b) { return b.blockFormat().boolProperty(kKeepTogetherProperty); }
bool layoutBreak(const QTextBlockFormat& f) { return f.boolProperty(kLayoutBreakProperty); }

// A paragraph of the page itself (not of a table cell or another frame): only
// these take a page break before them.
bool onPage(const QTextDocument& document, const QTextBlock& b)
{
    // currentFrame is the innermost frame, so a paragraph in a cell yields its table and not the
    // root.
    return QTextCursor(b).currentFrame() == document.rootFrame();
}

// Height of the block's lines with its spacing, without the room a page
// break already opened among them.
double linesHeight(const QTextBlock& b, int maxLines = -1)
{
    double h = 0;
    const QTextLayout* layout = b.layout();
    const int n = layout ? layout->lineCount() : 0;
    for (int i = 0; i < n && (maxLines < 0 || i < maxLines); ++i)
        h += layout->lineAt(i).height();
    const QTextBlockFormat f = b.blockFormat();
    // With a line limit the bottom margin is left out: one line plus the top margin is what has to
    // fit below a heading.
    return h + f.topMargin() + (maxLines < 0 ? f.bottomMargin() : 0.0);
}

// True when the block already starts at the top of a page.
bool atPageTop(const QTextDocument& document, const QTextBlock& b, double page, double topMargin)
{
    const double top = document.documentLayout()->blockBoundingRect(b).top();
    // With pages of 1122.5 units and a top margin of 75.6, a block at 1198.1 is 75.6 into page 2
    // and counts as at the top. The half unit absorbs rounding.
    const double intoPage = top - std::floor(top / page) * page;
    return intoPage <= topMargin + 0.5;
}

// A block's length includes its paragraph separator: a block at 100 with length 6 ends in the
// character at 104. An empty block, of length 1, yields its own position.
int lastPosition(const QTextBlock& b) { return b.position() + std::max(0, b.length() - 2); }

// The paragraphs (by number) that need a layout break, found on `doc`
// without any break of ours.
QList<bool> wantedBreaks(QTextDocument* doc)
{
    QList<bool> wanted(doc->blockCount(), false);
    {
        // Breaks from an earlier pass come off before anything is measured, or they would justify
        // themselves for good. One edit block groups the format changes. Author's breaks lack the
        // property and are skipped.
        QTextCursor c(doc);
        c.beginEditBlock();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat f = b.blockFormat();
            if (!layoutBreak(f))
                continue;
            f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            f.clearProperty(kLayoutBreakProperty);
            c.setPosition(b.position());
            c.setBlockFormat(f);
        }
        c.endEditBlock();
    }
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    const double page = pageHeight(*doc);
    // Default A4 leaves about 971.3 units: 1122.5 less twice 75.6. Anything taller cannot be kept
    // on one page.
    const double room = page - root.topMargin() - root.bottomMargin();
    if (room <= 0)
        return wanted;

    // Sets the break at once as well as recording it, because the paragraphs after it move and
    // must be measured where they then stand. This is why the walk below goes forward through the
    // document.
    auto markBefore = [&](const QTextBlock& b) {
        QTextBlockFormat f = b.blockFormat();
        wanted[b.blockNumber()] = true;
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            return;   // the author's own break already starts the page
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        f.setProperty(kLayoutBreakProperty, true);
        QTextCursor c(doc);
        c.setPosition(b.position());
        c.setBlockFormat(f);
    };

    QTextBlock b = doc->begin();
    while (b.isValid()) {
        if (!onPage(*doc, b) || (!keepNext(b) && !keepTogether(b))) {
            b = b.next();
            continue;
        }
        const QTextBlock start = b;
        const int startPage = pageOfPosition(*doc, start.position());
        if (keepNext(b)) {
            // the run of keep-with-next paragraphs and the one they keep with
            double height = 0;
            QTextBlock last = b;
            // The first paragraph already passed these tests, so the loop moves at least one step
            // and the outer loop cannot stall. A run also ends where a table begins; that table's
            // first cell paragraph is then the one kept with.
            while (b.isValid() && keepNext(b) && onPage(*doc, b)) {
                height += linesHeight(b);
                last = b;
                b = b.next();
            }
            int endPage = pageOfPosition(*doc, lastPosition(last));
            // Only the first line of the following paragraph must share the page. If the run
            // reaches the end of the document, its own last character decides instead.
            if (b.isValid()) {
                height += linesHeight(b, 1);
                endPage = pageOfPosition(*doc, b.position());
            }
            // A heading at the foot of page 2 whose text starts on page 3 gets a break and joins
            // it there. A run taller than the room would split anyway, and one already at a page
            // top would gain nothing.
            if (endPage != startPage && height <= room && !atPageTop(*doc, start, page, root.topMargin()))
                markBefore(start);
            continue;   // `b` follows the run and is looked at in its turn
        }
        // The same three tests for a single paragraph, comparing its first and last characters and
        // counting all its lines.
        if (pageOfPosition(*doc, lastPosition(b)) != startPage && linesHeight(b) <= room
            && !atPageTop(*doc, b, page, root.topMargin()))
            markBefore(b);
        b = b.next();
    }
    return wanted;
}

} // namespace

int keepBlocksOnPages(QTextDocument* document, bool joinPreviousEdit)
{
    // Pages are laid out with fonts, which only a GUI application has: a
    // program without one (a converter, a core test) reads and saves alike.
    if (!document || document->pageSize().height() <= 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    bool any = false;
    for (QTextBlock b = document->begin(); b.isValid() && !any; b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        // A leftover layout break counts too: it may have to go although no paragraph asks to be
        // kept any more.
        any = layoutBreak(f) || f.boolProperty(kKeepNextProperty) || f.boolProperty(kKeepTogetherProperty);
    }
    if (!any)
        return 0;

    const bool modified = document->isModified();
    const bool hadHistory = document->isUndoAvailable() || document->isRedoAvailable();
    bool ours = false;
    for (QTextBlock b = document->begin(); b.isValid() && !ours; b = b.next())
        ours = layoutBreak(b.blockFormat());
    if (!ours && !hadHistory) {
        // A document without breaks of ours and without an edit to fold them
        // into (one just read) takes them straight: each one marked is one
        // that changes, and no copy of the text is laid out beside it.
        const bool undo = document->isUndoRedoEnabled();
        // Switching undo off discards the history, which costs nothing here since there is none.
        document->setUndoRedoEnabled(false);
        const QList<bool> wanted = wantedBreaks(document);
        document->setUndoRedoEnabled(undo);
        int changed = 0;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            changed += layoutBreak(b.blockFormat()) ? 1 : 0;
        document->setModified(modified);
        return changed;
    }

    // Worked out on a copy, so that the document sees only the breaks that change.
    std::unique_ptr<QTextDocument> copy(document->clone());
    copy->setUndoRedoEnabled(false);
    // Margins, font, tab stops and page size all move line and page breaks, so the copy must match
    // the document in each. The document margin goes first because setting it overwrites the root
    // frame's margins.
    copy->setDocumentMargin(document->documentMargin());
    copy->setDefaultFont(document->defaultFont());
    copy->setDefaultTextOption(document->defaultTextOption());
    copy->rootFrame()->setFrameFormat(document->rootFrame()->frameFormat());
    copy->setPageSize(document->pageSize());
    // The result is indexed by block number, so it fits the document only when both have the same
    // number of blocks.
    if (copy->blockCount() != document->blockCount())
        return 0;
    const QList<bool> wanted = wantedBreaks(copy.get());

    QTextCursor c(document);
    int changed = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        const bool want = wanted.value(b.blockNumber());
        // Paragraphs already in the wanted state are not touched, so running this again on settled
        // pages adds no undo step.
        if (layoutBreak(f) == want)
            continue;
        if (want && (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;   // the author's own break already starts the page
        // The edit block opens at the first real change, which is why the early return below has
        // none to close. Joining the previous edit lets one undo take back both that edit and the
        // breaks it caused.
        if (changed++ == 0) {
            if (joinPreviousEdit)
                c.joinPreviousEditBlock();
            else
                c.beginEditBlock();
        }
        if (want) {
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            f.setProperty(kLayoutBreakProperty, true);
        } else {
            f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            f.clearProperty(kLayoutBreakProperty);
        }
        c.setPosition(b.position());
        c.setBlockFormat(f);
    }
    if (changed == 0)
        return 0;
    c.endEditBlock();
    // Pagination is no edit: no undo step of its own on a fresh document, and
    // the modified flag stays as it was.
    if (!hadHistory)
        document->clearUndoRedoStacks();
    document->setModified(modified);
    return changed;
}

int pageCount(const QTextDocument& document)
{
    return std::max(1, document.pageCount());
}

int pageOfPosition(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(std::max(0, position));
    if (!block.isValid())
        return 1;
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    double y = rect.top();
    if (const QTextLayout* layout = block.layout()) {
        // A paragraph may run over several pages, so the line holding the position decides.
        // Without a valid line the top of the block stands in.
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            y += line.y();
    }
    // With pages of 1122.5 units, y = 1130 gives floor(1.007) + 1 = page 2.
    const int page = int(std::floor(y / pageHeight(document))) + 1;
    return std::clamp(page, 1, pageCount(document));
}

int firstPositionOfPage(const QTextDocument& document, int page)
{
    if (page < 1 || page > pageCount(document))
        return -1;
    if (page == 1)
        return 0;
    const double top = (page - 1) * pageHeight(document);
    // One unit below the page's top edge, halfway across; the fuzzy hit takes the nearest text, as
    // this point usually lies in the top margin.
    const QPointF probe(document.pageSize().width() / 2, top + 1);
    int pos = document.documentLayout()->hitTest(probe, Qt::FuzzyHit);
    if (pos < 0)
        return 0;
    // The hit may fall on the last line of the page before; step forward to this page.
    while (pos < document.characterCount() - 1 && pageOfPosition(document, pos) < page)
        ++pos;
    return pos;
}

QList<int> pageSequence(const QList<int>& pages, int copies, bool collate)
{
    QList<int> out;
    if (copies <= 0)
        return out;
    // Pages 1, 2 in two copies come out as 1, 2, 1, 2 when collated, otherwise as 1, 1, 2, 2.
    if (collate) {
        for (int k = 0; k < copies; ++k)
            out += pages;
    } else {
        for (int p : pages) {
            for (int k = 0; k < copies; ++k)
                out.append(p);
        }
    }
    return out;
}

QList<int> allPages(const QTextDocument& document)
{
    QList<int> out;
    const int n = pageCount(document);
    for (int p = 1; p <= n; ++p)
        out.append(p);
    return out;
}

int printPages(const QTextDocument& document, QPagedPaintDevice* device, const QList<int>& sequence)
{
    const int count = pageCount(document);
    QList<int> pages;
    for (int p : sequence) {
        // Order and repeats are kept, so copies from pageSequence print as listed; numbers outside
        // the document are dropped.
        if (p >= 1 && p <= count)
            pages.append(p);
    }
    if (pages.isEmpty())
        return 0;

    const PageSetup setup = pageSetupOf(&document);
    const QPageSize size(QSizeF(setup.paperWidth / 1440.0, setup.paperHeight / 1440.0), QPageSize::Inch);
    // Set before painting begins, since the scale below is taken from the device's resulting size.
    // Its margins are zero because the strip already contains the page margins.
    device->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const QSizeF pageUnits(document.pageSize().width(), pageHeight(document));
    // At 300 dots per inch one unit of 1/96 inch becomes about 3.125 dots.
    const double scaleX = device->width() / pageUnits.width();
    const double scaleY = device->height() / pageUnits.height();
    int drawn = 0;
    for (int p : pages) {
        // begin() already supplies the first page.
        if (drawn > 0)
            device->newPage();
        painter.save();
        painter.scale(scaleX, scaleY);
        const QRectF view(0, (p - 1) * pageUnits.height(), pageUnits.width(), pageUnits.height());
        // Runs after the scaling, so the shift is in layout units: page 3 moves up by two page
        // heights. The clip then hides the neighbouring pages.
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        // Text without a colour of its own prints black whatever the application's palette says.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, ctx);
        painter.restore();
        ++drawn;
    }
    painter.end();
    return drawn;
}

void drawPage(const QTextDocument& document, QPainter* painter, int page, const QRectF& target)
{
    const QSizeF pageUnits(document.pageSize().width(), pageHeight(document));
    painter->save();
    painter->fillRect(target, Qt::white);
    painter->translate(target.topLeft());
    // Width and height scale separately, so a target of other proportions than the paper stretches
    // the page.
    painter->scale(target.width() / pageUnits.width(), target.height() / pageUnits.height());
    const QRectF view(0, (page - 1) * pageUnits.height(), pageUnits.width(), pageUnits.height());
    painter->translate(0, -view.top());
    painter->setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(painter, ctx);
    painter->restore();
}

bool writePdf(const QTextDocument& document, const QString& path, const QList<int>& sequence, QString* error)
{
    QPdfWriter writer(path);
    // Must precede printPages, which derives its scale from the writer's size in dots.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Brelko 2019"));
    const int drawn = printPages(document, &writer, sequence);
    if (drawn == 0) {
        if (error)
            *error = QStringLiteral("Không có trang nào để in.");
        return false;
    }
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("Không ghi được tệp tin: %1").arg(path);
        return false;
    }
    return true;
}

} // namespace platform::rtf
