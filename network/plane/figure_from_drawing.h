#pragma once
// The network figure from drawing entities (EntityBySelect): the selected
// lines and polylines become sides, the texts and named point blocks near
// their ends give the names, and the builder's three grids are filled:
// the points with their heights (from Z, from "*.h" and "*.xyh" files in the
// drawing's folder), the angles clockwise about every node, and the sides
// that are not between two known points.
//
// Drawing X = east (the builder's Y), drawing Y = north (X), Z = height.

#include "network/plane/builder_core.h"
#include "network/plane/builder_observations.h"
#include "platform/cad/entity.h"
#include "platform/core/dialogs.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace plane {

struct EntityBySelectHooks {
    // The duplicate-name question (Yes, No, Cancel); its text as built.
    std::function<platform::DialogAnswer(const QString& text)> askDuplicate;
    // The name box: "Sửa tên điểm thứ tự: n" and the current name; the new name.
    std::function<QString(int number, const QString& name)> rename;
    // The folder searched for "*.h" and "*.xyh"; empty: none is searched
    // (an unnamed drawing whose save was cancelled).
    QString sideFileFolder;
    // The drawing's file name: the builder's Filename becomes it with ".tnmb".
    QString drawingFile;
    BuilderReductions reductions; // Gauss 0 reduces the angles to the grid
};

struct EntityBySelectResult {
    int segments = 0;      // after duplicates were removed
    int points = 0;
    int angleRows = 0;
    int sideRows = 0;
    long long nameSearchSteps = 0; // grid cells and points the ends' name search looked at
};

// EntityBySelect over the entities `selection` of `drawing` (in that order).
EntityBySelectResult EntityBySelect(BuilderDocument& doc, const platform::cad::CadDocument& drawing,
                                    const std::vector<platform::cad::EntityId>& selection,
                                    const EntityBySelectHooks& hooks);

} // namespace plane
