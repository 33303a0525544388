#pragma once
// Central meridians: the province tables of VN2000 and HN72, and the zone of
// a longitude. Pure look-ups; the page (and the drawing and map-sheet tools)
// put the results into their own controls.

#include <QString>
#include <QStringList>
#include <optional>

namespace datum {

// A central meridian as whole degrees and minutes (0, 15, 30 or 45).
struct TProvinceMeridian {
    int degrees = 105;
    int minutes = 0;

    QString degreesText() const { return QString::number(degrees); }                     // "105"
    QString minutesText() const { return QString::number(minutes).rightJustified(2, u'0'); } // "00"
    double radians() const;
    friend bool operator==(const TProvinceMeridian&, const TProvinceMeridian&) = default;
};

// The 63 province names in the order of the province combo boxes ("Hà Nội" is item 19).
const QStringList& provinceNames();
inline constexpr int kDefaultProvinceIndex = 19;

// The meridian of a province for VN2000 (3 degree zones) and for HN72. The text
// is trimmed and upper-cased, then compared for equality with the table's
// names and accepted spellings. Nothing when no name matches.
std::optional<TProvinceMeridian> GetkinhtuyenVN2000(const QString& provinceText);
std::optional<TProvinceMeridian> GetkinhtuyenHN72(const QString& provinceText);

// The combo box's fix-ups of mangled texts: "CAÂ"/"CAẦ" -> "Cần Thơ", "CAÀ" -> "Cà Mau";
// any other text is returned unchanged.
QString fixProvinceText(const QString& provinceText);

// Zone of a longitude.
//   Lo   longitude (degrees), any turn: taken modulo 360 into [-180, 180)
//   Id   0 for 3 degree zones, 1 for 6 degree zones
// Returns the central meridian (radians, in [-177, 180] degrees) and sets
// `UTMZone`: the 6 degree zone number z for Id 1; for Id 0, 10z+2 for the
// 3 degree zone on the meridian e of 6 degree zone z and 10z+1 for the one on
// its western edge (both bounds e +- 1.5 belong to the middle zone). Other Id:
// 0, UTMZone unchanged. A longitude that is not finite has no zone: NaN, and
// UTMZone unchanged.
double GetL0AndZone(double Lo, int Id, int& UTMZone);
// The same without the label.
double GetL0(double Lo, int Id);

// Meridian and scale of a zone-prefixed easting (17 -> 99, 18 -> 105,
// 19 -> 111, 20 -> 117 degrees; 6 degree zones).
std::optional<int> meridianOfZonePrefix(int zone);

} // namespace datum
