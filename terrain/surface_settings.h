#pragma once
// The contour and surface settings: the values the settings form copies out
// of its boxes, with the form's defaults, and the rules that read its boxes.
// The form (terrain/ui) fills one of these; the computations read it.

#include <QString>

#include <array>

namespace terrain {

struct SurfaceSettings {
    double ContourInterval = 1;           // m
    double MajorContourInterval = 5;      // m: interval × frequency
    double ContourLabelHeight = 2;        // drawing units
    double DensifySpacing = 1;            // m, spacing of points along lines
    double MaxTriangleEdge = 100;         // m
    double MinTriangleEdge = 0.02;        // m
    int MajorContourColor = 16;           // colour indices; 256 by layer
    int MinorContourColor = 30;
    int TinColor = 8;
    QString MajorContourLayer = QStringLiteral("DM_cai");
    QString MinorContourLayer = QStringLiteral("DM_con");
    QString TinLayer = QStringLiteral("TinView");

    bool LimitTriangleEdges = true;       // "Giới hạn tạo lưới tam giác"
    bool LabelMajorContours = true;       // "Nhãn ĐM cái"
    int SmoothingPosition = 5;            // "Làm trơn đồng mức", 0 … 9
    bool ColourByElevation = false;       // "Màu bề mặt theo độ cao"
    bool RedrawTinAfterEdit = true;       // "Sửa mô hình TIN vẽ lại bản vẽ "
    bool RedrawContoursAfterFlip = false; // "Sửa mô hình TIN vẽ lại Đ. Mức"

    // Surface input kinds.
    bool UseBlocks = true;                // "Điểm Block"
    bool UseTexts = false;                // "Điểm Text"
    bool UseLines = false;                // "Line 3D"
    bool UsePolylines = false;            // "Polyline"

    // The ten elevation classes: lower limits (m) and colour indices.
    std::array<double, 10> ClassLimits{50, 100, 150, 200, 250, 300, 350, 400, 450, 500};
    std::array<int, 10> ClassColors{4, 42, 86, 136, 5, 178, 16, 216, 6, 1};
};

// The settings in force for the whole program.
SurfaceSettings& CurrentSurfaceSettings();

// A box's value: commas become points, every character that is neither a
// digit nor a point is dropped, except a leading minus sign (heights below
// sea level); the rest read as a number, else `fallback`.
// "1m" → 1, "2,5m" → 2.5, "-5m" → -5.
double GetInFValue(const QString& text, double fallback);
// The box text ending in "m": "3" → "3m", "3m" stays.
QString GetStrFValue(const QString& text);
// Interval × frequency; a frequency of 0 or unreadable counts as 5.
double MajorIntervalFrom(const QString& intervalText, const QString& frequencyText);
// Position in the colour box → the drawing's colour index.
int Getcolor(int position);
// Scroll position → the polyline fit code the drawing takes.
int GetNumberLamtron(int position);
// The colour of a TIN edge whose higher end is at `h` metres: by layer (256)
// unless colouring by elevation; `current` when the limits fit no class.
int ElevationClassColor(const SurfaceSettings& s, double h1, double h2, int current);

} // namespace terrain
