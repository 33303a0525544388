#pragma once
// The network data builder without its window: a coordinate list (name,
// X north, Y east, height, known mark) and a network figure (angle names
// left, station, right; side names start, end) as three grid models, the
// records the figure is built from, and the operations the builder's
// commands share: reading the coordinate list (with the fill of missing
// heights along the list), angle stations from sides, the side tests of
// the automatic figure, the length texts and the backup names.
//
// Coordinates in metres, X north and Y east (false easting included);
// directions and angles in radians, clockwise.

#include "platform/grid/grid_model.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace plane {

inline const QString kBuilderCaption = QStringLiteral("TẠO TỆP SỐ LIỆU BSMB");
inline const QString kBuilderTitle = QStringLiteral("TÍNH CHUYỂN TỌA ĐỘ X Y THÀNH TỆP SỐ LIỆU BSMB");

// One point of the coordinate list.
struct TPointMB {
    QString T;         // name
    double x = 0;      // X north (m)
    double y = 0;      // Y east (m)
    double h = 0;      // height (m); 0: none
    bool G = false;    // known point
    int OK = 0;        // sides the automatic figure gave it so far
};

// One angle station: its neighbours sorted clockwise from the backsight.
struct TTenGoc {
    QString G;                 // station
    QString hu;                // backsight
    QStringList T;             // neighbours
    std::vector<double> x, y;  // their coordinates
    std::vector<double> go;    // their directions from the backsight, [0, 2π)
    std::vector<bool> GP;      // known neighbours
    double Xh = 0, Yh = 0, Xg = 0, Yg = 0;
    bool GT = false;           // the backsight is known
    bool GG = false;           // the station is known
};

// One side of the figure.
struct TTenCanh {
    QString T1, T2;
    bool G = false;            // a base side (between known points): not measured
    bool G1 = false, G2 = false;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, H1 = 0, H2 = 0;
};

// A point of a figure read from the drawing with its neighbours.
struct TDiemGoc1 {
    QString Ten;
    QStringList Ten1;
    double x = 0, y = 0;
    std::vector<double> X1, Y1;
    std::vector<double> G;     // clockwise from the first neighbour; 0 for it
};

// One line segment read from the drawing.
struct TLineBSMB {
    QString T1, T2;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, H1 = 0, H2 = 0;
    bool G1 = false, G2 = false;
};

// The builder's settings boxes, by the controls' names.
struct BuilderSettings {
    int RadioGroupDH = 0;      // 0 single traverse in table order, 1 by the name tables
    QString EditCC = QStringLiteral("3mm");
    QString EditTLC = QStringLiteral("1.1");
    QString Editcanh1 = QStringLiteral("20m");
    QString EditCanh = QStringLiteral("350m");
    bool CheckBoxCanhGoc = false;
    QString EditCanhgoc1 = QStringLiteral("100m");
    QString EditCanhgoc = QStringLiteral("800m");
    bool CBoxAutoVeLuoi = true;
    int CBoxTypeGoc = 0;       // decimals of written angle seconds
    int CBoxTypeCanh = 3;      // decimals of written lengths
};

class BuilderDocument {
public:
    BuilderDocument();
    BuilderDocument(const BuilderDocument&) = delete;
    BuilderDocument& operator=(const BuilderDocument&) = delete;

    platform::GridModel Gridtoado{6, 16};
    platform::GridModel Gridtengoc{4, 16};
    platform::GridModel GridTencanh{3, 16};
    BuilderSettings settings;
    QString Filename;             // the ".tnmb" file; empty for a new document

    std::vector<TPointMB> ListPointMB;
    int Igoc = 0;                 // known points of the last read list
    int Icao = 0;                 // points with a height of the last read list
    bool Loi = false;             // fewer than two known points
    bool OKInsertBM = false;      // point blocks placed in the drawing
    QStringList FilledHeights;    // points whose height DocBangToado filled

    // Asked once per station or outer point of the long loops; true stops.
    std::function<bool()> stopRequested;
    bool stopped() const { return stopRequested && stopRequested(); }

    bool modified() const;
    void setModified(bool on);
    // new: cleared grids, numbered rows, an unticked box per coordinate row.
    void clear();
};

// Number of the "Điểm gốc" column of the coordinate grid.
inline constexpr int kKnownColumn = 5;

// A name in column 1 of one of the first fifteen data rows.
bool NotEmpty(const platform::GridModel& grid);

// DocBangToado: the coordinate grid into doc.ListPointMB (rows with name, X
// and Y), with Igoc, Icao, the fill of missing heights (FilledHeights names
// them) and, with fewer than two known points, Loi and its warning. A bad
// number marks its cell and raises platform::Failure.
void DocBangToado(BuilderDocument& doc);

// TaoTengoc: one station per point of the list with two neighbours or more,
// directions counted from a known start point of a side ending there (else
// the first neighbour), neighbours sorted clockwise.
void TaoTengoc(BuilderDocument& doc, const std::vector<TTenCanh>& sides, std::vector<TTenGoc>& stations);
// GhiBangTengoc, GhiBangTencanh: the angle rows and the side rows (base
// sides left out) into their grids.
void GhiBangTengoc(BuilderDocument& doc, const std::vector<TTenGoc>& stations);
void GhiBangTencanh(BuilderDocument& doc, const std::vector<TTenCanh>& sides);
// CapNhatToadotuCanh: ListPointMB from the side ends, merged into the grid.
void CapNhatToadotuCanh(BuilderDocument& doc, const std::vector<TTenCanh>& sides);

// Side tests over a side list (names compared exactly).
bool KiemtraCanhTrung(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides);
bool KiemtraTamgiac(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides);
bool KiemtraCatnhau(const TPointMB& a, const TPointMB& b, const std::vector<TTenCanh>& sides);
// CatNhau: segments P1-P2 and P3-P4 cross properly (not at an end point;
// parallel segments never).
bool CatNhau(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);

// DocSo: the number of a length text ("350m" 350, "1,5 km" 1.5, "-20m" 20);
// `fallback` when none.
double DocSo(const QString& text, double fallback);
// ChuanhoaDai: trimmed, "m" appended unless empty or already ending in m/M.
QString ChuanhoaDai(const QString& text);
// TenTepSaoluu: the first of name.~1~, name.~2~, ... that does not exist.
QString TenTepSaoluu(const QString& name);
// LietkeTep: the names of the files of `folder` matching `mask`.
void LietkeTep(const QString& folder, const QString& mask, QStringList& list);

} // namespace plane
