// The profile page's cross-section preview: the drawing beside the section
// grids (DrawingFrameSectionView, made by the main window in GroupBoxVTN)
// shows the current stake's section while it is shown, and draws nothing
// while it is hidden.
#include "profile/editor/ui/frame_profile_section.h"

#include "ui_frame_profile_section.h"

#include "drawing/ui/frame_drawing.h"
#include "shell/services/result_tabs.h"

#include "platform/cad/controller.h"
#include "platform/cad/ui/cad_view.h"
#include "platform/core/app_paths.h"

#include <QDir>
#include <QEvent>
#include <QTimer>

using namespace profile;

namespace {

// The preview's view shows the whole section at every size the box takes:
// it is laid out only after it is first shown, and the user may drag its
// splitter.
class ZoomOnResize : public QObject {
public:
    ZoomOnResize(TFrameDrawing* frame, QWidget* view) : QObject(view), frame_(frame)
    {
        setObjectName(QStringLiteral("SectionViewZoom"));
        view->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // After the view has taken its new size.
        if (e->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { frame_->controller()->zoomExtents(); });
        return false;
    }

private:
    TFrameDrawing* frame_;
};

} // namespace

QString TFrameProfileSection::viewBlockFile() const
{
    const QString folder = SupportFolder.isEmpty() ? platform::programPath(QStringLiteral("Support")) : SupportFolder;
    return QDir(folder).filePath(QStringLiteral("ViewTN.dwg"));
}

bool TFrameProfileSection::sectionViewShown() const
{
    // Shown as the user left it, whether or not the page is in front now.
    return DrawingFrameSectionView && !DrawingFrameSectionView->isHidden() && !ui_->GroupBoxVTN->isHidden();
}

void TFrameProfileSection::InsertBlock()
{
    if (!DrawingFrameSectionView)
        return;
    if (InsertPreviewBlock(*DrawingFrameSectionView->document(), viewBlockFile()))
        DrawingFrameSectionView->VecadUpdate();
}

void TFrameProfileSection::VeTNViewAll(platform::GridModel& grid, int StakeIndex)
{
    if (!sectionViewShown())
        return;
    Preview.VeTNViewAll(DrawingFrameSectionView->document(), *doc_, grid, StakeIndex);
    DrawingFrameSectionView->VecadUpdate();
}

void TFrameProfileSection::VeTNViewStake(int StakeIndex)
{
    if (!sectionViewShown() || StakeIndex <= 0 || StakeIndex >= doc_->stakeCount())
        return;
    QWidget* view = DrawingFrameSectionView->view();
    if (!view->findChild<QObject*>(QStringLiteral("SectionViewZoom"), Qt::FindDirectChildrenOnly))
        new ZoomOnResize(DrawingFrameSectionView, view);
    DrawingFrameSectionView->MakeNewDrawing();
    InsertBlock();
    const bool measured = doc_->settings.RadioGSLTN == 1;
    VeTNViewAll(doc_->sideGrid(true, measured), StakeIndex);
    VeTNViewAll(doc_->sideGrid(false, measured), StakeIndex);
}
