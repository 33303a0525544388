/*
 * Runs the point dialog for one click at a time. ShowFor() stores the document, fills the grid
 * from the last pick and blocks in exec(); InsertPoint() gathers the boxes, has the point inserted
 * and closes the dialog, and lastOutcome carries the result back to ShowFor(). Tools reach the
 * dialog through pointInsertDialog(), which the constructor fills, so formAdd() has to run once
 * before that function can be called.
 */
#include "drawing/ui/form_add.h"

#include "drawing/tool_protocol.h"
#include "drawing/ui/point_forms.h"
#include "platform/cad/document.h"
#include "platform/core/app_paths.h"
#include "platform/core/dialogs.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/ui/grid_view.h"

#include "ui_form_add.h"

#include <QApplication>
#include <QHBoxLayout>

TFormAdd* FormAdd = nullptr;

std::function<bool(int, platform::cad::CadDocument&)>& pointInsertDialog()
{
    static std::function<bool(int, platform::cad::CadDocument&)> f;
    return f;
}

TFormAdd::TFormAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui_(new Ui::TFormAdd),
      grid_(std::make_unique<platform::GridModel>(5, 2))
{
    ui_->setupUi(this);
    Edit1 = ui_->Edit1, Edit2 = ui_->Edit2, EditNN = ui_->EditNN, Edit4 = ui_->Edit4;
    CheckBoxRandom = ui_->CheckBoxRandom, CBoxH0 = ui_->CBoxH0, CBox3 = ui_->CBox3, OK = ui_->OK;
    setFixedSize(532, 129);
    grid_->setFixedRows(1);
    grid_->setFixedColumns(0);
    Grid1 = new platform::GridView(grid_.get(), ui_->GridHolder);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    auto* l = new QHBoxLayout(ui_->GridHolder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(Grid1);
    // The columns add up to 523 of the dialog's 532 pixels. Both scroll bars are off, so a wider
    // column could push the last one out of reach.
    const int widths[] = {50, 118, 118, 100, 137};
    for (int c = 0; c < 5; ++c)
        Grid1->setColumnWidth(c, widths[c]);
    Grid1->setDefaultAlignment(Qt::AlignCenter);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    supportFolder = platform::programPath(QStringLiteral("Support"));
    grid_->setCell(0, 1, QStringLiteral("1"));
    Propose(1);

    connect(OK, &QPushButton::clicked, this, [this] { InsertPoint(); });
    connect(CheckBoxRandom, &QCheckBox::clicked, this, [this](bool on) { EditNN->setEnabled(on); });
    // "Để trống độ cao H=0" is one choice with the conversion settings' box
    connect(CBoxH0, &QCheckBox::clicked, this, [](bool on) {
        // clicked fires for the user's clicks and not for setChecked(), so the two boxes cannot
        // set each other off in a loop.
        if (Form1)
            Form1->CBoxH0->setChecked(on);
    });
    connect(Grid1, &platform::GridView::keyDown, this, [this](int key, Qt::KeyboardModifiers) {
        // Enter inserts only from the last column, index 4, and not while a cell is being edited.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid_->col() == 4 && !Grid1->editorOpen())
            InsertPoint();
        else if (key == Qt::Key_Escape)
            reject();
    });
    if (!FormAdd)
        FormAdd = this;
    pointInsertDialog() = [this](int mode, platform::cad::CadDocument& doc) { return ShowFor(mode, &doc); };
}

// Grid1 is a child widget, which Qt would delete only after the members, grid_ among them, are
// gone; hence the explicit delete.
TFormAdd::~TFormAdd()
{
    // the view goes before the grid it shows
    delete Grid1;
    Grid1 = nullptr;
    if (FormAdd == this) {
        FormAdd = nullptr;
        pointInsertDialog() = nullptr;
    }
}

void TFormAdd::Propose(int mode)
{
    mode_ = mode;
    const drawing::ToolState& t = drawing::toolState();
    // Y is passed before X. Both are doubles, so the compiler would not notice a swap.
    const drawing::AddPointRow row = drawing::ProposeAddPointRow(mode, drawing::addPointState(), t.LastPickY,
                                                                 t.LastPickX, t.LastPickZ, CheckBoxRandom->isChecked());
    for (int c = 0; c < 5; ++c) {
        grid_->setCell(c, 0, row.headers[size_t(c)]);
        grid_->setCell(c, 1, row.cells[size_t(c)]);
    }
    grid_->setCurrentCell(row.column, 1);
    Grid1->setCurrentCell(row.column, 1);
}

bool TFormAdd::ShowFor(int mode, platform::cad::CadDocument* doc)
{
    if (!doc)
        return false;
    doc_ = doc;
    Propose(mode);
    // Reset before each showing; otherwise Esc would report the Inserted of an earlier click.
    lastOutcome = drawing::AddPointOutcome::NoBlock;
    exec();
    doc_ = nullptr;
    return lastOutcome == drawing::AddPointOutcome::Inserted;
}

bool TFormAdd::InsertPoint()
{
    if (Grid1->editorOpen())
        Grid1->setCurrentCell(grid_->col(), grid_->row()); // takes the open cell's text
    // Outside ShowFor() there is no document, so the button just closes the dialog.
    if (!doc_) {
        reject();
        return false;
    }
    drawing::AddPointEntry e;
    e.mode = mode_;
    for (int c = 0; c < 5; ++c)
        e.cells[size_t(c)] = grid_->cell(c, 1);
    e.scale = Edit1->text();
    e.rotation = Edit2->text();
    e.decimals = CBox3->currentIndex();
    e.range = EditNN->text();
    e.blockFile = Edit4->text();
    e.blankZeroHeight = CBoxH0->isChecked();
    QString why;
    lastOutcome = drawing::InsertClickedPoint(*doc_, e, drawing::addPointState(),
                                              supportFolder, random, &why);
    // A bad entry leaves the dialog open with its values for correction. Any other outcome closes
    // it, NoBlock included, and only Inserted returns true.
    if (lastOutcome == drawing::AddPointOutcome::BadEntry) {
        platform::showError(QStringLiteral("Chèn điểm"), why);
        return false;
    }
    accept();
    return lastOutcome == drawing::AddPointOutcome::Inserted;
}

void TFormAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // bottom right of the main window, over the drawing's bottom strip
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QWidget* strip = main->findChild<QWidget*>(QStringLiteral("GroupBox1"));
        const int stripHeight = strip && strip->isVisible() ? strip->height() : 0;
        // With a main window of 1920 by 1080 at 0,0 and a strip 30 high, the dialog goes to
        // 1920-532-48 = 1340 and 1080-129-30-45 = 876.
        move(main->x() + main->width() - width() - 48, main->y() + main->height() - height() - stripHeight - 45);
    }
    Grid1->setFocus();
    Grid1->setCurrentCell(grid_->col(), 1);
}

TFormAdd& formAdd()
{
    // The constructor stores the new object in FormAdd, so the result of new is not lost. The
    // active window becomes its parent and deletes it; the destructor then clears FormAdd and the
    // next call makes a new dialog.
    if (!FormAdd)
        new TFormAdd(QApplication::activeWindow());
    return *FormAdd;
}
