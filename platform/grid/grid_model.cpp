#include "grid_model.h"

#include "platform/core/numtext.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace platform {

namespace {

constexpr char16_t kSep = 0x1F;

using CellStarts = std::vector<qsizetype>;

// Cells before this column are found by a walk over the row; from it on a
// long row keeps the start of each of its cells.
constexpr int kIndexedFrom = 32;

void indexCells(QStringView text, std::unique_ptr<CellStarts>& starts)
{
    starts = std::make_unique<CellStarts>();
    starts->push_back(0);
    for (qsizetype i = text.indexOf(QChar(kSep)); i >= 0; i = text.indexOf(QChar(kSep), i + 1))
        starts->push_back(i + 1);
}

// Bounds of cell `col` in a row's text; false when the row stores fewer cells.
// Near the row's start the separators are found by the string's own character
// search, which looks at many characters at a time; farther on by the row's
// cell starts. (A template on the row, the grid's own type.)
template <typename R>
bool cellBounds(const R& r, int col, qsizetype* b, qsizetype* e)
{
    const QStringView text = r.text();
    const CellStarts* starts = r.starts();
    if (!starts && col >= kIndexedFrom && r.isLong()) {
        indexCells(text, r.startsSlot());
        starts = r.starts();
    }
    if (starts) {
        if (col < 0 || size_t(col) >= starts->size())
            return false;
        *b = (*starts)[size_t(col)];
        *e = size_t(col) + 1 < starts->size() ? (*starts)[size_t(col) + 1] - 1 : text.size();
        return true;
    }
    qsizetype i = 0;
    for (int c = 0; c < col; ++c) {
        const qsizetype j = text.indexOf(QChar(kSep), i);
        if (j < 0)
            return false;
        i = j + 1;
    }
    const qsizetype j = text.indexOf(QChar(kSep), i);
    *b = i;
    *e = j < 0 ? text.size() : j;
    return true;
}

int storedCells(QStringView text) { return int(text.count(QChar(kSep))) + 1; }

QString clean(const QString& text)
{
    if (!text.contains(QChar(kSep)))
        return text;
    QString t = text;
    t.replace(QChar(kSep), QLatin1Char(' '));
    return t;
}

// Gives row r the text a, then `seps` separators, then v and c, made in one
// go (in place when short); a and c may be views of r's own text.
template <typename R>
void splice(R& r, QStringView a, qsizetype seps, QStringView v, QStringView c)
{
    const qsizetype total = a.size() + seps + v.size() + c.size();
    auto fill = [&](char16_t* p) {
        p = std::copy_n(a.utf16(), a.size(), p);
        p = std::fill_n(p, seps, kSep);
        p = std::copy_n(v.utf16(), v.size(), p);
        std::copy_n(c.utf16(), c.size(), p);
    };
    if (total <= R::kInline) {
        char16_t buf[R::kInline];
        fill(buf);
        r.assign(QStringView(buf, total));
    } else {
        QString out(total, Qt::Uninitialized);
        fill(reinterpret_cast<char16_t*>(out.data()));
        r.assign(out);
    }
}

// Writes one cell (a text without separators) into a row's text, keeping the
// row's cell starts. A cell that already holds the value is left alone, and a
// cell that is the whole row takes the value's own data (or a copy in place
// when short): every read numbers and heads its grids again, mostly with what
// is there or with texts made once. A row that stores fewer cells grows by
// what the new cell needs.
template <typename R>
void putCell(R& r, int col, const QString& value)
{
    const QStringView text = r.text();
    const QStringView v(value);
    qsizetype b, e;
    if (cellBounds(r, col, &b, &e)) {
        if (text.sliced(b, e - b) == v)
            return;
        if (b == 0 && e == text.size()) {
            r.assign(value);
            return;
        }
        QString* own = r.longText();
        if (own && text.size() - (e - b) + v.size() > R::kInline) {
            own->replace(b, e - b, value);
            const qsizetype shift = v.size() - (e - b);
            if (CellStarts* starts = const_cast<CellStarts*>(r.starts()); starts && shift != 0)
                for (size_t k = size_t(col) + 1; k < starts->size(); ++k)
                    (*starts)[k] += shift;
            return;
        }
        splice(r, text.first(b), 0, v, text.sliced(e));
        return;
    }
    if (v.isEmpty())
        return;
    const CellStarts* known = r.starts();
    const qsizetype seps = col - (known ? qsizetype(known->size()) : storedCells(text)) + 1;
    QString* own = r.longText();
    if (!own) {
        splice(r, text, seps, v, {});
        return;
    }
    const qsizetype old = own->size();
    own->resize(old + seps + v.size());
    char16_t* p = reinterpret_cast<char16_t*>(own->data()) + old;
    std::fill_n(p, seps, kSep);
    std::copy_n(v.utf16(), v.size(), p + seps);
    if (CellStarts* starts = const_cast<CellStarts*>(r.starts()))
        for (qsizetype k = 1; k <= seps; ++k)
            starts->push_back(old + k);
}

} // namespace

// ---- Rows

void GridModel::Row::assign(QStringView t)
{
    if (t.size() <= kInline) {
        char16_t buf[kInline];
        std::copy_n(t.utf16(), t.size(), buf);
        dropText();
        std::copy_n(buf, t.size(), chars());
        setLength(uint16_t(t.size()));
    } else {
        QString s = t.toString();
        dropText();
        new (store_) QString(std::move(s));
        word_ |= kLong;
    }
    dropStarts();
}

void GridModel::Row::assign(const QString& t)
{
    if (t.size() <= kInline) {
        assign(QStringView(t));
        return;
    }
    QString s = t; // t may be this row's own text
    dropText();
    new (store_) QString(std::move(s));
    word_ |= kLong;
    dropStarts();
}

GridModel::Row::Extra& GridModel::Row::madeExtra() const
{
    if (Extra* e = extra())
        return *e;
    auto* e = new Extra;
    e->checks = uint64_t(word_ >> kShift);
    word_ = reinterpret_cast<uintptr_t>(e) | (word_ & kLong);
    return *e;
}

void GridModel::Row::setChecks(uint64_t bits)
{
    if (Extra* e = extra())
        e->checks = bits;
    else
        word_ = uintptr_t(bits) << kShift | kBits | (word_ & kLong);
}

const std::unique_ptr<GridModel::AttrList>& GridModel::Row::attrs() const
{
    static const std::unique_ptr<AttrList> none;
    const Extra* e = extra();
    return e ? e->attrs : none;
}

std::unique_ptr<GridModel::AttrList>& GridModel::Row::attrsSlot()
{
    Extra& e = madeExtra();
    if (uint64_t bits = e.checks) {
        if (!e.attrs)
            e.attrs = std::make_unique<AttrList>();
        AttrList& list = *e.attrs;
        for (; bits; bits &= bits - 1) {
            CellAttributes a;
            a.checkBox = true;
            list.push_back({std::countr_zero(bits), a});
        }
        std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        e.checks = 0;
    }
    return e.attrs;
}

void GridModel::Row::setPlainCheck(int col, bool on)
{
    if (on) {
        setChecks(checks() | uint64_t(1) << col);
    } else {
        setChecks(checks() & ~(uint64_t(1) << col));
        tidy();
    }
}

void GridModel::Row::dropList()
{
    if (Extra* e = extra()) {
        e->attrs.reset();
        tidy();
    }
}

void GridModel::Row::insertChecks(int at, int count)
{
    const uint64_t bits = checks();
    if (!bits || at >= kChecked || count <= 0)
        return;
    uint64_t kept = at == 0 ? 0 : bits & ((uint64_t(1) << at) - 1);
    AttrList listed;
    for (uint64_t moved = bits >> at; moved; moved &= moved - 1) {
        const qint64 col = qint64(at) + count + std::countr_zero(moved);
        if (col < kChecked) {
            kept |= uint64_t(1) << col;
        } else {
            CellAttributes a;
            a.checkBox = true;
            listed.push_back({int(col), a});
        }
    }
    setChecks(kept);
    if (!listed.empty()) {
        Extra& e = madeExtra();
        if (!e.attrs)
            e.attrs = std::make_unique<AttrList>();
        e.attrs->insert(e.attrs->end(), listed.begin(), listed.end());
        std::sort(e.attrs->begin(), e.attrs->end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    }
}

uint64_t GridModel::Row::removeChecks(int at, int count)
{
    const uint64_t bits = checks();
    if (!bits || at >= kChecked || count <= 0)
        return 0;
    const uint64_t low = at == 0 ? 0 : bits & ((uint64_t(1) << at) - 1);
    const uint64_t fromAt = bits >> at;
    uint64_t gone = fromAt;
    uint64_t high = 0;
    if (count < kChecked - at) {
        gone = fromAt & ((uint64_t(1) << count) - 1);
        high = (fromAt >> count) << at;
    }
    setChecks(low | high);
    tidy();
    return gone;
}

std::unique_ptr<GridModel::CellStarts>& GridModel::Row::startsSlot() const
{
    return madeExtra().starts;
}

void GridModel::Row::tidy() const
{
    Extra* e = extra();
    if (e && !e->attrs && !e->starts) {
        word_ = uintptr_t(e->checks) << kShift | kBits | (word_ & kLong);
        delete e;
    }
}

void GridModel::Row::dropStarts() const
{
    if (Extra* e = extra()) {
        e->starts.reset();
        tidy();
    }
}

void GridModel::Row::dropAttrs()
{
    if (Extra* e = extra()) {
        e->attrs.reset();
        e->checks = 0;
        tidy();
    } else {
        word_ &= kBits | kLong;
    }
}

// ---- The row store

const GridModel::Row& GridModel::RowStore::blank()
{
    static const Row none;
    return none;
}

void GridModel::RowStore::resize(size_t n)
{
    if (n < size_) {
        // The rows past the end of the last block kept are blank again.
        const size_t lastChunk = (n + kChunk - 1) / kChunk;
        if (n % kChunk != 0)
            if (Chunk* c = chunks_[n / kChunk].get())
                for (size_t j = n % kChunk; j < kChunk; ++j)
                    c->rows[j] = Row();
        chunks_.resize(lastChunk);
    } else {
        chunks_.resize((n + kChunk - 1) / kChunk);
    }
    size_ = n;
}

void GridModel::RowStore::move(size_t from, size_t to)
{
    Row* src = find(from);
    if (src && !src->isBlank()) {
        (*this)[to] = std::move(*src);
    } else if (Row* dst = find(to); dst && !dst->isBlank()) {
        *dst = Row();
    }
}

void GridModel::RowStore::insertBlank(size_t at, size_t count)
{
    const size_t old = size_;
    resize(old + count);
    for (size_t i = old; i-- > at;)
        move(i, i + count);
}

void GridModel::RowStore::insert(size_t at, std::vector<Row>&& rows)
{
    insertBlank(at, rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        if (!rows[k].isBlank())
            (*this)[at + k] = std::move(rows[k]);
}

std::vector<GridModel::Row> GridModel::RowStore::erase(size_t at, size_t count, bool keep)
{
    std::vector<Row> out;
    if (keep) {
        out.resize(count);
        for (size_t k = 0; k < count; ++k)
            if (Row* r = find(at + k))
                out[k] = std::move(*r);
    }
    for (size_t i = at + count; i < size_; ++i)
        move(i, i - count);
    resize(size_ - count); // blanks the rows left past the end

    return out;
}

struct GridModel::RemovedColumns {
    struct PerRow {
        QStringList cells;
        AttrList attrs; // columns relative to the first removed one
    };
    // Only the rows that had something in the columns, by row.
    std::vector<std::pair<size_t, PerRow>> rows;
};

struct GridModel::Action {
    enum class Type { Cell, RowsInserted, RowsRemoved, ColumnsInserted, ColumnsRemoved };
    Type type = Type::Cell;
    int col = 0;
    int row = 0;
    QString oldText;
    QString newText;
    int at = 0;
    int count = 0;
    std::vector<Row> rows;
    std::shared_ptr<RemovedColumns> columns;
};

struct GridModel::Step {
    std::vector<Action> actions;
};

GridModel::Row GridModel::Row::clone() const
{
    Row r;
    if (const QString* s = longText())
        r.assign(*s);
    else
        r.assign(text());
    if (const auto& a = attrs())
        r.attrsSlot() = std::make_unique<AttrList>(*a);
    for (uint64_t bits = checks(); bits; bits &= bits - 1)
        r.setPlainCheck(std::countr_zero(bits), true);
    return r;
}

GridModel::GridModel(int columns, int rows) : columns_(std::max(0, columns))
{
    rows_.resize(size_t(std::max(0, rows)));
}

GridModel::~GridModel() = default;

// ---- Notifications

void GridModel::notify(const GridChange& change) const
{
    if (changed_)
        changed_(change);
}

void GridModel::notifyCell(int col, int row) const
{
    if (changed_)
        changed_({GridChange::Kind::Cells, 0, 0, {col, row, col, row}});
}

// ---- Size

void GridModel::setRowCount(int rows)
{
    rows = std::max(0, rows);
    if (rows > rowCount())
        insertRows(rowCount(), rows - rowCount());
    else if (rows < rowCount())
        removeRows(rows, rowCount() - rows);
}

void GridModel::reserveRows(int rows)
{
    if (rows > 0 && size_t(rows) > rows_.capacity())
        rows_.reserve(size_t(rows));
}

void GridModel::setColumnCount(int columns)
{
    columns = std::max(0, columns);
    if (columns > columns_)
        insertColumns(columns_, columns - columns_);
    else if (columns < columns_)
        removeColumns(columns, columns_ - columns);
}

// ---- Text

QString GridModel::cell(int col, int row) const
{
    const QStringView view = cellView(col, row);
    const QString* whole = view.isEmpty() ? nullptr : rows_[size_t(row)].longText();
    if (whole && view.size() == whole->size())
        return *whole; // shares the row's data
    return view.toString();
}

QStringView GridModel::cellView(int col, int row) const
{
    if (!inside(col, row))
        return {};
    const Row& r = rows_[size_t(row)];
    qsizetype b, e;
    if (!cellBounds(r, col, &b, &e))
        return {};
    return r.text().sliced(b, e - b);
}

void GridModel::setText(int col, int row, const QString& text)
{
    if (!text.isEmpty() || !std::as_const(rows_)[size_t(row)].text().isEmpty())
        putCell(rows_[size_t(row)], col, text);
    notifyCell(col, row);
}

bool GridModel::setCell(int col, int row, const QString& text)
{
    if (!inside(col, row))
        return false;
    const QString value = clean(text);
    if (recording()) {
        const QString old = cell(col, row);
        if (old == value)
            return true;
        Action a;
        a.type = Action::Type::Cell;
        a.col = col;
        a.row = row;
        a.oldText = old;
        a.newText = value;
        record(std::move(a));
    }
    setText(col, row, value);
    return true;
}

bool GridModel::editCell(int col, int row, const QString& text)
{
    if (!inside(col, row) || isReadOnly(col, row))
        return false;
    UndoGroup group(*this);
    return setCell(col, row, text);
}

QStringList GridModel::rowCells(int row) const
{
    QStringList out;
    if (row < 0 || row >= rowCount())
        return out;
    // Cut in place: a list sized once and no copy of an empty cell, as a
    // read of many rows calls this for each.
    out.reserve(columns_);
    const Row& r = rows_[size_t(row)];
    const QStringView all = r.text();
    qsizetype b = 0;
    for (int c = 0; c < columns_; ++c) {
        if (b > all.size()) {
            out.append(QString());
            continue;
        }
        qsizetype e = all.indexOf(QChar(kSep), b);
        if (e < 0)
            e = all.size();
        if (b == 0 && e == all.size() && r.isLong())
            out.append(*r.longText()); // one cell: shares the row's data
        else
            out.append(e > b ? all.sliced(b, e - b).toString() : QString());
        b = e + 1;
    }
    return out;
}

QString GridModel::storedRowText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return rows_[size_t(row)].string();
}

QStringView GridModel::storedRowView(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return rows_[size_t(row)].text();
}

void GridModel::setRowCells(int row, const QStringList& cells)
{
    if (row < 0 || row >= rowCount())
        return;
    if (recording()) {
        for (int c = 0; c < std::min<int>(columns_, int(cells.size())); ++c)
            setCell(c, row, cells[c]);
        return;
    }
    // Empty cells at the end are not stored: a blank row costs no text, and
    // a row of one cell shares that cell's data.
    int n = std::min<int>(columns_, int(cells.size()));
    while (n > 0 && cells[n - 1].isEmpty())
        --n;
    QString text;
    if (n == 1) {
        text = clean(cells[0]);
    } else if (n > 1) {
        qsizetype total = n;
        for (int c = 0; c < n; ++c)
            total += cells[c].size();
        text.reserve(total);
        for (int c = 0; c < n; ++c) {
            if (c)
                text += QChar(kSep);
            text += clean(cells[c]);
        }
    }
    if (!text.isEmpty() || !std::as_const(rows_)[size_t(row)].text().isEmpty())
        rows_[size_t(row)].assign(text);
    notify({GridChange::Kind::Cells, 0, 0, {0, row, std::max(0, columns_ - 1), row}});
}

void GridModel::clear()
{
    rows_.forEachHeld([](size_t, Row& r) { r = Row(); });
    structural();
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

// ---- Attributes

CellAttributes* GridModel::attrFor(int col, int row, bool create)
{
    if (!inside(col, row))
        return nullptr;
    if (!create && !std::as_const(rows_)[size_t(row)].attrs())
        return nullptr; // (a plain check box is its caller's to look at)
    Row& r = rows_[size_t(row)];
    std::unique_ptr<AttrList>& slot = r.attrsSlot();
    if (!slot)
        slot = std::make_unique<AttrList>();
    AttrList& list = *slot;
    auto it = std::lower_bound(list.begin(), list.end(), col, [](const auto& p, int c) { return p.first < c; });
    if (it != list.end() && it->first == col)
        return &it->second;
    if (!create)
        return nullptr;
    // A row's list grows to at most the row's cells, not past them.
    if (list.size() == list.capacity()) {
        const size_t at = size_t(it - list.begin());
        list.reserve(std::min(std::max<size_t>(2 * list.size(), 4), size_t(std::max(columns_, 1))));
        it = list.begin() + qsizetype(at);
    }
    it = list.insert(it, {col, CellAttributes{}});
    return &it->second;
}

void GridModel::dropIfDefault(int col, int row)
{
    if (!std::as_const(rows_)[size_t(row)].attrs())
        return;
    Row& r = rows_[size_t(row)];
    AttrList& list = *r.attrsSlot();
    auto it = std::find_if(list.begin(), list.end(), [col](const auto& p) { return p.first == col; });
    if (it != list.end() && it->second.isDefault())
        list.erase(it);
    if (list.empty())
        r.dropAttrs();
}

CellAttributes GridModel::attributes(int col, int row) const
{
    if (inside(col, row) && rows_[size_t(row)].plainCheck(col)) {
        CellAttributes a;
        a.checkBox = true;
        return a;
    }
    auto* self = const_cast<GridModel*>(this);
    const CellAttributes* a = self->attrFor(col, row, false);
    return a ? *a : CellAttributes{};
}

void GridModel::setCellColor(int col, int row, GridColor color)
{
    if (CellAttributes* a = attrFor(col, row, true)) {
        a->background = color;
        dropIfDefault(col, row);
        notifyCell(col, row);
    }
}

void GridModel::setFontColor(int col, int row, GridColor color)
{
    if (CellAttributes* a = attrFor(col, row, true)) {
        a->font = color;
        dropIfDefault(col, row);
        notifyCell(col, row);
    }
}

void GridModel::setComment(int col, int row, const QString& comment)
{
    if (CellAttributes* a = attrFor(col, row, !comment.isEmpty())) {
        a->comment = comment;
        dropIfDefault(col, row);
        notifyCell(col, row);
    }
}

void GridModel::removeAllComments()
{
    for (int r = 0; r < rowCount(); ++r) {
        if (!std::as_const(rows_)[size_t(r)].attrs())
            continue;
        Row& row = rows_[size_t(r)];
        AttrList& list = *row.attrsSlot();
        for (auto& p : list)
            p.second.comment.clear();
        std::erase_if(list, [](const auto& p) { return p.second.isDefault(); });
        if (list.empty())
            row.dropAttrs();
    }
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

void GridModel::setReadOnly(int col, int row, bool readOnly)
{
    if (CellAttributes* a = attrFor(col, row, readOnly)) {
        a->readOnly = readOnly;
        dropIfDefault(col, row);
    }
}

void GridModel::setCheckTexts(const QString& checkTrue, const QString& checkFalse)
{
    checkTrue_ = checkTrue;
    checkFalse_ = checkFalse;
}

void GridModel::addCheckBox(int col, int row, bool state)
{
    if (!inside(col, row))
        return;
    Row& r = rows_[size_t(row)];
    const auto listed = [&] {
        const AttrList* list = r.attrs().get();
        return list && std::any_of(list->begin(), list->end(), [col](const auto& p) { return p.first == col; });
    };
    if (col < Row::kChecked && !listed()) {
        r.setPlainCheck(col, true);
    } else {
        CellAttributes* a = attrFor(col, row, true);
        a->checkBox = true;
    }
    const QString t = cell(col, row);
    if (t != checkTrue_ && t != checkFalse_)
        setCell(col, row, state ? checkTrue_ : checkFalse_);
    notifyCell(col, row);
}

void GridModel::removeCheckBox(int col, int row)
{
    if (inside(col, row) && std::as_const(rows_)[size_t(row)].plainCheck(col)) {
        rows_[size_t(row)].setPlainCheck(col, false);
        notifyCell(col, row);
        return;
    }
    if (CellAttributes* a = attrFor(col, row, false)) {
        a->checkBox = false;
        dropIfDefault(col, row);
        notifyCell(col, row);
    }
}

bool GridModel::getCheckBoxState(int col, int row, bool* state) const
{
    if (!hasCheckBox(col, row))
        return false;
    if (state)
        *state = cell(col, row) == checkTrue_;
    return true;
}

bool GridModel::setCheckBoxState(int col, int row, bool state)
{
    if (!hasCheckBox(col, row))
        return false;
    return setCell(col, row, state ? checkTrue_ : checkFalse_);
}

// ---- Rows and columns

void GridModel::doInsertBlankRows(int at, int count)
{
    // Made in place at the end and turned into position: no list of blank
    // rows beside the grid's own while it grows.
    rows_.insertBlank(size_t(at), size_t(count));
    notify({GridChange::Kind::RowsInserted, at, count, {}});
}

void GridModel::doInsertRows(int at, std::vector<Row>&& rows)
{
    const int count = int(rows.size());
    rows_.insert(size_t(at), std::move(rows));
    notify({GridChange::Kind::RowsInserted, at, count, {}});
}

std::vector<GridModel::Row> GridModel::doRemoveRows(int at, int count)
{
    std::vector<Row> removed = rows_.erase(size_t(at), size_t(count), true);
    rowsShrunk(at, count);
    return removed;
}

void GridModel::rowsErased(int at, int count)
{
    rows_.erase(size_t(at), size_t(count), false);
    rowsShrunk(at, count);
}

void GridModel::rowsShrunk(int at, int count)
{
    const int lastRow = std::max(0, rowCount() - 1);
    row_ = std::min(row_, lastRow);
    selection_.top = std::min(selection_.top, lastRow);
    selection_.bottom = std::min(selection_.bottom, lastRow);
    notify({GridChange::Kind::RowsRemoved, at, count, {}});
}

void GridModel::insertRows(int at, int count)
{
    at = std::clamp(at, 0, rowCount());
    if (count <= 0)
        return;
    if (recording()) {
        Action a;
        a.type = Action::Type::RowsInserted;
        a.at = at;
        a.count = count;
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
    doInsertBlankRows(at, count);
}

void GridModel::removeRows(int at, int count)
{
    if (at < 0 || at >= rowCount() || count <= 0)
        return;
    count = std::min(count, rowCount() - at);
    if (!recording()) {
        // Nothing to undo: the rows go where they lie, never moved into a
        // list of their own first (a grid cut down from a million rows).
        rowsErased(at, count);
        if (!replaying_)
            structural();
        return;
    }
    std::vector<Row> removed = doRemoveRows(at, count);
    {
        Action a;
        a.type = Action::Type::RowsRemoved;
        a.at = at;
        a.count = count;
        a.rows = std::move(removed);
        record(std::move(a));
    }
}

void GridModel::doInsertColumns(int at, int count)
{
    const QString seps(count, QChar(kSep));
    rows_.forEachHeld([&](size_t, Row& r) {
        qsizetype b, e;
        if (!r.text().isEmpty() && cellBounds(r, at, &b, &e)) {
            QString t = r.string();
            t.insert(b, seps);
            r.assign(t);
        }
        if (AttrList* list = r.listOnly())
            for (auto& p : *list)
                if (p.first >= at)
                    p.first += count;
        r.insertChecks(at, count);
    });
    columns_ += count;
    notify({GridChange::Kind::ColumnsInserted, at, count, {}});
}

GridModel::RemovedColumns GridModel::doRemoveColumns(int at, int count, bool keep)
{
    RemovedColumns removed;
    rows_.forEachHeld([&](size_t i, Row& r) {
        RemovedColumns::PerRow out;
        qsizetype b, e;
        if (!r.text().isEmpty() && cellBounds(r, at, &b, &e)) {
            qsizetype b2, e2;
            const bool kept = cellBounds(r, at + count, &b2, &e2);
            QString t = r.string();
            if (kept) {
                if (keep)
                    out.cells = t.mid(b, b2 - b - 1).split(QChar(kSep));
                t.remove(b, b2 - b);
            } else {
                if (keep)
                    out.cells = t.mid(b).split(QChar(kSep));
                t.truncate(at > 0 ? b - 1 : 0);
            }
            r.assign(t);
        }
        if (r.hasAttrs()) {
            const uint64_t goneChecks = r.removeChecks(at, count);
            if (AttrList* list = r.listOnly()) {
                AttrList kept;
                for (auto& p : *list) {
                    if (p.first < at)
                        kept.push_back(std::move(p));
                    else if (p.first < at + count) {
                        if (keep)
                            out.attrs.push_back({p.first - at, std::move(p.second)});
                    } else
                        kept.push_back({p.first - count, std::move(p.second)});
                }
                if (kept.empty())
                    r.dropList();
                else
                    *list = std::move(kept);
            }
            if (keep && goneChecks) {
                for (uint64_t bits = goneChecks; bits; bits &= bits - 1) {
                    CellAttributes a;
                    a.checkBox = true;
                    out.attrs.push_back({std::countr_zero(bits), a});
                }
                std::sort(out.attrs.begin(), out.attrs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            }
        }
        if (keep && (!out.attrs.empty() || std::any_of(out.cells.cbegin(), out.cells.cend(), [](const QString& c) { return !c.isEmpty(); })))
            removed.rows.push_back({i, std::move(out)});
    });
    columns_ -= count;
    const int lastCol = std::max(0, columns_ - 1);
    col_ = std::min(col_, lastCol);
    selection_.left = std::min(selection_.left, lastCol);
    selection_.right = std::min(selection_.right, lastCol);
    notify({GridChange::Kind::ColumnsRemoved, at, count, {}});
    return removed;
}

void GridModel::restoreColumns(int at, const RemovedColumns& removed)
{
    for (const auto& [i, per] : removed.rows) {
        if (i >= rows_.size())
            break;
        for (int k = 0; k < int(per.cells.size()); ++k)
            if (!per.cells[k].isEmpty())
                putCell(rows_[i], at + k, per.cells[k]);
        if (!per.attrs.empty()) {
            std::unique_ptr<AttrList>& list = rows_[i].attrsSlot();
            if (!list)
                list = std::make_unique<AttrList>();
            for (const auto& p : per.attrs)
                list->push_back({p.first + at, p.second});
            std::sort(list->begin(), list->end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        }
    }
    notify({GridChange::Kind::Reset, 0, 0, {}});
}

void GridModel::insertColumns(int at, int count)
{
    at = std::clamp(at, 0, columns_);
    if (count <= 0)
        return;
    if (recording()) {
        Action a;
        a.type = Action::Type::ColumnsInserted;
        a.at = at;
        a.count = count;
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
    doInsertColumns(at, count);
}

void GridModel::removeColumns(int at, int count)
{
    if (at < 0 || at >= columns_ || count <= 0)
        return;
    count = std::min(count, columns_ - at);
    RemovedColumns removed = doRemoveColumns(at, count, recording());
    if (recording()) {
        Action a;
        a.type = Action::Type::ColumnsRemoved;
        a.at = at;
        a.count = count;
        a.columns = std::make_shared<RemovedColumns>(std::move(removed));
        record(std::move(a));
    } else if (!replaying_) {
        structural();
    }
}

// ---- Current cell and selection

void GridModel::setCurrentCell(int col, int row)
{
    col_ = std::clamp(col, 0, std::max(0, columns_ - 1));
    row_ = std::clamp(row, 0, std::max(0, rowCount() - 1));
    selection_ = {col_, row_, col_, row_};
}

void GridModel::setSelection(const GridRect& rect)
{
    const int lastCol = std::max(0, columns_ - 1);
    const int lastRow = std::max(0, rowCount() - 1);
    GridRect r{std::clamp(std::min(rect.left, rect.right), 0, lastCol),
               std::clamp(std::min(rect.top, rect.bottom), 0, lastRow),
               std::clamp(std::max(rect.left, rect.right), 0, lastCol),
               std::clamp(std::max(rect.top, rect.bottom), 0, lastRow)};
    selection_ = r;
    if (!r.contains(col_, row_)) {
        col_ = r.left;
        row_ = r.top;
    }
}

SelectionStats GridModel::selectionStats() const
{
    SelectionStats s;
    s.min = std::numeric_limits<double>::infinity();
    s.max = -std::numeric_limits<double>::infinity();
    const GridRect r = selection_;
    for (int row = r.top; row <= r.bottom && row < rowCount(); ++row) {
        const QStringView text = rows_[size_t(row)].text();
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype i = 0;
        int c = 0;
        // Walk the row's cells once.
        while (c <= r.right) {
            qsizetype j = i;
            while (j < n && p[j] != kSep)
                ++j;
            if (c >= r.left && j > i) {
                bool ok = false;
                const double v = parseDouble(text.mid(i, j - i), &ok);
                if (ok) {
                    ++s.numbers;
                    s.sum += v;
                    s.min = std::min(s.min, v);
                    s.max = std::max(s.max, v);
                }
            }
            if (j >= n)
                break;
            i = j + 1;
            ++c;
        }
    }
    s.cells = (r.right - r.left + 1) * (r.bottom - r.top + 1);
    if (s.numbers == 0) {
        s.min = s.max = 0.0;
    } else {
        s.average = s.sum / s.numbers;
    }
    return s;
}

// ---- Undo and redo

GridModel::UndoGroup::UndoGroup(GridModel& model) : model_(model)
{
    if (model_.groupDepth_++ == 0)
        model_.pending_ = std::make_unique<Step>();
}

GridModel::UndoGroup::~UndoGroup()
{
    if (--model_.groupDepth_ == 0)
        model_.closeGroup();
}

void GridModel::record(Action&& action) { pending_->actions.push_back(std::move(action)); }

void GridModel::closeGroup()
{
    std::unique_ptr<Step> step = std::move(pending_);
    if (!step || step->actions.empty())
        return;
    undo_.push_back(std::move(step));
    trimUndo();
    redo_.clear();
    modified_ = true;
}

void GridModel::structural()
{
    undo_.clear();
    redo_.clear();
}

void GridModel::clearUndoHistory() { structural(); }

void GridModel::setMaxUndoLevel(int levels)
{
    maxUndo_ = std::max(1, levels);
    trimUndo();
}

void GridModel::trimUndo()
{
    if (int(undo_.size()) > maxUndo_)
        undo_.erase(undo_.begin(), undo_.begin() + (int(undo_.size()) - maxUndo_));
}

void GridModel::apply(const Action& a, bool forward)
{
    switch (a.type) {
    case Action::Type::Cell: {
        const QString& t = forward ? a.newText : a.oldText;
        if (inside(a.col, a.row)) {
            setText(a.col, a.row, t);
            const CellListener& l = forward ? redoListener_ : undoListener_;
            if (l)
                l(a.col, a.row, t);
        }
        break;
    }
    case Action::Type::RowsInserted:
        if (forward)
            doInsertBlankRows(a.at, a.count);
        else
            doRemoveRows(a.at, a.count);
        if (rowsListener_)
            rowsListener_(a.at, a.count, forward);
        break;
    case Action::Type::RowsRemoved:
        if (forward) {
            doRemoveRows(a.at, a.count);
        } else {
            std::vector<Row> copies;
            copies.reserve(a.rows.size());
            for (const Row& r : a.rows)
                copies.push_back(r.clone());
            doInsertRows(a.at, std::move(copies));
        }
        if (rowsListener_)
            rowsListener_(a.at, a.count, !forward);
        break;
    case Action::Type::ColumnsInserted:
        if (forward)
            doInsertColumns(a.at, a.count);
        else
            doRemoveColumns(a.at, a.count, false);
        break;
    case Action::Type::ColumnsRemoved:
        if (forward) {
            doRemoveColumns(a.at, a.count, false);
        } else {
            doInsertColumns(a.at, a.count);
            restoreColumns(a.at, *a.columns);
        }
        break;
    }
}

bool GridModel::undo()
{
    if (undo_.empty() || groupDepth_ > 0)
        return false;
    std::unique_ptr<Step> step = std::move(undo_.back());
    undo_.pop_back();
    replaying_ = true;
    for (auto it = step->actions.rbegin(); it != step->actions.rend(); ++it)
        apply(*it, false);
    replaying_ = false;
    redo_.push_back(std::move(step));
    modified_ = true;
    return true;
}

bool GridModel::redo()
{
    if (redo_.empty() || groupDepth_ > 0)
        return false;
    std::unique_ptr<Step> step = std::move(redo_.back());
    redo_.pop_back();
    replaying_ = true;
    for (const Action& a : step->actions)
        apply(a, true);
    replaying_ = false;
    undo_.push_back(std::move(step));
    modified_ = true;
    return true;
}

// ---- Paste

void GridModel::pasteText(int col, int row, const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    if (t.isEmpty())
        return;
    const QStringList lines = t.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& l : lines)
        width = std::max(width, int(l.count(QLatin1Char('\t'))) + 1);
    UndoGroup group(*this);
    if (row + int(lines.size()) > rowCount())
        insertRows(rowCount(), row + int(lines.size()) - rowCount());
    if (col + width > columns_)
        insertColumns(columns_, col + width - columns_);
    for (int i = 0; i < int(lines.size()); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int k = 0; k < int(cells.size()); ++k)
            if (!isReadOnly(col + k, row + i))
                setCell(col + k, row + i, cells[k]);
    }
}

} // namespace platform
