#pragma once
// The walk over every entity of a drawing that moves it from the old
// coordinate system to the new one through the point transformation of
// drawing_transform.h, with a rule for every kind of entity.
//
// The walk is staged: every entity is transformed on a copy, and the copies
// replace the originals only when the walk has reached the last entity, as
// one undo step. A stop or a failed fit therefore leaves the drawing exactly
// as it was.

#include "datum/drawing_transform.h"
#include "platform/cad/document.h"

#include <functional>

namespace datum {

// Moves one plane point (x easting, y northing) through the transformation.
using DrawingPointFunction = std::function<void(double& x, double& y)>;

// Rules a caller may put in place of the program's own for a kind of entity
// (the companion converter has its own for block inserts and the arc
// family). A rule changes the entity copy it is given; an empty rule leaves
// the program's. The box is the entity's extents before it moves.
struct TWalkOptions {
    using Rule = std::function<void(platform::cad::Entity&, const platform::cad::Box&, const DrawingPointFunction&)>;
    Rule insertRule;
    Rule arcRule;
    // An entity whose extents reach farther than this from its reference point
    // (in x or y, drawing units) is also turned and scaled, not only moved.
    double referenceReach = 10.0;
    // The drawing is a working copy that the caller throws away unless the
    // walk completes (the companion converter's): every entity changes where
    // it stands, with no staged copies and no undo step.
    bool workingCopy = false;
};

inline const QString kTransformStopped = QStringLiteral("Dừng tính chuyển giữa chừng");

struct TWalkResult {
    bool completed = false;  // every entity done and the drawing changed
    bool stopped = false;    // a stop was asked for: nothing changed
    QString error;           // why nothing changed (stop, settings, fit)
    int total = 0;           // entities walked
    int changed = 0;         // entities that moved
    int lastPercent = 0;     // last percentage reported
    TDrawingTransform settings;
};

// Transforms every entity of `doc` in place with the settings of `controls`.
// `progress` is called once per entity, before it is transformed, with the
// percentage that entity brings; it returns false when a stop was asked for.
TWalkResult ChangeTD(platform::cad::CadDocument& doc, const TTransformControls& controls,
                     const CommonPointList* commonPoints, const std::function<bool(int percent)>& progress = {},
                     const TWalkOptions& options = {});

// The walk with the drawing left as it is: each entity's moved copy is made
// when it is asked for, one at a time, for a writer that writes it at once
// (platform::cad::DxfEntityChange), so that no second drawing is held. The
// writer asks twice; every pass begins the point transformation anew (no
// local fit kept from an earlier pass), so every pass gives the same copies,
// the ones ChangeTD makes.
class DrawingWalkCopies {
public:
    // `transformation` makes the point transformation of a pass.
    DrawingWalkCopies(const platform::cad::CadDocument& doc, std::function<DrawingPointFunction()> transformation,
                      TWalkOptions options);
    // The walk for the settings of a run, as ChangeTD makes them.
    DrawingWalkCopies(const platform::cad::CadDocument& doc, const TDrawingTransform& settings, TWalkOptions options);
    // Begins a pass over the entities.
    void restart();
    // `e`, a copy of entity `id`, through the rules. The first pass also tells
    // `progress` ChangeTD's percentage, stops as ChangeTD does, and gathers the
    // extents of the drawing moved. False, with the reason in error(), when it
    // stopped or a local fit could not be made.
    bool change(platform::cad::EntityId id, platform::cad::Entity& e);
    const QString& error() const { return result_.error; }
    // The extents of the visible entities moved, once a pass went over them all.
    const platform::cad::Box& extents() const { return extents_; }

    std::function<bool(int percent)> progress;
    // What a copy is made into before it moves (empty: the entity as it stands).
    std::function<void(platform::cad::Entity&)> asCopied;

private:
    const platform::cad::CadDocument& doc_;
    std::function<DrawingPointFunction()> transformation_;
    TWalkOptions options_;
    DrawingPointFunction T_;
    int pass_ = 0;
    int counter_ = 0;
    TWalkResult result_;
    platform::cad::Box extents_;
};

// One entity through the rules (on a copy the caller owns); `box` is the
// entity's extents in the drawing. Returns false when the kind is left as it is.
bool transformDrawingEntity(platform::cad::Entity& e, const platform::cad::Box& box, const DrawingPointFunction& T,
                            const TWalkOptions& options = {});

// The new name of a transformed drawing: the name without its last extension
// followed by the suffix (a ".dwg" name is written as DXF anyway).
QString transformedFileName(const QString& fileName, const QString& suffix);

} // namespace datum
