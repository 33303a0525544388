/*
 * Lists the RINEX files of a chosen folder, shows the observation headers in a grid for
 * correction, and hands list, grid and year to gnss_rinex::Prosess for rewriting. OpenFolder calls
 * Addlist, AddGrid and GetReadOnly in that order, because the grid is read from the list box and
 * the cells are locked by the count of headers_. Grid row r belongs to headers_[r - 1], which is
 * how Prosess tells a corrected cell from one left as read. firstYear_ at 0 means that no dated
 * file has been met in this folder yet.
 */
#include "gnss/import/ui/form_change_time_rinex.h"

#include "gnss/import/ui/import_windows.h"

#include "platform/core/errors.h"
#include "platform/grid/ui/grid_view.h"
#include "ui_form_change_time_rinex.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>

#include "platform/core/ui/window_fit.h"
#include <QLabel>

TFormChangeTimeRinex* FormChangeTimeRinex = nullptr;

namespace {
// The order is fixed by number elsewhere: Prosess reads the station from column 1, the file name
// from column 2 and the antenna height from column 6.
const char* const kHeads[] = {"TT", "Tên điểm", "Tên tệp", "Loại máy thu", "Số máy", "Loại đầu ăng ten", "Chiều cao ăng ten"};
}

TFormChangeTimeRinex::TFormChangeTimeRinex(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFormChangeTimeRinex>())
{
    ui_->setupUi(this);
    for (int y = 1980; y <= 2040; ++y)
        ui_->sComboBox1->addItem(QString::number(y));
    // Stands until ReadAngten meets a first date for which ProposedYear gives a year.
    ui_->sComboBox1->setCurrentText(QStringLiteral("2006"));
    AdvStringGrid1.setColumnCount(7);
    AdvStringGrid1.setRowCount(2);
    AdvStringGrid1.setFixedRows(1);
    for (int c = 0; c < 7; ++c)
        AdvStringGrid1.setCell(c, 0, QString::fromUtf8(kHeads[c]));
    view_ = new platform::GridView(&AdvStringGrid1, ui_->AdvStringGrid1Host);
    ui_->AdvStringGrid1Host->layout()->addWidget(view_);
    for (int b = 0; b < 2; ++b)
        for (int p = 0; p < 2; ++p) {
            panels_[b][p] = new QLabel(this);
            // Folder names are shown here, so plain text keeps characters such as "<" from being
            // read as rich text.
            panels_[b][p]->setTextFormat(Qt::PlainText);
            (b == 0 ? ui_->sStatusBar1 : ui_->sStatusBar2)->addWidget(panels_[b][p], p == 0 ? 0 : 1);
        }
    PickFolder = [this] { return gnss_import_ui::PickFolder(this, folder_); };
    // An unset PickFolder and a cancelled choice both give an empty string, and then the present
    // list and grid stay.
    connect(ui_->sSpeedButton1, &QPushButton::clicked, this, [this] {
        const QString f = PickFolder ? PickFolder() : QString();
        if (!f.isEmpty())
            OpenFolder(f);
    });
    connect(ui_->sSpeedButton2, &QPushButton::clicked, this, [this] { platform::runGuarded(windowTitle(), [this] { Prosess(); }); });
    connect(ui_->sSpeedButton3, &QPushButton::clicked, this, &QDialog::close);
}

TFormChangeTimeRinex::~TFormChangeTimeRinex()
{
    // Qt deletes the dialog with its parent, so the global is cleared and ShowChangeTimeRinex
    // makes a new one. An instance that the global does not hold leaves it alone.
    if (FormChangeTimeRinex == this)
        FormChangeTimeRinex = nullptr;
}

QString TFormChangeTimeRinex::statusText(int bar, int panel) const { return panels_[bar][panel]->text(); }

void TFormChangeTimeRinex::OpenFolder(const QString& folder)
{
    folder_ = folder;
    ui_->sListBox1->clear();
    // Back to 0 so that the first dated file of the new folder supplies the date again.
    firstYear_ = 0;
    Addlist();
    AddGrid();
    GetReadOnly();
}

void TFormChangeTimeRinex::Addlist()
{
    const QStringList files = gnss_rinex::RinexFilesOf(folder_);
    ui_->sListBox1->addItems(files);
    panels_[0][0]->setText(QStringLiteral("Tổng số file: ") + QString::number(files.size()));
    panels_[0][1]->setText(QStringLiteral("Thư mục chứa các file: ") + folder_);
}

void TFormChangeTimeRinex::AddGrid()
{
    // Row 1 survives the shrinking, so its cells are emptied by hand; otherwise a folder without
    // station names would still show the first file of the previous one. ReadAngten adds further
    // rows as it needs them.
    AdvStringGrid1.setRowCount(2);
    for (int c = 0; c < 7; ++c)
        AdvStringGrid1.setCell(c, 1, QString());
    headers_.clear();
    const bool any = ui_->sListBox1->count() > 0;
    ui_->sSpeedButton2->setEnabled(any);
    for (int i = 0; i < ui_->sListBox1->count(); ++i)
        ReadAngten(ui_->sListBox1->item(i)->text());
    view_->resizeColumnsToContents();
    showEveryColumn();
}

void TFormChangeTimeRinex::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    showEveryColumn();
}

// Adds up the width wanted and only ever widens the window. With a list of 180, a handle of 5,
// columns of 700 and margins of 20 it wants 905: a window of 800 grows to that, one of 1000 stays.
void TFormChangeTimeRinex::showEveryColumn()
{
    // The grid as wide as its columns (the antenna height is the last one),
    // the file list the rest; the window wider where the screen has room.
    int columns = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    for (int c = 0; c < view_->model()->columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            columns += view_->columnWidth(c);
    columns += 2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) + 4;
    // The longest file name plus 24 pixels, kept between 180 and 320: a hint of 100 gives 180, one
    // of 400 gives 320.
    const int list = std::max(180, std::min(ui_->sListBox1->sizeHintForColumn(0) + 24, 320));
    const int handle = ui_->splitterRinex->handleWidth();
    const int margins = width() - ui_->splitterRinex->width();
    int wanted = list + handle + columns + std::max(margins, 0);
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() - platform::windowFrameMargins(this).left()
                                      - platform::windowFrameMargins(this).right());
    if (width() < wanted)
        resize(wanted, height());
    // The layout has to run now, or the splitter would still report its old width to the division
    // below.
    if (layout())
        layout()->activate();
    ui_->splitterRinex->setSizes({std::max(120, ui_->splitterRinex->width() - handle - columns), columns});
}

void TFormChangeTimeRinex::ReadAngten(const QString& file)
{
    const gnss_rinex::TRinexHeader h = gnss_rinex::ReadAngten(file, firstYear_ != 0);
    if (firstYear_ == 0 && h.year != 0) {
        firstYear_ = h.year;
        firstMonth_ = h.month;
        firstDay_ = h.day;
        if (const int proposed = gnss_rinex::ProposedYear(h.year))
            ui_->sComboBox1->setCurrentText(QString::number(proposed));
    }
    // Such a file stays in the list and its date has been used above, but it gets no grid row.
    if (!h.hasStation)
        return;
    // Row 0 holds the headings, so with two headers stored the next file takes row 3. The header
    // is pushed last, after its row number has been worked out.
    const int row = int(headers_.size()) + 1;
    if (AdvStringGrid1.rowCount() <= row)
        AdvStringGrid1.setRowCount(row + 1);
    AdvStringGrid1.setRowCells(row, {QString::number(row), h.station, QFileInfo(file).fileName(), h.receiverType, h.receiverNumber,
                                     h.antenna, h.antennaHeight});
    headers_.push_back(h);
}

void TFormChangeTimeRinex::GetReadOnly()
{
    for (int r = 1; r <= int(headers_.size()); ++r)
        for (int c = 0; c < 7; ++c)
            AdvStringGrid1.setReadOnly(c, r, c != 1 && c != 6);
}

void TFormChangeTimeRinex::Prosess()
{
    std::vector<gnss_rinex::TRinexRow> rows;
    for (int r = 1; r <= int(headers_.size()); ++r) {
        gnss_rinex::TRinexRow row;
        row.file = AdvStringGrid1.cell(2, r);
        row.header = headers_[size_t(r - 1)];
        const QString name = AdvStringGrid1.cell(1, r).trimmed(), height = AdvStringGrid1.cell(6, r).trimmed();
        // Compared with the header as read, so clearing a name or height that the file had counts
        // as an edit too.
        row.edit.edited = name != row.header.station || height != row.header.antennaHeight;
        row.edit.station = name;
        row.edit.antennaHeight = height;
        rows.push_back(row);
    }
    QStringList files;
    for (int i = 0; i < ui_->sListBox1->count(); ++i)
        files << ui_->sListBox1->item(i)->text();
    // Emptied before the run: if the rewriting raises a failure, the memo stays empty and the
    // panels keep the figures of the last finished run.
    ui_->sMemo1->clear();
    const gnss_rinex::TRinexRun run = gnss_rinex::Prosess(folder_, files, rows, ui_->sComboBox1->currentText(), firstMonth_, firstDay_);
    for (const QString& l : run.memo)
        ui_->sMemo1->appendPlainText(l);
    panels_[1][0]->setText(QStringLiteral("Tổng số file: ") + QString::number(run.count));
    panels_[1][1]->setText(QStringLiteral("Thư mục chứa các file dịch thời gian: ") + run.outputFolder);
}
