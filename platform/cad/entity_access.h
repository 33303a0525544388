#pragma once
// Entity reads and edits under the names the drawing tools use. Reads of an
// ID that is gone give zeros and empty texts; edits of it give false. Every
// edit goes through CadDocument::modifyEntity (undo, modified flag).
// Coordinates: x easting, y northing, z height.

#include "platform/cad/document.h"

namespace platform::cad {

int EntityGetType(const CadDocument& d, EntityId id);          // the type codes; 0 when gone
int EntityGetLayerID(const CadDocument& d, EntityId id);       // -1 when gone
int EntityGetColor(const CadDocument& d, EntityId id);         // as stored: 256 by layer
int ArcGetType(const CadDocument& d, EntityId id);             // 1 circle, 2 arc, 3 ellipse; 0 otherwise

Point3 PointGetCoord(const CadDocument& d, EntityId id);
bool PointPutCoord(CadDocument& d, EntityId id, const Point3& p);
Point3 LineGetPoint1(const CadDocument& d, EntityId id);
Point3 LineGetPoint2(const CadDocument& d, EntityId id);
bool LinePutPoint1(CadDocument& d, EntityId id, const Point3& p);  // per-end heights stay apart
bool LinePutPoint2(CadDocument& d, EntityId id, const Point3& p);
int PlineGetNumVers(const CadDocument& d, EntityId id);
PolyVertex PlineGetVer(const CadDocument& d, EntityId id, int index);    // 0-based
bool PlinePutVer(CadDocument& d, EntityId id, int index, const PolyVertex& v);
bool PlineGetClosed(const CadDocument& d, EntityId id);
int PlineGetFit(const CadDocument& d, EntityId id);
double PlineGetWidth(const CadDocument& d, EntityId id);
Point3 ArcGetCenter(const CadDocument& d, EntityId id);
bool ArcPutCenter(CadDocument& d, EntityId id, const Point3& c);
double ArcGetRadius(const CadDocument& d, EntityId id);
QString TextGetText(const CadDocument& d, EntityId id);          // text and mtext, as stored
Point3 TextGetPoint(const CadDocument& d, EntityId id);          // insertion point (text and mtext)
bool TextPutPoint(CadDocument& d, EntityId id, const Point3& p); // moves the alignment point along
bool TextPutHeight(CadDocument& d, EntityId id, double height);
bool TextPutRotation(CadDocument& d, EntityId id, double degrees);
Point3 InsBlockGetPoint(const CadDocument& d, EntityId id);
int InsBlockGetBlockID(const CadDocument& d, EntityId id);       // -1 when no insert
double InsBlockGetAngle(const CadDocument& d, EntityId id);
double InsBlockGetScaleX(const CadDocument& d, EntityId id);
Point3 RectGetCenter(const CadDocument& d, EntityId id);
bool RectPutCenter(CadDocument& d, EntityId id, const Point3& c);
// Sets the height of every point of the entity (points, polylines, inserts,
// texts, images, multilines; both ends of a line).
bool EntityPutZ(CadDocument& d, EntityId id, double z);

} // namespace platform::cad
