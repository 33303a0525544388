/*
 * Ties named plan operations to the reading of cross sections out of a drawing. The registered
 * hook remembers the frame it was called for; two operations only store a callback in the shared
 * section pick, to run later, while the third reads at once. All three end in pickUp, which asks
 * for the scale, gathers the layer names, runs PickUpSections and loads the written file into the
 * profile page.
 */
#include "profile/editor/ui/section_pickup_actions.h"

#include "profile/editor/drawing_pickup.h"
#include "profile/editor/ui/frame_profile_section.h"

#include "drawing/frame_tools.h"
#include "drawing/ui/frame_drawing.h"
#include "drawing/ui/plan_actions.h"
#include "drawing/value_entry.h"
#include "platform/cad/document.h"
#include "platform/core/dialogs.h"
#include "shell/services/page_frames.h"

#include <QFileInfo>
#include <QPointer>

namespace profile {

namespace {

const QString kCaption = QStringLiteral("Xuất số liệu trắc ngang");

QPointer<TFrameDrawing>& pickFrame()
{
    // QPointer turns null when the frame is destroyed, so a callback that runs later finds no
    // frame instead of a dangling one.
    static QPointer<TFrameDrawing> f;
    return f;
}

QChar letter(const QString& s) { return s.isEmpty() ? QChar() : s[0].toUpper(); }

void pickUp(PickupKind kind)
{
    TFrameDrawing* frame = pickFrame();
    if (!frame || !frame->isVisible() || !frame->document())
        return;
    if (!frame->askValue(QStringLiteral("Nhập tỷ lệ trắc ngang 1/"), 40))
        return;
    // The typed scale comes back through the shared typedValues(), so it is read only after
    // askValue has returned true.
    const double scale = drawing::typedValues().TypedSectionScale;
    PickupLayers layers;
    if (kind == PickupKind::OwnDrawing) {
        layers = OwnDrawingLayers();
    } else {
        const drawing::SectionPick& s = drawing::sectionPick();
        layers.name = s.PickedStakeNameLayer;
        layers.station = s.PickedStationLayer;
        layers.ground = s.PickedGroundLayer;
        layers.centre = s.PickedCentreLineLayer;
        layers.elevation = s.PickedSectionElevationLayer;
        layers.nameInitial = letter(s.PickedStakeNameLetter);
        layers.stationInitial = letter(s.PickedStationLetter);
        // For plain sections the band fields keep their defaults, even when the shared pick still
        // holds band layers.
        if (kind == PickupKind::SectionsAndProfile) {
            layers.bandName = s.PickedProfileNameLayer;
            layers.bandDistance = s.PickedProfileStationLayer;
            layers.bandElevation = s.PickedProfileElevationLayer;
            layers.bandCurve = s.PickedCurveTextLayer;
            layers.bandLimit = s.ProfileBandTop;
        }
    }
    const PickupOutcome o =
        PickUpSections(*frame->document(), frame->document()->GetFileName(), kind, layers, scale);
    if (!o.message.isEmpty())
        platform::showError(kCaption, o.message);
    if (!o.notes.isEmpty())
        platform::showMessage(kCaption, o.notes.join(QLatin1Char('\n')), platform::DialogIcon::Warning);
    // Messages and notes may appear whether or not a file was written; only this flag decides on
    // loading.
    if (!o.written)
        return;
    // Without a profile section page the cast gives null: the files stay written but are not
    // loaded.
    if (auto* page = dynamic_cast<TFrameProfileSection*>(FrameProfileSection))
        page->LoadFileByExt(o.loadFile, QStringLiteral(".") + QFileInfo(o.loadFile).suffix());
}

void run(TFrameDrawing* frame, const QString& op, int)
{
    // Set before the operation is compared, because the stored callbacks take no frame and look it
    // up here when they run.
    pickFrame() = frame;
    drawing::SectionPick& s = drawing::sectionPick();
    if (op == QLatin1String("NhanTNTuBV"))
        s.PickCrossSectionsFromDrawing = [] { pickUp(PickupKind::Sections); };
    else if (op == QLatin1String("NhanTDTNBV"))
        s.PickProfileAndSectionsFromDrawing = [] { pickUp(PickupKind::SectionsAndProfile); };
    else if (op == QLatin1String("PickSectionsFromOwnDrawing"))
        pickUp(PickupKind::OwnDrawing);
}

} // namespace

void RegisterSectionPickupActions()
{
    registerPlanHook(QStringLiteral("sections"), {run, [](TFrameDrawing*, const QString&) { return 0; }});
}

} // namespace profile
