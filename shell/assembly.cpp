/*
 * Prepares the application, supplies the document commands that pages share, and inspects a built
 * window for hooks left empty and for keys bound twice. The commands are lambdas that are handed
 * the frame they act on, so one set serves whichever frame is passed in. Both inspections return
 * lines of text, and an empty list means nothing was found. The hook check compares controls with
 * the state that binding the command tables leaves behind, so it belongs after bind(). The key
 * check reads live visibility and enabled state, so its answer can change with the page on show.
 */
#include "shell/assembly.h"

#include "shell/commands.h"
#include "shell/frame_file.h"
#include "shell/services/page_frames.h"
#include "shell/editor/frame_editors.h"
#include "shell/main_form.h"
#include "shell/pages.h"

#include "drawing/ui/form_drawing.h"
#include "drawing/ui/frame_drawing.h"

#include "platform/core/ui/vietnamese_texts.h"
#include "platform/core/ui/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include <map>
#include <set>

namespace shell {

void prepareApplication(QApplication&)
{
    QApplication::setApplicationName(QStringLiteral("Brelko"));
    QApplication::setApplicationVersion(QStringLiteral(BRELKO_VERSION));
    platform::installVietnameseQtTexts();
    platform::keepWindowsOnScreen();
}

DocumentCommands programDocumentCommands()
{
    DocumentCommands c;
    c.reportNew = [](TFrameEditors* e) { e->NewFile(); };
    c.reportOpen = [](TFrameEditors* e) { e->OPenFile(); };
    c.reportSave = [](TFrameEditors* e) { e->SaveFile(); };
    c.reportSaveAs = [](TFrameEditors* e) { e->SaveFileAS(); };
    // The name is captured by value, because the command outlives this function. formDrawing() is
    // looked up when the command runs, not while the set is being built.
    const auto drawing = [](const char* action) {
        return [name = QString::fromLatin1(action)](TFrameDrawing* f) { formDrawing().run(name, f); };
    };
    c.drawingNew = drawing("NewCad");
    c.drawingOpen = drawing("OpenCad");
    c.drawingSave = drawing("SaveCad");
    c.drawingSaveAs = drawing("SaveAScad");
    c.drawingRecent = drawing("Recent");
    return c;
}

QStringList emptyHooks(const TMainForm& window)
{
    QStringList empty;
    const DocumentCommands& d = documentCommands();
    const std::pair<const char*, bool> documents[] = {
        {"Tạo mới: reportNew", bool(d.reportNew)},           {"Mở tệp: reportOpen", bool(d.reportOpen)},
        {"Ghi tệp: reportSave", bool(d.reportSave)},         {"Ghi tệp tên khác: reportSaveAs", bool(d.reportSaveAs)},
        {"Tạo mới: drawingNew", bool(d.drawingNew)},         {"Mở tệp: drawingOpen", bool(d.drawingOpen)},
        {"Ghi tệp: drawingSave", bool(d.drawingSave)},       {"Ghi tệp tên khác: drawingSaveAs", bool(d.drawingSaveAs)},
        {"Mở tệp gần đây: drawingRecent", bool(d.drawingRecent)}};
    for (const auto& [name, set] : documents)
        if (!set)
            empty << QString::fromUtf8(name);

    for (const PageRow& row : window.pageTable()) {
        const QString page = QStringLiteral("trang %1").arg(row.page);
        for (const PageReader& r : row.readers)
            if (!r.read)
                empty << page + QStringLiteral(": đọc tệp ") + QString::fromLatin1(fileReaderName(r.reader));
        // A run is demanded only of a page with a place in the run order; a page whose runOrder is
        // 0 may leave it empty. The save question below follows closeOrder in the same way.
        if (row.runOrder > 0 && !row.run)
            empty << page + QStringLiteral(": F9");
        if (row.closeOrder > 0 && !row.saveQuestion)
            empty << page + QStringLiteral(": câu hỏi ghi khi đóng");
        for (const auto& [control, handler] : row.commands)
            if (!handler)
                empty << page + QStringLiteral(": ") + control;
        for (const std::function<void()>& duty : row.timerDuties)
            if (!duty)
                empty << page + QStringLiteral(": việc của đồng hồ");
    }

    // A control nobody handles must say so and be out of reach.
    const auto checkTable = [&empty](const CommandTable& table) {
        for (const QString& control : table.orphanHandlers())
            empty << QStringLiteral("không có nút: ") + control;
        for (const CommandRow& row : table.rows()) {
            // Drop-down buttons are skipped because they never get a handler of their own, and a
            // null object means the control has since been destroyed.
            if (row.handler || row.dropDown || !row.object)
                continue;
            // These starting values make an object that is neither an action nor a widget count as
            // still enabled, so it is reported.
            bool enabled = true;
            QString hint;
            if (const auto* a = qobject_cast<const QAction*>(row.object.data())) {
                enabled = a->isEnabled();
                hint = a->toolTip();
            } else if (const auto* w = qobject_cast<const QWidget*>(row.object.data())) {
                enabled = w->isEnabled();
                hint = w->toolTip();
            }
            // row.hint keeps the form's own words, so the expected tooltip can be rebuilt from it:
            // "In" must now read "In (chức năng này chưa có trong phiên bản này)". A disabled
            // control with some other tooltip is reported too.
            if (enabled || hint != unavailableHint(row.hint))
                empty << QStringLiteral("nút không có lệnh mà vẫn bật: ") + row.control;
        }
    };
    checkTable(window.commandTable());
    if (FrameFile)
        checkTable(FrameFile->commands());
    return empty;
}

namespace {

// Where a binding can take its key: anywhere in `widget`'s window, in
// `widget` and its children, or in `widget` alone.
struct Scope {
    Qt::ShortcutContext context;
    const QWidget* widget;
};

// isVisible() also needs the ancestors to be shown, so a control on a hidden page takes no keys
// here.
bool reachable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Collects the places where an action can take its key, one per reachable widget it was added to.
// The menu test has to come before the widget test: a QMenu is a widget too, but a closed one is
// not visible and its entries would be lost.
void scopesOf(const QAction* a, Qt::ShortcutContext context, std::vector<Scope>& out, int depth = 0)
{
    // Stops the recursion if menus are nested in a loop; depths 0 to 8 are still followed.
    if (depth > 8)
        return;
    for (QObject* o : a->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(o)) {
            // A menu's entries take their keys where the menu itself is offered.
            scopesOf(menu->menuAction(), context, out, depth + 1);
        } else if (const auto* w = qobject_cast<const QWidget*>(o); reachable(w)) {
            out.push_back({context, w});
        }
    }
}

bool within(const QWidget* inner, const QWidget* outer)
{
    // isAncestorOf() is false for a widget and itself, hence the equality test. It also stays
    // inside one window, so a dialog is not within the window that owns it.
    return inner == outer || outer->isAncestorOf(inner);
}

// Some focus widget is in reach of both.
bool overlap(const Scope& a, const Scope& b)
{
    if (a.context == Qt::ApplicationShortcut || b.context == Qt::ApplicationShortcut)
        return true;
    // A lower rank means a wider reach. Sorting the pair first leaves the switch below with one
    // case per wider context instead of one per combination.
    const auto rank = [](Qt::ShortcutContext c) {
        return c == Qt::WindowShortcut ? 0 : c == Qt::WidgetWithChildrenShortcut ? 1 : 2;
    };
    const Scope& wide = rank(a.context) <= rank(b.context) ? a : b;
    const Scope& narrow = &wide == &a ? b : a;
    switch (wide.context) {
    case Qt::WindowShortcut: return wide.widget->window() == narrow.widget->window();
    // Two bindings that both cover children meet when either widget contains the other, since
    // equal ranks do not tell which is the outer one. A narrow binding on a single widget meets
    // the wide one only from inside it.
    case Qt::WidgetWithChildrenShortcut: return within(narrow.widget, wide.widget)
                                                || (narrow.context == Qt::WidgetWithChildrenShortcut
                                                    && within(wide.widget, narrow.widget));
    default: return wide.widget == narrow.widget;
    }
}

// Picks the most telling name there is: the object name, then an action's text, then the parent's
// name with a suffix, and the class name as a last resort.
QString labelOf(const QObject* o)
{
    if (!o->objectName().isEmpty())
        return o->objectName();
    if (const auto* a = qobject_cast<const QAction*>(o); a && !a->text().isEmpty())
        return a->text();
    // A key of a frame's own: the frame names it.
    const QString owner = o->parent() ? o->parent()->objectName() : QString();
    return owner.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : owner + QStringLiteral(" (phím riêng)");
}

} // namespace

QStringList shortcutClashes(const QWidget& window)
{
    struct Binding {
        const QObject* owner;
        std::vector<Scope> scopes;
    };
    std::map<QString, std::vector<Binding>> byKey;
    std::set<const QObject*> seen;

    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // findChildren() leaves out the window itself, whose own actions count as well.
    widgets.prepend(const_cast<QWidget*>(&window));
    QList<QAction*> actions = window.findChildren<QAction*>();
    // A widget can carry actions that are owned outside this window, which the child search
    // misses. Actions found both ways are dropped by `seen` below; otherwise they would clash with
    // themselves.
    for (QWidget* w : widgets)
        actions += w->actions();
    for (QAction* a : actions) {
        if (!a || !seen.insert(a).second || !a->isEnabled() || !a->isVisible() || a->shortcuts().isEmpty())
            continue;
        Binding b{a, {}};
        scopesOf(a, a->shortcutContext(), b.scopes);
        if (b.scopes.empty())
            continue;
        // The binding is filed under each of its keys, so an action with two shortcuts can clash
        // on either one.
        for (const QKeySequence& key : a->shortcuts())
            if (!key.isEmpty())
                byKey[key.toString(QKeySequence::PortableText)].push_back(b);
    }
    for (QShortcut* s : window.findChildren<QShortcut*>()) {
        // A QShortcut works from its parent widget. With a parent that is no widget the cast gives
        // null, and reachable() turns it down.
        const auto* parent = qobject_cast<const QWidget*>(s->parent());
        if (!s->isEnabled() || !reachable(parent) || !seen.insert(s).second)
            continue;
        Binding b{s, {{s->context(), parent}}};
        for (const QKeySequence& key : s->keys())
            if (!key.isEmpty())
                byKey[key.toString(QKeySequence::PortableText)].push_back(b);
    }

    QStringList clashes;
    for (const auto& [key, bindings] : byKey) {
        // A set, so a binding that clashes with several others is named once: three actions on one
        // key give one line with three names, in sorted order.
        std::set<QString> names;
        for (size_t i = 0; i < bindings.size(); ++i)
            for (size_t j = i + 1; j < bindings.size(); ++j)
                for (const Scope& x : bindings[i].scopes)
                    for (const Scope& y : bindings[j].scopes)
                        if (overlap(x, y)) {
                            names.insert(labelOf(bindings[i].owner));
                            names.insert(labelOf(bindings[j].owner));
                        }
        if (!names.empty())
            clashes << key + QStringLiteral(": ") + QStringList(names.begin(), names.end()).join(QStringLiteral(", "));
    }
    return clashes;
}

} // namespace shell
