#pragma once
// Plane networks of other programs and of Excel, read into a plane document
// and written back from it.
//
//   PICKNET (".dat"), APNET and PRONET (".sl"): title; counts A D Z P F;
//     a-priori errors (a, b in centimetres); known points by number; the
//     point table (line j is point j, repeated names get a suffix letter);
//     numbered angles, distances and azimuths by point numbers, angles as
//     degrees, minutes, seconds; closure routes as point numbers (blank-
//     separated or packed in fields of 3 digits, 4 from 1000 points on).
//   DPSurvey (".mb"): title; F A D Z; errors (mm); tab-separated points,
//     observations by names, routes; heights in <name>.h or "h.h" from
//     line 3.
//   GEOSOFT (".sl"): two accuracy classes; new-point names ten a line;
//     slope distances with an optional zenith angle (read as horizontal).
//   Excel 97-2003: one sheet per grid, read by position, written with the
//     sheet names; the settings in <name>.ini beside the workbook.
//
// Each reader fills the document its caller has just made new. A point
// number outside the file's point table is shown at its line in the
// input-error window and ends the read with platform::Failure. The text
// writers use the legacy code page without byte-order mark (UTF-8 with one
// when a name cannot be written in it); every writer goes through a
// temporary file and reports a failed write.

#include "network/plane/plane_document.h"

#include <QString>

namespace plane {

// ForeignNetworkFormat of the writer.
enum class ForeignFormat { PickNet = 1, ApNet = 2 };

void LoadFilePickNet(PlaneDocument& doc, const QString& file);
// SavePickNet: the grids as PICKNET or APNET. A name that is not in the
// point table asks (HoiDungDiem); Yes ends the write with platform::Abort
// before anything is written. False with `error` on a failed write.
bool SavePickNet(PlaneDocument& doc, const QString& file, ForeignFormat format, QString* error);

void LoadFileDPSurvey(PlaneDocument& doc, const QString& file);
// SaveFileDPS (general layout): the DPSurvey file and <name>.h.
bool SaveFileDPS(const PlaneDocument& doc, const QString& file, QString* error);

void LoadFileGeoSoft(PlaneDocument& doc, const QString& file);

// The workbook's sheets into the grids (up to six, by position), then the
// settings file beside it. False with `error` when it is no workbook we read.
bool LoadFileXLS(PlaneDocument& doc, const QString& file, QString* error);
// The grids as a workbook of six sheets (two for a single traverse), built
// whole before it replaces the old file, then <name>.ini.
bool SaveXLS(const PlaneDocument& doc, const QString& file, QString* error);

// SaveFileC: a single-traverse document as the general layout of the
// "version 2013" file (angles at the stations, distances along the
// traverse, the closure routes between known points), <name>.ini and
// <name>.h; doc.OpenIP := 0.
bool SaveFileC(PlaneDocument& doc, const QString& file, QString* error);

} // namespace plane
