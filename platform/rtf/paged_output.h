#pragma once
// Pages of a report document: how many, where a position falls, and drawing
// chosen pages onto a paged device (a printer, or a PDF file through
// QPdfWriter). The document must be laid out on its page (applyPageSetup).
// Page numbers count from 1.

#include <QList>
#include <QString>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QTextDocument;

namespace platform::rtf {

int pageCount(const QTextDocument& document);
// The page (from 1) that holds the character at `position`.
int pageOfPosition(const QTextDocument& document, int position);
// The first character position on page `page` (from 1), -1 beyond the last page.
int firstPositionOfPage(const QTextDocument& document, int page);

// The order pages come out in for `copies` copies of `pages`: collated, the
// whole list again for each copy (1 2 3 1 2 3); not collated, each page
// `copies` times before the next (1 1 2 2 3 3).
QList<int> pageSequence(const QList<int>& pages, int copies, bool collate);
// Every page of the document, 1 to pageCount.
QList<int> allPages(const QTextDocument& document);

// Draws the pages of `sequence` in order, one device page each, on paper of
// the document's page size. Numbers outside 1..pageCount are passed over.
// Returns the number of pages drawn; 0 draws nothing (and opens no page).
int printPages(const QTextDocument& document, QPagedPaintDevice* device, const QList<int>& sequence);

// Draws page `page` (from 1) scaled into `target` of `painter`, on white,
// as it prints (thumbnails and previews).
void drawPage(const QTextDocument& document, QPainter* painter, int page, const QRectF& target);

// Writes the pages of `sequence` into the PDF file `path`. False, with the
// reason, when nothing could be written or no page is in range.
bool writePdf(const QTextDocument& document, const QString& path, const QList<int>& sequence,
              QString* error = nullptr);

// Moves headings and kept-together blocks to the next page where a page would
// part them: a paragraph marked keep-together whose lines cross a page starts
// on the next page, and a run of keep-with-next paragraphs starts on the next
// page when the first line of the paragraph (or table) after it does. A run or
// block longer than a page breaks where it falls. The breaks made here carry
// kLayoutBreakProperty (rtf_reader.h): they are layout only, the RTF writer leaves them out,
// and the next call takes back those no longer needed. `joinPreviousEdit`
// folds the change into the last undo step (an editor re-paginating after the
// user's edit); the document's modified flag is kept as it was. Returns the
// number of paragraphs whose break changed; 0 changes nothing (also without a
// GUI application, which page layout needs).
int keepBlocksOnPages(QTextDocument* document, bool joinPreviousEdit = false);

} // namespace platform::rtf
