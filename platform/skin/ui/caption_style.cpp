#include "caption_style.h"

#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionToolButton>
#include <QBoxLayout>
#include <QAbstractButton>
#include <QFrame>
#include <QMenu>
#include <QGroupBox>
#include <QPointer>
#include <QScopeGuard>
#include <QLayout>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace platform::skin {

CaptionStyle::CaptionStyle(QStyle* base) : QProxyStyle(base) {}

QString twoLineCaption(const QString& caption, const QFontMetrics& metrics, int width)
{
    if (caption.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(caption) <= width)
        return caption;
    int best = -1, bestWidth = 0;
    for (int i = caption.indexOf(QLatin1Char(' ')); i > 0; i = caption.indexOf(QLatin1Char(' '), i + 1)) {
        const int w = std::max(metrics.horizontalAdvance(caption.left(i)), metrics.horizontalAdvance(caption.mid(i + 1)));
        if (best < 0 || w < bestWidth) {
            best = i;
            bestWidth = w;
        }
    }
    if (best < 0)
        return caption;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

namespace {

const char* const kCompactStyle = "compactStyle";   // the style a button had before it went icon-only

// The ribbon group a button sits in: its nearest group box, else the
// page's child that holds it.
QWidget* groupOf(QWidget* w, QWidget* page)
{
    QWidget* group = w;
    while (group->parentWidget() && group->parentWidget() != page) {
        group = group->parentWidget();
        if (qobject_cast<QGroupBox*>(group))
            return group;
    }
    return group;
}

const char* const kFoldedGroup = "foldedGroup";   // on the button a group folds into

// The button a folded group shows in its place: its menu holds the group's
// commands, as they stand when it opens. Made once per group, with no object
// name, so that it is no command of the ribbon itself.
QToolButton* foldButton(QGroupBox* group, bool make)
{
    QWidget* parent = group->parentWidget();
    for (QObject* o : parent->children())
        if (o->property(kFoldedGroup).value<QObject*>() == group)
            return qobject_cast<QToolButton*>(o);
    if (!make)
        return nullptr;
    auto* button = new QToolButton(parent);
    button->setProperty(kFoldedGroup, QVariant::fromValue<QObject*>(group));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    button->setPopupMode(QToolButton::InstantPopup);
    button->hide();
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    QPointer<QGroupBox> source = group;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, source] {
        menu->clear();
        if (!source)
            return;
        for (QAbstractButton* b : source->findChildren<QAbstractButton*>()) {
            if (b->isHidden())
                continue;
            auto* tool = qobject_cast<QToolButton*>(b);
            const QString text = !b->text().isEmpty() ? b->text() : b->toolTip();
            if (tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup) {
                QMenu* sub = menu->addMenu(b->icon(), text);
                for (QAction* a : tool->menu()->actions())
                    sub->addAction(a);
                sub->setEnabled(b->isEnabled());
                continue;
            }
            QAction* a = menu->addAction(b->icon(), text);
            a->setEnabled(b->isEnabled());
            a->setToolTip(b->toolTip());
            QPointer<QAbstractButton> target = b;
            QObject::connect(a, &QAction::triggered, menu, [target] {
                if (target)
                    target->click();
            });
        }
    });
    return button;
}

// Whether every control of the group can stand as an entry of a menu.
bool foldable(QGroupBox* group)
{
    for (QWidget* w : group->findChildren<QWidget*>())
        if (!w->isHidden() && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QFrame*>(w) && !qobject_cast<QMenu*>(w))
            return false;
    return !group->findChildren<QAbstractButton*>().isEmpty();
}

struct Folded {
    QPointer<QGroupBox> group;
    QPointer<QBoxLayout> owner;
    QPointer<QToolButton> button;
};

std::vector<Folded>& foldedGroups()
{
    static std::vector<Folded> list;
    return list;
}

// The box layout under `layout` that holds `w` directly.
QBoxLayout* boxHolding(QLayout* layout, QWidget* w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* inner = boxHolding(layout->itemAt(i)->layout(), w))
            return inner;
    return nullptr;
}

void unfold(QWidget* page)
{
    auto& list = foldedGroups();
    for (auto it = list.begin(); it != list.end();) {
        Folded& f = *it;
        if (!f.group || !f.owner || !f.button) {
            it = list.erase(it);
            continue;
        }
        if (!page->isAncestorOf(f.group)) {
            ++it;
            continue;
        }
        f.owner->removeWidget(f.button);
        f.button->hide();
        f.group->show();
        it = list.erase(it);
    }
}

bool fold(QGroupBox* group)
{
    QWidget* parent = group->parentWidget();
    QBoxLayout* owner = parent ? boxHolding(parent->layout(), group) : nullptr;
    if (!owner || !foldable(group))
        return false;
    QToolButton* button = foldButton(group, true);
    button->setText(group->title());
    button->setToolTip(group->title());
    for (QToolButton* b : group->findChildren<QToolButton*>())
        if (!b->icon().isNull()) {
            button->setIcon(b->icon());
            break;
        }
    owner->insertWidget(owner->indexOf(group), button);
    group->hide();
    button->show();
    foldedGroups().push_back({group, owner, button});
    return true;
}

int shortfallOf(QWidget* page, int available)
{
    // Every group's own layout keeps its sizes until it is told they changed.
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->layout())
            w->layout()->invalidate();
    page->layout()->invalidate();
    page->layout()->activate();
    // A frame holding groups may carry a minimum of its own that is less than
    // its groups need: the groups, side by side, are counted as well.
    int groups = 0;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->isWindow())
            continue;
        const bool group = qobject_cast<QGroupBox*>(w) && !qobject_cast<QGroupBox*>(w->parentWidget());
        const bool folded = w->property(kFoldedGroup).isValid();
        if (group || folded)
            groups += w->minimumSizeHint().width() + 6;
    }
    return std::max(page->layout()->minimumSize().width(), groups) - available;
}

} // namespace

namespace {

void fitCaptions(QWidget* page, int available);

} // namespace

void keepCaptionsReadable(QWidget* page, int available)
{
    if (!page || !page->layout())
        return;
    // Laying the page out again may resize the ribbon and call back here:
    // that call's width is fitted once this one is done.
    static bool fitting = false;
    static QPointer<QWidget> pendingPage;
    static int pendingWidth = 0;
    if (fitting) {
        pendingPage = page;
        pendingWidth = available;
        return;
    }
    fitting = true;
    const auto done = qScopeGuard([] { fitting = false; });
    fitCaptions(page, available);
    for (int again = 0; again < 3 && pendingPage; ++again) {
        QWidget* next = pendingPage;
        const int width = pendingWidth;
        pendingPage = nullptr;
        fitCaptions(next, width);
    }
}

namespace {

void fitCaptions(QWidget* page, int available)
{
    // The groups and small buttons a narrower window folded get their places back.
    unfold(page);
    for (QToolButton* b : page->findChildren<QToolButton*>()) {
        const QVariant compact = b->property(kCompactStyle);
        if (compact.isValid()) {
            b->setToolButtonStyle(Qt::ToolButtonStyle(compact.toInt()));
            b->setProperty(kCompactStyle, QVariant());
        }
    }
    static const char* kFormMinimum = "formMinimumWidth";
    struct Button {
        QToolButton* b;
        int formMinimum;
        int readable;
    };
    std::vector<Button> buttons;
    for (QToolButton* b : page->findChildren<QToolButton*>()) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon || b->text().isEmpty())
            continue;
        if (!b->property(kFormMinimum).isValid())
            b->setProperty(kFormMinimum, b->minimumWidth());
        const int formMinimum = b->property(kFormMinimum).toInt();
        if (formMinimum <= 0)
            continue;   // the form lets the layout size it by its caption
        const QFontMetrics fm(b->font());
        const QString text = b->text();
        int twoLines = 0;
        for (const QString& line : twoLineCaption(text, fm, 0).split(QLatin1Char('\n')))
            twoLines = std::max(twoLines, fm.horizontalAdvance(line));
        const int hint = b->sizeHint().width();
        const int needed = hint - (fm.horizontalAdvance(text) - twoLines);
        buttons.push_back({b, formMinimum, std::max(formMinimum, std::min(hint, needed))});
    }
    for (const Button& x : buttons)
        x.b->setMinimumWidth(x.readable);
    int shortfall = shortfallOf(page, available);
    if (shortfall <= 0)
        return;
    // Too narrow: the small buttons with their caption beside the icon show
    // the icon alone (the caption stays in the tool tip), a whole group at a
    // time, the groups that gain most first, until the page fits.
    struct Group {
        QWidget* group;
        std::vector<QToolButton*> small;
        int gain = 0;
    };
    std::vector<Group> groups;
    for (QToolButton* b : page->findChildren<QToolButton*>()) {
        if (b->toolButtonStyle() != Qt::ToolButtonTextBesideIcon || b->text().isEmpty() || b->icon().isNull() ||
            !b->isVisibleTo(page))
            continue;
        QWidget* g = groupOf(b, page);
        auto it = std::find_if(groups.begin(), groups.end(), [g](const Group& x) { return x.group == g; });
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{g, {}, 0});
        it->small.push_back(b);
        it->gain += QFontMetrics(b->font()).horizontalAdvance(b->text());
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.gain > y.gain; });
    for (const Group& g : groups) {
        for (QToolButton* b : g.small) {
            b->setProperty(kCompactStyle, int(b->toolButtonStyle()));
            if (b->toolTip().isEmpty())
                b->setToolTip(b->text());
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        shortfall = shortfallOf(page, available);
        if (shortfall <= 0)
            return;
    }
    // Still too narrow: the groups fold into one button each, from the
    // right-hand end, until the page fits; the first group stays open.
    std::vector<QGroupBox*> open;
    for (QGroupBox* g : page->findChildren<QGroupBox*>())
        if (g->isVisibleTo(page) && !g->title().isEmpty() && !qobject_cast<QGroupBox*>(g->parentWidget()))
            open.push_back(g);
    std::stable_sort(open.begin(), open.end(), [page](QGroupBox* a, QGroupBox* b) {
        return a->mapTo(page, QPoint(0, 0)).x() > b->mapTo(page, QPoint(0, 0)).x();
    });
    for (size_t i = 0; i + 1 < open.size(); ++i) {
        if (!fold(open[i]))
            continue;
        shortfall = shortfallOf(page, available);
        if (shortfall <= 0)
            return;
    }
    // Narrower still: the buttons give back what they took beyond their
    // form's minimum, in proportion, and the widest captions are cut.
    int slack = 0;
    for (const Button& x : buttons)
        slack += x.readable - x.formMinimum;
    if (slack <= 0)
        return;
    shortfall = std::min(shortfall, slack);
    for (const Button& x : buttons) {
        const int give = int((long long)(x.readable - x.formMinimum) * shortfall / slack + 1);
        x.b->setMinimumWidth(std::max(x.formMinimum, x.readable - give));
    }
}

} // namespace

void CaptionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == CE_ToolButtonLabel) {
        if (const auto* tb = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            tb && tb->toolButtonStyle == Qt::ToolButtonTextUnderIcon && !tb->text.isEmpty()) {
            // The caption's room is the button's width less the frame the
            // label is drawn inside.
            const int room = tb->rect.width() - 4;
            const QString shown = twoLineCaption(tb->text, tb->fontMetrics, room);
            if (shown != tb->text) {
                QStyleOptionToolButton copy(*tb);
                copy.text = shown;
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QColor indicatorRim(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    if (base.lightnessF() >= 0.5)
        return {};
    QColor rim = palette.color(QPalette::Text);
    rim.setAlphaF(0.75);
    return rim;
}

void CaptionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox)
        return;
    QColor rim = indicatorRim(option->palette);
    if (!rim.isValid())
        return;
    if (!(option->state & State_Enabled))
        rim.setAlphaF(0.35);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(rim, 1.2));
    painter->setBrush(Qt::NoBrush);
    const QRectF r = QRectF(option->rect).adjusted(1.0, 1.0, -1.0, -1.0);
    if (element == PE_IndicatorRadioButton)
        painter->drawEllipse(r);
    else
        painter->drawRoundedRect(r, 1.5, 1.5);
    painter->restore();
}

} // namespace platform::skin
