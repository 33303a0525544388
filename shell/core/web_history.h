#pragma once
// The web page tab's history: addresses, newest first (row 0), with the row
// selected being the page shown. Back moves to an older row, Forward to a
// newer one; Home and the search site put their address first; a completed
// navigation to a new address puts it first, to a known one changes nothing.

#include <QAbstractListModel>
#include <QStringList>

#include <optional>

namespace shell {

class WebHistory : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& entries() const { return entries_; }
    int selected() const { return selected_; }
    QString selectedAddress() const { return entries_.value(selected_); }
    bool backEnabled() const { return back_; }
    bool forwardEnabled() const { return forward_; }

    // The older / newer address to show, when there is one to move to.
    std::optional<QString> back();
    std::optional<QString> forward();
    // Home or the search site: `address` becomes the newest entry, once.
    QString goTo(const QString& address);
    // A completed navigation to `location`.
    void navigated(const QString& location);

Q_SIGNALS:
    void stateChanged();

private:
    void insertFirst(const QString& address);
    QStringList entries_;
    int selected_ = -1;
    bool back_ = false;
    bool forward_ = false;
};

} // namespace shell
