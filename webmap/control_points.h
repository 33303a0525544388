#pragma once
// The national plane control points the map page finds by name. The list
// ships as the password-protected archive "Geodata/WGS84.dat" whose member
// "WGS84.BL" holds one point a line: name, latitude, longitude (WGS-84,
// decimal degrees, "." decimal point). The member is read in memory; nothing
// of it is written to disk. The password is a setting of the installation.

#include <QByteArray>
#include <QString>

#include <vector>

namespace webmap {

struct TDiemBL {
    QString Ten;     // the name as the list writes it
    double B = 0.0;  // latitude, degrees
    double L = 0.0;  // longitude, degrees
};

// The points of a list text: every line of exactly three columns (by the
// column rule of the program's text files) is one point; a coordinate that is
// not a number reads as 0. Other lines are skipped.
std::vector<TDiemBL> ParseControlPoints(const QByteArray& bytes);

// Reads the member "WGS84.BL" of the archive in memory. A missing archive, a
// wrong password or a damaged archive give an empty list; `error` (when given)
// then says why in the user's words, empty for a missing archive.
std::vector<TDiemBL> ExtractPointArchive(const QString& archive, const QByteArray& password,
                                         QString* error = nullptr);

// The whole number of the leading digits of `text` (0 without; saturates).
long long LeadingNumber(const QString& text);

// The first point whose name is the trimmed text (letter case counts), or whose
// leading number equals the text's leading number when that is not 0; -1 when
// none or the text is empty.
int FindControlPoint(const std::vector<TDiemBL>& points, const QString& typed);

} // namespace webmap
