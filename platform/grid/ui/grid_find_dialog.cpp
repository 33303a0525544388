/*
 * Lays out a find or a replace dialog from one class and runs its buttons against the bound grid.
 * The radio buttons and check boxes are turned into GridSearchOptions afresh for each search, so a
 * changed option counts from the next click. findNext and replaceNext share last_, the cell found
 * last: while it is valid a search goes on from the grid's current cell, otherwise it starts at
 * the beginning of the search order. replaceNext ends by calling findNext, whereas replaceAll goes
 * straight to the grid and leaves last_ alone. Without a grid these calls do nothing.
 */
#include "grid_find_dialog.h"

#include "grid_view.h"

#include "platform/core/dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

// The `replace` flag decides which widgets exist: replaceEdit_ and promptBox_ are made for the
// replace dialog, wildBox_ for the find dialog, and the ones not made stay null. Code that touches
// them must test for null or for the mode first.
GridFindDialog::GridFindDialog(bool replace, QWidget* parent) : QDialog(parent), replace_(replace)
{
    setObjectName(replace ? QStringLiteral("GridReplaceDialog") : QStringLiteral("GridFindDialog"));
    setWindowTitle(replace ? QStringLiteral("Thay thế văn bản") : QStringLiteral("Tìm văn bản"));
    auto* main = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("FindText"));
    fields->addRow(replace ? QStringLiteral("Tìm văn bản") : QStringLiteral("Văn bản để tìm kiếm"), findEdit_);
    if (replace) {
        replaceEdit_ = new QLineEdit(this);
        replaceEdit_->setObjectName(QStringLiteral("ReplaceText"));
        fields->addRow(QStringLiteral("Thay thế văn bản"), replaceEdit_);
    }
    main->addLayout(fields);

    auto* groups = new QHBoxLayout;
    auto* dirBox = new QGroupBox(QStringLiteral("Hướng"), this);
    auto* dirLayout = new QVBoxLayout(dirBox);
    const QString dirTexts[4] = {replace ? QStringLiteral("Chuyển tiếp (từ trên xuống dưới)")
                                         : QStringLiteral("Chuyển tiếp (trên xuống dưới cùng)"),
                                 QStringLiteral("Chuyển tiếp (trái sang phải)"), QStringLiteral("Quay trở lại (dưới lên trên)"),
                                 QStringLiteral("Quay trở lại (phải sang trái)")};
    // The buttons stand in the order of GridSearchOptions::Direction, because options() and
    // setOptions() convert between array index and enum value by a plain cast. Sharing dirBox as
    // parent makes the four exclude each other without affecting the scope buttons.
    for (int i = 0; i < 4; ++i) {
        dir_[i] = new QRadioButton(dirTexts[i], dirBox);
        dirLayout->addWidget(dir_[i]);
    }
    dir_[0]->setChecked(true);
    auto* scopeBox = new QGroupBox(QStringLiteral("Phạm vi"), this);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    const QString scopeTexts[4] = {QStringLiteral("Tất cả các ô"), QStringLiteral("Chỉ có dòng hiện tại"),
                                   QStringLiteral("Chỉ có cột hiện tại"), QStringLiteral("Các ô được lựa chọn")};
    // Same rule as for the directions: the order must stay that of GridSearchOptions::Scope, so
    // index 3 is Selection.
    for (int i = 0; i < 4; ++i) {
        scope_[i] = new QRadioButton(scopeTexts[i], scopeBox);
        scopeLayout->addWidget(scope_[i]);
    }
    scope_[0]->setChecked(true);
    groups->addWidget(dirBox);
    groups->addWidget(scopeBox);
    main->addLayout(groups);

    auto* optBox = new QGroupBox(QStringLiteral("Tùy chọn"), this);
    auto* optLayout = new QVBoxLayout(optBox);
    auto add = [&](const QString& text) {
        auto* b = new QCheckBox(text, optBox);
        optLayout->addWidget(b);
        return b;
    };
    caseBox_ = add(QStringLiteral("&Trường hợp nhạy cảm"));
    wordBox_ = add(QStringLiteral("&Toàn bộ từ"));
    firstBox_ = add(QStringLiteral("&Phù hợp với ký tự đầu tiên"));
    htmlBox_ = add(replace ? QStringLiteral("&Bỏ qua  thể loại HTML") : QStringLiteral("&Bỏ qua các thể loại HTML"));
    fixedBox_ = add(QStringLiteral("&Tìm trong các ô cố định"));
    if (replace)
        promptBox_ = add(QStringLiteral("Nhắc về thay thế"));
    else
        wildBox_ = add(QStringLiteral("Phù hợp với &wildcards"));
    main->addWidget(optBox);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Chấp nhận"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    if (replace) {
        auto* all = new QPushButton(QStringLiteral("Thay thế tất cả"), this);
        all->setObjectName(QStringLiteral("ButtonReplaceAll"));
        buttons->addWidget(all);
        connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
        connect(ok, &QPushButton::clicked, this, [this] { replaceNext(); });
    } else {
        connect(ok, &QPushButton::clicked, this, [this] { findNext(); });
    }
    auto* cancel = new QPushButton(QStringLiteral("Hủy bỏ"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    main->addLayout(buttons);
}

// Exactly one button of each group is checked, so both enum values come from the loop. The replace
// dialog has no wildcard box and reports wildcards as false.
GridSearchOptions GridFindDialog::options() const
{
    GridSearchOptions o;
    for (int i = 0; i < 4; ++i) {
        if (dir_[i]->isChecked())
            o.direction = GridSearchOptions::Direction(i);
        if (scope_[i]->isChecked())
            o.scope = GridSearchOptions::Scope(i);
    }
    o.caseSensitive = caseBox_->isChecked();
    o.wholeWords = wordBox_->isChecked();
    o.matchFirstCharacter = firstBox_->isChecked();
    o.ignoreHtml = htmlBox_->isChecked();
    o.fixedCells = fixedBox_->isChecked();
    o.wildcards = wildBox_ && wildBox_->isChecked();
    return o;
}

// Checking one radio button clears the others of its group, so the old choice needs no reset. A
// wildcard setting is dropped by the replace dialog.
void GridFindDialog::setOptions(const GridSearchOptions& o)
{
    dir_[int(o.direction)]->setChecked(true);
    scope_[int(o.scope)]->setChecked(true);
    caseBox_->setChecked(o.caseSensitive);
    wordBox_->setChecked(o.wholeWords);
    firstBox_->setChecked(o.matchFirstCharacter);
    htmlBox_->setChecked(o.ignoreHtml);
    fixedBox_->setChecked(o.fixedCells);
    if (wildBox_)
        wildBox_->setChecked(o.wildcards);
}

// Moves the grid's current cell to the match, which is also where the following search starts.
bool GridFindDialog::findNext()
{
    if (!grid_)
        return false;
    GridModel& g = grid_->grid();
    // The start is the grid's current cell and not last_ itself, so after a first match the user
    // may click elsewhere and search on from there.
    const GridCellPos from = last_.valid() ? GridCellPos{g.col(), g.row()} : GridCellPos{};
    const GridCellPos p = findInGrid(g, findEdit_->text(), options(), from);
    if (!p.valid()) {
        showMessage(windowTitle(), last_.valid() ? QStringLiteral("Không có văn bản xuất hiện thêm nữa")
                                                 : QStringLiteral("Không tìm thấy văn bản"));
        // Forgetting the last match makes the next click begin again at the first cell of the
        // order.
        last_ = {};
        return false;
    }
    last_ = p;
    grid_->setCurrentCell(p.col, p.row);
    return true;
}

// The first click finds a match and changes nothing; a later click replaces it and moves on.
// Answering no to the question, or a read-only cell, skips the replacement but still goes to the
// next match.
bool GridFindDialog::replaceNext()
{
    if (!grid_ || !replaceEdit_)
        return false;
    GridModel& g = grid_->grid();
    const GridSearchOptions o = options();
    // Replaces only if the current cell is still the one found and its text still matches, since
    // the user may have moved, edited the cell or changed the options in between.
    if (last_.valid() && last_ == GridCellPos{g.col(), g.row()} && gridTextMatches(g.cell(g.col(), g.row()), findEdit_->text(), o)) {
        const bool go = !promptBox_->isChecked()
                     || askYesNo(windowTitle(), QStringLiteral("Thay thế này xuất hiện?"));
        if (go && !g.isReadOnly(g.col(), g.row()))
            g.editCell(g.col(), g.row(), replacedCellText(g.cell(g.col(), g.row()), findEdit_->text(), replaceEdit_->text(), o));
    }
    return findNext();
}

int GridFindDialog::replaceAll()
{
    if (!grid_ || !replaceEdit_)
        return 0;
    const int n = replaceAllInGrid(grid_->grid(), findEdit_->text(), replaceEdit_->text(), options());
    if (n == 0)
        showMessage(windowTitle(), QStringLiteral("Không tìm thấy văn bản"));
    return n;
}

} // namespace platform
