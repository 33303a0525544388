/*
 * Lists the map sheets of the active drawing and switches their layers by tick. Showing the popup
 * refills the list through Getlayers; a tick goes through checkClicked, which recolours the row
 * and sets the layers at once. The redraw waits until the popup hides, with changed_ carrying the
 * need for it from the first tick to that moment. The drawing is asked for anew at each use and
 * may be null.
 */
#include "form_view_khung.h"

#include "ui_form_view_khung.h"

#include "shell/core/ribbon_rules.h"

#include "platform/cad/document.h"
#include "platform/grid/ui/grid_view.h"

#include <QHeaderView>

#include <algorithm>
#include <QVBoxLayout>

TFormViewKhung* FormViewKhung = nullptr;

namespace {
constexpr platform::GridColor kShownRow = 0xCFF5FC; // cream (blue CF, green F5, red FC)
constexpr platform::GridColor kHiddenRow = 0x808080;
constexpr platform::GridColor kHeaderRow = 0xE7E4E3;
} // namespace

TFormViewKhung::TFormViewKhung(QWidget* parent, std::function<platform::cad::CadDocument*()> drawing,
                               std::function<void()> regenerate)
    : QDialog(parent, Qt::Popup), ui_(std::make_unique<Ui::TFormViewKhung>()), drawing_(std::move(drawing)),
      regenerate_(std::move(regenerate))
{
    ui_->setupUi(this);
    Grid1 = new platform::GridView(3, 2, ui_->GridHost);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    auto* layout = new QVBoxLayout(ui_->GridHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid1);
    platform::GridModel& g = Grid1->grid();
    // The header row is a row of its own so that its "Chọn cả" box can be ticked.
    g.setFixedColumns(0);
    g.setFixedRows(0);
    Grid1->fixedChanged();
    for (int c = 0; c < 3; ++c) {
        g.setCellColor(c, 0, kHeaderRow);
        // Only column 2 stays editable, as it holds the tick box.
        g.setReadOnly(c, 0, c < 2);
    }
    Grid1->setDefaultAlignment(Qt::AlignCenter);
    g.setCell(0, 0, QStringLiteral("Tên mảnh bản đồ"));
    g.setCell(1, 0, QStringLiteral("Chọn cả"));
    g.addCheckBox(2, 0, false);
    Grid1->setColumnWidth(0, 150);
    Grid1->setColumnWidth(1, 80);
    Grid1->setColumnWidth(2, 40);
    connect(Grid1, &platform::GridView::checkBoxClicked, this, [this](int col, int row, bool state) {
        if (col == 2)
            checkClicked(row, state);
    });
}

TFormViewKhung::~TFormViewKhung() = default;

void TFormViewKhung::Getlayers(platform::cad::CadDocument& drawing)
{
    struct Sheet {
        QString name;
        bool on = false;
    };
    std::vector<Sheet> sheets;
    for (const platform::cad::Layer& layer : drawing.layers()) {
        const std::optional<QString> sheet = shell::sheetOfLayer(layer.name);
        if (!sheet)
            continue;
        // Sheets keep the order in which their first layer appears. If a sheet's layers are
        // visible, visible, hidden in that order, one entry results and it ends as off.
        auto it = std::find_if(sheets.begin(), sheets.end(), [&](const Sheet& s) { return s.name == *sheet; });
        if (it == sheets.end())
            sheets.push_back({*sheet, layer.visible});
        else
            it->on = layer.visible; // the last layer of a sheet decides
    }
    if (sheets.empty())
        return;
    platform::GridModel& g = Grid1->grid();
    // The old texts go before the row count changes, so that no name from a longer earlier list
    // stays behind.
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            g.setCell(c, r, QString());
    g.setRowCount(int(sheets.size()) + 1);
    const int rowHeight = Grid1->verticalHeader()->defaultSectionSize();
    const shell::SheetListSize size = shell::sheetListSize(int(sheets.size()), rowHeight, rowHeight);
    resize(size.width, size.height);
    g.setCell(0, 0, QStringLiteral("Tên mảnh bản đồ"));
    g.setCell(1, 0, QStringLiteral("Chọn cả"));
    bool all = true;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const int row = int(i) + 1;
        g.setCell(0, row, sheets[i].name);
        g.setReadOnly(0, row, true);
        g.setReadOnly(1, row, true);
        g.addCheckBox(2, row, sheets[i].on);
        g.setCheckBoxState(2, row, sheets[i].on);
        showRow(row, sheets[i].on);
        // The header box is ticked only if every sheet shows: on, on, off leaves it clear.
        all = all && sheets[i].on;
    }
    g.setCheckBoxState(2, 0, all);
}

void TFormViewKhung::showRow(int row, bool on)
{
    platform::GridModel& g = Grid1->grid();
    for (int c = 0; c < 3; ++c)
        g.setCellColor(c, row, on ? kShownRow : kHiddenRow);
    g.setCell(1, row, on ? QStringLiteral("Đang bật") : QStringLiteral("Đang tắt"));
}

void TFormViewKhung::switchSheet(const QString& sheet, bool on)
{
    platform::cad::CadDocument* doc = drawing_ ? drawing_() : nullptr;
    if (!doc)
        return;
    const QString wanted = sheet.trimmed();
    // sheetOfLayer gives an empty optional for a layer outside any sheet, which never equals a
    // name, so such layers keep their visibility. Setting by index reaches all layers of the
    // sheet, not just the one that decided its tick.
    for (int i = 0; i < int(doc->layers().size()); ++i)
        if (shell::sheetOfLayer(doc->LayerGetName(i)) == wanted)
            doc->LayerPutVisible(i, on);
}

void TFormViewKhung::checkClicked(int row, bool state)
{
    platform::GridModel& g = Grid1->grid();
    changed_ = true;
    if (row == 0) {
        for (int r = 1; r < g.rowCount(); ++r) {
            g.setCheckBoxState(2, r, state);
            const QString name = g.cell(0, r).trimmed();
            // A row without a name takes the tick but has no layers to switch and gets no state
            // text. The same holds for a single row below.
            if (name.isEmpty())
                continue;
            showRow(r, state);
            switchSheet(name, state);
        }
        return;
    }
    g.setCheckBoxState(2, row, state);
    const QString name = g.cell(0, row).trimmed();
    if (!name.isEmpty()) {
        showRow(row, state);
        switchSheet(name, state);
    }
    // Needed after a single tick, since clearing one row must clear the header and ticking the
    // last open one must set it.
    headerFollowsRows();
}

void TFormViewKhung::headerFollowsRows()
{
    platform::GridModel& g = Grid1->grid();
    int named = 0, ticked = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.cell(0, r).trimmed().isEmpty())
            continue;
        ++named;
        bool on = false;
        if (g.getCheckBoxState(2, r, &on) && on)
            ++ticked;
    }
    // Unnamed rows do not count. With 4 named rows and 3 ticked the header is clear; the test for
    // named > 0 keeps it clear for an empty list too, where 0 == 0 would tick it.
    g.setCheckBoxState(2, 0, named > 0 && ticked == named);
}

void TFormViewKhung::showEvent(QShowEvent* event)
{
    if (platform::cad::CadDocument* doc = drawing_ ? drawing_() : nullptr)
        Getlayers(*doc);
    // Reset after filling, so that merely opening and closing the popup causes no redraw.
    changed_ = false;
    QDialog::showEvent(event);
}

void TFormViewKhung::hideEvent(QHideEvent* event)
{
    // One redraw covers all ticks made while the popup was open. It is skipped if the drawing has
    // gone in the meantime.
    if (changed_ && regenerate_ && drawing_ && drawing_())
        regenerate_();
    changed_ = false;
    QDialog::hideEvent(event);
}
