// Skins of the main window: the skin manager, the grids' colour styles, the
// icon sets, the skin dialog and the quick skin menu.

#include "main_form.h"

#include "form_skin.h"
#include "editor/frame_editors.h"

#include "shell/services/program_values.h"

#include "platform/core/app_paths.h"
#include "platform/core/settings.h"
#include "platform/grid/ui/grid_view.h"
#include "platform/skin/skin_tables.h"
#include "platform/skin/ui/skin_manager.h"
#include "platform/skin/ui/stored_skin.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidgetAction>

// Keeps the main window's skin, its grids, its icons and the saved settings in step. The skin
// manager created in buildSkins holds the current skin, and its two change signals drive the rest:
// the first clears the colour shift, the second marks the skin in both lists, then restyles grids,
// icons and editors and saves. Both handlers return at once until MainWindowShown is set, so the
// start-up skin is handled in buildSkins itself. Grids are recoloured only if they were registered
// with AddStyledGrid.
int TMainForm::GetStyleGrid(const QString& skinName) { return platform::skin::GetStyleGrid(skinName); }

bool TMainForm::GetSkinNameB(const QString& skinName) { return platform::skin::GetSkinNameB(skinName); }

void TMainForm::buildSkins()
{
    sSkinManager1 = new platform::skin::SkinManager(this);
    sSkinManager1->setObjectName(QStringLiteral("sSkinManager1"));
    // The folder first: the lists below are built from it.
    sSkinManager1->setSkinsDirectory(platform::skin::storedSkinsFolder());
    connect(sSkinManager1, &platform::skin::SkinManager::beforeChange, this, &TMainForm::sSkinManager1BeforeChange);
    connect(sSkinManager1, &platform::skin::SkinManager::afterChange, this, &TMainForm::sSkinManager1AfterChange);

    PopupMenuSkin = new QMenu(this);
    PopupMenuSkin->setObjectName(QStringLiteral("PopupMenuSkin"));
    QAction* change = PopupMenuSkin->addAction(QStringLiteral("Thay đổi giao diện"));
    Externalskins1 = PopupMenuSkin->addMenu(QStringLiteral("Chọn nhanh giao diện"));
    Externalskins1->setObjectName(QStringLiteral("Externalskins1"));
    // Must exist before GenerateSkinsList runs, which fills the combo box of this dialog.
    FormSkin = new TFormSkin(sSkinManager1, sPageControl1, this);
    connect(FormSkin, &TFormSkin::skinsFolderChanged, this, &TMainForm::GenerateSkinsList);
    connect(FormSkin, &TFormSkin::skinChosen, this, &TMainForm::SetStyleGrids);
    connect(FormSkin, &TFormSkin::shiftChanged, this, &TMainForm::WriteSkinSettings);
    connect(change, &QAction::triggered, this, [this] {
        FormSkin->SkinsDirectoryEdit->setText(sSkinManager1->skinsDirectory());
        FormSkin->show();
        FormSkin->raise();
    });
    GenerateSkinsList();

    platform::skin::applyStoredSkin(*sSkinManager1);
    // The after-change handler does nothing until MainWindowShown is set, so the grid style number
    // and the icon set are taken here directly. Registered grids are not recoloured at this point;
    // that is left to SetStyleGrids.
    StyleGrid = GetStyleGrid(sSkinManager1->skinName());
    SetIConBlackAndWhite(sSkinManager1->skinName());
}

// Null and already registered grids are ignored. The list does not own the grids: an entry turns
// null when its grid is destroyed, and SetStyleGrids drops it.
void TMainForm::AddStyledGrid(platform::GridView* grid)
{
    if (grid && !styledGrids_.contains(grid))
        styledGrids_.append(grid);
}

void TMainForm::SetStyleGrids()
{
    StyleGrid = GetStyleGrid(sSkinManager1 ? sSkinManager1->skinName() : QString());
    styledGrids_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : styledGrids_)
        if (auto* g = qobject_cast<platform::GridView*>(w.data())) {
            GetGridColorFix(g);
            if (IsTwoHeaderGrid(g) && g->styleColors()) {
                // Both header rows and the number column take the fixed-cell font colour.
                const platform::skin::Rgb c = g->styleColors()->fixedFont;
                // The colour is packed with red in the high byte: 0x336699 gives 51, 102, 153.
                const QColor q(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
                g->tableModel()->setRowFontColor(0, q);
                g->tableModel()->setRowFontColor(1, q);
            }
        }
}

void TMainForm::SetIConBlackAndWhite(const QString& skinName)
{
    LightSkinIcons = platform::skin::usesLightSkinIcons(skinName);
    // Controls that carry the two image indexes switch to the set's one.
    for (QWidget* w : findChildren<QWidget*>()) {
        // A property that was never set reads as an invalid QVariant, so a control carrying only
        // one of the two indexes keeps its image.
        const QVariant light = w->property("lightSkinImage"), standard = w->property("standardImage");
        if (light.isValid() && standard.isValid())
            w->setProperty("imageIndex", LightSkinIcons ? light : standard);
    }
    applyRibbonImages(skinName);
}

// Fills two lists from different sources: the dialog's combo box takes the names the manager
// knows, the quick menu only those found in the skins folder. Runs again whenever the dialog
// reports a changed folder.
void TMainForm::GenerateSkinsList()
{
    {
        // Without the blocker, clearing and refilling would be signalled as if the user had picked
        // a skin.
        const QSignalBlocker block(FormSkin->SkinsComboBox);
        FormSkin->SkinsComboBox->clear();
        QStringList names = sSkinManager1->skinNames();
        if (names.isEmpty())
            names << QStringLiteral("No skins available");
        FormSkin->SkinsComboBox->addItems(names);
    }
    // The old widget action belongs to this menu, so clearing deletes it together with its panel
    // and entries.
    Externalskins1->clear();
    const QStringList folderSkins = platform::skin::folderSkinNames(sSkinManager1->skinsDirectory());
    if (folderSkins.isEmpty())
        return;
    // The entries in columns of 20, as radio items.
    auto* action = new QWidgetAction(Externalskins1);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SkinMenuPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    // The group hangs under the widget action and the entries under the group, so they are deleted
    // along with the menu item.
    auto* group = new QActionGroup(action);
    group->setExclusive(true);
    for (int i = 0; i < folderSkins.size(); ++i) {
        auto* entry = new QAction(folderSkins[i], group);
        entry->setCheckable(true);
        entry->setChecked(folderSkins[i] == sSkinManager1->skinName());
        auto* b = new QToolButton(panel);
        b->setDefaultAction(entry);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Fills downwards first: entry 45 lands in row 5 of column 2, both counted from zero.
        grid->addWidget(b, i % 20, i / 20);
        // The click lands on a tool button inside the panel, not on a menu item, so the menu has
        // to be closed by hand.
        connect(entry, &QAction::triggered, this, [this, entry] {
            SkinMenuClick(entry);
            PopupMenuSkin->close();
        });
    }
    // The panel was made without a parent; the action takes ownership of it here.
    action->setDefaultWidget(panel);
    Externalskins1->addAction(action);
}

void TMainForm::SkinMenuClick(QAction* entry)
{
    QString name = entry->text();
    // An action's text may carry ampersands as shortcut markers; they are stripped before the text
    // is used as a skin name.
    name.remove(QLatin1Char('&'));
    if (sSkinManager1->setSkinName(name))
        SetStyleGrids();
}

void TMainForm::sSkinManager1BeforeChange()
{
    if (!MainWindowShown)
        return;
    FormSkin->sLabel6->setText(QStringLiteral("0"));
    FormSkin->sLabel4->setText(QStringLiteral("0"));
    sSkinManager1->setShift(0, 0);
    // The shift is already zero, so the sliders are moved silently and do not report a change of
    // their own.
    const QSignalBlocker b1(FormSkin->sTrackBar1), b2(FormSkin->sTrackBar2);
    FormSkin->sTrackBar1->setValue(0);
    FormSkin->sTrackBar2->setValue(0);
}

void TMainForm::sSkinManager1AfterChange(const QString& skinName)
{
    if (!MainWindowShown)
        return;
    if (sSkinManager1->currentHasForm()) {
        ignoreSkinListChange_ = true;
        {
            const QSignalBlocker block(FormSkin->SkinsComboBox);
            FormSkin->SkinsComboBox->setCurrentText(skinName);
        }
        ignoreSkinListChange_ = false;
        bool ticked = false;
        // The search is recursive, which is how it reaches the entries below the widget action and
        // its group. The widget action itself is not checkable and is passed over.
        for (QAction* a : Externalskins1->findChildren<QAction*>()) {
            QString caption = a->text();
            caption.remove(QLatin1Char('&'));
            // Only the first entry with the skin's name is ticked; a later duplicate is unticked
            // like the others.
            const bool mine = !ticked && a->isCheckable() && caption == skinName;
            if (a->isCheckable())
                a->setChecked(mine);
            ticked = ticked || mine;
        }
    }
    SetStyleGrids();
    SetIConBlackAndWhite(skinName);
    SkinEditors();
    WriteSkinSettings();
}

void TMainForm::SkinEditors()
{
    if (!sSkinManager1)
        return;
    const QString name = sSkinManager1->skinName();
    for (TFrameEditors* e : findChildren<TFrameEditors*>())
        e->SkinChange(name);
}

// Takes everything from the manager's present state, so it serves both a skin change and a moved
// shift slider. A failed save is only shown in the status panel; the skin in use stays as it is.
void TMainForm::WriteSkinSettings()
{
    platform::Settings settings;
    settings.setText(platform::settings::SkinDirectory, sSkinManager1->skinsDirectory());
    settings.setText(platform::settings::SkinName, sSkinManager1->skinName());
    settings.setText(platform::settings::SkinActive, sSkinManager1->active() ? QStringLiteral("1") : QStringLiteral("0"));
    settings.setInteger(platform::settings::SkinHue, sSkinManager1->hueOffset());
    settings.setInteger(platform::settings::SkinSaturation, sSkinManager1->saturation());
    QString error;
    if (!settings.save(&error))
        setPanelText(3, error);
}
