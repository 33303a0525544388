#pragma once
// The tool rows of the drawing workspace: the command and prompts of every
// mode (as data), and the steps this module does itself: the layer pick, the
// reference letters of the control-point cards, the corners of a map sheet
// and the pick-up of drawn profiles and sections. Steps owned by other
// modules are set on their rows with ToolProtocol::setClick/setFinish.
//
// Also the checks of the entity under the cursor that the steps use.

#include "drawing/tool_protocol.h"

#include <QString>

#include <functional>

namespace drawing {

void registerFrameTools(ToolProtocol& protocol);

// The layer pick of the layer tools: `PickedLayerName` := the layer under
// the cursor, with the prompt that says whether one was caught. True when
// one was.
bool layerPick(ToolContext& ctx);
// A click step that picks the layer and then runs `operation` on it.
ToolStep layerPickThen(ToolStep operation);

// ---- the entity under the cursor ----
QString GetLayerUnderCursor(const platform::cad::CadController& c);
QString GetTextUnderCursor(const platform::cad::CadController& c);
QString GetFirstLetterUnderCursor(const platform::cad::CadController& c);
// An insert's block name; a message ("THÔNG BÁO") for anything else.
QString GetBlockNameUnderCursor(const platform::cad::CadController& c);
// An insert with attributes: its block name; else empty, silently.
QString GetAttribBlockNameUnderCursor(const platform::cad::CadController& c);
// A line, polyline, arc (not a full circle) or insert: its layer and id;
// a message for anything else.
QString GetRouteEntityLayerUnderCursor(const platform::cad::CadController& c, platform::cad::EntityId* entity);
// A line, polyline or circle: its layer; a message for anything else.
QString GetLineLayerUnderCursor(const platform::cad::CadController& c);
// A polyline: its layer and id; a message for anything else.
QString GetPolylineLayerUnderCursor(const platform::cad::CadController& c, platform::cad::EntityId* entity);

// ---- map sheet corners (modes 2109, 2110) ----
struct SheetPick {
    int Click = 0;
    double Xtop = 0, Ytop = 0, Xbut = 0, Ybut = 0, Xc = 0, Yc = 0;
    // what the map-sheet dialog's boxes show
    long long EditXTL = 0, EditYTL = 0, EditXBR = 0, EditYBR = 0;
    std::function<void()> changed;   // the dialog refreshes its boxes
};
SheetPick& sheetPick();

// ---- reference letters of the control-point cards (mode 5551) ----
struct ReferenceLetters {
    QString layer;                  // the card form's "ELayVC"
    int ReferenceObjectCount = 3;
    int ReferenceLetterCode = 65;
};
ReferenceLetters& referenceLetters();

// ---- section pick-up (modes 550, 552) ----
struct SectionPick {
    QString PickedStakeNameLayer, PickedStakeNameLetter, PickedStationLayer, PickedStationLetter;
    QString PickedGroundLayer, PickedCentreLineLayer, PickedSectionElevationLayer;
    QString PickedProfileNameLayer, PickedProfileStationLayer, PickedProfileElevationLayer, PickedCurveTextLayer;
    double ProfileBandTop = -99999999999.0;
    // the readers of the profile module, run when every layer was caught
    std::function<void()> PickCrossSectionsFromDrawing;
    std::function<void()> PickProfileAndSectionsFromDrawing;
};
SectionPick& sectionPick();

} // namespace drawing
