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

// A vertical angle typed as DDDMMSS.s (above 18000), DDDMM (above 180) or
// D.MM, cut by its digits (45.30 is 45°30'), in radians. A part out of range
// raises platform::Failure with the text naming the stake `name`, the side
// ("bên trái"/"bên phải") and the 1-based row; `comment` gets the cell's text.
double GetGocDung(QStringView text, const QString& name, const QString& side, int row, QString* comment = nullptr);

} // namespace profile
