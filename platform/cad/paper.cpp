/*
 * Builds paper pages with one scaled viewport and maintains a drawing's page list. makePaperLayout
 * returns a free-standing page; handing it to addPage puts it in a drawing. Pages are matched by
 * the tableKey of their name, so names differing only in case or outer blanks count as the same
 * page.
 */
#include "platform/cad/paper.h"

#include "platform/cad/document.h"

#include <algorithm>

namespace platform::cad {
namespace {

struct Sheet {
    const char* name;
    double w, h;   // portrait, mm
};
constexpr Sheet kSheets[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297}};

} // namespace

Box PaperViewport::modelBox() const
{
    Box b;
    if (height <= 0 || viewHeight <= 0)
        return b;
    // The width follows from the viewport's proportions: 400 x 277 mm with viewHeight 138.5 gives
    // halfH 69.25 and halfW 100.
    const double halfH = viewHeight / 2, halfW = viewHeight * width / height / 2;
    b.add(viewX - halfW, viewY - halfH);
    b.add(viewX + halfW, viewY + halfH);
    return b;
}

QStringList paperSheetNames()
{
    QStringList out;
    for (const Sheet& s : kSheets) out << QString::fromLatin1(s.name);
    return out;
}

bool paperSheetSize(const QString& sheet, double* width, double* height)
{
    for (const Sheet& s : kSheets)
        if (sheet.trimmed().compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            *width = s.w;
            *height = s.h;
            return true;
        }
    return false;
}

PaperLayout makePaperLayout(const QString& name, const QString& sheet, bool landscape, double denominator, double cx,
                            double cy, double marginMm)
{
    PaperLayout page;
    double w = 0, h = 0;
    // Written as !(x > 0) so that NaN is turned away too. The page returned here has an empty
    // name, which is how a caller can tell that it failed.
    if (!paperSheetSize(sheet, &w, &h) || !(denominator > 0) || !(marginMm >= 0) || 2 * marginMm >= std::min(w, h))
        return page;
    if (landscape) std::swap(w, h);
    page.name = name.trimmed();
    page.paperWidth = w;
    page.paperHeight = h;
    page.paperName = QStringLiteral("ISO_%1_(%2_x_%3_MM)")
                         .arg(sheet.trimmed().toUpper(), QString::number(w, 'f', 2), QString::number(h, 'f', 2));
    PaperViewport vp;
    vp.centerX = w / 2;
    vp.centerY = h / 2;
    vp.width = w - 2 * marginMm;
    vp.height = h - 2 * marginMm;
    vp.viewX = cx;
    vp.viewY = cy;
    // Millimetres of paper to metres of model: 277 mm at 1:500 shows 138.5 m.
    vp.viewHeight = vp.height * denominator / 1000.0;
    page.viewports.push_back(vp);
    return page;
}

int CadDocument::pageIndex(const QString& name) const
{
    for (size_t i = 0; i < pages_.size(); ++i)
        if (tableKey(pages_[i].name) == tableKey(name))
            return int(i);
    return -1;
}

int CadDocument::addPage(PaperLayout page)
{
    const int i = pageIndex(page.name);
    if (i >= 0) {
        // A replaced page keeps its index and its place among the tabs; the tabOrder passed in is
        // overwritten here and for a new page.
        page.tabOrder = pages_[size_t(i)].tabOrder;
        pages_[size_t(i)] = std::move(page);
        changed();
        return i;
    }
    int order = 0;
    for (const PaperLayout& p : pages_) order = std::max(order, p.tabOrder);
    page.tabOrder = order + 1;
    pages_.push_back(std::move(page));
    changed();
    return CountPages() - 1;
}

bool CadDocument::removePage(int i)
{
    if (!page(i))
        return false;
    pages_.erase(pages_.begin() + i);
    // The erase moves later pages down one, so current page 3 becomes 2 when page 1 goes. Removing
    // the current page leaves -1, no page.
    if (curPage_ == i) curPage_ = -1;
    else if (curPage_ > i) --curPage_;
    changed();
    return true;
}

// Accepts -1 for no current page, and runs onChanged even when `i` is already current.
bool CadDocument::setCurrentPage(int i)
{
    if (i != -1 && !page(i))
        return false;
    curPage_ = i;
    if (onChanged) onChanged();
    return true;
}

} // namespace platform::cad
