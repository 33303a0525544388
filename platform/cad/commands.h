#pragma once
// The numbers of the drawing engine's commands (CadController::Execute). The
// drawing tools start the four primitives: CmdPointInput, CmdPick,
// CmdWindowSelect and CmdPolyline; the rest are the engine's own drawing,
// editing, view and file commands. A number not listed here is not built:
// Execute says so in the command window.

#include <QString>

namespace platform::cad {

enum CommandNumber : int {
    CmdNone = 0,

    // view (run at once, alongside a running command, except the interactive ones)
    CmdZoomExtents = 102,
    CmdZoomIn = 103,
    CmdZoomOut = 104,
    CmdZoomPrevious = 105,
    CmdZoomWindow = 106,        // two corners
    CmdZoomDrag = 107,          // base point, then up zooms in, down out
    CmdZoomSelection = 108,
    CmdPan = 111,               // from, to
    CmdCentre = 112,            // the point put in the middle of the view
    // 3D views (view3d.h): 130 NW isometric, 131 top (the plan), 132 bottom, 133 left,
    // 134 right, 135 front, 136 back, 137 SW, 138 SE, 139 NE isometric
    CmdViewTop = 131,
    CmdViewSEIsometric = 138,
    CmdViewpointPresets = 141,  // a direction by azimuth and elevation (a dialog of the host)
    CmdSelectPage = 125,        // the paper pages, shown, printed (a dialog of the host)

    // drawing
    CmdPointInput = 201,        // a point entity at each click
    CmdLine = 205,              // chained lines
    CmdPolyline = 209,          // one vertex per click; made when it ends
    CmdPolygon = 210,           // centre, a corner (a typed whole number first: the sides, 6 unless told)
    CmdEllipse = 211,           // centre, end of one axis, distance of the other
    CmdRectangle = 212,         // two corners
    CmdCircleRadius = 221,      // centre, radius (point or number)
    CmdCircleDiameter = 222,    // centre, diameter (point or number)
    CmdCircle2P = 223,          // the two ends of a diameter
    CmdCircle3P = 224,          // three points on it
    CmdArc3P = 229,             // three points on it
    CmdArcStartCentreEnd = 230,
    CmdArcCentreStartEnd = 236,
    CmdText = 245,              // insertion point, then the typed text
    CmdHatch = 246,             // a click inside a closed outline fills it
    CmdMText = 249,
    CmdInsertBlock = 252,       // a block's name typed, then one insert per click
    CmdInsertXref = 254,        // a drawing file attached as an external reference (a dialog of the host)
    CmdXrefManager = 256,       // the external references: reload, detach, bind (a dialog of the host)
    CmdCreateBlock = 257,       // the selection, a base point: a block of them, inserted in their place

    // editing
    CmdUndo = 301,
    CmdRedo = 302,
    CmdCut = 303,               // the selection to the engine's clipboard, then erased
    CmdCopyClip = 304,          // the selection to the engine's clipboard
    CmdPaste = 305,             // the clipboard at a clicked point
    CmdProperties = 306,        // a dialog of the host
    CmdErase = 311,
    CmdCopy = 312,              // base point, then one copy per click
    CmdMove = 313,
    CmdRotate = 314,            // base point, angle (point or degrees)
    CmdScale = 315,             // base point, factor (point or number)
    CmdMirror = 316,            // two points of the axis; the copies are mirrored
    CmdExplode = 317,           // inserts into their parts, polylines into lines and arcs
    CmdTrim = 319,              // a click on a line cuts away its part between the nearest crossings
    CmdExtend = 320,            // a click near a line's end draws it on to the next crossing

    // object snaps: each number turns one snap mode on or off
    CmdSnapNode = 401,
    CmdSnapEnd = 402,
    CmdSnapMiddle = 403,
    CmdSnapCentre = 404,
    CmdSnapNearest = 405,
    CmdSnapIntersection = 406,
    CmdSnapPerpendicular = 407,
    CmdSnapTangent = 408,
    CmdSnapInsertion = 409,
    CmdSnapOff = 410,
    CmdSnapSettings = 411,      // a dialog of the host

    // selection
    CmdPick = 501,              // the entity under the cursor becomes the selection
    CmdWindowSelect = 502,      // two corners per window, again until it ends
    CmdSelectLayer = 508,       // everything on the current layer

    // dialogs of the host and the drawing's facts
    CmdLayers = 801,
    CmdCreatePage = 810,        // a paper page from a sheet size and a scale (a dialog of the host)
    CmdPrint = 901,
    CmdPrintPreview = 902,
    CmdMakeRasterize = 942,     // the drawing or a window of it as an image with a world file (a dialog of the host)
    CmdMeasureDistance = 952,
    CmdMeasureArea = 953,
    CmdCalibrate = 954,         // an inserted image, then points on it; a right click asks their true coordinates
    CmdDrawingFacts = 955,
};

// The number a typed command name stands for, in any case: the full names
// (LINE, CIRCLE, ERASE, ZOOM...) and their short forms (L, C, E, Z...).
// CmdNone for a name of no command; kCommandNotBuilt for a command's name
// that this engine does not have (OFFSET...).
constexpr int kCommandNotBuilt = -1;
int commandByName(const QString& name);
// The full name a user types for `command` ("TRIM"); "" when none is typed.
QString commandName(int command);

} // namespace platform::cad
