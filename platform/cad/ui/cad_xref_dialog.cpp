/*
 * Shows a document's external references in a table and runs attach, reload, detach and bind on
 * them. A row is tied to its reference by the block index kept in its first cell, which chosen()
 * reads back, so row numbers carry no meaning across a rebuild. Each action calls the document,
 * rebuilds the table with refresh() and only then writes its message, because refresh() and a
 * change of selection write to the same note. drawingChanged tells the listener to redraw.
 */
#include "platform/cad/ui/cad_xref_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace platform::cad {

CadXrefDialog::CadXrefDialog(CadDocument* doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
    setObjectName(QStringLiteral("CadXrefDialog"));
    setWindowTitle(QStringLiteral("Quản lý bản vẽ tham chiếu ngoài"));
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("XrefList"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Tên"), QStringLiteral("Trạng thái"), QStringLiteral("Tệp")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // chosen() answers for one row, so the selection must not hold several.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(table_, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("XrefNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note_);
    auto* row = new QHBoxLayout;
    auto* attachButton = new QPushButton(QStringLiteral("Gắn bản vẽ..."), this);
    attachButton->setObjectName(QStringLiteral("XrefAttach"));
    reload_ = new QPushButton(QStringLiteral("Nạp lại"), this);
    reload_->setObjectName(QStringLiteral("XrefReload"));
    detach_ = new QPushButton(QStringLiteral("Gỡ bỏ"), this);
    detach_->setObjectName(QStringLiteral("XrefDetach"));
    bind_ = new QPushButton(QStringLiteral("Gắn hẳn vào bản vẽ"), this);
    bind_->setObjectName(QStringLiteral("XrefBind"));
    bind_->setToolTip(QStringLiteral("Biến tham chiếu thành khối thường của bản vẽ này; tệp gốc không còn cần nữa"));
    for (QPushButton* b : {attachButton, reload_, detach_, bind_}) row->addWidget(b);
    row->addStretch(1);
    layout->addLayout(row);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("Đóng"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    connect(attachButton, &QPushButton::clicked, this, [this] {
        // A drawing with no file name yet gives an empty folder, since QFileInfo would otherwise
        // turn the empty name into a path of its own.
        const QString folder = doc_->GetFileName().isEmpty() ? QString() : QFileInfo(doc_->GetFileName()).absolutePath();
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Chọn bản vẽ tham chiếu ngoài"), folder,
                                                          QStringLiteral("Bản vẽ DXF (*.dxf);;Mọi tệp (*)"));
        // An empty path means the file dialog was cancelled.
        if (!path.isEmpty()) attach(path);
    });
    connect(reload_, &QPushButton::clicked, this, [this] { reloadChosen(); });
    connect(detach_, &QPushButton::clicked, this, [this] { detachChosen(); });
    connect(bind_, &QPushButton::clicked, this, [this] { bindChosen(); });
    // Also fires when code selects a row, so a message meant to stay has to be written after any
    // selectRow().
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { showNote(); });
    resize(720, 360);
    // Comes last: it fills the table, note and buttons made above, and its selectRow() relies on
    // the connection to showNote().
    refresh();
}

int CadXrefDialog::chosen() const
{
    // currentRow() is -1 when no row is current; a row can also exist before its item is set, as
    // while refresh() fills the table.
    const int r = table_->currentRow();
    if (r < 0 || !table_->item(r, 0))
        return -1;
    return table_->item(r, 0)->data(Qt::UserRole).toInt();
}

void CadXrefDialog::refresh()
{
    // Read before the table is emptied, which deletes the items holding the block indexes.
    const int was = chosen();
    table_->setRowCount(0);
    const std::vector<int> list = doc_->xrefs();
    table_->setRowCount(int(list.size()));
    int again = -1;
    for (int r = 0; r < int(list.size()); ++r) {
        const Block* b = doc_->GetBlockByID(list[size_t(r)]);
        auto* name = new QTableWidgetItem(b->name);
        // The block index travels with the row; the actions pass it back to the document.
        name->setData(Qt::UserRole, list[size_t(r)]);
        table_->setItem(r, 0, name);
        // listed though detached: an undo brought its inserts back
        const XrefState shown = b->xrefState == XrefState::Detached
                                    ? (b->entities.empty() ? XrefState::NotLoaded : XrefState::Loaded)
                                    : b->xrefState;
        auto* state = new QTableWidgetItem(CadDocument::xrefStateText(shown));
        // Red marks every state but Loaded, going by the state shown and not the one stored: a
        // Detached block that has entities counts as Loaded here.
        if (shown != XrefState::Loaded) state->setForeground(QColor(200, 40, 40));
        table_->setItem(r, 1, state);
        auto* file = new QTableWidgetItem(QDir::toNativeSeparators(b->xrefPath));
        // The cell has the path as the block stores it, the tooltip the file the document gives
        // for it.
        file->setToolTip(QDir::toNativeSeparators(doc_->xrefFile(list[size_t(r)])));
        table_->setItem(r, 2, file);
        if (list[size_t(r)] == was) again = r;
    }
    // The earlier choice may be gone from the list. With blocks 4, 7, 9 and 7 chosen, a new list
    // of 4, 9 leaves again at -1, so row 0 (block 4) is selected.
    if (again < 0 && !list.empty()) again = 0;
    if (again >= 0) table_->selectRow(again);
    const bool any = !list.empty();
    // These three need a chosen reference; attaching does not, so its button stays enabled.
    for (QPushButton* b : {reload_, detach_, bind_}) b->setEnabled(any);
    if (!any)
        say(QStringLiteral("Bản vẽ chưa có tham chiếu ngoài. Chọn \"Gắn bản vẽ...\" để tham chiếu bản vẽ của thửa bên cạnh."),
            false);
    else
        showNote();
}

// Writes the note for the chosen row: the block's own note in red if it has one, else its file.
// When no block is found the label keeps its text.
void CadXrefDialog::showNote()
{
    const Block* b = doc_->GetBlockByID(chosen());
    if (!b) return;
    if (!b->xrefNote.isEmpty()) say(b->xrefNote, true);
    else say(QStringLiteral("Tệp: %1").arg(QDir::toNativeSeparators(doc_->xrefFile(chosen()))), false);
}

void CadXrefDialog::say(const QString& text, bool bad)
{
    note_->setText(text);
    // The empty style sheet takes off the red of an earlier message.
    note_->setStyleSheet(bad ? QStringLiteral("color: #c83030;") : QString());
}

// Attaches the drawing at path and selects its row. On failure the document's reason goes under
// the list and drawingChanged is not sent.
bool CadXrefDialog::attach(const QString& path)
{
    QString error;
    const EntityId id = doc_->AttachXref(path, &error);
    refresh();
    if (!id) {
        say(error, true);
        return false;
    }
    // AttachXref returns the id of an entity; the block its shape refers to is what the rows are
    // keyed by.
    const int block = doc_->entity(id)->shape().block;
    // refresh() keeps the earlier choice, so the new reference has to be selected here.
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->item(r, 0)->data(Qt::UserRole).toInt() == block) table_->selectRow(r);
    // After selectRow(), whose showNote() would overwrite it.
    say(QStringLiteral("Đã gắn \"%1\" tại gốc tọa độ, tỷ lệ 1.").arg(doc_->BlockGetName(block)), false);
    Q_EMIT drawingChanged();
    return true;
}

// Reloads the chosen reference, which keeps its row if still listed. Unlike the other actions it
// sends drawingChanged on failure as well, so the view redraws either way.
bool CadXrefDialog::reloadChosen()
{
    const int x = chosen();
    QString error;
    const bool ok = doc_->ReloadXref(x, &error);
    refresh();
    if (ok) say(QStringLiteral("Đã nạp lại \"%1\".").arg(doc_->BlockGetName(x)), false);
    else say(error, true);
    Q_EMIT drawingChanged();
    return ok;
}

bool CadXrefDialog::detachChosen()
{
    const int x = chosen();
    QString error;
    // Taken before the call, so the message does not depend on what the block is afterwards.
    const QString name = doc_->BlockGetName(x);
    const bool ok = doc_->DetachXref(x, &error);
    refresh();
    if (ok) {
        say(QStringLiteral("Đã gỡ \"%1\" khỏi bản vẽ (hoàn tác được).").arg(name), false);
        Q_EMIT drawingChanged();
    } else {
        say(error, true);
    }
    return ok;
}

// Follows the same order as detachChosen(): name first, then the change, the rebuilt list and the
// message. The drawing is reported changed only on success.
bool CadXrefDialog::bindChosen()
{
    const int x = chosen();
    QString error;
    const QString name = doc_->BlockGetName(x);
    const bool ok = doc_->BindXref(x, &error);
    refresh();
    if (ok) {
        say(QStringLiteral("\"%1\" đã thành khối của bản vẽ này.").arg(name), false);
        Q_EMIT drawingChanged();
    } else {
        say(error, true);
    }
    return ok;
}

} // namespace platform::cad
