/*
 * Adds one typed constant to a column of the current stake table and, if wanted, to the elevations
 * of its cross sections. The window title selects the column; with a title OKClick does not know,
 * the number is only kept in value_ for the caller. For each shifted row the grid cell changes
 * first, then the TStakeTable is told the new number so that its records can follow.
 */
#include "route/alignment/ui/lt_form.h"

#include "common/grid_cells.h"
#include "platform/core/dialogs.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

#include "ui_form_lt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLTForm* LTForm = nullptr;

namespace {

const QString kCaption = QStringLiteral("BRELKO2019");

// Empty text is refused here whatever the parser makes of it; *v is meaningful only when the
// result is true.
bool numberOf(const QString& text, double* v)
{
    bool ok = false;
    *v = platform::parseDouble(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

} // namespace

TLTForm::TLTForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(new Ui::TLTForm)
{
    setObjectName(QStringLiteral("LTForm"));
    setWindowTitle(QStringLiteral("Nhập  giá trị lý trình cao độ công thêm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    ui_->setupUi(body);
    layout->addWidget(body);
    Edit1 = ui_->Edit1;
    sCheckBox1 = ui_->sCheckBox1;
    sCheckBox1->hide();
    move(300, 300);
    value_ = platform::parseDoubleOr(Edit1->text().trimmed(), 0);
    connect(ui_->OK, &QPushButton::clicked, this, [this] {
        platform::runGuarded(kCaption, [this] {
            if (OKClick())
                hide();
        });
    });
    if (!LTForm)
        LTForm = this;
}

TLTForm::~TLTForm()
{
    if (LTForm == this)
        LTForm = nullptr;
}

// Returns false to keep the window open. value_ is set before the table is looked for, so it holds
// the new number even when the shift then fails.
bool TLTForm::OKClick()
{
    const QString text = Edit1->text().trimmed();
    double v = 0;
    bool close = true;
    // Empty text counts as 0 and the code below still runs with a shift of 0, but the window stays
    // open.
    if (text.isEmpty()) {
        close = false;
    } else if (!numberOf(text, &v)) {
        platform::showMessage(kCaption, QStringLiteral("Giá trị nhập vào không đúng số thực"), platform::DialogIcon::Error);
        return false;
    }
    value_ = v;
    const QString caption = windowTitle();
    const bool heights = caption == QStringLiteral("Nhập giá trị cộng trừ cao độ tim");
    const bool chainages = caption == QStringLiteral("Nhập giá trị cộng trừ lý trình cọc tim");
    if (!heights && !chainages)
        return close;
    TStakeTable* table = currentStakeTable ? currentStakeTable() : nullptr;
    if (!table)
        return close;
    platform::GridModel& grid = table->stakeGrid();
    const QString header = heights ? QStringLiteral("Độ cao") : QStringLiteral("Lý trình");
    // A result of 0 or less counts as not found, so column 0 is not shifted.
    const int c = FindGridColumn(grid, header);
    if (c <= 0)
        throw platform::Failure(QStringLiteral("Bảng cọc không có cột \"") + header + QStringLiteral("\", không cộng trừ được"));
    const bool sides = heights && sCheckBox1->isChecked() && sCheckBox1->isEnabled() && table->crossSectionsShiftable();
    // Starts below the header row; cells that hold no number keep their text. Each acceptance adds
    // to what the cells hold now: with -0.75, 12.5 becomes 11.75 and a second OK makes it 11.
    for (int r = 1; r < grid.rowCount(); ++r) {
        double x = 0;
        if (!numberOf(grid.cell(c, r), &x))
            continue;
        grid.setCell(c, r, platform::formatShortest(x + v));
        if (heights) {
            table->elevationShifted(r, x + v, v);
            if (sides)
                shiftSides(*table, r, v);
        } else {
            table->chainageShifted(r, x + v);
        }
    }
    return close;
}

// A cross-section row is one string with its cells separated by line breaks. Each is spread into
// the side grid, changed there and joined again, so the grids end up showing the last row that had
// sections.
void TLTForm::shiftSides(TStakeTable& table, int row, double v)
{
    for (bool left : {true, false}) {
        QStringList* list = table.sideRows(row, left);
        platform::GridModel* g = table.sideGrid(left);
        if (!list || !g)
            continue;
        // Emptied first, because a shorter section would otherwise leave the tail of a longer one
        // below it; the grid only grows.
        for (int r = g->fixedRows(); r < g->rowCount(); ++r)
            for (int c = g->fixedColumns(); c < g->columnCount(); ++c)
                g->setCell(c, r, QString());
        if (g->rowCount() < list->size())
            g->setRowCount(int(list->size()));
        // Entry 0 is the header row and is not shifted.
        for (int i = 1; i < list->size(); ++i) {
            g->setRowCells(i, (*list)[i].split(QLatin1Char('\n')));
            double d = 0;
            // Rows without a distance or a numeric elevation are shown but keep their stored text;
            // with a shift of 0.5 an elevation of 10.2 becomes 10.7.
            if (!g->cell(1, i).trimmed().isEmpty() && numberOf(g->cell(2, i), &d)) {
                g->setCell(2, i, platform::formatShortest(d + v));
                (*list)[i] = g->rowCells(i).join(QLatin1Char('\n'));
            }
        }
    }
}
