#pragma once
// Survey points in drawings: inserts of small attributed blocks of the
// "Support" folder, written at a survey point and read back into point lists.
//
// Survey coordinates: X is the northing, Y the easting; a block goes to the
// drawing point (Y, X, Z). Angles are radians. Attribute values of an insert
// are the block definition's defaults written just before it is added, so the
// definition keeps the values of its last insert. A block missing from the
// drawing makes the inserters do nothing (callers load the block file first).
//
// The inserters never let pending window events run: a plotting run that
// inserts thousands of points does that itself, between its own steps, with
// its other commands blocked while it runs.

#include "platform/cad/entity.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::cad {
class CadDocument;
}

namespace drawing {

using platform::cad::CadDocument;
using platform::cad::EntityId;

// The elevation as the inserters write it: fixed point with `decimals`
// places in a field of at least 2 (" 7" for 7 without decimals); empty when
// `blankZeroHeight` ("Để trống độ cao H=0") and the elevation is exactly 0.
QString ElevationText(double H, int decimals, bool blankZeroHeight);

// A POINT-kind block: "POINT" the name, "ELEV" the elevation, "DESC" the
// description; inserted at the height the elevation text reads as.
EntityId InsertSurveyPointBlock(CadDocument& doc, const QString& blockName, double X, double Y, double H,
                                double scale, double angle, const QString& name, const QString& description,
                                int decimals, bool blankZeroHeight = false);
// A POINTX or POINTX1 block: "ELT" the integer part of the elevation text,
// "ELP" the fraction with its "." (POINTX) or without it (POINTX1).
EntityId InsertPointxBlock(CadDocument& doc, const QString& name, double X, double Y, double H, double scale,
                           double angle, const QString& description, const QString& blockName, int decimals,
                           bool blankZeroHeight = false);
// A control-point block: the attribute `nameTag` the name, "ELEV" the elevation.
EntityId InsertControlPointBlock(CadDocument& doc, const QString& nameValue, double X, double Y, double H,
                                 double scale, double angle, const QString& nameTag, const QString& blockName,
                                 int decimals, bool blankZeroHeight = false);
// Any block with a "DESC" attribute, at height 0.
EntityId InsertDescBlock(CadDocument& doc, const QString& blockName, const QString& description, double X,
                         double Y, double scale, double angle);
// The levelling arrow: "DH" the height difference, "S" the distance, at height 0.
EntityId InsertArrowLabelBlock(CadDocument& doc, const QString& blockName, double X, double Y, double scale,
                               double angle, const QString& heightDifference, const QString& distance);

// The three kinds of survey point blocks, by block name in any letter case
// ("POINT1".."POINT3" are of the POINT kind).
enum class PointKind { None, Point, Pointx, Pointx1 };
PointKind pointKindOf(const QString& blockName);

// One survey point block read back.
struct PointReading {
    QString Name;
    QString ElevationText;
    QString Description;
    double X = 0, Y = 0, Z = 0;   // the insertion point: X east, Y north (drawing terms)
    double H = 0;
};

// Reads the insert `id`: false when it is no survey point block with attributes.
bool ReadPointReading(const CadDocument& doc, EntityId id, PointReading* out);

// The point lists read back: four arrays of equal length, index 0 unused.
struct SurveyPointArrays {
    std::vector<double> ToadoNorth, ToadoEast, ToadoElev;
    std::vector<QString> ToadoDesc;
};

// Every survey point block of `doc` in drawing order; the count (0 without a drawing).
int ReadSurveyPointBlocks(const CadDocument* doc, SurveyPointArrays& out);

// The node marker placed with elevation texts: with `insertMarker` ticked,
// the block "nutdiem" of `supportFolder` is loaded, the layer "diem" added
// (colour 7) and the block's index returned, with `scale` from `scaleText`
// (1 for 0 or no number). The text style "Textdocao" on "Arial" is added in
// any case. -1 when not ticked or the block cannot be loaded.
int PrepareElevationMarker(CadDocument& doc, bool insertMarker, const QString& scaleText,
                           const QString& supportFolder, double* scale);

// `output` made of the listed files that exist, in order, byte for byte.
// Written whole or not at all: false (with the reason) when it cannot be.
bool JoinFiles(const QStringList& files, const QString& output, QString* error = nullptr);

} // namespace drawing
