#pragma once
// The computations on a stake's cross sections:
//   GetValueAllTN        the stored height rows of every named stake into its
//                        point lists (individual distances, heights with the
//                        pending shift, descriptions), the divergent centre
//                        point, and the curve grid into ListAddC;
//   Tinhdocaotracngang   heights from the measured rows in layout 0..5;
//   GetGocDung           a typed vertical angle into radians.
// A bad number marks its cell (red, with the fault as comment) and raises
// platform::Failure with the message the user reads. Faults that let the work
// go on are collected in `warnings` and shown once when it is over.

#include "profile/editor/profile_document.h"

#include <cmath>

namespace profile {

void GetValueAllTN(ProfileDocument& d, QStringList* warnings = nullptr);
// The divergent centre point "Tim PK" into stake i's point lists, at
// TimPKOffset (< 0 left, > 0 right).
void AddTimPk(ProfileDocument& d, int i);
// The curve grid's elements outside the stakes' chainage range: ListAddC is
// rebuilt from the grid, so rows the user removed or changed are followed.
void GetAddC(ProfileDocument& d);

// Heights from measured data, layout index 0..5.
void Tinhdocaotracngang(ProfileDocument& d, int Ik, QStringList* warnings = nullptr);
// Whether a named stake has a measured row with a distance.
bool HasMeasuredRows(const ProfileDocument& d);

// A vertical angle typed as DDDMMSS.s (above 18000), DDDMM (above 180) or
// D.MM, cut by its digits (45.30 is 45°30'), in radians. A part out of range
// raises platform::Failure with the text naming the stake `name`, the side
// ("bên trái"/"bên phải") and the 1-based row; `comment` gets the cell's text.
double GetGocDung(QStringView text, const QString& name, const QString& side, int row, QString* comment = nullptr);
// The same reading of the angle without the range checks (a part out of range
// is added as it stands); 0 for a text that is no number.
double GocDungValue(QStringView text);

// ---- One measured row, the step Tinhdocaotracngang and the section preview share.

// The value of a field not given.
inline constexpr double kNotGiven = -9999;
// No height difference between neighbouring section points reaches this
// (m); a code-1 row of the staff-reading layout that does holds a reading.
inline constexpr double kMostHeightDifference = 100;
// One measured row: distance d (m), height value h (m, or a staff reading in
// mm), instrument height i and target height t (mm; see MillimetresOf),
// vertical angle v (radians), code ("Mã tính": 0, 1 or 2).
struct MeasuredRow {
    double d = kNotGiven, h = kNotGiven, i = kNotGiven, t = kNotGiven, v = M_PI / 2;
    int code = 0;
    QString desc;
};
// Where one side's walk stands: P the distance since the reference point, S
// the reference height, W the height of the previous point (m).
struct SectionWalk {
    double P = 0, S = 0, W = 0;
};
// A height below 10 typed as metres, in millimetres.
inline double MillimetresOf(double v) { return v < 10 ? v * 1000 : v; }
// Whether a row of `code` in layout Ik (0..5) uses the instrument height, and
// the target height.
bool UsesInstrumentHeight(int Ik, int code);
bool UsesTargetHeight(int Ik, int code);
// Row m of layout Ik: after a row of code 2 (`previousCode`) the previous
// point becomes the reference (S := W, P := 0; not in layout 4); then the
// distance x from the previous point and the height y, and the walk moves on
// (W := y, P += x). Values not given enter the formulas as they stand.
struct SectionStep {
    double x = 0, y = 0;
};
SectionStep StepMeasuredRow(int Ik, const MeasuredRow& m, int previousCode, SectionWalk& w);

} // namespace profile
