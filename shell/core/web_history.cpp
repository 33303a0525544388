/*
 * Keeps the visited addresses as a list model with a selected row, and the flags that enable Back
 * and Forward. Moving changes only the selection and returns the address for the caller to load;
 * new addresses go in at row 0 and become selected. Views learn of row changes through the model's
 * begin/end calls, and of selection and flags through stateChanged.
 */
#include "shell/core/web_history.h"

namespace shell {

QVariant WebHistory::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return entries_.at(index.row());
}

std::optional<QString> WebHistory::back()
{
    if (entries_.size() <= 1)
        return std::nullopt;
    if (selected_ < int(entries_.size()) - 1) {
        ++selected_;
        forward_ = true;
        back_ = selected_ < int(entries_.size()) - 1;
        Q_EMIT stateChanged();
        return entries_.at(selected_);
    }
    back_ = false;
    Q_EMIT stateChanged();
    return std::nullopt;
}

std::optional<QString> WebHistory::forward()
{
    if (entries_.size() <= 1)
        return std::nullopt;
    if (selected_ < 1) {
        forward_ = false;
        Q_EMIT stateChanged();
        return std::nullopt;
    }
    --selected_;
    back_ = true;
    forward_ = selected_ > 0;
    Q_EMIT stateChanged();
    return entries_.at(selected_);
}

void WebHistory::insertFirst(const QString& address)
{
    beginInsertRows({}, 0, 0);
    entries_.prepend(address);
    endInsertRows();
    selected_ = 0;
}

QString WebHistory::goTo(const QString& address)
{
    // The old entry goes first so that the address stays unique: C, B, A with A requested becomes
    // A, C, B.
    const qsizetype at = entries_.indexOf(address);
    if (at >= 0) {
        beginRemoveRows({}, int(at), int(at));
        entries_.removeAt(at);
        endRemoveRows();
    }
    insertFirst(address);
    back_ = entries_.size() > 1;
    forward_ = false;
    Q_EMIT stateChanged();
    return address;
}

void WebHistory::navigated(const QString& location)
{
    if (location.isEmpty())
        return;
    // The first address has nothing older behind it, so Back is not enabled here.
    if (entries_.isEmpty()) {
        insertFirst(location);
    } else if (!entries_.contains(location)) {
        insertFirst(location);
        back_ = true;
    }
    Q_EMIT stateChanged();
}

} // namespace shell
