#pragma once
// The road survey file ".vmc": comma-separated text in sections, each led by
// a marker line (trimmed):
//   "!?1" (3 characters, any middle one)  stations, fields 1 number,
//        2 chainage, 4 centre height, 5 PV, 6 name, 8 X, 9 Y, 11 code
//   "!?3"  horizontal curves, fields 1 vertex name, 3 chainage, 4 vertex
//        angle DDDMMSS.s, 5 radius, 6 transition, 7 curve length, 10 X, 11 Y
//   "!?8?n" (5 or more characters)  the cross section of station n, one point
//        a line: offset (negative on the left), height, code
//   "!,101", "Tham so mat cat doc" or "Than so mat cat doc"  end of the sections
// Station and curve fields count from 1 by the column rule, after the empty
// fields were filled with "N0" so that they keep their places.
//
// LoadFileVMC turns it into three files beside it, the NOVA 3.5 section file
// ".ntd" (what the page then reads), the centre-line point list ".tdt" and
// the vertex file ".tdd", and reads the ".ntd" into the document.
// X north, Y east; lengths and heights in metres.

#include "profile/editor/foreign_files.h"
#include "profile/editor/profile_document.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace profile {

// One station of the station section.
struct TTDVMC {
    QString T;          // field 6: name; empty when the field was empty
    QString d;          // field 11: code; empty when the field was empty
    double lt = 0;      // field 2: chainage
    double X = 0, Y = 0; // fields 8 and 9
    double h = 0;       // field 4: centre-line height
    double PV = 0;      // field 5 (kept, written nowhere)
    int N = 0;          // field 1: station number
};

// One horizontal curve of the curve section.
struct TCVMC {
    QString h;          // field 2
    QString d;          // field 1: vertex name
    double Lp = 0;      // field 3 + k/2: the middle chainage stations match
    double R = 0;       // field 5: radius
    double L = 0;       // field 6: transition length (0 when not a number)
    double X = 0, Y = 0; // fields 10 and 11 of a line of more than 10 fields
    double k = 0;       // field 7: curve length
    double a = 0;       // field 4: vertex angle, packed DDDMMSS.s
};

// `text` with "N0" between every two consecutive commas; a text of fewer
// than two characters becomes empty.
QString DienN0(const QString& text);
// `text` with every comma a blank, trimmed.
QString BoDauPhay(const QString& text);

// What a ".vmc" turns into: the lines of the ".ntd" and the ".tdt", and the
// vertex file's start chainage and lines.
struct VmcConversion {
    std::vector<TTDVMC> stations;
    std::vector<TCVMC> curves;
    QStringList ntd, tdt;
    QString startChainage;
    TddLine start, end;
    std::vector<TddLine> vertices;
};
// Converts the lines of `fileName` (named in the messages). A file without
// stations, without a curve section or without cross sections, and a cross
// section whose station number names no station, are refused with
// platform::Failure.
VmcConversion ConvertVMC(const QStringList& lines, const QString& fileName);

// The three files written beside `fileName`: ".ntd", ".tdt", ".tdd".
QStringList VmcTargets(const QString& fileName);

// Converts `fileName`, writes the three files (one question before any of
// them is replaced: an answer other than Yes raises platform::Abort and
// writes nothing) and reads the ".ntd" into the fresh document. False when
// the file does not exist. Refusals and write failures raise
// platform::Failure with the reason; nothing is written on a refusal.
bool LoadFileVMC(ProfileDocument& d, const QString& fileName, ReadFaults* faults);

} // namespace profile
