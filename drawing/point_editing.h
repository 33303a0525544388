#pragma once
// Edits of the survey point blocks already in a drawing: one kind turned into
// another, blocks written out as texts and number texts turned into blocks,
// blocks rescaled and turned, texts turned and resized, elevations shifted,
// and point blocks joined by their numbers.
//
// Every run is all or nothing and one undo step. A run that replaces blocks
// finds the block it inserts before it erases anything: without it the run
// erases nothing and counts what it left. A value that cannot be read is
// skipped and counted, never half applied. Scopes are lists of entity ids
// (point_export.h: the whole drawing, one layer) or the selection.
//
// Drawing terms: x easting, y northing. The inserters take survey terms
// (X northing, Y easting).

#include "drawing/point_blocks.h"

#include <QString>

#include <vector>

namespace drawing {

// What a run did: `changed` entities, `skipped` ones left as they were for
// the reason in `message` (empty when none was).
struct EditResult {
    int changed = 0;
    int skipped = 0;
    QString message;
};

// The plan-parameters dialog's values ("Đặt các thông số bình đồ").
struct PlanPointOptions {
    QString layer = QStringLiteral("DiemBD");        // "Tên lớp:"
    QString blockFile = QStringLiteral("point.dwg");  // "Tên khối:", in `supportFolder`
    QString supportFolder;
    double scale = 2;          // "Cỡ chữ:"
    double rotation = 0;       // "Góc xoay:", radians
    int decimals = 2;          // "Làm tròn độ cao:"
    bool blankZeroHeight = false;   // "Để trống độ cao H=0"
};

// The layer and block file a kind's blocks go to: "DiemBD" / "point.dwg",
// "DiemBD1" / "pointx.dwg", "DiemTim" / "pointx1.dwg".
QString PlanLayerOf(PointKind kind);
QString PlanBlockFileOf(PointKind kind);
// "point", "pointx", "pointx1" (None for anything else).
PointKind pointKindNamed(const QString& kind);

// The selection in creation order.
std::vector<EntityId> SelectedEntities(const CadDocument& doc);

// ---- kind conversions ----

// Each survey point block of `source` kind in `scope` (block names "POINT",
// "POINTX", "POINTX1" in any case, with attributes) becomes a block of
// `target` kind at the same place, with its name, description and elevation;
// scale, angle, layer and decimals come from `o`.
EditResult ConvertPointKind(CadDocument& doc, const std::vector<EntityId>& scope, PointKind source,
                            PointKind target, const PlanPointOptions& o);

// The text dialog's values ("ĐẶT TEXT").
struct PointTextOptions {
    double height = 2;                 // "Chiều cao chữ:"
    double rotation = 0;               // "Góc xoay:", radians
    double widthFactor = 1;            // "Độ rộng chữ:"
    QString layer = QStringLiteral("Docao");
    int align = 0;                     // 0 the point at the text's start, 1 in its middle
    int source = 0;                    // 0 elevation, 1 description, 2 number
    bool marker = true;                // "Chèn dấu nút điểm, với tỷ lệ:"
    QString markerScale = QStringLiteral("1");
    bool eraseBlocks = true;           // "Xóa điểm sau khi đổi"
    QString supportFolder;
};
// The text a point block gives for `source` (empty when none).
QString PointBlockText(const CadDocument& doc, EntityId id, int source);
// A text at each point block of `scope` that gives one; the blocks that did
// are erased when told.
EditResult PointBlocksToTexts(CadDocument& doc, const std::vector<EntityId>& scope, const PointTextOptions& o);

// ---- texts to point blocks ----

struct TextPointOptions {
    PlanPointOptions plan;
    QString layerChoice = QStringLiteral("All Layer");   // "Lựa chọn lớp:"
    bool texts = true;     // "Định dạng Text"
    bool mtexts = true;    // "Định dạng Mtext"
    // The picked-layer run takes every text and multi-line text of its
    // scope; the three fields above are not read.
    bool pickedLayer = false;
};
// The number a text's content reads as: trimmed of blanks and control
// characters, "." the decimal separator, nothing left over.
bool TextNumber(const QString& content, double* value);
// Each text of `scope` that reads as a number becomes a point block of
// `kind` named "1", "2", ... in the run, with the number as its elevation.
EditResult ConvertTextsToPoints(CadDocument& doc, const std::vector<EntityId>& scope, PointKind kind,
                                const TextPointOptions& o);

// ---- scale and rotation ----

enum class BlockFamily { Point, Pointx, Pointx1, Control, ApexStake };
// Blocks of a family in `scope` re-inserted at their own places, their scale
// multiplied by `factor` (> 0), or `angle` (radians) added to theirs.
// `planDecimals` holds the decimals a block whose elevation has no "." takes,
// and keeps those of the last block that had one.
EditResult ScaleBlocks(CadDocument& doc, const std::vector<EntityId>& scope, BlockFamily family, double factor,
                       int* planDecimals);
EditResult RotateBlocks(CadDocument& doc, const std::vector<EntityId>& scope, BlockFamily family, double angle,
                        int* planDecimals);
// Texts and multi-line texts of `scope`: the angle (radians) added, or the height set (> 0).
EditResult RotateTexts(CadDocument& doc, const std::vector<EntityId>& scope, double angle);
EditResult SetTextHeight(CadDocument& doc, const std::vector<EntityId>& scope, double height);

// ---- elevation shifts ----

enum class ShiftFamily { Control, Point, Pointx, Pointx1 };
// `difference` added to the elevation of every block of the family, by the
// block names listed for it, exactly spelled. Blocks with an empty elevation
// stay; one whose elevation is not a number is skipped and counted.
EditResult RaiseElevations(CadDocument& doc, ShiftFamily family, double difference);
// `value` in its shortest general text split at its last ".": the integer
// part and the fraction from the "." on, cut to `width` characters (".00"
// for a whole number).
void SplitElevationText(int width, QString* integer, QString* fraction, double value);

// ---- joining ----

struct JoinOptions {
    QString blockName = QStringLiteral("Point");   // "Point", "Pointx", "Pointx1"; any case
    bool polyline = false;                          // "pl": one polyline; else a line per pair
    int first = 0, last = 0;                        // the number range, both ends included
    QString description;                            // only points with this description (any case)
    bool byDescription = false;
};
// The blocks numbered in the range joined in the order of their numbers, at
// their elevations. The count of points joined (nothing drawn below two).
int LinesThroughPointBlocks(CadDocument& doc, const JoinOptions& o);

} // namespace drawing
