#pragma once
// The two text files a terrain model is kept in beside its drawing.
//
// "Vertex": the header "East-Y(m)  North-X(m)  Elevation-Z(m)", then x y z of
// vertex entries 1 … tPoints (the last line is the open slot). "Triangle":
// the header "VV0  VV1  VV2 XC YC R PRE", then vv0 vv1 vv2 xc yc r PreCalc of
// triangles 1 … count − 1. One blank between fields, CR LF line ends, the
// legacy code page, numbers in the general form of 15 significant digits.
//
// A third file, "TinEdit", keeps what the two cannot: the breaklines forced
// into the model and the hand edits of its triangles, so that a model read
// back and built again is the one saved. A header line, then one line each:
// "BREAKLINE x y z x1 y1 z1", "FLIP x0 y0 x1 y1 x2 y2 x3 y3" (the edge 0-1,
// the third corners 2 and 3) or "REMOVE x0 y0 x1 y1 x2 y2", in the order
// they were made, numbers as in the pair. A pair without it (older data)
// reads as a model without breaklines and edits; lines of another form are
// passed over.
//
// Every drawing keeps its own pair, named after it: "plan.dxf" keeps
// "plan.Vertex" and "plan.Triangle" in its folder. The bare names "Vertex"
// and "Triangle" of older data are read when the drawing has no pair of its
// own. Loading never deletes the files.

#include <QString>
#include <QStringView>

namespace terrain {

class TDTM;

QString VertexFileText(const TDTM& dtm);
QString TriangleFileText(const TDTM& dtm);
// The readers take a file's text and walk its lines (CR LF, CR or LF) as
// views of it.
//
// Reads the lines of a "Vertex" file (header first) into the model; lines
// without exactly 3 fields are passed over. The elevation range follows.
void ReadVertexLines(TDTM& dtm, QStringView text);
// Reads the lines of a "Triangle" file up to the first line without 7
// fields. Triangles naming a vertex the model lacks are left out; the result
// is the number left out.
int ReadTriangleLines(TDTM& dtm, QStringView text);

QString TinEditFileText(const TDTM& dtm);
// Reads the lines of a "TinEdit" file into the model's breaklines and hand
// edits (both replaced).
void ReadTinEditLines(TDTM& dtm, QStringView text);

// The files' paths for a drawing.
QString VertexFilePath(const QString& drawingPath);
QString TriangleFilePath(const QString& drawingPath);
QString TinEditFilePath(const QString& drawingPath);

// Writes the pair for the drawing: "Vertex" when the model has more than one
// vertex, "Triangle" when it has triangles, and "TinEdit" with them. A failure shows "Ghi các thông số
// lỗi" and gives false.
bool SaveDTM(const TDTM& dtm, const QString& drawingPath);
// Whether a pair to load exists for the drawing (its own, or the bare names).
bool HasDTMFiles(const QString& drawingPath);
// Reads the drawing's pair (or the bare pair) into the model, with the
// drawing's "TinEdit" when the pair is its own and has one. A file that
// cannot be read, or a triangle naming no vertex, shows "Quá trình mở tệp có
// lỗi" and gives false; what was read stays in the model.
bool LoadDTM(TDTM& dtm, const QString& drawingPath);

} // namespace terrain
