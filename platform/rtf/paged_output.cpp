#include "paged_output.h"

#include "page_setup.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace platform::rtf {

namespace {

double pageHeight(const QTextDocument& document)
{
    const double h = document.pageSize().height();
    return h > 0 ? h : paperSizeUnits(pageSetupOf(&document)).height();
}

} // namespace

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
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            y += line.y();
    }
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
        if (p >= 1 && p <= count)
            pages.append(p);
    }
    if (pages.isEmpty())
        return 0;

    const PageSetup setup = pageSetupOf(&document);
    const QPageSize size(QSizeF(setup.paperWidth / 1440.0, setup.paperHeight / 1440.0), QPageSize::Inch);
    device->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    QPainter painter;
    if (!painter.begin(device))
        return 0;
    const QSizeF pageUnits(document.pageSize().width(), pageHeight(document));
    const double scaleX = device->width() / pageUnits.width();
    const double scaleY = device->height() / pageUnits.height();
    int drawn = 0;
    for (int p : pages) {
        if (drawn > 0)
            device->newPage();
        painter.save();
        painter.scale(scaleX, scaleY);
        const QRectF view(0, (p - 1) * pageUnits.height(), pageUnits.width(), pageUnits.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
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
