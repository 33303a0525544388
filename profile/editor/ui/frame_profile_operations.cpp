// The profile page's operations on the whole stake list: stakes added at the
// set spacings, the height shifts put in and taken out, and the stake names
// from a name file.
#include "profile/editor/ui/frame_profile_section.h"

#include "profile/editor/ui/option_ad_tdoc.h"

#include "profile/drawing/profile_drawing.h"
#include "profile/editor/chainage_operations.h"
#include "profile/editor/height_shift.h"
#include "profile/editor/stake_names.h"

#include "common/ui/log.h"
#include "platform/core/dialogs.h"
#include "platform/grid/ui/grid_view.h"

#include <QAction>
#include <QTabWidget>

using namespace profile;

void TFrameProfileSection::AddTracdoc()
{
    if (doc_->stakeCount() <= 1)
        return;
    // However the dialog is closed, its values are the ones used.
    ShowFOptionAdTDoc(this);
    const StakeSpacings& v = FOptionAdTDocValues();
    profile::AddTracdoc(*doc_, v.KcThang, v.KcCong);
    refresh();
}

void TFrameProfileSection::CTDocaoTDTN()
{
    if (doc_->Icong)
        return;
    // Leaving the current cell ends an edit still open in it, so what was
    // typed last is in the stake before the shift.
    const platform::GridModel& g = doc_->GridTracdoc;
    const int row = g.row(), col = std::max(1, g.col());
    const int next = row < g.rowCount() - 1 ? row + 1 : 2;
    if (next != row && next < g.rowCount())
        GridTracdoc->setCurrentCell(col, next);
    else
        GridTracdoc->setCurrentCell(col == 1 ? 2 : 1, row);
    profile::CTDocaoTDTN(*doc_, profile_drawing::SoThapPhanTDTN);
    refresh();
}

void TFrameProfileSection::PhDocaoTDTN()
{
    if (!doc_->Icong)
        return;
    profile::PhDocaoTDTN(*doc_, profile_drawing::SoThapPhanTDTN);
    refresh();
}

void TFrameProfileSection::bindHeightShiftCommands(QAction* apply, QAction* restore)
{
    shiftApply_ = apply;
    shiftRestore_ = restore;
    // Whatever enables the two (the ribbon does when it binds its commands),
    // they keep to the shift state.
    for (QAction* a : {apply, restore})
        if (a)
            connect(a, &QAction::changed, this, [this] { showHeightShift(); });
    showHeightShift();
}

void TFrameProfileSection::showHeightShift()
{
    // Set only on a change: the action's change signal calls here.
    if (shiftApply_ && shiftApply_->isEnabled() == doc_->Icong)
        shiftApply_->setEnabled(!doc_->Icong);
    if (shiftRestore_ && shiftRestore_->isEnabled() != doc_->Icong)
        shiftRestore_->setEnabled(doc_->Icong);
}

void TFrameProfileSection::OpenReName()
{
    tabs()->setCurrentIndex(0);
    FileRequest r;
    r.title = QStringLiteral("Mở tệp");
    r.filter = QStringLiteral("Định dạng tệp tin tên cọc (*.ten)|*.ten|Tất cả (*.*)|*.*");
    r.filterIndex = 1;
    const FileChoice c = fileDialog(r, false);
    if (c.path.isEmpty())
        return;
    if (Log)
        Log->FileName = c.path;
    const StakeNameFill f = ReadStakeNames(*doc_, c.path);
    refresh();
    if (!f.message.isEmpty())
        platform::showMessage(kCaption, f.message);
}
