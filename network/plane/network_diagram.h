#pragma once
// The network diagram: a plane network figure drawn on a map sheet at a
// standard scale, with its frame, coordinate grid and labels, title block,
// network lines, point symbols (blocks of the Support folder), coordinate
// table and an arc at every measured angle. Drawing x is the easting (survey
// Y), drawing y the northing (survey X); lengths on paper in millimetres, s
// the scale denominator, so d mm on paper is d * s / 1000 m on the ground.
//
// Also the logic of the drawing options dialog ("Chọn tỷ lệ lưới"): the
// scale it proposes for a paper size and the insert-block factor.

#include "network/plane_engine/network_figure.h"

#include <QString>

namespace platform::cad {
class CadDocument;
}

namespace plane {

// The standard scales: the first of 200, 500, 1000, 2000, 5000, 10000, 25000,
// 50000, 100000, 200000, 250000, 500000, 1000000 not below w; 2000000 above.
double StandardScale(double w);
// The usable paper of code 1 (A0) .. 5 (A4), 6 the custom sheet (mm).
void PaperArea(int code, double customLength, double customWidth, double* L, double* S);
// The scale a figure is proposed at on paper `code` (its diagonal on the
// long side).
double ProposeDrawingScale(const plane_engine::NetworkFigure& figure, int code, double customLength);

// The drawing options dialog's proposals from the proposed scale S.
// The insert-block factor text (" 1", " 0.75", ...).
QString InsertBlockFactorText(double S);
// A paper size chosen (0 "A0" .. 5 "Khác"): the scale box text, or empty when
// the custom length is no number above 0 (the box keeps its text).
QString PaperScaleText(int paperIndex, double S, const QString& customLengthText);
// A custom length typed: the scale box text, not rounded to the series;
// empty when the length is no number above 0.
QString CustomLengthScaleText(double S, const QString& customLengthText);
// The scale of a scale box text ("1/" and the denominator; the first two
// characters are skipped) and the grid spacing (cm, 0 taken as 5). A text
// that holds no number gives the proposed scale, and 5 cm.
double ScaleOfText(const QString& text, double proposed);
double SpacingOfText(const QString& text);

struct DiagramOptions {
    double scale = 10000;        // s
    double spacing = 5;          // g, cm on paper
    int paperCode = 4;           // 1 A0 .. 6 custom (0 taken as 4)
    double customLength = 1682, customWidth = 1189; // mm
    bool crosses = false;        // "Dấu cộng (+)", else full lines
    QString newBlockFile;        // path of the new points' block drawing
    QString fixedBlockFile;      // path of the fixed points' block drawing
    double factor = 1;           // insert-block factor
    int lengthDecimals = 3;      // coordinate table (0 taken as 3)
    QString projectName;
    bool blankZeroHeight = false; // "Để trống độ cao H=0"
};

// DrawNetworkDiagram: draws `figure` into `doc` (everything in it erased
// first). A figure without points, a scale, spacing or custom sheet of 0 or
// less is refused: false with `error`. A block file that cannot be loaded
// leaves its points without symbols.
bool DrawNetworkDiagram(platform::cad::CadDocument& doc, const plane_engine::NetworkFigure& figure,
                        const DiagramOptions& options, QString* error);

// The arcs of the angles (radius (2 + 0.25 t) * factor mm on paper, t the
// angles at the same station among the last seven).
void DrawFixedAngleArcs(platform::cad::CadDocument& doc, const plane_engine::NetworkFigure& figure, double scale,
                        double factor);

} // namespace plane
