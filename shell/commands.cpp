/*
 * Connects the window's controls to their commands and runs each command as one guarded status-bar
 * job. collect() makes the rows, setHandler() and setPreStep() store functions by control name,
 * and bind() then joins the two, so it has to come last. A registry shared by all tables records
 * which table's connection a control currently runs, which lets a later table take over a shared
 * control. Controls left without a handler are disabled and get a hint that says so.
 */
#include "commands.h"

#include "shell/main_form.h"
#include "shell/services/run_status.h"

#include "platform/core/errors.h"
#include "platform/core/progress.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

namespace shell {
namespace {

const QString kCaption = QStringLiteral("BRELKO");

} // namespace

void runAsJob(const CommandHandler& command)
{
    beginStatusJob();
    platform::runGuarded(kCaption, command);
    // A run's last step text ("Đang viết báo cáo...") goes when the run is
    // over; a text another part of the window has written since stays.
    const QString last = endStatusJob();
    // The text is compared because the panel may have been rewritten since the job's last step.
    // The null tests let a command run when there is no main window or no such panel.
    if (!last.isNull() && MainForm && MainForm->StatusPanel(3) && MainForm->StatusPanel(3)->text() == last) {
        platform::setStatusText(3, QString());
        platform::setProgress(0, 0);
    }
}

namespace {

bool isControl(const QObject* o)
{
    const QString name = o->objectName();
    // Rows are found by name, so a nameless object cannot have one. The "qt_" names belong to Qt's
    // internal widgets, and a tab bar's child buttons are its own parts.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<const QTabBar*>(o->parent()))
        return false;
    if (const auto* a = qobject_cast<const QAction*>(o))
        return !a->isSeparator() && !a->menu();
    // The line box inside an editable combo box is part of that combo box, which gets the row
    // instead.
    if (qobject_cast<const QLineEdit*>(o))
        return !qobject_cast<const QComboBox*>(o->parent());
    return qobject_cast<const QAbstractButton*>(o) || qobject_cast<const QComboBox*>(o);
}

QString captionOf(const QObject* o)
{
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (const auto* c = qobject_cast<const QComboBox*>(o))
        return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(o))
        return e->text();
    return {};
}

QString hintOf(const QObject* o)
{
    // An action without a tooltip of its own answers with its text, so a tooltip equal to the text
    // counts as no hint.
    if (const auto* a = qobject_cast<const QAction*>(o))
        return a->toolTip() == a->text() ? QString() : a->toolTip();
    if (const auto* w = qobject_cast<const QWidget*>(o))
        return w->toolTip();
    return {};
}

void setHint(QObject* o, const QString& hint)
{
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(hint.isEmpty() ? a->text() : hint);
        a->setStatusTip(hint);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(hint);
    }
}

void setEnabled(QObject* o, bool on)
{
    if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
}

// A menu holds an entry that can run (in itself or a sub-menu).
bool menuCanRun(const QMenu* menu)
{
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        // A sub-menu is judged by its contents, not by its own enabled flag. An empty menu gives
        // false.
        if (a->menu() ? menuCanRun(a->menu()) : a->isEnabled())
            return true;
    }
    return false;
}

QMenu* dropDownMenuOf(const QObject* o)
{
    if (const auto* b = qobject_cast<const QToolButton*>(o))
        return b->menu();
    return nullptr;
}

// The table whose connection each bound control runs, and that connection.
struct Binding {
    const CommandTable* table = nullptr;
    QMetaObject::Connection connection;
};
// Keyed by control and shared by all the tables, so that bind() can find and cut a connection that
// another table made.
QHash<const QObject*, Binding>& boundControls()
{
    static QHash<const QObject*, Binding> bound;
    return bound;
}

} // namespace

CommandTable::~CommandTable()
{
    auto& bound = boundControls();
    for (const auto& [object, connection] : connections_)
        QObject::disconnect(connection);
    // Only entries that still name this table are removed; a control taken over by a later table
    // keeps that table's entry. erase() returns the next position, so the loop header does not
    // advance.
    for (auto it = bound.begin(); it != bound.end();)
        it = it->table == this ? bound.erase(it) : std::next(it);
}

QString unavailableHint(const QString& hint)
{
    const QString note = QStringLiteral("Chức năng này chưa có trong phiên bản này");
    // An empty hint gives the bare note. Otherwise the note follows in brackets with its first
    // letter lowered: "In" becomes "In (chức năng này chưa có trong phiên bản này)".
    return hint.isEmpty() ? note : hint + QStringLiteral(" (") + note.at(0).toLower() + note.mid(1) + QLatin1Char(')');
}

void CommandTable::collect(QObject* root)
{
    if (!root)
        return;
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.prepend(root);
    for (QObject* o : objects) {
        // The first object with a given name gets the row, and later ones with the same name are
        // passed over.
        if (!isControl(o) || index_.contains(o->objectName()))
            continue;
        CommandRow row;
        row.control = o->objectName();
        row.caption = captionOf(o);
        row.hint = hintOf(o);
        row.image = o->property("imageIndex").isValid() ? o->property("imageIndex").toInt() : -1;
        row.object = o;
        const auto* tool = qobject_cast<const QToolButton*>(o);
        // Only a button that opens its menu on a plain click counts. One with a separate menu
        // arrow still has a click of its own and needs a handler.
        row.dropDown = tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup;
        // The size before push_back() is the new row's position. Positions are stored rather than
        // pointers because the vector may move its rows as it grows.
        index_.insert(row.control, int(rows_.size()));
        rows_.push_back(row);
    }
}

bool CommandTable::setHandler(const QString& control, CommandHandler handler)
{
    // An empty handler is accepted but not recorded, so the control stays free for a real one
    // later.
    if (!handler)
        return true;
    if (handlers_.contains(control))
        return false;
    handlers_.insert(control, std::move(handler));
    return true;
}

void CommandTable::setPreStep(const QString& control, CommandHandler step) { preSteps_.insert(control, std::move(step)); }

bool CommandTable::hasHandler(const QString& control) const { return handlers_.contains(control); }

CommandHandler CommandTable::composed(const CommandRow& row) const
{
    const auto it = handlers_.constFind(row.control);
    if (it == handlers_.constEnd())
        return {};
    CommandHandler handler = *it;
    const auto pre = preSteps_.constFind(row.control);
    if (pre == preSteps_.constEnd())
        return handler;
    CommandHandler step = *pre;
    // Both functions are copied into the lambda. If the step throws, the handler is never reached,
    // which is how a step ends the command.
    return [step, handler] {
        step();
        handler();
    };
}

void CommandTable::bind()
{
    for (CommandRow& row : rows_) {
        QObject* o = row.object;
        if (!o || row.dropDown)
            continue;
        row.handler = composed(row);
        const bool on = bool(row.handler);
        setEnabled(o, on);
        setHint(o, on ? row.hint : unavailableHint(row.hint));
        if (!on)
            continue;
        const CommandHandler run = row.handler;
        const auto guarded = [run] { runAsJob(run); };
        // The control is also the connection's context object, so the connection goes when the
        // control is destroyed. For a combo box, activated() answers the user's choice and not a
        // change made by code.
        QMetaObject::Connection c;
        if (auto* a = qobject_cast<QAction*>(o))
            c = QObject::connect(a, &QAction::triggered, a, guarded);
        else if (auto* box = qobject_cast<QComboBox*>(o))
            c = QObject::connect(box, &QComboBox::activated, box, guarded);
        else if (auto* e = qobject_cast<QLineEdit*>(o))
            c = QObject::connect(e, &QLineEdit::returnPressed, e, guarded);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            c = QObject::connect(b, &QAbstractButton::clicked, b, guarded);
        if (!c)
            continue;
        // For a control not bound before, this creates an empty entry, and disconnecting its
        // default connection does nothing.
        Binding& current = boundControls()[o];
        QObject::disconnect(current.connection);   // another window's binding of a shared control
        current = {this, c};
        connections_.emplace_back(o, c);
    }
    // This must follow the loop, because a drop-down's state depends on which menu entries the
    // loop has just enabled or disabled.
    refreshDropDowns();
}

void CommandTable::refreshDropDowns()
{
    for (CommandRow& row : rows_) {
        if (!row.dropDown || !row.object)
            continue;
        QMenu* menu = dropDownMenuOf(row.object);
        const bool on = menu && menuCanRun(menu);
        setEnabled(row.object, on);
        setHint(row.object, on ? row.hint : unavailableHint(row.hint));
    }
}

bool CommandTable::run(const QString& control) const
{
    // Handlers reach the rows in bind(), so before that, and for drop-down buttons at any time,
    // this returns false.
    const CommandRow* r = row(control);
    if (!r || !r->handler)
        return false;
    runAsJob(r->handler);
    return true;
}

// The pointer leads into the row vector, and a later collect() may make it invalid.
const CommandRow* CommandTable::row(const QString& control) const
{
    const auto it = index_.constFind(control);
    return it == index_.constEnd() ? nullptr : &rows_[size_t(*it)];
}

QStringList CommandTable::orphanHandlers() const
{
    QStringList names;
    for (auto it = handlers_.constBegin(); it != handlers_.constEnd(); ++it)
        if (!index_.contains(it.key()))
            names << it.key();
    // The hash has no fixed order; sorting makes the list the same each time.
    names.sort();
    return names;
}

} // namespace shell
