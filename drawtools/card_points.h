#pragma once
// The control points of a card run: the block kinds the card dialog lists,
// the kind a pick in the drawing adds, and the points collected from the
// drawing with their heights, names and reference objects.

#include "platform/cad/document.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace drawtools {

// One control point of a card run (northing X, easting Y, metres).
struct TDiemKCTD {
    double X = 0, Y = 0, H = 0;
    double Xtr = 0, Ytr = 0, Xbl = 0, Ybl = 0;  // the sketch window
    QString Ten;       // point name
    QString B;         // block name, upper-cased
    bool GPS = false;  // "GPS", "GPS-1", "GPS1"
    bool DC2 = false;  // "DCC2", "DCC2-1", "BM", "BM1"
    QStringList VC;    // reference objects inside the window
    QStringList KC;    // their distances, "12.30 m"
};

// One block kind: its name and the attribute tags of one of its inserts.
struct TBlockTTI {
    QString name;
    QStringList TT;
};

// A row of the block grid `GridK` (the header row is not kept here):
// "Khối", "Độ cao", "C", "Tđiểm", "C".
struct TBlockGridRow {
    QString block, heightTag;
    bool heightTicked = false;
    QString nameTag;
    bool nameTicked = false;
    bool empty() const { return block.isEmpty() && heightTag.isEmpty() && nameTag.isEmpty(); }
};
using TBlockGrid = std::vector<TBlockGridRow>;

bool isGpsBlock(const QString& upperName);
bool isDc2Block(const QString& upperName);

// The block kinds of the drawing's inserts, one row each (the grid is cleared first).
void ScanBlockKinds(const platform::cad::CadDocument& doc, TBlockGrid& grid);
// The block kind of the insert `id`, added with every tag offered; nothing
// when it is no insert with attributes or its kind is listed already.
bool GetBMSE(const platform::cad::CadDocument& doc, platform::cad::EntityId id, TBlockGrid& grid);

struct TPointCollection {
    double sketchWidth = 100, sketchHeight = 100;
    QString referenceLayer = QStringLiteral("VATCHUAN");  // ELayVC
};
// The control points of the drawing's inserts of the grid's kinds, with the
// reference texts of `entities` inside each point's window. Inserts standing
// on a card drawn before (the copies in its sketch) are no points.
std::vector<TDiemKCTD> GetDiemKC(const platform::cad::CadDocument& doc, const TBlockGrid& grid,
                                 const std::vector<platform::cad::EntityId>& entities, const TPointCollection& c);

// Every entity of the drawing, in its order (taken before anything is drawn).
std::vector<platform::cad::EntityId> CollectEntities(const platform::cad::CadDocument& doc);

// The sketch window size of a template kind (items of "Chọn mẫu xem trước").
void sketchSize(int templateKind, double& width, double& height);

} // namespace drawtools
