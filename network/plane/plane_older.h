#pragma once
// The older layouts of the plane network document: the positional "version
// 3.22" ".mb" (title, a header whose width and kind tell the form, the
// a-priori errors, then the points and observations by position), its
// positional settings file <name>.ini, and the older compressed documents,
// which are recognised by their first line and refused: their format is
// not one we read.
//
// Header forms (line 2) and kinds K:
//   N K          single traverse (K 1 to 5)
//   A D Z F K    general layout (K 6); with a sixth field A D Z P F K
//   A D P F      design: the points (new first, then the F known), then the
//                angle and distance lines, with their values when designing
//                by angles and distances
// Line 3: angle error ("), distance errors a and b in centimetres (b per
// km) and, in the general layout, the azimuth error (").

#include "network/plane/plane_document.h"

#include <QString>
#include <QStringList>

namespace plane {

struct OlderReadResult {
    bool read = false;        // the file was read as "version 3.22"
    bool dpsurvey = false;    // it was a DPSurvey file, read as such
    bool compressed = false;  // an older compressed document: refused, nothing read
    bool notNetwork = false;  // no header of a network on line 2 (a coordinate list, any
                              // other text): refused, nothing read or changed
    QStringList messages;     // the line messages, also shown in the input-error window
};

// LoadFileOld: the old settings file, then the file into a new document of
// the kind its header gives; doc.OpenIP := 1, doc.FileName := <name>.mb.
// Line faults are collected (each ending "dòng: " and the line number), the
// row's name cell turns red, and the input-error window shows the file with
// the messages at the end. Nothing happens for a missing file.
OlderReadResult LoadFileOld(PlaneDocument& doc, const QString& file);

// What LoadFileOld would make of `file` before it changes anything: a
// compressed document, no network, or (neither set) one it reads.
OlderReadResult CheckFileOld(const QString& file);

// LoadIniFOld: <name>.ini of the document `file`; a current settings file
// ("[BSMB]" first) goes to LoadIniF, an old one is read by position.
void LoadIniFOld(PlaneDocument& doc, const QString& file);

// SaveFile322: the document in the form its kind reads back as (a design
// with the design header, its new points first and the ticked known points
// last) and <name>.h when the heights grid holds data. Distance errors keep
// their sub-millimetre part. False with `error` on a failed write; doc.OpenIP
// := 1 on success.
bool SaveFile322(PlaneDocument& doc, const QString& file, QString* error);

// The a-priori distance error box as the older files hold it: centimetres,
// at least one decimal ("3mm" -> "0.3", "10mm" -> "1.0", "0.1mm" -> "0.01").
QString DistanceBoxToOld(const QString& box);

// The message for an older compressed document.
QString CompressedDocumentMessage(const QString& file);
// The message for a file that holds no network.
QString NotNetworkMessage(const QString& file);

} // namespace plane
